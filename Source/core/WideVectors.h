#pragma once

// The chain's hot paths are compiled twice on x86-64 with GCC or Clang: for the
// baseline instructions and for AVX, chosen at run time. AVX alone (no FMA)
// does every operation exactly as the baseline does, so the results are the
// same bit for bit; it only needs fewer instructions, and it holds four
// doubles to a register where the baseline holds two.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define WID_WIDE_VECTORS 1
// What the wide copy inlines is compiled with its instructions.
#define WID_ALWAYS_INLINE __attribute__ ((always_inline)) inline
#define WID_WIDE_TARGET __attribute__ ((target ("avx")))
#else
#define WID_WIDE_VECTORS 0
#define WID_ALWAYS_INLINE
#define WID_WIDE_TARGET
#endif

namespace wid
{
#if WID_WIDE_VECTORS
typedef double DoubleQuad __attribute__ ((vector_size (32)));
#endif

inline bool wideVectorsAvailable() noexcept
{
#if WID_WIDE_VECTORS
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
#else
    return false;
#endif
}
} // namespace wid
