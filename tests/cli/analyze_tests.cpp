// zovra-width analyze: figures checked on signals whose answers are known.
#include "CliRun.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <set>

using namespace clitest;

namespace
{
constexpr double rate = 48000.0;
constexpr double twoPi = 6.283185307179586;

// Stereo audio with each channel given per sample (i) and second (i / rate).
juce::AudioBuffer<float> make (double seconds, const std::function<std::pair<float, float> (int)>& frame)
{
    // Rounded rather than cut off, because a product such as 3.3 * 48000 may land just below the
    // whole number and lose a frame.
    const int n = (int) std::round (seconds * rate);
    juce::AudioBuffer<float> audio (2, n);
    for (int i = 0; i < n; ++i)
    {
        const auto [l, r] = frame (i);
        audio.setSample (0, i, l);
        audio.setSample (1, i, r);
    }
    return audio;
}

// Peaks at 0.5, which leaves headroom in the integer formats. The phase is in radians.
float tone (int i, double hz, double phase = 0.0) { return 0.5f * (float) std::sin (twoPi * hz * i / rate + phase); }

// Runs analyze with --json on files named relative to the scratch folder. Standard error must stay
// empty, so a warning fails the test even when the exit status is 0.
juce::var analyzeJson (const Scratch& scratch, const std::vector<std::string>& files)
{
    std::vector<std::string> args { "analyze" };
    args.insert (args.end(), files.begin(), files.end());
    args.push_back ("--json");
    const auto result = run (scratch.dir, args);
    EXPECT_EQ (result.exitCode, 0) << result.err;
    EXPECT_EQ (result.err, "");
    return parseJson (result.out);
}

struct CorrelationCase
{
    const char* name;
    std::function<std::pair<float, float> (int)> frame;
    juce::var overall;      // void: silent, reported as null
    std::optional<double> shareBelowZero; // empty: values sit on 0, either side
    juce::var sideToMidDb;  // void: null
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo (const CorrelationCase& c, std::ostream* os) { *os << c.name; }

class CliAnalyzeCorrelation : public testing::TestWithParam<CorrelationCase> {};

TEST_P (CliAnalyzeCorrelation, JsonHoldsTheKnownFigures)
{
    const auto& c = GetParam();
    Scratch scratch;
    // Floating-point samples, so that no rounding to integers disturbs exact silence or exact
    // cancellation. Two seconds of audio give the two per-second entries expected below.
    writeAudio (scratch.file ("in.wav"), make (2.0, c.frame), rate, 32);

    const auto report = analyzeJson (scratch, { "in.wav" });
    const auto correlation = report["input"]["correlation"];
    const auto perSecond = correlation["per_second"];
    ASSERT_TRUE (perSecond.isArray());
    ASSERT_EQ (perSecond.size(), 2);
    // With a single file there is nothing to compare, so the figures for a processed file are
    // null.
    EXPECT_TRUE (report["processed"].isVoid());
    EXPECT_TRUE (report["mono_sum_difference_db"].isVoid());

    if (c.overall.isVoid())
    {
        // Silence has no correlation, and it must be told apart from a true 0, so the figures are
        // null.
        for (const auto* key : { "overall", "minimum", "mean", "share_below_zero" })
            EXPECT_TRUE (correlation[key].isVoid()) << key;
        EXPECT_TRUE (perSecond[0].isVoid() && perSecond[1].isVoid());
    }
    else
    {
        const double expected = c.overall;
        // The signals are steady and each second holds whole cycles, 440 or 1000 of them, so the
        // overall figure, the minimum, the mean and both seconds all agree.
        for (const auto* key : { "overall", "minimum", "mean" })
            EXPECT_NEAR ((double) correlation[key], expected, 1.0e-3) << key;
        EXPECT_NEAR ((double) perSecond[0], expected, 1.0e-3);
        EXPECT_NEAR ((double) perSecond[1], expected, 1.0e-3);
        if (c.shareBelowZero)
        {
            EXPECT_DOUBLE_EQ ((double) correlation["share_below_zero"], *c.shareBelowZero);
        }
    }

    if (c.sideToMidDb.isVoid())
    {
        EXPECT_TRUE (report["input"]["side_to_mid_db"].isVoid());
    }
    else
    {
        EXPECT_NEAR ((double) report["input"]["side_to_mid_db"], (double) c.sideToMidDb, 0.01);
    }
}

// The level ratio stops at 140 dB either way: identical channels have no side and give -140,
// opposite ones have no mid and give 140. A quarter cycle apart, mid and side carry equal power,
// which is 0 dB. With one channel silent, mid and side are each half of the other channel, again 0
// dB, and the correlation is 0 rather than null because there is still a signal.
INSTANTIATE_TEST_SUITE_P (
    Signals, CliAnalyzeCorrelation,
    testing::Values (
        CorrelationCase { "IdenticalChannels", [] (int i) { return std::pair { tone (i, 440), tone (i, 440) }; }, 1.0, 0.0, -140.0 },
        CorrelationCase { "OppositeChannels", [] (int i) { return std::pair { tone (i, 440), -tone (i, 440) }; }, -1.0, 1.0, 140.0 },
        CorrelationCase { "QuarterCycleApart", [] (int i) { return std::pair { tone (i, 1000), tone (i, 1000, twoPi / 4) }; }, 0.0, std::nullopt, 0.0 },
        CorrelationCase { "OneChannelOnly", [] (int i) { return std::pair { tone (i, 440), 0.0f }; }, 0.0, 0.0, 0.0 },
        CorrelationCase { "Silence", [] (int) { return std::pair { 0.0f, 0.0f }; }, juce::var(), std::nullopt, juce::var() }),
    [] (const auto& test) { return std::string (test.param.name); });

struct WindowCase
{
    double seconds;
    int windows; // whole seconds; a remainder under half a second joins the last one
};

void PrintTo (const WindowCase& c, std::ostream* os) { *os << c.seconds << " s"; }

class CliAnalyzePerSecond : public testing::TestWithParam<WindowCase> {};

// Frames 48000 to 95999 have the right channel inverted, so exactly one window has correlation -1
// and the others have 1. The window count must stay above 1 for perSecond[1] to exist.
TEST_P (CliAnalyzePerSecond, FindsTheSecondThatCancels)
{
    const auto& c = GetParam();
    Scratch scratch;
    // Identical channels, except the second second where they are opposite.
    writeAudio (scratch.file ("in.wav"),
                make (c.seconds, [] (int i) { return std::pair { tone (i, 300), (i / 48000 == 1 ? -1.0f : 1.0f) * tone (i, 300) }; }),
                rate, 24);

    const auto correlation = analyzeJson (scratch, { "in.wav" })["input"]["correlation"];
    const auto perSecond = correlation["per_second"];
    ASSERT_EQ (perSecond.size(), c.windows);
    EXPECT_NEAR ((double) perSecond[1], -1.0, 1.0e-4);
    EXPECT_NEAR ((double) correlation["minimum"], -1.0, 1.0e-4);
    // The position is the start of the window, and the second window starts at 1 s.
    EXPECT_DOUBLE_EQ ((double) correlation["minimum_at_seconds"], 1.0);
    EXPECT_NEAR ((double) correlation["share_below_zero"], 1.0 / c.windows, 1.0e-6); // six decimals
    // All windows but one count 1 and that one counts -1, so the sum is windows - 2: 3 windows
    // give 1 / 3 and 4 give 2 / 4.
    EXPECT_NEAR ((double) correlation["mean"], (c.windows - 2.0) / c.windows, 1.0e-4);
}

// The name is the length in tenths of a second, such as Tenths33, because a test name cannot hold
// a decimal point.
INSTANTIATE_TEST_SUITE_P (Lengths, CliAnalyzePerSecond,
                          testing::Values (WindowCase { 3.0, 3 }, WindowCase { 3.3, 3 }, WindowCase { 3.6, 4 }),
                          [] (const auto& test) { return "Tenths" + std::to_string ((int) std::round (test.param.seconds * 10)); });

struct BandCase
{
    double hz;
    const char* band;
};

void PrintTo (const BandCase& c, std::ostream* os) { *os << c.hz << " Hz"; }

class CliAnalyzeBands : public testing::TestWithParam<BandCase> {};

TEST_P (CliAnalyzeBands, SideLevelLandsInItsBand)
{
    const auto& c = GetParam();
    Scratch scratch;
    // Side only: a sine of amplitude 0.5, RMS -9.03 dB FS.
    writeAudio (scratch.file ("in.wav"), make (2.0, [&] (int i) { return std::pair { tone (i, c.hz), -tone (i, c.hz) }; }), rate, 32);

    const auto report = analyzeJson (scratch, { "in.wav" });
    // The tones are chosen around these two splits. A change to either must keep 40, 1000 and
    // 16000 Hz well inside their bands.
    EXPECT_EQ ((double) report["split_hz"]["low_mid"], 200.0);
    EXPECT_EQ ((double) report["split_hz"]["mid_high"], 4000.0);
    const auto bands = report["input"]["band_side_dbfs"];
    const double expected = 20.0 * std::log10 (0.5 / std::sqrt (2.0));
    for (const auto* band : { "low", "mid", "high" })
    {
        if (juce::String (band) == c.band)
        {
            // The tone's own band may lose up to 1 dB to the filters, while the other two must
            // read more than 6 dB below the full level, under about -15 dB.
            EXPECT_NEAR ((double) bands[band], expected, 1.0) << band;
        }
        else
        {
            EXPECT_LT ((double) bands[band], expected - 6.0) << band; // the split is gentle, second order
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Tones, CliAnalyzeBands,
                          testing::Values (BandCase { 40.0, "low" }, BandCase { 1000.0, "mid" }, BandCase { 16000.0, "high" }),
                          [] (const auto& test) { return std::string (test.param.band); });

// One way of making the second file, with the range its difference must fall in. Both ends are
// included, so equal limits ask for one exact figure.
struct MonoSumCase
{
    const char* name;
    // Makes processed.wav beside in.wav, directly or by rendering.
    std::function<void (const Scratch&, const juce::AudioBuffer<float>&)> process;
    double atLeastDb, atMostDb;
};

void PrintTo (const MonoSumCase& c, std::ostream* os) { *os << c.name; }

class CliAnalyzeMonoSum : public testing::TestWithParam<MonoSumCase> {};

TEST_P (CliAnalyzeMonoSum, MeasuresTheDifferenceFromTheInput)
{
    const auto& c = GetParam();
    Scratch scratch;
    // 96000 frames at 48 kHz are two seconds, which is why two per-second entries are expected at
    // the end.
    const auto input = fixture::noise (2, 96000, 5, 0.4f);
    writeAudio (scratch.file ("in.wav"), input, rate, 32);
    // Has to leave processed.wav in the folder before analyze runs. An assertion that fails inside
    // it ends only the callable, not this test.
    c.process (scratch, input);

    const auto report = analyzeJson (scratch, { "in.wav", "processed.wav" });
    const double difference = report["mono_sum_difference_db"];
    EXPECT_GE (difference, c.atLeastDb);
    EXPECT_LE (difference, c.atMostDb);
    EXPECT_TRUE (report["processed"].isObject());
    EXPECT_EQ (report["processed"]["correlation"]["per_second"].size(), 2);
}

// Identical files must hit the floor of -140 exactly. The rendered case allows up to -120, because
// there the sum of the channels has been through the processing and only has to come back almost
// unchanged at full width.
INSTANTIATE_TEST_SUITE_P (
    Cases, CliAnalyzeMonoSum,
    testing::Values (
        MonoSumCase { "Identical",
                      [] (const Scratch& s, const juce::AudioBuffer<float>& in) { writeAudio (s.file ("processed.wav"), in, rate, 32); },
                      -140.0, -140.0 },
        MonoSumCase { "MonoSumTenPercentLower",
                      [] (const Scratch& s, const juce::AudioBuffer<float>& in)
                      {
                          // Mid scaled by 0.9, side kept: L + R is 0.9 of the input's, 20 dB down.
                          auto out = in;
                          for (int i = 0; i < in.getNumSamples(); ++i)
                          {
                              // With left 0.4 and right 0.2, mid is 0.3 and side 0.1. The output
                              // is 0.37 and 0.17, whose sum 0.54 is 0.9 of 0.6. What is missing is
                              // a tenth of the input's sum, and 20 * log10 (0.1) = -20 dB.
                              const float m = 0.5f * (in.getSample (0, i) + in.getSample (1, i));
                              const float side = 0.5f * (in.getSample (0, i) - in.getSample (1, i));
                              out.setSample (0, i, 0.9f * m + side);
                              out.setSample (1, i, 0.9f * m - side);
                          }
                          writeAudio (s.file ("processed.wav"), out, rate, 32);
                      },
                      -20.01, -19.99 },
        MonoSumCase { "RenderedWide",
                      [] (const Scratch& s, const juce::AudioBuffer<float>&)
                      {
                          const auto r = run (s.dir, { "render", "in.wav", "processed.wav", "--preset", "Pad Spread", "--set", "width=200" });
                          ASSERT_EQ (r.exitCode, 0) << r.err;
                      },
                      -140.0, -120.0 }),
    [] (const auto& test) { return std::string (test.param.name); });

TEST (CliAnalyze, TextReportNamesTheFigures)
{
    Scratch scratch;
    writeAudio (scratch.file ("in.wav"), make (2.0, [] (int i) { return std::pair { tone (i, 440), tone (i, 440) }; }), rate, 16);
    // The same signal as the input, so the last line of the report shows the floor of -140.0 dB.
    writeAudio (scratch.file ("processed.wav"), make (2.0, [] (int i) { return std::pair { tone (i, 440), tone (i, 440) }; }), rate, 16);

    const auto result = run (scratch.dir, { "analyze", "in.wav", "processed.wav" });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    // The texts are matched with their spacing, so a change to the report's column layout fails
    // here too.
    for (const auto* text : { "correlation", "1.000 overall", "below 0 for 0.0 % of the time", "side to mid", "-140.0 dB",
                              "side by band", "split at 200 / 4000 Hz", "mono sum difference      -140.0 dB" })
        EXPECT_NE (result.out.find (text), std::string::npos) << text << "\n" << result.out;
}

TEST (CliAnalyze, PlotIsAPngBesideTheReport)
{
    Scratch scratch;
    writeAudio (scratch.file ("in.wav"), fixture::noise (2, 144000, 9), rate, 24);
    // The render supplies the second file, so the test stops here if it fails.
    ASSERT_EQ (run (scratch.dir, { "render", "in.wav", "out.wav", "--preset", "BGV: Wide Stack" }).exitCode, 0);

    const auto result = run (scratch.dir, { "analyze", "in.wav", "out.wav", "--json", "--plot", "plot.png" });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    // Parsing the whole of standard output also shows that --plot adds no text of its own to the
    // JSON.
    EXPECT_TRUE (parseJson (result.out)["mono_sum_difference_db"].isDouble());

    // Decodes the file instead of only checking that it exists.
    const auto image = juce::ImageFileFormat::loadFrom (scratch.file ("plot.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1200);
    EXPECT_EQ (image.getHeight(), 760);
    // Something was drawn: the traces use colours the background does not.
    std::set<juce::uint32> colours;
    // Every fourth pixel in both directions is enough: 300 x 190, or 57000 samples instead of
    // 912000.
    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 4)
            colours.insert (image.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 10u);
}
} // namespace
