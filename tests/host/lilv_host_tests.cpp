// Loads the built LV2 bundle through lilv, the library behind jalv and Ardour,
// and drives it the way such a host does: URID map, options, control ports,
// presets, saved state and audio in blocks. Nothing from the framework is
// linked here, so this sees only what the bundle's Turtle and binary offer a
// stranger; the parameter table is plain C++.
#include "LilvHost.h"
#include "core/ParameterTable.h"

#include <lv2/port-groups/port-groups.h>
#include <lv2/presets/presets.h>
#include <lv2/units/units.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace lilvtest;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int32_t maxBlock = 512;

std::vector<const LilvNode*> presetsOf (Lv2Host& host, const LilvNodes* related)
{
    std::vector<const LilvNode*> result;
    LILV_FOREACH (nodes, i, related)
    {
        const LilvNode* preset = lilv_nodes_get (related, i);
        lilv_world_load_resource (host.world, preset);
        result.push_back (preset);
    }
    return result;
}

std::string labelOf (Lv2Host& host, const LilvNode* preset)
{
    const auto label = host.node (LILV_NS_RDFS "label");
    Node value (lilv_world_get (host.world, preset, label.get(), nullptr));
    return value != nullptr ? lilv_node_as_string (value.get()) : "";
}
// Stereo 32-bit float WAV, the one format the command line writes back
// without rounding. Interleaved samples; a read that fails leaves them empty.
void writeFloatWav (const std::string& path, const std::vector<float>& interleaved, uint32_t rate)
{
    const auto u32 = [] (std::ofstream& f, uint32_t v) { f.write (reinterpret_cast<const char*> (&v), 4); };
    const auto u16 = [] (std::ofstream& f, uint16_t v) { f.write (reinterpret_cast<const char*> (&v), 2); };
    const auto dataBytes = (uint32_t) (interleaved.size() * sizeof (float));
    std::ofstream f (path, std::ios::binary);
    f.write ("RIFF", 4);
    u32 (f, 36 + dataBytes);
    f.write ("WAVEfmt ", 8);
    u32 (f, 16);
    u16 (f, 3); // IEEE float
    u16 (f, 2);
    u32 (f, rate);
    u32 (f, rate * 8);
    u16 (f, 8);
    u16 (f, 32);
    f.write ("data", 4);
    u32 (f, dataBytes);
    f.write (reinterpret_cast<const char*> (interleaved.data()), dataBytes);
}

std::vector<float> readFloatWav (const std::string& path)
{
    std::ifstream f (path, std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (f)), std::istreambuf_iterator<char>());
    const auto u32 = [&bytes] (size_t at) {
        uint32_t v = 0;
        std::memcpy (&v, bytes.data() + at, 4);
        return v;
    };
    const auto u16 = [&bytes] (size_t at) {
        uint16_t v = 0;
        std::memcpy (&v, bytes.data() + at, 2);
        return v;
    };
    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0
        || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        return {};
    bool floatStereo = false;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const uint32_t size = u32 (at + 4);
        const char* id = bytes.data() + at;
        if (std::memcmp (id, "fmt ", 4) == 0 && size >= 16)
        {
            // Plain IEEE float, or the extensible form whose sub-format begins with the same tag.
            const uint16_t tag = u16 (at + 8) == 0xfffe && size >= 40 ? u16 (at + 32) : u16 (at + 8);
            floatStereo = tag == 3 && u16 (at + 10) == 2 && u16 (at + 22) == 32;
        }
        else if (std::memcmp (id, "data", 4) == 0 && floatStereo && at + 8 + size <= bytes.size())
        {
            std::vector<float> samples (size / sizeof (float));
            std::memcpy (samples.data(), bytes.data() + at + 8, samples.size() * sizeof (float));
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

// Runs a program without a shell; its exit code, or -1.
int runProgram (const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);
    pid_t pid = 0;
    if (posix_spawn (&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid (pid, &status, 0) != pid || ! WIFEXITED (status))
        return -1;
    return WEXITSTATUS (status);
}

// A folder of its own for one test, removed afterwards.
struct ScratchFolder
{
    std::string path;
    ScratchFolder()
    {
        char name[] = "/tmp/zovra-lilv.XXXXXX";
        path = mkdtemp (name) != nullptr ? name : "";
    }
    ~ScratchFolder()
    {
        if (! path.empty())
            std::filesystem::remove_all (path);
    }
};
} // namespace

// What a host learns from the Turtle before it loads any code: every
// parameter is an ordinary control port, in the parameter order.
TEST (LilvHost, BundleDescribesEveryParameterAsAControlPort)
{
    Lv2Host host;
    ASSERT_NE (host.plugin, nullptr) << "no " ZOVRA_LV2_URI " in " ZOVRA_LV2_PATH;

    Node name (lilv_plugin_get_name (host.plugin));
    ASSERT_NE (name, nullptr);
    EXPECT_STREQ (lilv_node_as_string (name.get()), "ZOVRA Width");

    // Every feature the bundle insists on must be one this host offers, or a
    // real host would refuse it before instantiating.
    std::set<std::string> offered;
    for (const LV2_Feature* f : host.features)
        if (f != nullptr)
            offered.insert (f->URI);
    LilvNodes* required = lilv_plugin_get_required_features (host.plugin);
    LILV_FOREACH (nodes, i, required)
    {
        const std::string uri = lilv_node_as_uri (lilv_nodes_get (required, i));
        EXPECT_EQ (offered.count (uri), 1u) << "requires " << uri;
    }
    lilv_nodes_free (required);

    const auto audio = host.node (LV2_CORE__AudioPort), atom = host.node (LV2_ATOM__AtomPort),
               control = host.node (LV2_CORE__ControlPort), input = host.node (LV2_CORE__InputPort),
               output = host.node (LV2_CORE__OutputPort), toggled = host.node (LV2_CORE__toggled),
               integer = host.node (LV2_CORE__integer), comment = host.node (LILV_NS_RDFS "comment"),
               group = host.node (LV2_PORT_GROUPS__group), label = host.node (LILV_NS_RDFS "label"),
               unit = host.node (LV2_UNITS__unit);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (host.plugin, audio.get(), input.get(), nullptr), 2u);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (host.plugin, audio.get(), output.get(), nullptr), 2u);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (host.plugin, atom.get(), nullptr), 0u);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (host.plugin, control.get(), output.get(), nullptr), 1u)
        << "only the latency is reported back";
    EXPECT_TRUE (lilv_plugin_has_latency (host.plugin));

    // The plain values a user sees: 150 means 150 %, not a normalised 0.75.
    std::vector<const LilvPort*> controls;
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (host.plugin); ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (host.plugin, i);
        if (lilv_port_is_a (host.plugin, port, control.get()) && lilv_port_is_a (host.plugin, port, input.get()))
            controls.push_back (port);
    }
    ASSERT_EQ (controls.size(), wid::parameters::count);
    std::map<std::string, int> sections;
    for (size_t k = 0; k < controls.size(); ++k)
    {
        const auto& expected = wid::parameters::table[k];
        const LilvPort* port = controls[k];
        SCOPED_TRACE (std::string (expected.id));
        EXPECT_EQ (lilv_node_as_string (lilv_port_get_symbol (host.plugin, port)), expected.id);
        Node portName (lilv_port_get_name (host.plugin, port));
        EXPECT_EQ (lilv_node_as_string (portName.get()), expected.name);

        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range (host.plugin, port, &def, &min, &max);
        EXPECT_EQ (lilv_node_as_float (min), expected.minimum);
        EXPECT_EQ (lilv_node_as_float (max), expected.maximum);
        EXPECT_EQ (lilv_node_as_float (def), expected.defaultValue);
        // Integer ports carry integer literals, which hosts and checkers read as such.
        if (lilv_port_has_property (host.plugin, port, integer.get()))
        {
            for (const LilvNode* value : { def, min, max })
                EXPECT_TRUE (lilv_node_is_int (value)) << lilv_node_as_string (value);
        }
        lilv_node_free (def);
        lilv_node_free (min);
        lilv_node_free (max);
        EXPECT_EQ (lilv_port_has_property (host.plugin, port, toggled.get()), expected.isSwitch());
        Node portUnit (lilv_port_get (host.plugin, port, unit.get()));
        EXPECT_EQ (portUnit != nullptr, ! expected.isSwitch()) << "every control but a switch has a unit";

        // What a generic host UI shows beside the control: its description and its section.
        Node text (lilv_port_get (host.plugin, port, comment.get()));
        ASSERT_NE (text, nullptr);
        EXPECT_EQ (std::string (lilv_node_as_string (text.get())), expected.description);
        EXPECT_FALSE (expected.description.empty());
        Node section (lilv_port_get (host.plugin, port, group.get()));
        ASSERT_NE (section, nullptr);
        Node sectionLabel (lilv_world_get (host.world, section.get(), label.get(), nullptr));
        EXPECT_NE (sectionLabel, nullptr) << lilv_node_as_string (section.get());
        ++sections[lilv_node_as_string (section.get())];
    }
    EXPECT_GT (sections.size(), 1u) << "the controls are grouped, not all in one";

    // Who made it and how to reach them, as hosts show it.
    Node author (lilv_plugin_get_author_name (host.plugin)), email (lilv_plugin_get_author_email (host.plugin));
    ASSERT_NE (author, nullptr);
    ASSERT_NE (email, nullptr);
    EXPECT_STREQ (lilv_node_as_string (author.get()), "ZOVRA");
    EXPECT_EQ (std::string (lilv_node_as_uri (email.get())).rfind ("mailto:", 0), 0u);
}

// Three seconds of independent stereo noise in 512-sample blocks, with the
// host's Width control moved along the way. Whatever the width, L + R out must
// be L + R in; once a change has ramped in, L - R out is the width times L - R in.
TEST (LilvHost, WidthControlScalesTheSideAndNeverTheMonoSum)
{
    Lv2Host host;
    ASSERT_NE (host.plugin, nullptr) << "no " ZOVRA_LV2_URI " in " ZOVRA_LV2_PATH;
    host.instantiate();
    if (HasFatalFailure())
        return;

    struct Step
    {
        int block;
        float widthPercent;
    };
    // Until the first change the width is the default 100 %, which must be transparent.
    const Step changes[] { { 47, 150.0f }, { 141, 0.0f }, { 200, 200.0f } };
    constexpr int settleSamples = 1440 + 64; // the 30 ms ramp at 48 kHz, plus slack

    const int totalSamples = (int) (3.0 * sampleRate); // ends on a short block of 128
    Noise left (1), right (2);
    double widthNow = 1.0;
    int sinceChange = settleSamples;
    double maxMonoError = 0.0, maxSideError = 0.0, outputPower = 0.0;
    int sideChecked = 0, badBlock = -1;
    bool allFinite = true;

    for (int block = 0, done = 0; done < totalSamples; ++block)
    {
        for (const auto& s : changes)
            if (s.block == block)
            {
                host.control ("width") = s.widthPercent;
                widthNow = s.widthPercent / 100.0;
                sinceChange = 0;
            }

        const int n = std::min (maxBlock, totalSamples - done);
        feedNoise (host, left, right, n);

        for (int i = 0; i < n; ++i, ++sinceChange)
        {
            const auto k = (size_t) i;
            const double inL = host.in[0][k], inR = host.in[1][k];
            const double outL = host.out[0][k], outR = host.out[1][k];
            allFinite = allFinite && std::isfinite (outL) && std::isfinite (outR);
            outputPower += outL * outL + outR * outR;
            maxMonoError = std::max (maxMonoError, std::abs ((outL + outR) - (inL + inR)));

            if (sinceChange >= settleSamples)
            {
                const double sideError = std::abs ((outL - outR) - widthNow * (inL - inR));
                if (sideError > maxSideError)
                {
                    maxSideError = sideError;
                    badBlock = block;
                }
                ++sideChecked;
            }
        }
        done += n;
    }

    EXPECT_TRUE (allFinite);
    EXPECT_GT (std::sqrt (outputPower / (2.0 * totalSamples)), 0.1) << "output is (nearly) silent";
    EXPECT_LT (maxMonoError, 1.0e-4);
    EXPECT_LT (maxSideError, 1.0e-4) << "worst in block " << badBlock;
    EXPECT_GT (sideChecked, totalSamples / 2);
    EXPECT_EQ (host.latency, 0.0f) << "the reported latency would shift the host's alignment";
}

// Through lilv's preset API, as jalv and Ardour load them: each factory preset
// sets the host's own controls for every parameter it governs and leaves the
// two switches a user keeps across presets alone.
TEST (LilvHost, FactoryPresetsSetTheHostsControls)
{
    Lv2Host host;
    ASSERT_NE (host.plugin, nullptr);
    host.instantiate();
    if (HasFatalFailure())
        return;

    const auto presetClass = host.node (LV2_PRESETS__Preset);
    LilvNodes* related = lilv_plugin_get_related (host.plugin, presetClass.get());
    const auto presets = presetsOf (host, related);
    EXPECT_EQ (presets.size(), 17u);

    std::set<std::string> governed;
    for (const auto& d : wid::parameters::table)
        if (d.id != "gain_match" && d.id != "compare")
            governed.insert (std::string (d.id));

    std::set<std::string> labels;
    const LilvNode* bassPreset = nullptr;
    for (const LilvNode* preset : presets)
    {
        const auto label = labelOf (host, preset);
        SCOPED_TRACE (label);
        labels.insert (label);
        if (label == "Bass: Mono Low End")
            bassPreset = preset;
        State state (lilv_state_new_from_world (host.world, &host.urids.mapFeature, preset));
        ASSERT_NE (state, nullptr);
        host.restore (state.get());
        EXPECT_EQ (host.restoredSymbols, governed);
    }
    EXPECT_EQ (labels.size(), presets.size()) << "two presets share a name";
    ASSERT_NE (bassPreset, nullptr);

    // After a user's own settings: the preset resets Width, sets Bass Mono, and
    // Gain Match stays on.
    host.control ("width") = 60.0f;
    host.control ("gain_match") = 1.0f;
    State bass (lilv_state_new_from_world (host.world, &host.urids.mapFeature, bassPreset));
    host.restore (bass.get());
    EXPECT_EQ (host.control ("width"), 100.0f);
    EXPECT_EQ (host.control ("bass_mono"), 1.0f);
    EXPECT_EQ (host.control ("gain_match"), 1.0f);

    lilv_nodes_free (related);
}

// A host saves the controls and the plug-in's state, then restores both into a
// fresh instance: every control comes back and the two sound the same.
TEST (LilvHost, SavedStateRestoresIntoAFreshInstance)
{
    Lv2Host first;
    ASSERT_NE (first.plugin, nullptr);
    first.instantiate();
    if (HasFatalFailure())
        return;

    const std::map<std::string, float> settings { { "width", 150.0f },    { "low_width", 40.0f }, { "x_low", 300.0f },
                                                  { "stereoize", 35.0f }, { "bass_mono", 1.0f },  { "bass_hz", 90.0f },
                                                  { "mix", 80.0f },       { "output", -3.0f } };
    for (const auto& [symbol, value] : settings)
        first.control (symbol) = value;

    Noise left (5), right (6);
    for (int block = 0; block < 10; ++block)
        feedNoise (first, left, right, maxBlock);
    State saved (first.save());
    ASSERT_NE (saved, nullptr);

    Lv2Host second (first.world);
    second.instantiate();
    if (HasFatalFailure())
        return;
    second.restore (saved.get());
    for (const auto& [symbol, index] : first.controlPort)
        EXPECT_EQ (second.control (symbol), first.controls[index]) << symbol;

    // The same input from here on; once the filters have forgotten what came
    // before, the outputs agree.
    double maxDifference = 0.0;
    for (int block = 0; block < 100; ++block)
    {
        for (size_t i = 0; i < (size_t) maxBlock; ++i)
        {
            first.in[0][i] = second.in[0][i] = left();
            first.in[1][i] = second.in[1][i] = right();
        }
        first.run ((uint32_t) maxBlock);
        second.run ((uint32_t) maxBlock);
        if (block >= 50)
            for (size_t c = 0; c < 2; ++c)
                for (size_t i = 0; i < (size_t) maxBlock; ++i)
                    maxDifference = std::max (maxDifference, (double) std::abs (first.out[c][i] - second.out[c][i]));
    }
    EXPECT_LT (maxDifference, 1.0e-5);
}

// The host's settings hold from the very first frame, as the command-line
// renderer starts at them: no glide in from the defaults after instantiate, nor
// from the settings before a pause after activate. Same input, same settings,
// same block length: the same samples, bit for bit.
TEST (LilvHost, FirstBlockSoundsAsTheCommandLineRendersTheSameSettings)
{
    const std::map<std::string, float> settings { { "width", 200.0f },   { "low_width", 50.0f }, { "stereoize", 40.0f },
                                                  { "bass_mono", 1.0f }, { "bass_hz", 250.0f },  { "mix", 35.0f },
                                                  { "output", -12.5f },  { "gain_match", 1.0f } };

    // Noise with a part common to both sides, so mid and side both carry signal.
    constexpr int blocks = 16, frames = blocks * maxBlock;
    Noise left (11), right (12), common (13);
    std::vector<float> input (2 * (size_t) frames);
    for (size_t i = 0; i < (size_t) frames; ++i)
    {
        const float shared = common();
        input[2 * i] = 0.5f * (left() + shared);
        input[2 * i + 1] = 0.5f * (right() + shared);
    }

    ScratchFolder scratch;
    ASSERT_FALSE (scratch.path.empty());
    const auto in = scratch.path + "/in.wav", out = scratch.path + "/out.wav";
    writeFloatWav (in, input, (uint32_t) sampleRate);
    std::vector<std::string> command { ZOVRA_CLI_PATH, "render", in, out, "--block", std::to_string (maxBlock) };
    for (const auto& [symbol, value] : settings)
    {
        std::ostringstream setting;
        setting << symbol << "=" << value;
        command.insert (command.end(), { "--set", setting.str() });
    }
    ASSERT_EQ (runProgram (command), 0);
    const auto viaCli = readFloatWav (out);
    ASSERT_EQ (viaCli.size(), input.size());

    struct Case
    {
        const char* name;
        bool pausedFirst; // ran at other settings, deactivated, moved, activated again
    };
    for (const auto& c : { Case { "set before activate", false }, Case { "moved while deactivated", true } })
    {
        SCOPED_TRACE (c.name);
        Lv2Host host;
        ASSERT_NE (host.plugin, nullptr);
        if (c.pausedFirst)
        {
            std::map<std::string, float> other;
            for (const auto& [symbol, value] : settings)
                other[symbol] = symbol == "bass_mono" || symbol == "gain_match" ? 1.0f - value : value * 0.5f;
            host.instantiate (other);
            if (HasFatalFailure())
                return;
            Noise l (21), r (22);
            for (int b = 0; b < 4; ++b)
                feedNoise (host, l, r, maxBlock);
            lilv_instance_deactivate (host.instance);
            for (const auto& [symbol, value] : settings)
                host.control (symbol) = value;
            lilv_instance_activate (host.instance);
        }
        else
        {
            host.instantiate (settings);
            if (HasFatalFailure())
                return;
        }

        std::vector<float> viaLv2 (input.size());
        for (int b = 0; b < blocks; ++b)
        {
            for (size_t i = 0; i < (size_t) maxBlock; ++i)
                for (size_t ch = 0; ch < 2; ++ch)
                    host.in[ch][i] = input[2 * ((size_t) b * maxBlock + i) + ch];
            host.run ((uint32_t) maxBlock);
            for (size_t i = 0; i < (size_t) maxBlock; ++i)
                for (size_t ch = 0; ch < 2; ++ch)
                    viaLv2[2 * ((size_t) b * maxBlock + i) + ch] = host.out[ch][i];
        }

        int differing = 0, firstDiffering = -1;
        double maxDifference = 0.0;
        for (size_t i = 0; i < (size_t) frames; ++i)
        {
            const double d = std::max (std::abs ((double) viaLv2[2 * i] - viaCli[2 * i]),
                                       std::abs ((double) viaLv2[2 * i + 1] - viaCli[2 * i + 1]));
            if (std::memcmp (&viaLv2[2 * i], &viaCli[2 * i], 2 * sizeof (float)) != 0) // bit for bit
            {
                ++differing;
                if (firstDiffering < 0)
                    firstDiffering = (int) i;
            }
            maxDifference = std::max (maxDifference, d);
        }
        EXPECT_EQ (differing, 0) << "frames differ from frame " << firstDiffering << ", by up to " << maxDifference;
    }
}

namespace
{
// The plug-in's own saved state, as its state interface hands it to a host.
std::map<std::string, std::vector<char>> pluginState (Lv2Host& host)
{
    struct Store
    {
        Lv2Host* host;
        std::map<std::string, std::vector<char>> values;
    } store { &host, {} };
    const auto* state = static_cast<const LV2_State_Interface*> (
        lilv_instance_get_extension_data (host.instance, LV2_STATE__interface));
    if (state == nullptr)
    {
        ADD_FAILURE() << "no state interface";
        return {};
    }
    const auto put = [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t, uint32_t) {
        auto& s = *static_cast<Store*> (h);
        const auto* bytes = static_cast<const char*> (value);
        s.values[s.host->urids.unmap (key)] = std::vector<char> (bytes, bytes + size);
        return LV2_STATE_SUCCESS;
    };
    EXPECT_EQ (
        state->save (lilv_instance_get_handle (host.instance), put, &store, LV2_STATE_IS_POD, host.features.data()),
        LV2_STATE_SUCCESS);
    return store.values;
}
} // namespace

// Random settings saved by one instance and restored into a fresh one: the
// host's controls come back, and so does what the plug-in itself holds, to the
// byte (a switch exactly on or off).
TEST (LilvHost, RandomSettingsComeBackInAFreshInstance)
{
    for (uint32_t seed = 1; seed <= 8; ++seed)
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        Lv2Host first;
        ASSERT_NE (first.plugin, nullptr);
        first.instantiate();
        if (HasFatalFailure())
            return;
        std::mt19937 rng (seed);
        for (const auto& d : wid::parameters::table)
        {
            const double unit = (double) rng() / 4294967295.0;
            first.control (std::string (d.id)) =
                d.isSwitch() ? (float) (rng() & 1u) : (float) (d.minimum + unit * (d.maximum - d.minimum));
        }
        Noise left (seed), right (seed + 100);
        feedNoise (first, left, right, maxBlock);
        State saved (first.save());
        ASSERT_NE (saved, nullptr);

        Lv2Host second (first.world);
        second.instantiate();
        if (HasFatalFailure())
            return;
        second.restore (saved.get());
        feedNoise (second, left, right, maxBlock);
        for (const auto& [symbol, index] : first.controlPort)
            EXPECT_EQ (second.control (symbol), first.controls[index]) << symbol;
        const auto before = pluginState (first), after = pluginState (second);
        EXPECT_FALSE (before.empty());
        EXPECT_TRUE (before == after) << "the plug-in's own state differs after the round trip";
    }
}

// Every sample rate a host may run at, and block lengths from 1 to the most
// the host promised, with every stage of the chain working and the crossovers
// at their highest (above Nyquist at the lowest rates): the sound stays finite
// and bounded, and is never silence.
TEST (LilvHost, EverySampleRateAndBlockLengthGivesFiniteSound)
{
    const std::map<std::string, float> everythingOn { { "width", 180.0f },      { "low_width", 30.0f },
                                                      { "high_width", 160.0f }, { "x_low", 800.0f },
                                                      { "x_high", 12000.0f },   { "stereoize", 60.0f },
                                                      { "bass_mono", 1.0f },    { "bass_hz", 300.0f },
                                                      { "mix", 50.0f },         { "gain_match", 1.0f } };
    constexpr int32_t longest = 8192;
    const int lengths[] { 1, 2, 3, 7, 64, 100, 511, 512, 513, 1000, 4096, 8191, longest, 1 };
    for (const double rate :
         { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
    {
        SCOPED_TRACE (std::to_string ((int) rate) + " Hz");
        Lv2Host host (nullptr, rate, longest);
        ASSERT_NE (host.plugin, nullptr);
        host.instantiate (everythingOn);
        if (HasFatalFailure())
            return;

        Noise left (3), right (4);
        double power = 0.0, peak = 0.0;
        int frames = 0, notFinite = 0;
        for (const int n : lengths)
        {
            feedNoise (host, left, right, n);
            for (size_t c = 0; c < 2; ++c)
                for (size_t i = 0; i < (size_t) n; ++i)
                {
                    const double x = host.out[c][i];
                    notFinite += std::isfinite (x) ? 0 : 1;
                    power += x * x;
                    peak = std::max (peak, std::abs (x));
                }
            frames += n;
        }
        EXPECT_EQ (notFinite, 0);
        EXPECT_GT (std::sqrt (power / (2.0 * frames)), 0.02) << "(nearly) silent";
        EXPECT_LT (peak, 4.0);
    }
}
