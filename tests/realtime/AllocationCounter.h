#pragma once

// Counts heap calls (malloc family and free) made by the current thread while armed.
namespace allocation
{
void arm();
void disarm();
long count();
} // namespace allocation
