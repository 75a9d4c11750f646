/*
 * Applies factory presets and single id=value settings to a wid::Settings, and builds the help
 * text that lists both. Every value passes through asHeld, so what is stored is what the plug-in's
 * parameter would hold and not the raw number. applyPreset first puts nearly all parameters back
 * to their defaults, so it must run before any applySetting whose value should last. Bad input
 * throws a Failure before the settings are touched.
 */
#include "Parameters.h"

#include "core/FactoryPresets.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <charconv>
#include <cmath>

namespace cli
{
namespace
{
using wid::parameters::Id;

// Passes the length along, because a string_view need not end in a zero byte.
juce::String text (std::string_view view) { return juce::String (view.data(), view.size()); }

// A parameter's range as the plug-in's parameter holds it.
juce::NormalisableRange<float> rangeOf (const wid::parameters::Description& d)
{
    return { d.minimum, d.maximum, d.interval, d.skew };
}

// What a parameter holds after a host set it to this plain value: on or off for
// a switch, else the value through the normalised range and back, on its step.
float asHeld (const wid::parameters::Description& d, float value)
{
    if (d.isSwitch())
        return value >= 0.5f ? 1.0f : 0.0f;
    const auto range = rangeOf (d);
    // Snapped before the trip through 0 to 1 and again after it, as the float conversion can land
    // slightly off a step. With a minimum of 0 and an interval of 0.5, 1.3 is held as 1.5.
    const float normalised = range.convertTo0to1 (range.snapToLegalValue (value));
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
}

// Plain numbers only; from_chars ignores the locale, so a point is always the separator.
bool parseNumber (const juce::String& input, double& value)
{
    const auto utf8 = input.trim().toStdString();
    const char* begin = utf8.data();
    const char* end = begin + utf8.size();
    // from_chars does not accept a leading plus sign, so it is skipped here.
    if (begin != end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars (begin, end, value);
    // Requiring stop to be at the end refuses trailing text such as "50%". The finite test is
    // needed because from_chars accepts "inf" and "nan".
    return begin != end && error == std::errc() && stop == end && std::isfinite (value);
}

bool parseSwitch (const juce::String& input, double& value)
{
    const auto word = input.trim().toLowerCase();
    if (word == "1" || word == "on" || word == "true" || word == "yes")
        value = 1.0;
    else if (word == "0" || word == "off" || word == "false" || word == "no")
        value = 0.0;
    else
        return false;
    return true;
}

// Zero places makes JUCE use as many digits as the value needs, not round to a whole number; false
// rules out scientific notation.
juce::String number (double value) { return juce::String (value, 0, false); }

juce::String programName (const wid::presets::Factory& preset)
{
    return text (preset.category) + ": " + text (preset.name);
}

juce::StringArray parameterIds()
{
    juce::StringArray ids;
    for (const auto& d : wid::parameters::table)
        ids.add (text (d.id));
    return ids;
}

// Ids must match exactly, including case. The result points into the table, which lets
// applySetting work out the parameter's position from it.
const wid::parameters::Description* find (const juce::String& id)
{
    for (const auto& d : wid::parameters::table)
        if (id == text (d.id))
            return &d;
    return nullptr;
}

bool isIndex (const juce::String& input) { return input.isNotEmpty() && input.containsOnly ("0123456789"); }

// Presets never govern these: they stay where the user has them.
bool isKept (Id id) { return id == Id::compare || id == Id::gainMatch; }
} // namespace

void applyPreset (wid::Settings& settings, const juce::String& nameOrIndex)
{
    const auto wanted = nameOrIndex.trim();
    const int count = (int) wid::presets::factoryCount;

    int found = -1;
    if (isIndex (wanted))
    {
        // More than four digits are mapped to count, which the next test refuses, so a very long
        // number is never converted.
        found = wanted.length() <= 4 ? wanted.getIntValue() : count;
        if (found >= count)
            fail ("no preset with index " + wanted + " (0 to " + juce::String (count - 1) + ", see zovra-width --help)");
    }
    else
    {
        // Goes through the whole list even after a match, to notice a name that occurs in more
        // than one category. The full "category: name" form is compared as well, so it can settle
        // such a case.
        for (int i = 0; i < count; ++i)
        {
            const auto& preset = wid::presets::factory[i];
            if (! wanted.equalsIgnoreCase (text (preset.name)) && ! wanted.equalsIgnoreCase (programName (preset)))
                continue;
            if (found >= 0)
                fail ("preset name '" + wanted + "' is ambiguous; give its category or index");
            found = i;
        }
        if (found < 0)
            fail ("unknown preset '" + wanted + "' (see zovra-width --help for the list)");
    }

    // Starts from the defaults, so the outcome does not depend on earlier values. Parameters the
    // preset does not list keep the default given here.
    for (std::size_t i = 0; i < wid::parameters::count; ++i)
    {
        const auto id = wid::parameters::idAt (i);
        if (! isKept (id))
            settings[id] = asHeld (wid::parameters::table[i], wid::parameters::table[i].defaultValue);
    }
    // found is between 0 and count - 1 by now, since both branches above throw otherwise.
    const auto& preset = wid::presets::factory[found];
    for (std::size_t i = 0; i < preset.count; ++i)
    {
        const auto& setting = preset.settings[i];
        settings[setting.id] = asHeld (wid::parameters::describe (setting.id), setting.value);
    }
}

void applySetting (wid::Settings& settings, const Setting& setting)
{
    const auto* d = find (setting.id);
    if (d == nullptr)
        fail ("unknown parameter '" + setting.id + "' (known: " + parameterIds().joinIntoString (", ") + ")");

    double value = 0.0;
    if (d->isSwitch())
    {
        if (! parseSwitch (setting.value, value))
            fail (setting.id + " is a switch: give 0 or 1 (or off/on), not '" + setting.value + "'");
    }
    else
    {
        if (! parseNumber (setting.value, value))
            fail (setting.id + " takes a plain number, not '" + setting.value + "'");
        // Tested on the number as typed, because asHeld would quietly pull it into range. The
        // limits themselves are allowed.
        if (value < d->minimum || value > d->maximum)
            fail (setting.id + " = " + setting.value + " is outside its range " + number (d->minimum) + " to "
                  + number (d->maximum) + " " + text (d->unit));
    }
    // The distance from the start of the table is the parameter's index, which idAt turns into its
    // Id.
    settings[wid::parameters::idAt ((std::size_t) (d - wid::parameters::table))] = asHeld (*d, (float) value);
}

juce::String describeParameters()
{
    juce::String result;
    for (const auto& d : wid::parameters::table)
    {
        const auto values = d.isSwitch() ? juce::String ("0 or 1 (off/on)")
                                         : number (d.minimum) + " to " + number (d.maximum) + " " + text (d.unit);
        // Padding lines up the columns but never shortens, so a long text pushes the rest of its
        // line to the right. trimEnd drops the space left behind by an empty unit.
        result << "  " << text (d.id).paddedRight (' ', 12) << text (d.name).substring (0, 32).paddedRight (' ', 18)
               << values.trimEnd().paddedRight (' ', 20) << "default " << number (asHeld (d, d.defaultValue)) << "\n";
    }
    return result;
}

juce::String describePresets()
{
    juce::String result;
    // The number shown is the table position, the same one applyPreset accepts as an index.
    for (std::size_t i = 0; i < wid::presets::factoryCount; ++i)
        result << "  " << juce::String ((int) i).paddedLeft (' ', 2) << "  " << programName (wid::presets::factory[i])
               << "\n";
    return result;
}
} // namespace cli
