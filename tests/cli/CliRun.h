#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <string>
#include <vector>

// Runs the built zovra-width as a user would and makes small audio fixtures.
namespace clitest
{
struct Result
{
    int exitCode = -1;
    std::string out, err; // on a terminal both arrive in err
};

// Runs the program in the given folder. With onTerminal its stderr (and stdout) is a pseudo-terminal.
Result run (const juce::File& folder, const std::vector<std::string>& args, bool onTerminal = false);

// A fresh folder for one test, removed afterwards.
class Scratch
{
public:
    Scratch();
    ~Scratch();
    juce::File file (const juce::String& name) const { return dir.getChildFile (name); }

    // Every file below the folder with its contents, to prove nothing was written.
    std::map<juce::String, std::string> snapshot() const;

    const juce::File dir;
};

// Writes by extension (.wav, .aiff, .flac); 32 bits in WAV is floating point.
void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits);

struct Audio
{
    juce::AudioBuffer<float> samples;
    double rate = 0.0;
    int bits = 0;
    bool floating = false;
    juce::String format;
};
Audio readAudio (const juce::File& file);

// Parses the program's JSON output; fails the test when it is not JSON.
juce::var parseJson (const std::string& text);

double maxDifference (const float* a, const float* b, int n);
} // namespace clitest
