// zovra-width render: the output is what a host would get from the same processor.
#include "CliRun.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

using namespace clitest;

namespace
{
// Noise with a correlated part, so both mid and side carry signal.
juce::AudioBuffer<float> music (int channels, int samples, std::uint32_t seed)
{
    // The shared channel is added at unit gain to each channel, so it adds up in left plus right
    // and cancels in left minus right. What differs between the channels comes from the first
    // noise call alone, and with one channel there is no side at all.
    auto audio = fixture::noise (channels, samples, seed, 0.3f);
    const auto common = fixture::noise (1, samples, seed + 1, 0.3f);
    for (int ch = 0; ch < channels; ++ch)
        audio.addFrom (ch, 0, common, 0, 0, samples);
    return audio;
}

// The file's channel for output channel ch: mono files feed both.
const float* source (const Audio& in, int ch) { return in.samples.getReadPointer (juce::jmin (ch, in.samples.getNumChannels() - 1)); }

// One file to send through the command with no options set. The same three values describe the
// input that is written and the output that is expected, except that the output is stereo even for
// a mono input.
struct FormatCase
{
    // Without the dot, as the test appends it to "in." and "out.".
    const char* extension;
    int bits;
    int channels;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo (const FormatCase& c, std::ostream* os) { *os << c.extension << " " << c.bits << " bit, " << c.channels << " ch"; }

class CliRenderFormats : public testing::TestWithParam<FormatCase> {};

// Samples are compared in floating point with a bound of 1.0e-7. One step of a 24-bit sample is
// 2^-23, about 1.19e-7, and one of a 16-bit sample about 3.05e-5, so a single sample that moves by
// one step fails the case.
TEST_P (CliRenderFormats, DefaultsGiveBackTheInputInItsOwnFormat)
{
    const auto& c = GetParam();
    Scratch scratch;
    const auto in = scratch.file (juce::String ("in.") + c.extension);
    const auto out = scratch.file (juce::String ("out.") + c.extension);
    // 44223 samples is an odd count, so no power-of-two block above one sample divides it and the
    // render has to end on a short block. A lost or padded tail shows up in the length check
    // below.
    writeAudio (in, music (c.channels, 44100 + 123, 7), 44100.0, c.bits);

    const auto result = run (scratch.dir, { "render", in.getFileName().toStdString(), out.getFileName().toStdString() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    // A plain successful render is silent on both streams; joining them checks both at once.
    EXPECT_EQ (result.out + result.err, "");

    // The reference is the input file read back, not the generated buffer. Rounding to 16 or 24
    // bits when the file was written is then on both sides and doesn't count as a difference.
    const auto before = readAudio (in);
    const auto after = readAudio (out);
    EXPECT_EQ (after.format, before.format);
    EXPECT_EQ (after.bits, c.bits);
    EXPECT_EQ (after.floating, before.floating);
    EXPECT_EQ (after.rate, 44100.0);
    ASSERT_EQ (after.samples.getNumChannels(), 2);
    ASSERT_EQ (after.samples.getNumSamples(), before.samples.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LE (maxDifference (after.samples.getReadPointer (ch), source (before, ch), after.samples.getNumSamples()), 1.0e-7)
            << "channel " << ch; // under one step of 24 bits: integer files come back exactly
}

INSTANTIATE_TEST_SUITE_P (Files, CliRenderFormats,
                          testing::Values (FormatCase { "wav", 16, 2 }, FormatCase { "wav", 24, 2 }, FormatCase { "wav", 32, 2 },
                                           FormatCase { "aiff", 24, 2 }, FormatCase { "flac", 16, 2 }, FormatCase { "flac", 24, 2 },
                                           FormatCase { "wav", 24, 1 }, FormatCase { "flac", 16, 1 }),
                          [] (const auto& test)
                          {
                              // GoogleTest needs unique names made of letters, digits and
                              // underscores. The channel suffix keeps the two 24-bit wav cases
                              // apart: wav24Stereo and wav24Mono.
                              return (juce::String (test.param.extension) + juce::String (test.param.bits)
                                      + (test.param.channels == 1 ? "Mono" : "Stereo")).toStdString();
                          });

// One setting told twice: options goes to the command line and setUp makes the same change on a
// processor in this process. Both have to be edited together, or the exact comparison fails.
struct HostCase
{
    const char* name;
    int channels;
    std::vector<std::string> options;
    // Has to be the block size the command ends up using. Cases without a --block option state 512
    // here, so they also pin that default.
    int block;
    std::function<void (WidthProcessor&)> setUp; // what a host would do for the same options
};

void PrintTo (const HostCase& c, std::ostream* os) { *os << c.name; }

class CliRenderAsHost : public testing::TestWithParam<HostCase> {};

TEST_P (CliRenderAsHost, EqualsTheProcessorRunBlockByBlock)
{
    const auto& c = GetParam();
    Scratch scratch;
    const auto in = scratch.file ("in.wav");
    // 32 bits because the match below is exact, and rounding the output to 16 or 24 bits would
    // break it. 48077 samples leave a short last block for both 256 (205 samples) and 512 (461
    // samples).
    writeAudio (in, music (c.channels, 48000 + 77, 11), 48000.0, 32);

    std::vector<std::string> args { "render", "in.wav", "out.wav" };
    args.insert (args.end(), c.options.begin(), c.options.end());
    const auto result = run (scratch.dir, args);
    ASSERT_EQ (result.exitCode, 0) << result.err;

    auto expected = readAudio (in).samples;
    // Keeps the samples that were read and clears what is added. A mono file gets a silent second
    // channel, since a mono-in, stereo-out processor still needs a two-channel buffer to write
    // into; a stereo file is unchanged.
    expected.setSize (2, expected.getNumSamples(), true, true);
    WidthProcessor processor;
    if (c.channels == 1)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (processor.setBusesLayout (layout));
    }
    // The bus layout and the settings are in place before prepareToPlay. The comparison starts at
    // the first sample, so a setting that took hold later on one side would show as a difference.
    c.setUp (processor);
    processor.prepareToPlay (48000.0, c.block);
    fixture::processInBlocks (processor, expected, c.block);

    const auto rendered = readAudio (scratch.file ("out.wav"));
    ASSERT_EQ (rendered.samples.getNumSamples(), expected.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (maxDifference (rendered.samples.getReadPointer (ch), expected.getReadPointer (ch), expected.getNumSamples()), 0.0)
            << "channel " << ch;
    // Not a pass-through in disguise.
    EXPECT_GT (maxDifference (rendered.samples.getReadPointer (0), readAudio (in).samples.getReadPointer (0), expected.getNumSamples()), 1.0e-3);
}

// The cases also cover the ways to write an option: a preset by name in lower case or by index,
// "--preset=6" as well as two separate words, and on and off for switches, which stand for 1 and
// 0.
INSTANTIATE_TEST_SUITE_P (
    Settings, CliRenderAsHost,
    testing::Values (
        HostCase { "PresetByName", 2, { "--preset", "keys: pad spread", "--block", "256" }, 256,
                   [] (WidthProcessor& p) { p.setCurrentProgram (11); } },
        HostCase { "PresetThenSettingsInOrder", 2,
                   { "--preset=6", "--set", "width=60", "--set", "bass_mono=off", "--set", "gain_match=on", "--set", "width=75.5" }, 512,
                   [] (WidthProcessor& p)
                   {
                       // Program first, then the single parameters, in the order of the options.
                       // Width is set once, to 75.5, so the case passes only if the later --set
                       // width replaces the earlier 60.
                       p.setCurrentProgram (6);
                       fixture::setParam (p, "bass_mono", 0.0f);
                       fixture::setParam (p, "gain_match", 1.0f);
                       fixture::setParam (p, "width", 75.5f);
                   } },
        HostCase { "MonoFileThroughMonoToStereo", 1, { "--preset", "Mono To Wide" }, 512,
                   [] (WidthProcessor& p) { p.setCurrentProgram (4); } },
        HostCase { "SingleSampleBlocks", 2, { "--block", "1", "--set", "stereoize=40", "--set", "mix=70", "--set", "output=-3" }, 1,
                   [] (WidthProcessor& p)
                   {
                       fixture::setParam (p, "stereoize", 40.0f);
                       fixture::setParam (p, "mix", 70.0f);
                       fixture::setParam (p, "output", -3.0f);
                   } }),
    [] (const auto& test) { return std::string (test.param.name); });

class CliRenderMonoSum : public testing::TestWithParam<int> {};

// Widening may move signal between the channels but not change their sum. For an input of 0.5 and
// 0.1, an output of 0.7 and -0.1 still sums to 0.6 while left minus right goes from 0.4 to 0.8:
// worst stays at 0 and sideChange becomes 0.4.
TEST_P (CliRenderMonoSum, IsTheInputsUnderEveryWidthSetting)
{
    const int channels = GetParam();
    Scratch scratch;
    writeAudio (scratch.file ("in.wav"), music (channels, 96000, 21), 48000.0, 32);

    const auto result = run (scratch.dir, { "render", "in.wav", "out.wav", "--set", "width=200", "--set", "low_width=0",
                                            "--set", "high_width=180", "--set", "stereoize=70", "--set", "bass_mono=1",
                                            "--set", "bass_hz=200" });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    const auto in = readAudio (scratch.file ("in.wav"));
    const auto out = readAudio (scratch.file ("out.wav"));
    const int n = in.samples.getNumSamples();
    ASSERT_EQ (out.samples.getNumSamples(), n);
    double worst = 0.0, sideChange = 0.0;
    for (int i = 0; i < n; ++i)
    {
        // For a mono file l and r are the same sample, so l - r is 0 and the side measured below
        // was made entirely by the render.
        const double l = source (in, 0)[i], r = source (in, 1)[i];
        const double lo = out.samples.getSample (0, i), ro = out.samples.getSample (1, i);
        worst = std::max (worst, std::abs ((lo + ro) - (l + r)));
        sideChange = std::max (sideChange, std::abs ((lo - ro) - (l - r)));
    }
    EXPECT_LT (worst, 1.0e-6);
    // Without this check a render that copied its input would pass, as its sum is right too.
    EXPECT_GT (sideChange, 0.05);
}

INSTANTIATE_TEST_SUITE_P (Channels, CliRenderMonoSum, testing::Values (1, 2),
                          [] (const auto& test) { return test.param == 1 ? "Mono" : "Stereo"; });

struct ProgressCase
{
    const char* name;
    double seconds;
    bool onTerminal;
    // The expected outcome, not an input to the run.
    bool barShown;
};

void PrintTo (const ProgressCase& c, std::ostream* os) { *os << c.name; }

class CliRenderProgress : public testing::TestWithParam<ProgressCase> {};

TEST_P (CliRenderProgress, ShowsOnlyOnATerminalForLongFiles)
{
    const auto& c = GetParam();
    Scratch scratch;
    constexpr double rate = 8000.0; // long in seconds, quick to render
    writeAudio (scratch.file ("in.wav"), music (2, (int) (c.seconds * rate), 3), rate, 16);

    // The last argument tells the run whether to act as if on a terminal; the bar is then looked
    // for in the error stream, away from normal output.
    const auto result = run (scratch.dir, { "render", "in.wav", "out.wav" }, c.onTerminal);
    ASSERT_EQ (result.exitCode, 0) << result.err;
    const bool shown = result.err.find ("rendering [") != std::string::npos;
    EXPECT_EQ (shown, c.barShown) << result.err;
    // A bar that appears also has to reach its end.
    if (c.barShown)
    {
        EXPECT_NE (result.err.find ("100%"), std::string::npos) << result.err;
    }
    EXPECT_TRUE (scratch.file ("out.wav").existsAsFile());
}

// The second and third cases each change one condition of the first, so either one alone is enough
// to hide the bar.
INSTANTIATE_TEST_SUITE_P (Cases, CliRenderProgress,
                          testing::Values (ProgressCase { "LongOnTerminal", 8.0, true, true },
                                           ProgressCase { "LongIntoAFile", 8.0, false, false },
                                           ProgressCase { "ShortOnTerminal", 2.0, true, false }),
                          [] (const auto& test) { return std::string (test.param.name); });

// The exit code is still 0, so clipping is a warning and the file is written. The input is 24-bit
// because an integer format can't hold samples beyond full scale.
TEST (CliRender, WarnsWhenWideningClipsAnIntegerFile)
{
    Scratch scratch;
    writeAudio (scratch.file ("in.wav"), fixture::sine (48000, 440.0, 0.1f, 0.8f), 48000.0, 24);
    const auto result = run (scratch.dir, { "render", "in.wav", "out.wav", "--set", "width=200" });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_NE (result.err.find ("zovra-width: warning: "), std::string::npos) << result.err;
    EXPECT_NE (result.err.find ("clipped"), std::string::npos) << result.err;
}

// The expected names come from the processor itself, so a parameter or preset added there without
// reaching the help text fails here with no edit to this test.
TEST (CliHelp, ListsEveryParameterAndPreset)
{
    Scratch scratch;
    const auto result = run (scratch.dir, { "--help" });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    WidthProcessor processor;
    for (auto* parameter : processor.getParameters())
    {
        // The cast is to a reference, so a parameter of another type throws and fails the test
        // instead of being skipped.
        const auto id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID().toStdString();
        EXPECT_NE (result.out.find (id), std::string::npos) << id;
    }
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        EXPECT_NE (result.out.find (processor.getProgramName (i).toStdString()), std::string::npos) << i;
}
} // namespace

namespace
{
// Packages are named from this line, so it must carry the project's version.
TEST (CliHelp, VersionNamesTheProjectVersionAndCommit)
{
    Scratch scratch;
    const auto result = run (scratch.dir, { "--version" });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    // regex_match has to cover the whole output: one line with its line break and nothing around
    // it. The commit is at least seven lower-case hex digits, as in "(commit 1a2b3c4)", or the
    // word unknown.
    const std::regex line ("zovra-width " + std::string (ZOVRA_EXPECTED_VERSION) + R"( \(commit ([0-9a-f]{7,}|unknown)\)\n)");
    EXPECT_TRUE (std::regex_match (result.out, line)) << result.out;
}
} // namespace
