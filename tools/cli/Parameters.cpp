#include "Parameters.h"

#include <charconv>
#include <cmath>

namespace cli
{
namespace
{
// Plain numbers only; from_chars ignores the locale, so a point is always the separator.
bool parseNumber (const juce::String& text, double& value)
{
    const auto utf8 = text.trim().toStdString();
    const char* begin = utf8.data();
    const char* end = begin + utf8.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars (begin, end, value);
    return begin != end && error == std::errc() && stop == end && std::isfinite (value);
}

bool parseSwitch (const juce::String& text, double& value)
{
    const auto word = text.trim().toLowerCase();
    if (word == "1" || word == "on" || word == "true" || word == "yes")
        value = 1.0;
    else if (word == "0" || word == "off" || word == "false" || word == "no")
        value = 0.0;
    else
        return false;
    return true;
}

bool isSwitch (const juce::RangedAudioParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr;
}

juce::String number (double value) { return juce::String (value, 0, false); }

juce::StringArray parameterIds (WidthProcessor& processor)
{
    juce::StringArray ids;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ids.add (ranged->getParameterID());
    return ids;
}

bool isIndex (const juce::String& text) { return text.isNotEmpty() && text.containsOnly ("0123456789"); }
} // namespace

void applyPreset (WidthProcessor& processor, const juce::String& nameOrIndex)
{
    const auto wanted = nameOrIndex.trim();
    const int count = processor.getNumPrograms();

    int found = -1;
    if (isIndex (wanted))
    {
        found = wanted.length() <= 4 ? wanted.getIntValue() : count;
        if (found >= count)
            fail ("no preset with index " + wanted + " (0 to " + juce::String (count - 1) + ", see zovra-width --help)");
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            const auto& preset = processor.bank.list[(size_t) i];
            if (! wanted.equalsIgnoreCase (preset.name) && ! wanted.equalsIgnoreCase (processor.getProgramName (i)))
                continue;
            if (found >= 0)
                fail ("preset name '" + wanted + "' is ambiguous; give its category or index");
            found = i;
        }
        if (found < 0)
            fail ("unknown preset '" + wanted + "' (see zovra-width --help for the list)");
    }
    processor.setCurrentProgram (found);
}

void applySetting (WidthProcessor& processor, const Setting& setting)
{
    auto* parameter = processor.apvts.getParameter (setting.id);
    if (parameter == nullptr)
        fail ("unknown parameter '" + setting.id + "' (known: " + parameterIds (processor).joinIntoString (", ") + ")");

    const auto& range = parameter->getNormalisableRange();
    double value = 0.0;
    if (isSwitch (*parameter))
    {
        if (! parseSwitch (setting.value, value))
            fail (setting.id + " is a switch: give 0 or 1 (or off/on), not '" + setting.value + "'");
    }
    else
    {
        if (! parseNumber (setting.value, value))
            fail (setting.id + " takes a plain number, not '" + setting.value + "'");
        if (value < range.start || value > range.end)
            fail (setting.id + " = " + setting.value + " is outside its range " + number (range.start) + " to "
                  + number (range.end) + " " + parameter->getLabel());
    }
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) value));
}

juce::String describeParameters (WidthProcessor& processor)
{
    juce::String text;
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;
        const auto& range = ranged->getNormalisableRange();
        const auto defaultValue = ranged->convertFrom0to1 (ranged->getDefaultValue());
        const auto values = isSwitch (*ranged)
                                ? juce::String ("0 or 1 (off/on)")
                                : number (range.start) + " to " + number (range.end) + " " + ranged->getLabel();
        text << "  " << ranged->getParameterID().paddedRight (' ', 12) << ranged->getName (32).paddedRight (' ', 18)
             << values.trimEnd().paddedRight (' ', 20) << "default " << number (defaultValue) << "\n";
    }
    return text;
}

juce::String describePresets (WidthProcessor& processor)
{
    juce::String text;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        text << "  " << juce::String (i).paddedLeft (' ', 2) << "  " << processor.getProgramName (i) << "\n";
    return text;
}
} // namespace cli
