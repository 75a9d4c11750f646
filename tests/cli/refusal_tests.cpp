// Everything zovra-width refuses: one line on stderr, exit status 1, nothing written.
#include "CliRun.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

using namespace clitest;

namespace
{
// One command line that must be turned down. The arguments leave out the program's own path, which
// run() puts in front.
struct Refusal
{
    const char* name;
    std::vector<std::string> args;
    const char* message; // part of the one line printed
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo (const Refusal& c, std::ostream* os) { *os << c.name; }

class CliRefusal : public testing::TestWithParam<Refusal>
{
protected:
    // Makes the files the cases refer to, each differing from in.wav in the one respect its case
    // is about. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        writeAudio (scratch.file ("in.wav"), fixture::noise (2, 4800, 1), 48000.0, 24);
        // A valid file already standing where a render would write, to show that a refused run
        // leaves it as it was.
        writeAudio (scratch.file ("existing.wav"), fixture::noise (2, 4800, 2), 48000.0, 24);
        // Same rate as in.wav but 800 frames shorter, so only the length can be the reason.
        writeAudio (scratch.file ("short.wav"), fixture::noise (2, 4000, 3), 48000.0, 24);
        // The same 4800 frames at another rate, so the lengths match and only the rate can be the
        // reason.
        writeAudio (scratch.file ("other_rate.wav"), fixture::noise (2, 4800, 4), 44100.0, 24);
        writeAudio (scratch.file ("three.wav"), fixture::noise (3, 4800, 5), 48000.0, 24);
        // The extension is accepted and the content is not, whereas notes.txt below is refused for
        // its extension.
        scratch.file ("garbage.wav").replaceWithText ("not audio at all");
        scratch.file ("notes.txt").replaceWithText ("not audio either");
        // Serves as a folder given for a file, and as a step in the path sub/../in.wav, which
        // leads back to the input.
        scratch.file ("sub").createDirectory();
        ASSERT_TRUE (scratch.file ("in.wav").createSymbolicLink (scratch.file ("link.wav"), true));
        // A hard link has a path of its own that following links does not lead back to in.wav, so
        // comparing resolved paths cannot catch this case.
        ASSERT_EQ (link (scratch.file ("in.wav").getFullPathName().toRawUTF8(), scratch.file ("hard.wav").getFullPathName().toRawUTF8()), 0);
    }

    // A member, so each case gets its own folder, made before SetUp and deleted after the test.
    Scratch scratch;
};

TEST_P (CliRefusal, SaysWhyInOneLineAndWritesNothing)
{
    const auto& c = GetParam();
    // Taken after SetUp and compared by content, so an overwritten or shortened file is noticed as
    // well as a new one.
    const auto before = scratch.snapshot();

    const auto result = run (scratch.dir, c.args);

    EXPECT_EQ (result.exitCode, 1);
    EXPECT_EQ (result.out, "");
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test of the prefix.
    EXPECT_EQ (result.err.rfind ("zovra-width: error: ", 0), 0u) << result.err;
    // One newline, and the next check wants it last, so together they allow exactly one line.
    EXPECT_EQ (std::count (result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ (result.err.back(), '\n');
    EXPECT_NE (result.err.find (c.message), std::string::npos) << result.err;
    EXPECT_TRUE (scratch.snapshot() == before) << "files changed";
}

// Each case has a single thing wrong, so that the message can be tied to it. Numbers sit just
// outside their limits: 200.1 against a top of 200, 59 against a bottom of 60. In
// LaterSettingStillChecked the first setting is valid and only the second fails, so all settings
// must be checked before the existing output is touched. The four OutputIsInput cases name the
// same file directly, through a folder, by a symbolic link and by a hard link. A new case needs a
// unique name made of letters and digits.
INSTANTIATE_TEST_SUITE_P (
    Cases, CliRefusal,
    testing::Values (
        Refusal { "UnknownParameter", { "render", "in.wav", "out.wav", "--set", "depth=3" }, "unknown parameter 'depth'" },
        Refusal { "ValueAboveRange", { "render", "in.wav", "out.wav", "--set", "width=200.1" }, "outside its range 0 to 200" },
        Refusal { "ValueBelowRange", { "render", "in.wav", "out.wav", "--set", "x_low=59" }, "outside its range 60 to 800" },
        Refusal { "ValueNotANumber", { "render", "in.wav", "out.wav", "--set", "width=wide" }, "takes a plain number" },
        Refusal { "ValueWithTrailingText", { "render", "in.wav", "out.wav", "--set", "output=3dB" }, "takes a plain number" },
        Refusal { "SwitchNotOnOrOff", { "render", "in.wav", "out.wav", "--set", "bass_mono=0.5" }, "is a switch" },
        Refusal { "SettingWithoutValue", { "render", "in.wav", "out.wav", "--set", "width" }, "--set takes id=value" },
        Refusal { "UnknownPresetName", { "render", "in.wav", "out.wav", "--preset", "Very Wide" }, "unknown preset 'Very Wide'" },
        Refusal { "PresetIndexPastTheEnd", { "render", "in.wav", "out.wav", "--preset", "17" }, "no preset with index 17" },
        Refusal { "LaterSettingStillChecked", { "render", "in.wav", "existing.wav", "--set", "width=50", "--set", "mix=101" }, "mix = 101" },
        Refusal { "MissingInput", { "render", "missing.wav", "out.wav" }, "no such file" },
        Refusal { "InputNotAudio", { "render", "garbage.wav", "out.wav" }, "not a valid WAV" },
        Refusal { "InputOfAnotherKind", { "render", "notes.txt", "out.wav" }, "not a .wav, .aiff or .flac file" },
        Refusal { "InputIsAFolder", { "render", "sub", "out.wav" }, "is a folder" },
        Refusal { "ThreeChannels", { "render", "three.wav", "out.wav" }, "has 3 channels" },
        Refusal { "OutputIsInput", { "render", "in.wav", "in.wav" }, "is the input file" },
        Refusal { "OutputIsInputByAnotherPath", { "render", "in.wav", "sub/../in.wav" }, "is the input file" },
        Refusal { "OutputIsInputThroughASymlink", { "render", "in.wav", "link.wav" }, "is the input file" },
        Refusal { "OutputIsInputThroughAHardLink", { "render", "in.wav", "hard.wav" }, "is the input file" },
        Refusal { "OutputInAnotherFormat", { "render", "in.wav", "out.flac" }, "must be WAV like the input" },
        Refusal { "OutputInMissingFolder", { "render", "in.wav", "nowhere/out.wav" }, "no such folder" },
        Refusal { "BlockOfZero", { "render", "in.wav", "out.wav", "--block", "0" }, "--block takes a whole number" },
        Refusal { "BlockTooLarge", { "render", "in.wav", "out.wav", "--block", "65537" }, "--block takes a whole number" },
        Refusal { "RenderWithoutOutput", { "render", "in.wav" }, "expected render IN OUT" },
        Refusal { "UnknownRenderOption", { "render", "in.wav", "out.wav", "--fast" }, "unknown option '--fast'" },
        Refusal { "AnalyzeMissingFile", { "analyze", "missing.wav" }, "no such file" },
        Refusal { "AnalyzeLengthsDiffer", { "analyze", "in.wav", "short.wav" }, "lengths differ" },
        Refusal { "AnalyzeRatesDiffer", { "analyze", "in.wav", "other_rate.wav" }, "sample rates differ" },
        Refusal { "PlotNotPng", { "analyze", "in.wav", "--plot", "report.txt" }, "must end in .png" },
        Refusal { "PlotInMissingFolder", { "analyze", "in.wav", "--plot", "nowhere/p.png" }, "no such folder" },
        Refusal { "NoCommand", {}, "no command given" },
        Refusal { "UnknownCommand", { "mix", "in.wav" }, "unknown command 'mix'" }),
    [] (const auto& test) { return std::string (test.param.name); });
} // namespace
