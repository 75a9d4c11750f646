/*
 * Turns a finished analysis into text for people or JSON for machines. Both reports go through the
 * input first and then the processed file if there is one, using one function per file: describe
 * builds aligned rows, toJson builds an object tree. Figures that may be missing arrive as
 * optionals and become "n/a" in the text and null in the JSON. Nothing is measured here; values
 * are only formatted.
 */
#include "Report.h"

#include <cmath>

namespace cli
{
namespace
{
// Used as JSON keys, in the same order as the entries of bandSideDb.
const char* bandNames[] = { "low", "mid", "high" };

juce::String fixed (double value, int places) { return juce::String (value, places); }

juce::String orNa (const std::optional<double>& value, int places, const juce::String& unit = {})
{
    return value ? fixed (*value, places) + unit : juce::String ("n/a");
}

juce::String decibels (double value) { return fixed (value, 1) + " dB"; }

juce::String channelsText (int channels) { return channels == 1 ? "mono" : "stereo"; }

// Cuts off fractions instead of rounding, so a window starting at 75.9 seconds reads 1:15.
juce::String timeText (double seconds)
{
    const int whole = (int) seconds;
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}

// The value starts in column 24: two spaces of indent plus the name padded to 22. A longer name is
// not cut and pushes its value to the right.
juce::String row (const juce::String& name, const juce::String& value)
{
    return "  " + name.paddedRight (' ', 22) + value + "\n";
}

juce::String describe (const juce::String& heading, const FileFigures& f, const Analysis& a)
{
    const auto& c = f.correlation;
    juce::String text;
    text << heading << " " << f.file.getFullPathName() << "\n";
    text << row ("format", f.format + ", " + juce::String (f.bitsPerSample) + " bit, " + fixed (f.sampleRate, 0) + " Hz, "
                               + channelsText (f.channels) + ", " + fixed ((double) f.frames / f.sampleRate, 2) + " s");
    text << row ("correlation", orNa (c.overall, 3) + " overall");
    // Only minimum is tested, yet mean and shareBelowZero are read as well. The three must
    // therefore be set together or not at all.
    text << row ("  per second", c.minimum ? "min " + fixed (*c.minimum, 3) + " at " + timeText (c.minimumAtSeconds)
                                                 + ", mean " + fixed (*c.mean, 3) + ", below 0 for "
                                                 + fixed (*c.shareBelowZero * 100.0, 1) + " % of the time"
                                           : juce::String ("n/a (silent)"));
    text << row ("side to mid", f.sideToMidDb ? decibels (*f.sideToMidDb) : juce::String ("n/a (silent)"));
    text << row ("side by band", "low " + fixed (f.bandSideDb[0], 1) + ", mid " + fixed (f.bandSideDb[1], 1)
                                     + ", high " + fixed (f.bandSideDb[2], 1) + " dB FS (split at "
                                     + fixed (a.splitLowHz, 0) + " / " + fixed (a.splitHighHz, 0) + " Hz)");
    return text;
}

// JSON has no notation for infinity or NaN, so such values become an empty var, which is written
// as null.
juce::var number (double value) { return std::isfinite (value) ? juce::var (value) : juce::var(); }
juce::var number (const std::optional<double>& value) { return value ? number (*value) : juce::var(); }

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [key, value] : members)
        o->setProperty (key, value);
    // The var takes a counted reference to the new object and so becomes its owner; no delete is
    // needed.
    return juce::var (o);
}

juce::var toJson (const FileFigures& f)
{
    const auto& c = f.correlation;
    juce::Array<juce::var> perSecond;
    // Silent windows are added as null rather than skipped, so an index here still matches the
    // window of the same index.
    for (const auto& value : c.perSecond)
        perSecond.add (number (value));

    // The counted pointer keeps the object alive while it is filled. The var made from it below
    // holds its own reference, so the object outlives this function.
    juce::DynamicObject::Ptr bands = new juce::DynamicObject();
    for (size_t b = 0; b < f.bandSideDb.size(); ++b)
        bands->setProperty (bandNames[b], number (f.bandSideDb[b]));

    // minimumAtSeconds is a plain number that means something only beside a minimum, so it is
    // written as null when there is none.
    return object ({
        { "file", f.file.getFullPathName() },
        { "format", f.format },
        { "bits_per_sample", f.bitsPerSample },
        { "sample_rate", number (f.sampleRate) },
        { "channels", f.channels },
        { "frames", f.frames },
        { "duration_seconds", number ((double) f.frames / f.sampleRate) },
        { "correlation", object ({ { "overall", number (c.overall) },
                                   { "minimum", number (c.minimum) },
                                   { "minimum_at_seconds", c.minimum ? number (c.minimumAtSeconds) : juce::var() },
                                   { "mean", number (c.mean) },
                                   { "share_below_zero", number (c.shareBelowZero) },
                                   { "per_second", perSecond } }) },
        { "side_to_mid_db", number (f.sideToMidDb) },
        { "mid_dbfs", number (f.midDb) },
        { "side_dbfs", number (f.sideDb) },
        { "band_side_dbfs", juce::var (bands.get()) },
    });
}
} // namespace

// The mono sum line appears only if the analysis holds that comparison.
juce::String textReport (const Analysis& a)
{
    auto text = describe ("input    ", a.input, a);
    if (a.processed)
        text << describe ("processed", *a.processed, a);
    if (a.monoSum)
        text << "mono sum difference      " << decibels (a.monoSum->differenceDb) << " against the input's mono sum (peak "
             << decibels (a.monoSum->peakDifferenceDbfs) << " FS)\n";
    return text;
}

juce::String jsonReport (const Analysis& a)
{
    // The keys are present even without a processed file, with null as their value, so a reader
    // can rely on finding them.
    const auto report = object ({
        { "split_hz", object ({ { "low_mid", number (a.splitLowHz) }, { "mid_high", number (a.splitHighHz) } }) },
        { "input", toJson (a.input) },
        { "processed", a.processed ? toJson (*a.processed) : juce::var() },
        { "mono_sum_difference_db", a.monoSum ? number (a.monoSum->differenceDb) : juce::var() },
        { "mono_sum_peak_difference_dbfs", a.monoSum ? number (a.monoSum->peakDifferenceDbfs) : juce::var() },
    });
    return juce::JSON::toString (report, juce::JSON::FormatOptions().withSpacing (juce::JSON::Spacing::multiLine)
                                             .withMaxDecimalPlaces (6)) + "\n";
}
} // namespace cli
