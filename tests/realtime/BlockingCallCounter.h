#pragma once

// Counts the calls a real-time thread must never make (locks, waits, sleeps,
// and the system calls that post or wake) on the current thread while armed.
#include <string>

namespace blocking
{
void arm();
void disarm();
long count();
// Of those, the mutex locks (trylock included) and unlocks.
long locks();
long unlocks();
// The functions called while armed, in order of first call.
std::string names();
} // namespace blocking
