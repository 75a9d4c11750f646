#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace cli
{
// An opened input and the format it was read with, so the output can use the same one.
struct AudioInput
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioFormat* format = nullptr;

    double seconds() const;
};

// WAV, AIFF and FLAC: the formats the tool reads and writes.
class AudioFiles
{
public:
    AudioFiles();

    // Refuses (with a Failure) missing, unreadable or undecodable files and more than two channels.
    AudioInput open (const juce::File& file);

    // A writer on an already created (empty) file, in the given format.
    std::unique_ptr<juce::AudioFormatWriter> createWriter (juce::AudioFormat& format, const juce::File& file,
                                                           double sampleRate, int channels, int bitsPerSample,
                                                           const juce::StringPairArray& metadata);

private:
    juce::AudioFormatManager manager;
};

// True when both names lead to the same file on disk (same path, symlink or hard link).
bool isSameFile (const juce::File& a, const juce::File& b);

juce::String quoted (const juce::File& file);

// "WAV", "AIFF" or "FLAC".
juce::String formatName (const juce::AudioFormat& format);
} // namespace cli
