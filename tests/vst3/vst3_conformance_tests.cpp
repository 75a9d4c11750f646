// What a validating host checks of a VST3, through the plug-in interface only:
// saved state, parameter text, and every common sample rate and block size.
#include "Vst3Fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

using namespace vst3host;

namespace
{
ParamValue valueOf (Plugin& plugin, ParamID id) { return plugin.controller->getParamNormalized (id); }

// The plain value a normalised one stands for, as the table's range maps it.
double plainOf (const wid::parameters::Description& d, ParamValue normalised)
{
    const double raw = d.minimum + (d.maximum - d.minimum) * std::pow (normalised, 1.0 / d.skew);
    return std::clamp (d.minimum + d.interval * std::round ((raw - d.minimum) / d.interval), (double) d.minimum,
                       (double) d.maximum);
}

// How far a value may be from the text that shows it: half its last digit, or
// a step, whichever is more ("Mono" stands for everything below 0.5 %).
double resolutionOf (const std::string& text, const wid::parameters::Description& d)
{
    if (text == "Mono")
        return 0.5;
    const auto point = text.find ('.');
    int decimals = 0;
    if (point != std::string::npos)
        while (point + 1 + (std::size_t) decimals < text.size()
               && std::isdigit ((unsigned char) text[point + 1 + (std::size_t) decimals]))
            ++decimals;
    const double scale = text.find ("kHz") != std::string::npos ? 1000.0 : 1.0;
    return std::max ((double) d.interval, 0.5 * std::pow (10.0, -decimals) * scale) + 1e-6 * d.maximum;
}

std::string textOf (Plugin& plugin, ParamID id, ParamValue value)
{
    Steinberg::Vst::String128 text {};
    EXPECT_EQ (plugin.controller->getParamStringByValue (id, value, text), Steinberg::kResultOk);
    return narrow (text);
}

ParamValue valueFromText (Plugin& plugin, ParamID id, const std::string& text)
{
    Steinberg::Vst::String128 wide {};
    for (std::size_t i = 0; i < text.size() && i < 127; ++i)
        wide[i] = (Steinberg::Vst::TChar) text[i];
    ParamValue value = -1.0;
    EXPECT_EQ (plugin.controller->getParamValueByString (id, wide, value), Steinberg::kResultOk) << text;
    return value;
}
} // namespace

// Random values set through process(), the state saved from component and
// controller and restored into a fresh instance: every parameter reads back
// what was set (to its step), and saving and restoring again changes nothing
// (switches exactly, the rest within 1e-6).
TEST (Vst3Conformance, StateRestoresEveryParameterInAFreshInstance)
{
    std::mt19937 random (20251218);
    std::uniform_real_distribution<double> anywhere (0.0, 1.0);
    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        Plugin saved;
        saved.start (48000.0, 512);
        const auto ids = tableIds (saved);
        ParameterChanges changes;
        std::vector<ParamValue> asked;
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            asked.push_back (wid::parameters::table[i].isSwitch() ? (double) (random() % 2) : anywhere (random));
            changes.set (ids[i], asked.back());
        }
        Stereo in (512), out (512);
        fillSignal (in, 0);
        saved.process (in.channels, out.channels, 512, &changes);

        Plugin restored;
        restored.restore (saved.componentState(), saved.controllerState());
        restored.start (44100.0, 256);
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            const auto& d = wid::parameters::table[i];
            if (d.isSwitch())
                EXPECT_EQ (valueOf (restored, ids[i]), asked[i]) << d.id;
            else
                EXPECT_NEAR (plainOf (d, valueOf (restored, ids[i])), plainOf (d, asked[i]), d.interval * 1.01) << d.id;
        }

        const auto componentState = restored.componentState();
        Plugin again;
        again.restore (componentState, restored.controllerState());
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            const auto& d = wid::parameters::table[i];
            if (d.isSwitch())
                EXPECT_EQ (valueOf (again, ids[i]), valueOf (restored, ids[i])) << d.id;
            else
                EXPECT_NEAR (valueOf (again, ids[i]), valueOf (restored, ids[i]), 1e-6) << d.id;
        }
        EXPECT_EQ (again.componentState(), componentState) << "saved again, the state reads the same";
    }
}

// Every parameter's value shown as text and read back lands where the text
// said, and shows the same text again.
TEST (Vst3Conformance, EveryParametersTextReadsBackAsTheSameValue)
{
    Plugin plugin;
    const auto ids = tableIds (plugin);
    const ParamValue spread[] { 0.0, 0.001, 0.1, 0.25, 1.0 / 3.0, 0.5, 0.618, 0.77, 0.9, 0.999, 1.0 };
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        const auto& d = wid::parameters::table[i];
        for (const auto value : spread)
        {
            const auto text = textOf (plugin, ids[i], value);
            const auto back = valueFromText (plugin, ids[i], text);
            SCOPED_TRACE (std::string (d.id) + " at " + std::to_string (value) + " shows \"" + text + "\"");
            EXPECT_EQ (textOf (plugin, ids[i], back), text);
            if (d.isSwitch())
                EXPECT_EQ (back, value >= 0.5 ? 1.0 : 0.0);
            else
                EXPECT_NEAR (plainOf (d, back), plainOf (d, value), resolutionOf (text, d));
        }
    }
}

// Every common rate and block size, fixed and varying within the prepared
// maximum: the output is finite and carries the signal.
TEST (Vst3Conformance, EverySampleRateAndBlockSizeGivesFiniteSound)
{
    const double rates[] { 8000, 11025, 22050, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };
    const int sizes[] { 1, 2, 3, 7, 64, 511, 512, 1000, 4096, 8192 };
    Plugin plugin;
    const auto ids = tableIds (plugin);
    std::mt19937 random (7);
    for (const auto rate : rates)
        for (const auto size : sizes)
        {
            SCOPED_TRACE (std::to_string ((int) rate) + " Hz, blocks of " + std::to_string (size));
            plugin.start (rate, size);
            // About a quarter of a second, at least 8 blocks, the last ones of varying size.
            const long total = std::max<long> ((long) (rate / 4), 8L * size);
            Stereo in (size), out (size);
            double energy = 0.0;
            bool finite = true;
            ParameterChanges changes;
            for (long done = 0, block = 0; done < total; ++block)
            {
                const int n = block < 4 ? size : 1 + (int) (random() % (unsigned) size);
                changes.clear();
                changes.set (ids[(std::size_t) block % ids.size()],
                             movingValue ((std::size_t) block % ids.size(), (int) block));
                fillSignal (in, done, rate);
                ASSERT_EQ (plugin.process (in.channels, out.channels, n, &changes), Steinberg::kResultOk);
                for (int s = 0; s < n; ++s)
                {
                    finite = finite && std::isfinite (out.left[(std::size_t) s])
                             && std::isfinite (out.right[(std::size_t) s]);
                    energy += (double) out.left[(std::size_t) s] * out.left[(std::size_t) s]
                              + (double) out.right[(std::size_t) s] * out.right[(std::size_t) s];
                }
                done += n;
            }
            EXPECT_TRUE (finite);
            EXPECT_GT (energy, 1e-3) << "silent for a non-silent input";
        }
}
