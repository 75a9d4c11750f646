#pragma once

// Counts heap calls (malloc family and free) made by the current thread while armed.
namespace allocation
{
void arm();
void disarm();
long count();
// Of those, free (nullptr): no allocator work, which the C library returns from at once.
long nullFrees();
} // namespace allocation
