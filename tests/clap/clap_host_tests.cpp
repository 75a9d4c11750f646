// The built .clap in a small host of our own: what the factory describes, the
// parameters a host lists, the sound (bit for bit the engine's, and so the
// command-line renderer's), modulation, and the saved state.
#include "ClapHost.h"
#include "core/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string_view>

using claptest::Host;
using claptest::InputEvents;
using claptest::Stereo;
using wid::parameters::Id;

namespace
{
constexpr int blockSize = 512;

// The IDs hosts have stored in sessions and automation: they never change.
const std::pair<std::string_view, clap_id> shippedIds[] {
    { "width", 1 },  { "low_width", 2 }, { "mid_width", 3 },   { "high_width", 4 }, { "x_low", 5 },
    { "x_high", 6 }, { "stereoize", 7 }, { "bass_mono", 8 },   { "bass_hz", 9 },    { "mono", 10 },
    { "mix", 11 },   { "output", 12 },   { "gain_match", 13 }, { "compare", 14 },
};

// Goes by name through the list above and not through the plug-in, so a renumbered parameter makes
// the tests fail. A name that is not listed gives CLAP_INVALID_ID.
clap_id clapId (Id id)
{
    const auto name = wid::parameters::describe (id).id;
    for (const auto& [shipped, number] : shippedIds)
        if (shipped == name)
            return number;
    return CLAP_INVALID_ID;
}

// The same seed gives the same signal again, and the left channel is filled before the right, so
// the two differ.
Stereo noise (int frames, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    Stereo s { std::vector<float> ((std::size_t) frames), std::vector<float> ((std::size_t) frames) };
    for (auto& channel : s)
        for (auto& x : channel)
            x = uniform (random);
    return s;
}

// The value a parameter holds once the host has sent it (snapped to its steps),
// as the plug-in reports it.
double heldAfterSending (Id id, double value)
{
    // A Host of its own, so that asking does not disturb the one under test. It is never
    // activated: flush() is how CLAP passes parameter events while no audio runs.
    Host probe;
    InputEvents events;
    events.value (0, clapId (id), value);
    probe.params().flush (probe.plugin, events.list(), nullptr);
    return probe.value (clapId (id));
}

struct Change
{
    // A frame of 700 falls in the second block, which starts at 512, and is sent there with time
    // 188.
    std::uint32_t frame; // from the start of the whole run
    Id id;
    double value;
    bool modulation = false;
};

// The plug-in through CLAP against the engine called directly, block by block,
// the engine's block split where the events fall, as a host's sample-accurate
// automation asks.
void expectSoundOfTheEngine (const std::vector<Change>& before, const std::vector<Change>& during, int blocks)
{
    Host host;
    InputEvents initial;
    for (const auto& c : before)
        initial.value (0, clapId (c.id), c.value);
    // Sent before activation, so the plug-in starts with these values, just as the engine below is
    // prepared with them.
    host.params().flush (host.plugin, initial.list(), nullptr);
    host.activate (blockSize);

    wid::Settings settings;
    std::array<float, wid::parameters::count> offsets {};
    // Read back from the plug-in and not taken from the list, so both sides start from the value
    // as the plug-in holds it.
    for (const auto& c : before)
        settings[c.id] = (float) host.value (clapId (c.id));
    wid::Engine engine;
    // The rate and block size must be those Host::activate() passes on, or the two would not be
    // comparable.
    engine.prepare (48000.0, blockSize, settings);

    for (int b = 0; b < blocks; ++b)
    {
        const auto in = noise (blockSize, (unsigned) b + 1);
        InputEvents events;
        std::vector<Change> here;
        const auto start = (std::uint32_t) (b * blockSize);
        // The list of changes has to be in frame order: neither the events nor the splitting below
        // sorts it.
        for (const auto& c : during)
            if (c.frame >= start && c.frame < start + blockSize)
            {
                here.push_back (c);
                if (c.modulation)
                    events.modulation (c.frame - start, clapId (c.id), c.value);
                else
                    events.value (c.frame - start, clapId (c.id), c.value);
            }
        const auto out = host.process (in, events);

        // The engine works in place on this copy, so the input sent to the plug-in stays as it
        // was.
        Stereo expected = in;
        std::uint32_t done = 0;
        std::size_t next = 0;
        while (done < (std::uint32_t) blockSize)
        {
            // Takes every change due at or before this frame, so several at the same frame all
            // apply before the next stretch is rendered. What is left lies later, so no stretch is
            // empty.
            for (; next < here.size() && here[next].frame - start <= done; ++next)
            {
                const auto& c = here[next];
                const auto i = static_cast<std::size_t> (c.id);
                // A new amount replaces the last one: 50 followed by 500 means 500, and 0 ends the
                // modulation.
                if (c.modulation)
                    offsets[i] = (float) c.value;
                else
                    settings[c.id] = (float) heldAfterSending (c.id, c.value);
            }
            // With changes at 700, 700 and 1023 in the block that starts at 512, the stretches are
            // 0 to 188, 188 to 511 and 511 to 512.
            const auto end = next < here.size() ? here[next].frame - start : (std::uint32_t) blockSize;
            // Built afresh for each stretch, so offsets do not pile up in the held settings.
            wid::Settings effective = settings;
            for (std::size_t i = 0; i < offsets.size(); ++i)
                if (std::abs (offsets[i]) > 0.0f
                    && ! wid::parameters::table[i].isSwitch()) // switches are not modulated
                {
                    const auto& d = wid::parameters::table[i];
                    const auto id = wid::parameters::idAt (i);
                    // The sum is limited, not the offset, so a value sent later still counts in
                    // full: with an offset of -2000 standing, 6000 gives 4000.
                    effective[id] = std::clamp (settings[id] + offsets[i], d.minimum, d.maximum);
                }
            engine.process (expected[0].data() + done, expected[1].data() + done, expected[0].data() + done,
                            expected[1].data() + done, (int) (end - done), effective);
            done = end;
        }
        for (int c = 0; c < 2; ++c)
        {
            // Compares the samples exactly, without tolerance, and finds the first that differs,
            // so the message can name its frame. A failed ASSERT leaves this helper only, not the
            // test that called it.
            const auto mismatch = std::mismatch (out[c].begin(), out[c].end(), expected[c].begin());
            ASSERT_TRUE (mismatch.first == out[c].end())
                << "block " << b << " channel " << c << " frame " << (mismatch.first - out[c].begin()) << ": "
                << *mismatch.first << " instead of " << *mismatch.second;
        }
    }
}

const std::vector<Change> everythingOn {
    { 0, Id::stereoize, 50.0 }, { 0, Id::bassMono, 1.0 },  { 0, Id::gainMatch, 1.0 },  { 0, Id::mix, 50.0 },
    { 0, Id::width, 130.0 },    { 0, Id::lowWidth, 60.0 }, { 0, Id::midWidth, 120.0 }, { 0, Id::highWidth, 150.0 },
};
} // namespace

TEST (ClapHost, TheFactoryDescribesOnePlugInThatStartsOnlyByItsOwnId)
{
    const auto& f = claptest::factory();
    ASSERT_EQ (f.get_plugin_count (&f), 1u);
    // There is one plug-in, so index 1 is the first past the end and must give null.
    EXPECT_EQ (f.get_plugin_descriptor (&f, 1), nullptr);
    EXPECT_EQ (claptest::entry().get_factory ("clap.something-else"), nullptr);
    EXPECT_TRUE (clap_version_is_compatible (claptest::entry().clap_version));

    const auto& d = *f.get_plugin_descriptor (&f, 0);
    EXPECT_STREQ (d.id, "audio.zovra.width");
    EXPECT_STREQ (d.name, "ZOVRA Width");
    EXPECT_STREQ (d.vendor, "ZOVRA");
    EXPECT_STREQ (d.version, ZOVRA_VERSION_TEXT);
    std::vector<std::string> features;
    // CLAP ends the feature list with a null pointer and gives no count.
    for (auto** feature = d.features; *feature != nullptr; ++feature)
        features.emplace_back (*feature);
    for (const char* wanted : { "audio-effect", "stereo", "mixing", "utility" })
        EXPECT_NE (std::find (features.begin(), features.end(), wanted), features.end()) << wanted;

    // No callback is set, so the factory has to turn down the unknown id without calling this
    // host.
    clap_host_t host {};
    host.clap_version = CLAP_VERSION;
    EXPECT_EQ (f.create_plugin (&f, &host, "audio.zovra.other"), nullptr);
}

TEST (ClapHost, PortsAreOneStereoPairInAndOutWithNoLatency)
{
    Host host;
    const auto* ports = host.extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (ports, nullptr);
    for (const bool isInput : { true, false })
    {
        ASSERT_EQ (ports->count (host.plugin, isInput), 1u);
        clap_audio_port_info_t info {};
        ASSERT_TRUE (ports->get (host.plugin, 0, isInput, &info));
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        EXPECT_TRUE ((info.flags & CLAP_AUDIO_PORT_IS_MAIN) != 0);
        // Index 1 lies past the single port and must be refused, for inputs as for outputs.
        EXPECT_FALSE (ports->get (host.plugin, 1, isInput, &info));
    }
    // CLAP allows the latency to be asked for only once the plug-in is being activated or is
    // active.
    host.activate (blockSize);
    EXPECT_EQ (host.extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY)->get (host.plugin), 0u);
}

TEST (ClapHost, ParametersAreTheTablesWithTheirShippedIdsRangesAndDefaults)
{
    Host host;
    const auto& params = host.params();
    ASSERT_EQ (params.count (host.plugin), wid::parameters::count);
    for (std::uint32_t i = 0; i < wid::parameters::count; ++i)
    {
        const auto& d = wid::parameters::table[i];
        SCOPED_TRACE (std::string (d.id));
        clap_param_info_t info {};
        ASSERT_TRUE (params.get_info (host.plugin, i, &info));
        EXPECT_EQ (info.id, clapId (wid::parameters::idAt (i)));
        EXPECT_EQ (std::string_view (info.name), d.name);
        EXPECT_EQ (info.min_value, d.minimum);
        EXPECT_EQ (info.max_value, d.maximum);
        EXPECT_EQ (info.default_value, d.defaultValue);
        // Nothing has been sent to this instance, so it must hold the default that get_info()
        // states.
        EXPECT_EQ (host.value (info.id), d.defaultValue);
        EXPECT_TRUE ((info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0);
        // A switch must be stepped and not modulatable, any other parameter the reverse. The
        // helper above leaves switches out of the offsets to match.
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, d.isSwitch());
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_MODULATABLE) != 0, ! d.isSwitch());
    }
    clap_param_info_t info {};
    // Valid indices end at count - 1, so count itself is the first to be refused.
    EXPECT_FALSE (params.get_info (host.plugin, (std::uint32_t) wid::parameters::count, &info));
    double v = 0.0;
    // No parameter has the id 99: the shipped ones run from 1 to 14.
    EXPECT_FALSE (params.get_value (host.plugin, 99, &v));
}

TEST (ClapHost, TextsAreThePlugInsOwnBothWays)
{
    Host host;
    const auto& params = host.params();
    // Some texts are words, such as Mono for a width of 0, and others carry units or a changed
    // scale, so the parser must take back whatever the plug-in wrote.
    const struct
    {
        Id id;
        double value;
        const char* text;
    } cases[] {
        { Id::width, 150.0, "150%" },    { Id::width, 0.0, "Mono" },      { Id::xHigh, 4000.0, "4.0 kHz" },
        { Id::bassHz, 120.0, "120 Hz" }, { Id::output, -6.0, "-6.0 dB" }, { Id::mix, 15.0, "15%" },
        { Id::bassMono, 1.0, "On" },     { Id::compare, 0.0, "Off" },
    };
    for (const auto& c : cases)
    {
        char text[64] = {};
        ASSERT_TRUE (params.value_to_text (host.plugin, clapId (c.id), c.value, text, sizeof text));
        EXPECT_STREQ (text, c.text);
        // None of the cases has the value -1, so a conversion that claims success without writing
        // a result fails the comparison.
        double back = -1.0;
        ASSERT_TRUE (params.text_to_value (host.plugin, clapId (c.id), text, &back)) << text;
        EXPECT_NEAR (back, c.value, 1.0e-3) << text;
    }
    // Filled with x so that the closing zero must come from the plug-in. "4.0 kHz" needs 8 bytes
    // with its terminator, and only 4 are there.
    char tiny[4] = { 'x', 'x', 'x', 'x' };
    ASSERT_TRUE (params.value_to_text (host.plugin, clapId (Id::xHigh), 4000.0, tiny, sizeof tiny));
    EXPECT_EQ (tiny[3], '\0') << "cut to the host's buffer";
}

TEST (ClapHost, SoundIsTheEnginesBitForBit)
{
    SCOPED_TRACE ("defaults");
    // With nothing sent, this also checks that the engine's own default settings sound like the
    // plug-in's defaults.
    expectSoundOfTheEngine ({}, {}, 6);
    SCOPED_TRACE ("everything on");
    expectSoundOfTheEngine (everythingOn, {}, 6);
}

TEST (ClapHost, AutomationLandsOnTheSampleItIsSentFor)
{
    // The frames sit on edges: 1023 is the last of the second block, 1024 the first of the third,
    // 1500 and 1501 are neighbours, and 100, 700 and 2100 carry two changes each. Whatever the
    // plug-in makes of 0.7 for a switch or 500.0 for a width, heldAfterSending() gives the engine
    // the same.
    const std::vector<Change> automation {
        { 0, Id::width, 40.0 },         { 100, Id::output, -6.0 },    { 100, Id::xLow, 333.3 },
        { 700, Id::bassMono, 0.7 },     { 700, Id::stereoize, 80.0 }, { 1023, Id::width, 500.0 },
        { 1024, Id::mono, 1.0 },        { 1500, Id::mono, 0.0 },      { 1501, Id::compare, 1.0 },
        { 2100, Id::highWidth, -30.0 }, { 2100, Id::mix, 20.0 },
    };
    expectSoundOfTheEngine (everythingOn, automation, 5);
}

TEST (ClapHost, BuffersSharedInPlaceOrCrossedSoundTheSame)
{
    for (const bool crossed : { false, true })
    {
        SCOPED_TRACE (crossed ? "crossed" : "in place");
        // Two instances get the same settings and the same input, so the layout of the buffers is
        // the only difference between them.
        Host apart, shared;
        for (auto* host : { &apart, &shared })
        {
            InputEvents on;
            for (const auto& c : everythingOn)
                on.value (0, clapId (c.id), c.value);
            host->params().flush (host->plugin, on.list(), nullptr);
            host->activate (blockSize);
        }
        for (int b = 0; b < 4; ++b)
        {
            const auto in = noise (blockSize, (unsigned) b + 20);
            const auto expected = apart.process (in);
            auto io = in;
            shared.processInPlace (io, crossed);
            // When crossed, the left output was written where the right input had been, so it is
            // found in io[1].
            EXPECT_EQ (crossed ? io[1] : io[0], expected[0]) << "block " << b;
            EXPECT_EQ (crossed ? io[0] : io[1], expected[1]) << "block " << b;
        }
    }
}

TEST (ClapHost, ModulationMovesTheSoundButNeitherTheValueNorTheState)
{
    // Width at 300 is 120 + 50 = 170; at 600 the sum 120 + 500 is limited to the maximum, and at
    // 900 the offset 0 brings back 120. The amount for bassMono must do nothing, as it is a
    // switch.
    const std::vector<Change> modulation {
        { 0, Id::width, 50.0, true },       { 0, Id::output, -9.0, true },   { 0, Id::bassMono, 1.0, true },
        { 300, Id::width, 120.0 },          { 600, Id::width, 500.0, true }, { 900, Id::width, 0.0, true },
        { 1200, Id::xHigh, -2000.0, true }, { 1300, Id::xHigh, 6000.0 },
    };
    expectSoundOfTheEngine ({}, modulation, 3);

    Host host;
    host.activate (blockSize);
    // Taken after activation and before any modulation, so the comparison at the end shows what
    // the modulation alone did to the state.
    const auto stateBefore = host.save();
    InputEvents events;
    events.modulation (0, clapId (Id::width), 50.0);
    events.modulation (0, clapId (Id::output), -9.0);
    const auto modulated = host.process (noise (blockSize, 9), events);
    EXPECT_EQ (host.value (clapId (Id::width)), 100.0);
    EXPECT_EQ (host.value (clapId (Id::output)), 0.0);
    EXPECT_EQ (host.save(), stateBefore);
}

TEST (ClapHost, StateRoundTripsToTheSameBytes)
{
    Host a;
    InputEvents events;
    for (std::size_t i = 0; i < wid::parameters::count; ++i)
    {
        const auto& d = wid::parameters::table[i];
        // Switches are turned on and other parameters set a third of the way up their range, so
        // each gets a value sent and not merely its default kept.
        events.value (0, clapId (wid::parameters::idAt (i)),
                      d.isSwitch() ? 1.0 : d.minimum + (d.maximum - d.minimum) / 3.0);
    }
    a.params().flush (a.plugin, events.list(), nullptr);
    const auto saved = a.save();

    Host b;
    ASSERT_TRUE (b.load (saved));
    EXPECT_GE (b.rescans, 1) << "the host is told the values moved";
    for (const auto& [name, id] : shippedIds)
        EXPECT_EQ (b.value (id), a.value (id)) << name;
    // Saving again from the second instance must give the same bytes, which also catches a value
    // that shifts on its way through the text.
    EXPECT_EQ (b.save(), saved);
}

TEST (ClapHost, AMalformedStateIsRefusedAndChangesNothing)
{
    Host source;
    const auto good = source.save();
    // The XML text starts after 8 bytes of header; the cases below alter the magic at its start
    // and the length in bytes 4 to 7.
    const std::string text (good.begin() + 8, good.end());
    // The search starts at the end of the XML declaration, so this is the opening bracket of the
    // root element and the byte after it the first letter of its name.
    const auto tag = text.find ('<', text.find ("?>"));
    ASSERT_NE (tag, std::string::npos);

    auto foreignTag = good;
    foreignTag[8 + tag + 1] = 'Q';
    auto badMagic = good;
    // Flipping a bit is sure to change the byte, whatever it was.
    badMagic[0] ^= 0x20;
    auto noLength = good;
    std::fill (noLength.begin() + 4, noLength.begin() + 8, 0);
    std::vector<unsigned char> random (300);
    std::mt19937 generator (7);
    for (auto& byte : random)
        byte = (unsigned char) generator();
    // 3 MiB that begin with a complete, valid state and go on with filler, so a loader that
    // stopped reading after the good part would accept it.
    std::vector<unsigned char> huge (3u << 20, 'a');
    std::copy (good.begin(), good.end(), huge.begin());

    const struct
    {
        const char* name;
        std::vector<unsigned char> bytes;
        long failAfter = -1;
    } cases[] {
        { "empty", {} },
        { "header only", { good.begin(), good.begin() + 8 } },
        { "cut in half", { good.begin(), good.begin() + (long) good.size() / 2 } },
        { "closing tag cut", { good.begin(), good.begin() + 8 + (long) text.rfind ("</") } },
        { "wrong magic", badMagic },
        { "length zero", noLength },
        { "foreign root element", foreignTag },
        { "random bytes", random },
        { "endless", huge },
        { "stream fails midway", good, (long) good.size() / 2 },
    };

    Host host;
    InputEvents events;
    // Set away from the defaults, so that a refused load which had reset the parameters would
    // show.
    events.value (0, clapId (Id::width), 160.0);
    events.value (0, clapId (Id::bassMono), 1.0);
    host.params().flush (host.plugin, events.list(), nullptr);
    const auto before = host.save();
    for (const auto& c : cases)
    {
        // The same Host goes through all the cases, so each must leave it just as the one before
        // found it.
        EXPECT_FALSE (host.load (c.bytes, c.failAfter)) << c.name;
        EXPECT_EQ (host.value (clapId (Id::width)), 160.0) << c.name;
        EXPECT_EQ (host.save(), before) << c.name;
    }
    // A refused load must not tell the host that values moved, unlike the good load in the test
    // above.
    EXPECT_EQ (host.rescans, 0);
}
