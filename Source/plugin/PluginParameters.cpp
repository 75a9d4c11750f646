/*
 * Turns the parameter table into the framework's parameters and gives access to their values.
 * createLayout walks the table once and makes a switch or a float parameter of each row, with the
 * text functions here as the float parameters' display. Lookups go by the same ID strings the
 * layout was built with, so they need a tree made from that layout. PlainValue finds its parameter
 * once, when constructed, so later reads need no search by string.
 */
#include "plugin/PluginParameters.h"

#include <iomanip>
#include <locale>
#include <sstream>
#include <utility>

namespace parameters
{
namespace
{
// The classic locale keeps a point as the separator even if the host has set a locale that writes
// commas. Without the fixed format, the stream prints up to six significant digits and drops
// trailing zeros: 100 gives "100" and 12.5 gives "12.5", while fixed gives "100.0".
juce::String formatNumber (double value, bool fixedOneDecimal)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    if (fixedOneDecimal)
        out << std::fixed << std::setprecision (1);
    out << value;
    return juce::String (out.str());
}

juce::String generalFormat (float value) { return formatNumber ((double) value, false); }
juce::String fixedFormat (float value) { return formatNumber ((double) value, true); }

juce::String text (wid::parameters::Text kind, float value)
{
    using wid::parameters::Text;
    switch (kind)
    {
        case Text::width: return widthText (value);
        case Text::percent: return percentText (value);
        case Text::frequency: return frequencyText (value);
        case Text::decibels: return decibelText (value);
        // Leaves the switch for the return below, which reads 0.5 and above as on.
        case Text::onOff: break;
    }
    return value >= 0.5f ? "On" : "Off";
}

// PlainValue has no default constructor, so the array must be filled in one initialiser. The index
// pack expands in rising order, which keeps element i on table row i, as PlainValues::load()
// relies on.
template <std::size_t... index>
std::array<PlainValue, sizeof...(index)> plainValuesOf (juce::AudioProcessorValueTreeState& tree,
                                                        std::index_sequence<index...>)
{
    return { { PlainValue (tree, wid::parameters::idAt (index))... } };
}

juce::String fromView (std::string_view text) { return juce::String (text.data(), text.size()); }

// A switch reports only the values it means: a host that wrote 0.4 reads back 0,
// and a restore that leaves the switch off gives the host 0 again.
class SwitchParameter final : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

private:
    float getValue() const override { return get() ? 1.0f : 0.0f; }
};
} // namespace

juce::String percentText (float value) { return generalFormat (value) + "%"; }

// 0.4 reads "Mono", while 0.5 already reads "0.5%".
juce::String widthText (float value) { return value < 0.5f ? juce::String ("Mono") : generalFormat (value) + "%"; }

juce::String frequencyText (float value)
{
    // 999 reads "999 Hz", 1000 reads "1.0 kHz" and 12500 reads "12.5 kHz".
    if (value >= 1000.0f)
        return formatNumber ((double) value / 1000.0, true) + " kHz";
    return generalFormat (value) + " Hz";
}

juce::String decibelText (float value) { return fixedFormat (value) + " dB"; }

juce::String idOf (Id id) { return fromView (wid::parameters::describe (id).id); }

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& d : wid::parameters::table)
    {
        // The 1 is the framework's version hint for the parameter, not part of its ID.
        const juce::ParameterID id { fromView (d.id), 1 };
        if (d.isSwitch())
        {
            layout.add (std::make_unique<SwitchParameter> (id, fromView (d.name), d.defaultValue >= 0.5f));
            continue;
        }
        const auto kind = d.text;
        auto attributes = juce::AudioParameterFloatAttributes()
                              .withLabel (fromView (d.unit))
                              .withStringFromValueFunction ([kind] (float value, int) { return text (kind, value); });
        // The leading number, as for every parameter, but a frequency shown in
        // kilohertz reads back as what it shows.
        if (kind == wid::parameters::Text::frequency)
            attributes = attributes.withValueFromStringFunction ([] (const juce::String& typed) {
                // "2.5 kHz" gives 2500 and "800 Hz" gives 800. Without the factor, typing back a
                // displayed 2.5 kHz would set 2.5 Hz.
                const auto number = typed.getFloatValue();
                return typed.trim().endsWithIgnoreCase ("khz") ? number * 1000.0f : number;
            });
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            id, fromView (d.name), juce::NormalisableRange<float> (d.minimum, d.maximum, d.interval, d.skew),
            d.defaultValue, attributes));
    }
    return layout;
}

std::atomic<float>& rawValue (juce::AudioProcessorValueTreeState& tree, Id id)
{
    // Every handle names a parameter of the layout above.
    return *tree.getRawParameterValue (idOf (id));
}

juce::RangedAudioParameter& parameter (juce::AudioProcessorValueTreeState& tree, Id id)
{
    // Dereferenced unchecked: a tree built from another layout would give null here.
    return *tree.getParameter (idOf (id));
}

PlainValue::PlainValue (juce::AudioProcessorValueTreeState& tree, Id id)
{
    // Exactly one pointer must end up set, because load() falls through to the switch whenever
    // number is null. SwitchParameter derives from AudioParameterBool, so the cast finds it.
    auto* p = &parameter (tree, id);
    if (wid::parameters::describe (id).isSwitch())
        onOff = dynamic_cast<juce::AudioParameterBool*> (p);
    else
        number = dynamic_cast<juce::AudioParameterFloat*> (p);
    jassert (number != nullptr || onOff != nullptr);
}

PlainValues::PlainValues (juce::AudioProcessorValueTreeState& tree)
    : values (plainValuesOf (tree, std::make_index_sequence<wid::parameters::count>()))
{}
} // namespace parameters
