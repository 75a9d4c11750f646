#include "Render.h"
#include "AudioFiles.h"
#include "Parameters.h"
#include "Progress.h"

#include "core/Engine.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace cli
{
namespace
{
void checkOutputName (const RenderOptions& options, const AudioInput& input)
{
    const auto& out = options.output;
    if (isSameFile (options.input, out))
        fail ("output " + quoted (out) + " is the input file; choose another name");
    if (out.isDirectory())
        fail ("output " + quoted (out) + " is a folder");
    if (! out.getParentDirectory().isDirectory())
        fail ("cannot write " + quoted (out) + ": no such folder");
    // The file is written in the input's format, so its name has to say so.
    if (! input.format->canHandleFile (out))
        fail ("output " + quoted (out) + " must be " + formatName (*input.format) + " like the input (use "
              + input.format->getFileExtensions().joinIntoString (" or ") + ")");
}

// Rounds to the file's own resolution, left-justified as the writers expect, so they
// only drop bits that are zero: unchanged input samples come back bit for bit (the
// framework's float path can lose one step). No dither, for the same reason.
class FixedPoint
{
public:
    FixedPoint (int bits, int maxSamples)
        : scale (std::ldexp (1.0, bits - 1)), step (std::ldexp (1.0, 32 - bits)),
          data { std::vector<int> ((size_t) maxSamples), std::vector<int> ((size_t) maxSamples) }
    {
    }

    bool write (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& block, int n, RenderResult& result)
    {
        const int* channels[3] = {};
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* in = block.getReadPointer (ch);
            int* out = data[(size_t) ch].data();
            for (int i = 0; i < n; ++i)
            {
                const double x = in[i];
                result.peak = juce::jmax (result.peak, (float) std::abs (x));
                double v = std::round (x * scale);
                if (v > scale - 1.0 || v < -scale)
                {
                    ++result.clippedSamples;
                    v = juce::jlimit (-scale, scale - 1.0, v);
                }
                out[i] = (int) (v * step);
            }
            channels[ch] = out;
        }
        return writer.write (channels, n);
    }

private:
    double scale, step;
    std::array<std::vector<int>, 2> data;
};
} // namespace

RenderResult render (const RenderOptions& options)
{
    AudioFiles files;
    auto input = files.open (options.input);
    checkOutputName (options, input);

    auto& reader = *input.reader;
    const int fileChannels = (int) reader.numChannels;
    const double rate = reader.sampleRate;
    const int blockSize = options.blockSize;

    wid::Settings settings;
    if (options.preset.isNotEmpty())
        applyPreset (settings, options.preset);
    for (const auto& setting : options.settings)
        applySetting (settings, setting);

    wid::Engine engine;
    engine.prepare (rate, blockSize, settings);

    // The name is only claimed once everything above has passed.
    juce::TemporaryFile temporary (options.output, juce::TemporaryFile::useHiddenFile);
    auto writer = files.createWriter (*input.format, temporary.getFile(), rate, 2, (int) reader.bitsPerSample,
                                      reader.metadataValues);
    // A 32-bit integer WAV comes out as 32-bit float: the framework writes 32-bit WAV as float.
    std::optional<FixedPoint> fixedPoint;
    if (! writer->isFloatingPoint())
        fixedPoint.emplace (writer->getBitsPerSample(), blockSize);

    // No tail: the output is as long as the input, so unchanged settings give back the input itself.
    RenderResult result;
    result.frames = reader.lengthInSamples;
    juce::AudioBuffer<float> block (2, blockSize);
    Progress progress ("rendering", reader.lengthInSamples, input.seconds());

    for (juce::int64 position = 0; position < reader.lengthInSamples; position += blockSize)
    {
        if (interrupted())
            fail ("interrupted; nothing written");

        const int n = (int) juce::jmin<juce::int64> (blockSize, reader.lengthInSamples - position);
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, 0, n);
        if (! reader.read (&view, 0, n, position, true, true))
            fail ("cannot read " + quoted (options.input) + " at sample " + juce::String (position));

        // A mono file is heard as a host's mono-in, stereo-out layout: its one channel on both sides.
        float* left = view.getWritePointer (0);
        float* right = view.getWritePointer (1);
        engine.process (left, fileChannels == 1 ? nullptr : right, left, right, n, settings);

        const bool written = fixedPoint ? fixedPoint->write (*writer, view, n, result)
                                        : writer->writeFromAudioSampleBuffer (view, 0, n);
        if (! written)
            fail ("cannot write " + quoted (temporary.getFile()) + " (disk full?)");
        progress.update (position + n);
    }

    writer.reset(); // finishes the header and closes the file
    if (! temporary.overwriteTargetFileWithTemporary())
        fail ("cannot move the finished file to " + quoted (options.output));
    return result;
}
} // namespace cli
