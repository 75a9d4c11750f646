/*
 * Pins down the parameters as a host meets them: order, ranges, defaults, shown text and typed
 * text. The rows of layout are held against a new processor one by one, while param looks a
 * parameter up for the tests that work by id. Text goes through the parameters in both directions,
 * and the formatting functions are also called directly, in one test under a changed global
 * locale.
 */
#include "ProcessorFixture.h"

#include <locale>

namespace
{
struct Expected
{
    const char* id;
    const char* name;
    bool isSwitch;
    float start, end, interval, skew, defaultValue;
    const char* label;
};

// Row i is compared with parameter i, so a parameter added, dropped or moved needs the same change
// here.
const Expected layout[] = {
    { "width", "Width", false, 0, 200, 0.1f, 1, 100, "%" },
    { "low_width", "Low Width", false, 0, 200, 0.1f, 1, 100, "%" },
    { "mid_width", "Mid Width", false, 0, 200, 0.1f, 1, 100, "%" },
    { "high_width", "High Width", false, 0, 200, 0.1f, 1, 100, "%" },
    { "x_low", "Low / Mid Split", false, 60, 800, 1, 0.5f, 200, "Hz" },
    { "x_high", "Mid / High Split", false, 1500, 12000, 10, 0.5f, 4000, "Hz" },
    { "stereoize", "Stereoize", false, 0, 100, 0.1f, 1, 0, "%" },
    { "bass_mono", "Bass Mono", true, 0, 1, 1, 1, 0, "" },
    { "bass_hz", "Bass Mono Freq", false, 40, 300, 1, 0.6f, 120, "Hz" },
    { "mono", "Mono Listen", true, 0, 1, 1, 1, 0, "" },
    { "mix", "Mix", false, 0, 100, 0.1f, 1, 100, "%" },
    { "output", "Output", false, -24, 24, 0.1f, 1, 0, "dB" },
    { "gain_match", "Gain Match", true, 0, 1, 1, 1, 0, "" },
    { "compare", "Compare (Dry)", true, 0, 1, 1, 1, 0, "" },
};

juce::RangedAudioParameter& param (WidthProcessor& p, const char* id)
{
    auto* parameter = p.apvts.getParameter (id);
    // EXPECT, since ASSERT needs a function returning void; id must therefore be one the processor
    // has, as the pointer is used either way.
    EXPECT_NE (parameter, nullptr) << id;
    return *parameter;
}

juce::String textFor (WidthProcessor& p, const char* id, float plain)
{
    auto& parameter = param (p, id);
    // getText takes the 0 to 1 value, not the plain one: a width of 50 goes in as 0.25.
    return parameter.getText (parameter.convertTo0to1 (plain), 1024);
}
} // namespace

TEST (Parameters, LayoutMatchesTheTableInHostOrder)
{
    WidthProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), (int) std::size (layout));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& e = layout[i];
        SCOPED_TRACE (e.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getLabel(), e.label);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr, e.isSwitch);
        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, e.start);
        EXPECT_EQ (range.end, e.end);
        EXPECT_FLOAT_EQ (range.interval, e.interval);
        EXPECT_FLOAT_EQ (range.skew, e.skew);
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue);
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (e.id)->load(), e.defaultValue);
    }
}

// Half travel gives start + (end - start) * 0.5^(1 / skew). For x_low, 60 + 740 * 0.25 = 245 Hz;
// for bass_hz, 40 + 260 * 0.315 = 121.9 Hz.
TEST (Parameters, SkewPutsTheMiddleOfTheTravelWhereExpected)
{
    WidthProcessor processor;
    // Asks the range and not the parameter, whose own conversion snaps to the step and would turn
    // 121.9 into 122.
    auto middle = [&processor] (const char* id) { return param (processor, id).getNormalisableRange().convertFrom0to1 (0.5f); };
    EXPECT_NEAR (middle ("x_low"), 245.0f, 0.01f);
    EXPECT_NEAR (middle ("x_high"), 4125.0f, 0.1f);
    EXPECT_NEAR (middle ("bass_hz"), 121.9f, 0.1f);
}

TEST (Parameters, DisplayTexts)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    // Width still reads Mono at 0.4 and becomes a percentage at 0.5; whole percentages drop the
    // decimal, while kHz and dB keep it.
    const Case cases[] = {
        { "width", 0.4f, "Mono" },       { "width", 0.0f, "Mono" },         { "width", 0.5f, "0.5%" },
        { "width", 100.0f, "100%" },     { "low_width", 150.5f, "150.5%" }, { "high_width", 199.9f, "199.9%" },
        { "stereoize", 0.0f, "0%" },     { "stereoize", 33.3f, "33.3%" },   { "mix", 100.0f, "100%" },
        { "x_low", 60.0f, "60 Hz" },     { "x_low", 800.0f, "800 Hz" },     { "bass_hz", 120.0f, "120 Hz" },
        { "bass_hz", 300.0f, "300 Hz" }, { "x_high", 1500.0f, "1.5 kHz" },  { "x_high", 4000.0f, "4.0 kHz" },
        { "x_high", 12000.0f, "12.0 kHz" },
        { "output", 0.0f, "0.0 dB" },    { "output", -24.0f, "-24.0 dB" },  { "output", 3.5f, "3.5 dB" },
        { "bass_mono", 1.0f, "On" },     { "mono", 0.0f, "Off" },           { "compare", 1.0f, "On" },
    };

    WidthProcessor processor;
    for (const auto& c : cases)
        EXPECT_EQ (textFor (processor, c.id, c.value), c.text) << c.id << " at " << c.value;

    // No frequency parameter reaches the change to kHz at 1000: x_low ends at 800 and x_high
    // starts at 1500. So it is checked directly.
    EXPECT_EQ (frequencyText (1000.0f), "1.0 kHz");
    EXPECT_EQ (frequencyText (999.0f), "999 Hz");
    EXPECT_EQ (percentText (12.3f), "12.3%");
}

namespace
{
// A decimal comma and digit grouping, as a German system locale would give streams.
struct CommaNumpunct : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // One char of value 3, meaning groups of three: a stream would write 1234.5 as 1.234,5.
    std::string do_grouping() const override { return "\3"; }
};
} // namespace

TEST (Parameters, TextsUseAPointWhateverTheLocale)
{
    const auto previous = std::locale::global (std::locale (std::locale::classic(), new CommaNumpunct));

    EXPECT_EQ (widthText (150.5f), "150.5%");
    EXPECT_EQ (frequencyText (1500.0f), "1.5 kHz");
    EXPECT_EQ (decibelText (-3.5f), "-3.5 dB");
    EXPECT_EQ (percentText (1234.5f), "1234.5%");

    // The global locale belongs to the whole process, so later tests would run with the comma
    // without this. The checks above are EXPECT and let the test get this far even when one fails.
    std::locale::global (previous);
}

// What a host or the value box shows reads back as the same value: kilohertz too.
TEST (Parameters, TypedTextUsesTheLeadingNumberWithinTheRange)
{
    struct Case
    {
        const char* id;
        const char* typed;
        float value;
    };
    // Numbers are held to the range and snapped to the step: 5000 becomes 800, 62.34 becomes 62.3
    // and 99.6 becomes 100. For mix, text without a number reads as 0, and the unit may be in
    // capitals.
    const Case cases[] = {
        { "width", "150%", 150.0f },        { "width", "Mono", 0.0f },      { "width", "62.34", 62.3f },
        { "x_low", "5000", 800.0f },        { "x_high", "3 kHz", 3000.0f }, { "x_high", "1.5", 1500.0f },
        { "x_high", "12.0 KHZ", 12000.0f }, { "x_low", "0.5 kHz", 500.0f }, { "bass_hz", "99.6 Hz", 100.0f },
        { "output", "-30 dB", -24.0f },     { "output", "2.04", 2.0f },     { "mix", "abc", 0.0f },
    };

    WidthProcessor processor;
    for (const auto& c : cases)
    {
        auto& p = param (processor, c.id);
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (c.typed)), c.value, 1e-3f) << c.id << " typed " << c.typed;
    }
}
