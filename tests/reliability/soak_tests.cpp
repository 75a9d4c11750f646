// One minute per factory preset with the parameters automated on every block.
#include "ProcessorFixture.h"

#include <cmath>
#include <random>

// Each preset gets a fresh processor and the same minute of noise, and one randomly chosen
// parameter jumps before every block.
TEST (Soak, EveryPresetUnderRandomAutomation)
{
    constexpr int blockSize = 512;
    // At 48 kHz a minute is 2,880,000 frames, exactly 5625 blocks of 512, so the loop below leaves
    // no tail unplayed.
    const auto minute = fixture::noise (2, 48000 * 60, 41, 0.7f);
    const char* const automated[] = { "width", "low_width", "mid_width", "high_width", "x_low", "x_high",
                                      "stereoize", "bass_mono", "bass_hz", "mono" };

    WidthProcessor probe;
    for (int preset = 0; preset < probe.getNumPrograms(); ++preset)
    {
        SCOPED_TRACE (probe.getProgramName (preset));
        auto p = fixture::makeProcessor ([preset] (WidthProcessor& w) { w.setCurrentProgram (preset); });
        // Seeding with the preset index makes a failing preset replay the same sequence of
        // changes.
        std::mt19937 random ((unsigned) preset);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        float worst = 0.0f;
        for (int start = 0; start + blockSize <= minute.getNumSamples(); start += blockSize)
        {
            // The mix, trim and gain-match switches stay put so the mono sum must hold.
            auto* parameter = p->apvts.getParameter (automated[random() % std::size (automated)]);
            parameter->setValueNotifyingHost (unit (random));

            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, minute, ch, start, blockSize);
            // The block is processed in place, so it is refilled on every pass while minute stays
            // untouched for the comparison.
            p->processBlock (block, midi);

            for (int i = 0; i < blockSize; ++i)
            {
                const float l = block.getSample (0, i), r = block.getSample (1, i);
                // This must come before worst is updated: std::max (worst, NaN) returns worst and
                // would hide the NaN.
                ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "sample " << start + i;
                // Inputs 0.5 and 0.1 may leave as 0.7 and -0.1, since both pairs sum to 0.6.
                worst = std::max (worst, std::abs ((l + r) - (minute.getSample (0, start + i) + minute.getSample (1, start + i))));
            }
        }
        EXPECT_LT (worst, 5e-5f);
        const auto& r = p->readings();
        for (float reading :
             { r.correlation.load(), r.widthPercent.load(), r.bandSideDb[0].load(), r.outputLevelDb.load() })
            EXPECT_TRUE (std::isfinite (reading));
    }
}
