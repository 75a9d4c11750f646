#pragma once

// Flushes denormal numbers to zero (and reads denormal inputs as zero) while
// in scope, so decaying filter and average tails never slow the chain down.
// Restores the previous mode on the way out.
#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP > 0)
#include <xmmintrin.h>
#endif

#include <cstdint>

namespace wid
{
class NoDenormals
{
public:
    NoDenormals() noexcept : previous (read())
    {
#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP > 0)
        write (previous | 0x8040u); // flush-to-zero and denormals-are-zero
#elif defined(__aarch64__)
        write (previous | (std::uint64_t { 1 } << 24)); // FZ
#endif
    }
    ~NoDenormals() { write (previous); }

    NoDenormals (const NoDenormals&) = delete;
    NoDenormals& operator= (const NoDenormals&) = delete;

private:
#if defined(__aarch64__)
    using Mode = std::uint64_t;
    static Mode read() noexcept
    {
        Mode mode;
        asm volatile("mrs %0, fpcr" : "=r"(mode));
        return mode;
    }
    static void write (Mode mode) noexcept { asm volatile("msr fpcr, %0" : : "ri"(mode)); }
#elif defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP > 0)
    using Mode = unsigned int;
    static Mode read() noexcept { return _mm_getcsr(); }
    static void write (Mode mode) noexcept { _mm_setcsr (mode); }
#else
    using Mode = int;
    static Mode read() noexcept { return 0; }
    static void write (Mode) noexcept {}
#endif

    Mode previous;
};
} // namespace wid
