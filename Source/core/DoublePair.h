#pragma once

// Two doubles worked on at once, lane by lane: two independent recursions side
// by side in one vector register, each lane doing exactly the scalar arithmetic
// (same operations, same order), so results are bit for bit the scalar ones.
namespace wid
{
#if defined(__GNUC__) || defined(__clang__)
typedef double DoublePair __attribute__ ((vector_size (16)));

inline DoublePair pairOf (double first, double second) noexcept { return DoublePair { first, second }; }
inline DoublePair both (double v) noexcept { return DoublePair { v, v }; }
inline double firstOf (DoublePair p) noexcept { return p[0]; }
inline double secondOf (DoublePair p) noexcept { return p[1]; }
#else
struct DoublePair
{
    double first, second;
    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept
    {
        return { a.first + b.first, a.second + b.second };
    }
    friend DoublePair operator- (DoublePair a, DoublePair b) noexcept
    {
        return { a.first - b.first, a.second - b.second };
    }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept
    {
        return { a.first * b.first, a.second * b.second };
    }
};

inline DoublePair pairOf (double first, double second) noexcept { return { first, second }; }
inline DoublePair both (double v) noexcept { return { v, v }; }
inline double firstOf (DoublePair p) noexcept { return p.first; }
inline double secondOf (DoublePair p) noexcept { return p.second; }
#endif
} // namespace wid
