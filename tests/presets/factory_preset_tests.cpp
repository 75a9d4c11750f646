/*
 * Checks the factory presets first as a table and then as sound. The table test walks the list in
 * order and sends each value through its parameter's conversions; the sound test gives each
 * program a processor of its own, feeds all of them the same noise and compares output with input.
 */
#include "ProcessorFixture.h"

#include <cmath>

TEST (FactoryPresets, TableShape)
{
    const auto list = presets::factoryPresets();
    ASSERT_EQ (list.size(), 17u);
    EXPECT_TRUE (list[0].values.empty());
    EXPECT_EQ (list[16].values.size(), 1u);

    // Categories are contiguous and in menu order.
    const juce::StringArray order { "Start", "Vocals", "BGV", "Bass", "Guitar", "Drums", "Keys", "Mix Bus" };
    int position = 0;
    for (const auto& preset : list)
    {
        // The position never moves back, so a category that returns after a later one runs off the
        // end and fails.
        while (position < order.size() && order[position] != preset.category)
            ++position;
        ASSERT_LT (position, order.size()) << preset.category << " out of order";
    }

    // Every entry names a parameter and lies inside its range, so nothing needs clamping.
    WidthProcessor p;
    for (const auto& preset : list)
        for (const auto& v : preset.values)
        {
            auto* parameter = p.apvts.getParameter (v.id);
            ASSERT_NE (parameter, nullptr) << preset.name << ": " << v.id;
            // Exact on purpose: the conversion clamps to the range and snaps to the step, so a
            // value that breaks either comes back different.
            EXPECT_EQ (parameter->convertFrom0to1 (parameter->convertTo0to1 (v.value)), v.value) << preset.name << ": " << v.id;
        }
}

TEST (FactoryPresets, EveryPresetKeepsTheMonoSumAndASaneLevel)
{
    const auto input = fixture::noise (2, 48000, 21);
    WidthProcessor probe;
    for (int index = 0; index < probe.getNumPrograms(); ++index)
    {
        SCOPED_TRACE (probe.getProgramName (index));
        auto p = fixture::makeProcessor ([index] (WidthProcessor& w) { w.setCurrentProgram (index); });
        ASSERT_FLOAT_EQ (fixture::getParam (*p, "mix"), 100.0f);
        ASSERT_FLOAT_EQ (fixture::getParam (*p, "gain_match"), 0.0f);

        auto out = input;
        fixture::processInBlocks (*p, out);

        float worst = 0.0f;
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            // Needed because std::max (worst, NaN) returns worst, which would hide a NaN from the
            // check below.
            ASSERT_TRUE (std::isfinite (out.getSample (0, i)) && std::isfinite (out.getSample (1, i)));
            worst = std::max (worst, std::abs ((out.getSample (0, i) + out.getSample (1, i))
                                               - (input.getSample (0, i) + input.getSample (1, i))));
        }
        // Output gain would scale the sum, so this also holds presets to an unchanged level there.
        EXPECT_LT (worst, 2e-5f);

        for (int ch = 0; ch < 2; ++ch)
        {
            const double change = fixture::decibels (fixture::rms (out.getReadPointer (ch), 48000))
                                  - fixture::decibels (fixture::rms (input.getReadPointer (ch), 48000));
            // Between half and twice the amplitude, for each channel.
            EXPECT_GT (change, -6.0);
            EXPECT_LT (change, 6.0);
        }
    }
}
