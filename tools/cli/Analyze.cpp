/*
 * Measures one audio file, or an input and its processed counterpart, in a single pass of
 * fixed-size chunks. analyze opens the files, checks that a pair can be compared sample by sample,
 * and feeds matching chunks to a FileAnalysis per file and to MonoSumDifference. These keep
 * running sums of power and turn them into decibels and correlations only in finish, which
 * therefore belongs after the last chunk. Memory grows with the number of seconds, through the
 * per-second lists, but not with the sample data.
 */
#include "Analyze.h"
#include "AudioFiles.h"
#include "Progress.h"
#include "core/Imager.h"

#include <cmath>

namespace cli
{
namespace
{
// Size of both read buffers. It has no influence on the one-second windows, since FileAnalysis
// carries its position from one add to the next.
constexpr int chunkFrames = 65536;

double limitedDb (double db) { return juce::jlimit (-decibelLimit, decibelLimit, db); }

// 10 log10 of a power ratio; zero is the floor, a zero reference the ceiling.
double powerRatioDb (double power, double reference)
{
    // Tested before the reference, so zero against zero gives the floor: two silent files compare
    // as -140 dB, not +140 dB.
    if (power <= 0.0)
        return -decibelLimit;
    if (reference <= 0.0)
        return decibelLimit;
    // A ratio of 0.25 gives about -6.02 dB; a ratio of 1e-20 would be -200 dB and is held at -140
    // dB.
    return limitedDb (10.0 * std::log10 (power / reference));
}

// Takes plain sums, not means, so frames must be the number of samples they cover: the silence
// limit scales with it. For 48000 frames a channel is silent below 1e-10 * 48000 = 4.8e-6. No mean
// is subtracted, so a constant offset counts as signal.
std::optional<double> correlationOf (double ll, double rr, double lr, juce::int64 frames)
{
    const bool silentLeft = ll < silentPower * (double) frames;
    const bool silentRight = rr < silentPower * (double) frames;
    if (silentLeft && silentRight)
        return std::nullopt;
    if (silentLeft || silentRight)
        return 0.0;
    // Equal channels give 1 and inverted ones -1; the limit removes rounding errors just past
    // either end. Both sums are above zero here, so the division is defined.
    return juce::jlimit (-1.0, 1.0, lr / std::sqrt (ll * rr));
}

// A single NaN or infinity would spoil every sum after it, so such samples count as zero.
double finite (float v) { return std::isfinite (v) ? (double) v : 0.0; }

// Sums for one file, fed in chunks.
class FileAnalysis
{
public:
    // Lays out the windows from the length in the reader before any audio arrives. The splitter is
    // copied, so two files never run through the same filter object.
    FileAnalysis (const AudioInput& input, const wid::BandSplitter& splitter)
        : frames (input.reader->lengthInSamples),
          windowLength (juce::jmax<juce::int64> (1, juce::roundToInt (input.reader->sampleRate))),
          split (splitter)
    {
        const auto whole = frames / windowLength;
        const auto remainder = frames % windowLength;
        // At 48000 Hz, 124800 frames (2.6 s) leave a remainder of 28800; doubled that is 57600, so
        // it becomes a third window. 110400 frames (2.3 s) leave 14400 and stay at two windows. A
        // file shorter than one window still gets one.
        windows = whole + ((remainder * 2 >= windowLength || whole == 0) && remainder > 0 ? 1 : 0);
        figures.sampleRate = input.reader->sampleRate;
        figures.channels = (int) input.reader->numChannels;
        figures.bitsPerSample = (int) input.reader->bitsPerSample;
        figures.format = formatName (*input.format);
        figures.frames = frames;
        // A single window runs to the end of the file and so takes in a short remainder: 1.3 s
        // makes one window of 62400 frames.
        windowEnd = windows > 1 ? windowLength : frames;
    }

    // Expects consecutive chunks in file order that add up to exactly the file's length. The last
    // window closes only when position reaches frames, and its sums reach the totals only then.
    void add (const float* left, const float* right, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            const double l = finite (left[i]);
            const double r = finite (right[i]);
            windowLL += l * l;
            windowRR += r * r;
            windowLR += l * r;

            // Halved so that equal channels at 1 give mid 1 and side 0, and opposite ones give mid
            // 0 and side 1.
            const double m = 0.5 * (l + r);
            const double s = 0.5 * (l - r);
            mm += m * m;
            ss += s * s;
            // The plug-in's own band split.
            const auto band = split.process (s);
            bands[0] += band.low * band.low;
            bands[1] += band.mid * band.mid;
            bands[2] += band.high * band.high;

            // Incremented first, so position counts the samples taken and the window includes the
            // current one.
            if (++position == windowEnd)
                closeWindow();
        }
    }

    FileFigures finish (const juce::File& file)
    {
        figures.file = file;
        auto& c = figures.correlation;
        c.overall = correlationOf (totalLL, totalRR, totalLR, frames);

        double sum = 0.0;
        int counted = 0, below = 0;
        for (size_t k = 0; k < c.perSecond.size(); ++k)
        {
            const auto& value = c.perSecond[k];
            if (! value)
                continue;
            // The strict comparison keeps the earliest second when several share the lowest value.
            if (! c.minimum || *value < *c.minimum)
            {
                c.minimum = *value;
                c.minimumAtSeconds = c.windowStarts[k];
            }
            sum += *value;
            ++counted;
            below += *value < 0.0 ? 1 : 0;
        }
        // With nothing but silent seconds, the minimum, mean and share stay empty and nothing is
        // divided by zero.
        if (counted > 0)
        {
            c.mean = sum / counted;
            c.shareBelowZero = (double) below / counted;
        }

        const auto n = (double) juce::jmax<juce::int64> (1, frames);
        // Both must be silent for the ratio to stay empty. Sound in mid alone, as in a mono file,
        // still gets a ratio, at the -140 dB floor.
        const bool silent = mm < silentPower * n && ss < silentPower * n;
        if (! silent)
            figures.sideToMidDb = powerRatioDb (ss, mm);
        // The reference of 1.0 is the mean square of a constant full-scale signal, so a full-scale
        // sine in mid reads about -3.01 dB.
        figures.midDb = powerRatioDb (mm / n, 1.0);
        figures.sideDb = powerRatioDb (ss / n, 1.0);
        for (size_t b = 0; b < bands.size(); ++b)
            figures.bandSideDb[b] = powerRatioDb (bands[b] / n, 1.0);
        return figures;
    }

private:
    void closeWindow()
    {
        // Every window before the last is windowLength long, so the count of closed ones gives the
        // start. This has to be taken before push_back changes that count.
        const auto start = (juce::int64) figures.correlation.perSecond.size() * windowLength;
        figures.correlation.perSecond.push_back (correlationOf (windowLL, windowRR, windowLR, position - start));
        figures.correlation.windowStarts.push_back ((double) start / figures.sampleRate);
        totalLL += windowLL;
        totalRR += windowRR;
        totalLR += windowLR;
        windowLL = windowRR = windowLR = 0.0;
        const auto closed = (juce::int64) figures.correlation.perSecond.size();
        // The last window ends at the end of the file, not after one second. With 110400 frames
        // and two windows, the first close moves windowEnd from 48000 to 110400.
        windowEnd = closed + 1 >= windows ? frames : windowEnd + windowLength;
    }

    juce::int64 frames, windowLength, windows = 0, windowEnd = 0, position = 0;
    wid::BandSplitter split;
    double windowLL = 0.0, windowRR = 0.0, windowLR = 0.0;
    double totalLL = 0.0, totalRR = 0.0, totalLR = 0.0, mm = 0.0, ss = 0.0;
    std::array<double, 3> bands {};
    FileFigures figures;
};

// Compares L + R of two stereo buffers sample by sample, so both must hold the same stretch of
// time and have two channels.
class MonoSumDifference
{
public:
    void add (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            const double reference = finite (in.getSample (0, i)) + finite (in.getSample (1, i));
            const double difference = finite (out.getSample (0, i)) + finite (out.getSample (1, i)) - reference;
            referencePower += reference * reference;
            differencePower += difference * difference;
            peak = juce::jmax (peak, std::abs (difference));
        }
    }

    MonoSumComparison finish() const
    {
        // Both powers cover the same samples, so their ratio needs no frame count. The peak is
        // squared because powerRatioDb expects power: 0.5 becomes 0.25, or about -6.02 dB.
        return { powerRatioDb (differencePower, referencePower), powerRatioDb (peak * peak, 1.0) };
    }

private:
    double referencePower = 0.0, differencePower = 0.0, peak = 0.0;
};

// The split frequencies are the plug-in's defaults.
wid::BandSplitter makeSplitter (double sampleRate, double& lowHz, double& highHz)
{
    // Also hands the two frequencies back through lowHz and highHz, so the report shows the ones
    // used.
    const wid::Params defaults;
    lowHz = defaults.xLow;
    highHz = defaults.xHigh;

    wid::BandSplitter splitter;
    splitter.design (lowHz, highHz, sampleRate);
    return splitter;
}

// Channel counts may differ, because read fills two channels for a mono file as well.
void checkComparable (const AudioInput& input, const AudioInput& processed, const AnalyzeOptions& options)
{
    const auto& a = *input.reader;
    const auto& b = *processed.reader;
    if (! juce::exactlyEqual (a.sampleRate, b.sampleRate))
        fail ("sample rates differ: " + quoted (options.input) + " is " + juce::String (a.sampleRate) + " Hz, "
              + quoted (options.processed) + " is " + juce::String (b.sampleRate) + " Hz");
    if (a.lengthInSamples != b.lengthInSamples)
        fail ("lengths differ: " + quoted (options.input) + " has " + juce::String (a.lengthInSamples) + " samples, "
              + quoted (options.processed) + " has " + juce::String (b.lengthInSamples));
}

void read (const AudioInput& input, const juce::File& file, juce::AudioBuffer<float>& buffer, juce::int64 position, int n)
{
    // A mono reader fills both channels alike, which is how the processor hears it.
    if (! input.reader->read (&buffer, 0, n, position, true, true))
        fail ("cannot read " + quoted (file) + " at sample " + juce::String (position));
}
} // namespace

Analysis analyze (const AnalyzeOptions& options)
{
    AudioFiles files;
    auto input = files.open (options.input);
    std::optional<AudioInput> processed;
    if (options.processed != juce::File())
    {
        processed = files.open (options.processed);
        checkComparable (input, *processed, options);
    }
    const auto frames = input.reader->lengthInSamples;
    // Testing the input is enough: checkComparable has already refused a processed file of another
    // length.
    if (frames == 0)
        fail (quoted (options.input) + " holds no audio");

    Analysis result;
    // One design serves both files, since their sample rates are known to be equal by now.
    const auto splitter = makeSplitter (input.reader->sampleRate, result.splitLowHz, result.splitHighHz);
    FileAnalysis inputFigures (input, splitter);
    std::optional<FileAnalysis> processedFigures;
    MonoSumDifference monoSum;
    if (processed)
        processedFigures.emplace (*processed, splitter);

    juce::AudioBuffer<float> inBuffer (2, chunkFrames), outBuffer (2, chunkFrames);
    Progress progress ("analysing", frames, input.seconds());
    // The last chunk may be short: 100000 frames are read as 65536 and then 34464.
    for (juce::int64 position = 0; position < frames; position += chunkFrames)
    {
        // Polled once per chunk, so an interrupt takes effect before the next read and no partial
        // result is returned.
        if (interrupted())
            fail ("interrupted");
        const int n = (int) juce::jmin<juce::int64> (chunkFrames, frames - position);
        read (input, options.input, inBuffer, position, n);
        inputFigures.add (inBuffer.getReadPointer (0), inBuffer.getReadPointer (1), n);
        if (processed)
        {
            read (*processed, options.processed, outBuffer, position, n);
            processedFigures->add (outBuffer.getReadPointer (0), outBuffer.getReadPointer (1), n);
            monoSum.add (inBuffer, outBuffer, n);
        }
        progress.update (position + n);
    }

    result.input = inputFigures.finish (options.input);
    if (processed)
    {
        result.processed = processedFigures->finish (options.processed);
        result.monoSum = monoSum.finish();
    }
    return result;
}
} // namespace cli
