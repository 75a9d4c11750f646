/*
 * Opens audio files for reading and creates writers for output, turning every refusal into a
 * Failure. AudioFiles owns the registered formats and AudioInput::format points at one of them, so
 * the AudioFiles object must outlive the inputs it opened. A reader returned by open has one or
 * two channels, a sample rate within limits and a length that is not negative, though it may be
 * zero.
 */
#include "AudioFiles.h"
#include "Arguments.h"

#include <sys/stat.h>

namespace cli
{
double AudioInput::seconds() const
{
    return reader->sampleRate > 0.0 ? (double) reader->lengthInSamples / reader->sampleRate : 0.0;
}

AudioFiles::AudioFiles()
{
    // The manager takes ownership of the formats. The flag marks WAV as the default one.
    manager.registerFormat (new juce::WavAudioFormat(), true);
    manager.registerFormat (new juce::AiffAudioFormat(), false);
    manager.registerFormat (new juce::FlacAudioFormat(), false);
}

juce::String quoted (const juce::File& file) { return "'" + file.getFullPathName() + "'"; }

juce::String formatName (const juce::AudioFormat& format)
{
    // JUCE's format names look like "WAV file", so the part before the first space is kept.
    return format.getFormatName().upToFirstOccurrenceOf (" ", false, false);
}

AudioInput AudioFiles::open (const juce::File& file)
{
    // Tested first because existsAsFile is also false for a folder, which would then be reported
    // as missing.
    if (file.isDirectory())
        fail (quoted (file) + " is a folder, not an audio file");
    if (! file.existsAsFile())
        fail ("cannot open " + quoted (file) + ": no such file");

    // A trial opening, to tell an unreadable file from one that cannot be decoded: both would
    // leave the reader null later. The stream is closed again before the decoder opens its own.
    auto stream = file.createInputStream();
    if (stream == nullptr || stream->failedToOpen())
        fail ("cannot open " + quoted (file) + ": not readable");
    stream.reset();

    // The extension picks the decoder, as the output is written by extension too.
    AudioInput input;
    for (int i = 0; i < manager.getNumKnownFormats(); ++i)
    {
        auto* format = manager.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;
        // The stream passes to the format, and the flag has it deleted if no reader can be made.
        // The loop stops here either way, so a file with the wrong extension is not tried with
        // another decoder.
        input.reader.reset (format->createReaderFor (file.createInputStream().release(), true));
        input.format = format;
        break;
    }
    if (input.format == nullptr)
        fail ("cannot read " + quoted (file) + ": not a .wav, .aiff or .flac file");
    if (input.reader == nullptr)
        fail ("cannot read " + quoted (file) + ": not a valid " + formatName (*input.format) + " file");

    const auto& reader = *input.reader;
    if (reader.numChannels < 1 || reader.numChannels > 2)
        fail (quoted (file) + " has " + juce::String (reader.numChannels) + " channels; only mono and stereo files are supported");
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (! (reader.sampleRate >= 1000.0 && reader.sampleRate <= 1.0e6))
        fail (quoted (file) + " has an unusable sample rate (" + juce::String (reader.sampleRate) + " Hz)");
    if (reader.lengthInSamples < 0)
        fail ("cannot read " + quoted (file) + ": its length is unknown");
    return input;
}

std::unique_ptr<juce::AudioFormatWriter> AudioFiles::createWriter (juce::AudioFormat& format, const juce::File& file,
                                                                   double sampleRate, int channels, int bitsPerSample,
                                                                   const juce::StringPairArray& metadata)
{
    // JUCE opens an existing file for appending, so anything already in it would stay in front of
    // the new audio.
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        fail ("cannot write into " + quoted (file.getParentDirectory()));
    if (stream->failedToOpen())
        fail ("cannot write into " + quoted (file.getParentDirectory()) + ": " + stream->getStatus().getErrorMessage());

    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, (unsigned) channels,
                                                                             bitsPerSample, metadata, 0));
    // On failure the stream still belongs to the unique_ptr above, which closes it as the Failure
    // is thrown.
    if (writer == nullptr)
        fail ("cannot write " + formatName (format) + " at " + juce::String (sampleRate) + " Hz, "
              + juce::String (bitsPerSample) + " bit");
    stream.release(); // the writer owns it now
    return writer;
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    // Also settles equal paths to a file that does not exist yet, where stat would fail.
    if (a == b)
        return true;
    struct stat sa {}, sb {};
    // stat follows symbolic links. Device and inode are compared together because inode numbers
    // are unique only within one device. If either file is missing, the answer is false.
    return stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && stat (b.getFullPathName().toRawUTF8(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
} // namespace cli
