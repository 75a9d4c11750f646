/*
 * Runs noise through the imager, its band splitter and its delay stages and checks what must hold
 * for any signal. The bands add up to the input, added width cancels in the mono sum, and the
 * faster paths give the same bits as the plain ones. Processing overwrites its buffers, so the
 * tests keep copies of the input and compare afterwards. Several also compare internal state,
 * since a wrong state might only be heard in a later call.
 */
#include "core/Imager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <vector>

namespace
{
// Owns the zeroed scope buffers that processing writes to. The tap holds only pointers into it, so
// a Scope has to outlive the calls that use its tap.
struct Scope
{
    std::atomic<float> mid[1024] {};
    std::atomic<float> side[1024] {};
    std::atomic<int> write { 0 };
    wid::ScopeTap tap() { return { mid, side, &write }; }
};

std::vector<float> noise (int n, unsigned seed)
{
    // The same seed gives the same noise, so two runs can be fed alike, while different seeds give
    // channels that aren't copies of each other.
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
        x = uniform (random);
    return v;
}
} // namespace

// The widths stay at their defaults here, so splitting and adding the bands again should give back
// both channels to within float rounding.
TEST (Imager, BandsRebuildTheInputWhateverTheSplits)
{
    const std::pair<float, float> splits[] = {
        { 60.0f, 1500.0f }, { 200.0f, 4000.0f }, { 800.0f, 12000.0f }, { 800.0f, 1500.0f }
    };
    for (auto [xLow, xHigh] : splits)
    {
        SCOPED_TRACE (testing::Message() << xLow << " / " << xHigh);
        wid::Imager imager;
        wid::Params p;
        p.xLow = xLow;
        p.xHigh = xHigh;
        imager.set (p, false);
        imager.prepare (44100.0);

        auto left = noise (4096, 1), right = noise (4096, 2);
        const auto inL = left, inR = right;
        Scope scope;
        imager.process (left.data(), right.data(), 4096, 0.999, scope.tap());
        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_NEAR (left[i], inL[i], 1e-6f);
            ASSERT_NEAR (right[i], inR[i], 1e-6f);
        }
    }
}

TEST (Imager, StereoizeWidensOnlyTheSideAndRestsWhenOff)
{
    wid::Imager imager;
    imager.prepare (48000.0);
    Scope scope;

    // Off: the decorrelator lines and positions stay untouched.
    auto left = noise (2048, 3);
    auto right = left; // mono source
    imager.process (left.data(), right.data(), 2048, 0.999, scope.tap());
    // A stage that had run would stand at 2048 by now.
    for (const auto& stage : imager.decorrelator())
        EXPECT_EQ (stage.writePos, 0);

    // Starts from the settings in force, so stereoize is the only change.
    wid::Params p = imager.parameters();
    p.stereoize = 0.8f;
    imager.set (p, false);
    auto l2 = noise (4800, 4);
    auto r2 = l2;
    const auto source = l2;
    imager.process (l2.data(), r2.data(), 4800, 0.999, scope.tap());

    double sideEnergy = 0.0;
    for (size_t i = 0; i < l2.size(); ++i)
    {
        // Whatever stereoize adds to the left it takes from the right, so the sum stays at twice
        // the mono source.
        ASSERT_NEAR (l2[i] + r2[i], 2.0f * source[i], 1e-5f) << "the added width cancels in mono";
        sideEnergy += (double) (l2[i] - r2[i]) * (l2[i] - r2[i]);
    }
    // The source has no side, so all of this energy was added; a mean square of 0.01 is an RMS of
    // 0.1.
    EXPECT_GT (sideEnergy / (double) l2.size(), 0.01);
    // The line holds 4096 samples and the first call didn't move it, so 4800 samples leave the
    // position at 704.
    EXPECT_EQ (imager.decorrelator()[0].writePos, 4800 % 4096);
}

TEST (BandSplitter, IsTheImagersSplitAndItsBandsAddUpToTheInput)
{
    // The second pair lies outside the limits, so both classes have to move it to the same
    // frequencies: 20 Hz and 0.45 x 48000 = 21600 Hz.
    const std::pair<double, double> splits[] = { { 200.0, 4000.0 }, { 5.0, 30000.0 }, { 800.0, 1500.0 } };
    for (auto [lowHz, highHz] : splits)
    {
        SCOPED_TRACE (testing::Message() << lowHz << " / " << highHz);
        wid::Imager imager;
        wid::Params p;
        p.xLow = (float) lowHz;
        p.xHigh = (float) highHz;
        imager.prepare (48000.0);
        imager.set (p, true);

        wid::BandSplitter splitter;
        splitter.design (lowHz, highHz, 48000.0);
        const auto designed = imager.filters();
        EXPECT_EQ (splitter.lowPass().b0, designed.lowSplit.b0) << "the same limits and design";
        EXPECT_EQ (splitter.highPass().a1, designed.highSplit.a1);

        const auto side = noise (512, 3);
        for (float s : side)
        {
            const auto bands = splitter.process (s);
            // The bands are compared in double precision, hence a bound far tighter than the one
            // for the imager's float output.
            ASSERT_NEAR (bands.low + bands.mid + bands.high, (double) s, 1e-12);
        }
    }
}

// The decorrelator runs a span at a time; it must give exactly what the stage
// gives sample by sample, across the line's wrap and for every delay the
// sample rates can give it (8 samples at the lowest, 4000 at the highest).
TEST (Allpass, ABlockAtOnceIsExactlyTheSamplesOneByOne)
{
    // Sizes just around 32 and around the line length of 4096, in an uneven order so that blocks
    // start at changing positions. The fifth block begins at sample 564 and runs to 4659, across
    // the first wrap.
    const int blockSizes[] = { 1, 31, 32, 500, 4095, 7, 4096, 33 };
    for (const int delay : { 8, 148, 2438, 4000 })
    {
        wid::Allpass byBlock, bySample;
        byBlock.delay = bySample.delay = delay;
        const auto input = noise (20000, (unsigned) delay);

        size_t start = 0;
        for (size_t b = 0; start < input.size(); ++b)
        {
            // The last block is cut to what remains: two rounds of the sizes use 17590 samples,
            // four more blocks 564, and the final one gets 1846.
            const auto n = std::min ((size_t) blockSizes[b % std::size (blockSizes)], input.size() - start);
            std::vector<float> block (input.begin() + (long) start, input.begin() + (long) (start + n));
            byBlock.process (block.data(), (int) n);
            for (size_t i = 0; i < n; ++i)
                ASSERT_EQ (block[i], bySample.process (input[start + i]))
                    << "delay " << delay << ", sample " << start + i;
            start += n;
        }
        EXPECT_EQ (byBlock.writePos, bySample.writePos) << "delay " << delay;
        // Equal output isn't enough, as a wrong value left in the line would come out only up to
        // 4000 samples later.
        EXPECT_EQ (byBlock.line, bySample.line) << "delay " << delay;
    }
}

// Where the processor has wide vector instructions the chain runs with them;
// every switch combination, widths and stereoize moving span by span (on and
// off within one call), a redesign and calls of every length must still give
// exactly the baseline's samples, readings and scope feed.
TEST (Imager, WideVectorsGiveExactlyTheBaselinesResults)
{
    wid::Imager wide, narrow;
    wide.prepare (48000.0);
    narrow.prepare (48000.0);
    narrow.setWideVectors (false);
    // Without such instructions both imagers would run the same code and the comparison would
    // prove nothing.
    if (! wide.usesWideVectors())
        GTEST_SKIP() << "this processor has no wide vector instructions";
    ASSERT_FALSE (narrow.usesWideVectors());

    Scope wideScope, narrowScope;
    const int lengths[] = { 512, 1, 2, 3, 31, 33, 64, 65, 100, 17 };
    int call = 0;
    // The two bits of variant switch bassMono and mono, giving all four combinations. The imagers
    // aren't prepared again in between, so filter states and delay lines carry over through all 80
    // calls.
    for (int variant = 0; variant < 4; ++variant)
        for (int step = 0; step < 20; ++step, ++call)
        {
            wid::Params p;
            p.bassMono = (variant & 2) != 0;
            p.mono = (variant & 1) != 0;
            // Changes halfway through each variant and back at the start of the next, so the
            // filters are redesigned while their states are in use.
            p.xLow = step < 10 ? 200.0f : 600.0f;
            wide.set (p, false);
            narrow.set (p, false);

            const int n = lengths[call % (int) std::size (lengths)];
            std::vector<wid::SpanWidths> widths;
            // One entry for each span that is started, including a partial last one: n = span + 1
            // needs two.
            for (int j = 0; j * wid::Imager::span < n; ++j)
            {
                // Runs from 0 to 1.45 in steps of 0.05 and differs from one span to the next.
                // Stereoize is 0 in each third span, which turns the decorrelator off and on
                // within a call.
                const float moving = 0.05f * (float) ((step + j) % 30);
                widths.push_back (
                    { 0.5f + moving, 1.5f - moving, 1.0f, 0.25f + moving, (step + j) % 3 == 0 ? 0.0f : 0.5f });
            }

            // Each call gets two seeds of its own, so no noise is repeated between calls or
            // channels.
            auto left = noise (n, (unsigned) (2 * call + 1)), right = noise (n, (unsigned) (2 * call + 2));
            auto left2 = left, right2 = right;
            wide.process (left.data(), right.data(), n, widths.data(), 0.999, wideScope.tap());
            narrow.process (left2.data(), right2.data(), n, widths.data(), 0.999, narrowScope.tap());
            // Exact equality, with no tolerance: a different order of additions in the wide path
            // could already fail here.
            ASSERT_EQ (left, left2) << "variant " << variant << ", step " << step;
            ASSERT_EQ (right, right2) << "variant " << variant << ", step " << step;

            const auto a = wide.readings(), b = narrow.readings();
            ASSERT_EQ (a.powerMid, b.powerMid);
            ASSERT_EQ (a.powerSide, b.powerSide);
            ASSERT_EQ (a.cross, b.cross);
            ASSERT_EQ (a.bandPower, b.bandPower);
        }
    // The scope feed is compared once at the end, after both imagers have taken the same calls;
    // the position comes first because slots match only if both wrote equally far.
    ASSERT_EQ (wideScope.write.load(), narrowScope.write.load());
    for (int i = 0; i < 1024; ++i)
    {
        ASSERT_EQ (wideScope.mid[i].load(), narrowScope.mid[i].load());
        ASSERT_EQ (wideScope.side[i].load(), narrowScope.side[i].load());
    }
}
