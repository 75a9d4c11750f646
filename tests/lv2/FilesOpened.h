#pragma once

// Counts the files this test program opens under one folder, and how many of
// those opens happened while MessageLoopLock was held: a host's other threads
// wait on that lock, so nothing slow may happen under it.
#include <string>

namespace filesopened
{
void watch (const std::string& folder); // an empty folder stops watching
int total();
int underTheLoopLock();
} // namespace filesopened
