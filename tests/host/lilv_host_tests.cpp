// Loads the built LV2 bundle through lilv, the library behind jalv and Ardour,
// and drives it the way such a host does: URID map, options, control ports,
// presets, saved state and audio in blocks. Nothing from the framework is
// linked here, so this sees only what the bundle's Turtle and binary offer a
// stranger; the parameter table is plain C++.
#include "core/ParameterTable.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/units/units.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int32_t maxBlock = 512;

// A real URID map: the plug-in keeps the numbers it is given, so they must stay stable.
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const auto [it, added] = ids.emplace (uri, (LV2_URID) (ids.size() + 1));
        if (added)
            names.push_back (uri);
        return it->second;
    }

    const char* unmap (LV2_URID id) const
    {
        return id >= 1 && id <= names.size() ? names[id - 1].c_str() : nullptr;
    }

    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle h, const char* uri)
                              { return static_cast<UridMap*> (h)->map (uri); } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id)
                                  { return static_cast<UridMap*> (h)->unmap (id); } };

private:
    std::map<std::string, LV2_URID> ids;
    std::deque<std::string> names; // deque: c_str() pointers handed out stay valid
};

struct NodeDeleter
{
    void operator() (LilvNode* n) const { lilv_node_free (n); }
};
using Node = std::unique_ptr<LilvNode, NodeDeleter>;

// Atom port buffer; 64-bit elements keep the sequence 8-byte aligned.
struct AtomBuffer
{
    std::vector<uint64_t> words = std::vector<uint64_t> (2048); // 16 KiB, above the declared minimum
    LV2_Atom_Sequence* seq() { return reinterpret_cast<LV2_Atom_Sequence*> (words.data()); }
    uint32_t bytes() const { return (uint32_t) (words.size() * sizeof (uint64_t)); }
};

// One plug-in instance with every port connected, as a host reading the Turtle
// connects them: control inputs start at their declared defaults.
struct Lv2Host
{
    UridMap urids;
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;

    std::array<std::vector<float>, 2> in, out;
    std::vector<float> controls; // by port index
    std::map<std::string, uint32_t> controlPort;
    float latency = -1.0f;

    const int32_t minBlock = 1, nominalBlock = maxBlock;
    const float rate = (float) sampleRate;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapF { LV2_URID__map, &urids.mapFeature };
    LV2_Feature unmapF { LV2_URID__unmap, &urids.unmapFeature };
    LV2_Feature optionsF { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedF { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const std::array<const LV2_Feature*, 5> features { &mapF, &unmapF, &optionsF, &boundedF, nullptr };

    explicit Lv2Host (LilvWorld* sharedWorld = nullptr)
        : world (sharedWorld != nullptr ? sharedWorld : lilv_world_new()), ownsWorld (sharedWorld == nullptr)
    {
        if (ownsWorld)
        {
            // lilv resolves manifest.ttl against the bundle URI, which therefore needs its trailing slash.
            std::string folder = ZOVRA_LV2_PATH;
            if (folder.back() != '/')
                folder += '/';
            Node bundle (lilv_new_file_uri (world, nullptr, folder.c_str()));
            lilv_world_load_bundle (world, bundle.get());
        }
        Node uri (lilv_new_uri (world, ZOVRA_LV2_URI));
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri.get());

        const auto option = [this] (const char* key, const int32_t& v)
        { return LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, map (key), sizeof v, map (LV2_ATOM__Int), &v }; };
        options = { option (LV2_BUF_SIZE__minBlockLength, minBlock),
                    option (LV2_BUF_SIZE__maxBlockLength, maxBlock),
                    option (LV2_BUF_SIZE__nominalBlockLength, nominalBlock),
                    { LV2_OPTIONS_INSTANCE, 0, map (LV2_PARAMETERS__sampleRate), sizeof rate, map (LV2_ATOM__Float), &rate },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        optionsF.data = options.data();
    }

    ~Lv2Host()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        if (ownsWorld)
            lilv_world_free (world);
    }

    Lv2Host (const Lv2Host&) = delete;
    Lv2Host& operator= (const Lv2Host&) = delete;

    LV2_URID map (const char* uri) { return urids.map (uri); }
    Node node (const char* uri) const { return Node (lilv_new_uri (world, uri)); }

    // Connects by port class, as a host reading the Turtle must; the indices are not assumed.
    void instantiate()
    {
        instance = lilv_plugin_instantiate (plugin, sampleRate, features.data());
        ASSERT_NE (instance, nullptr);

        for (auto& channel : in)
            channel.assign (maxBlock, 0.0f);
        for (auto& channel : out)
            channel.assign (maxBlock, 0.0f);

        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        controls.assign (numPorts, 0.0f);
        std::vector<float> defaults (numPorts);
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());

        const auto audioPort = node (LV2_CORE__AudioPort), controlPortClass = node (LV2_CORE__ControlPort),
                   inputPort = node (LV2_CORE__InputPort), designation = node (LV2_CORE__designation),
                   latencyRole = node (LV2_CORE__latency);

        size_t audioIns = 0, audioOuts = 0;
        for (uint32_t i = 0; i < numPorts; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
            const bool isInput = lilv_port_is_a (plugin, port, inputPort.get());
            void* data = nullptr;

            if (lilv_port_is_a (plugin, port, audioPort.get()))
            {
                auto& bank = isInput ? in : out;
                auto& next = isInput ? audioIns : audioOuts;
                ASSERT_LT (next, bank.size()) << "more than two audio " << (isInput ? "inputs" : "outputs");
                data = bank[next++].data();
            }
            else if (lilv_port_is_a (plugin, port, controlPortClass.get()) && isInput)
            {
                controls[i] = defaults[i];
                controlPort[lilv_node_as_string (lilv_port_get_symbol (plugin, port))] = i;
                data = &controls[i];
            }
            else if (lilv_port_is_a (plugin, port, controlPortClass.get()))
            {
                Node role (lilv_port_get (plugin, port, designation.get()));
                if (role != nullptr && lilv_node_equals (role.get(), latencyRole.get()))
                    data = &latency;
            }
            ASSERT_NE (data, nullptr) << "port " << i << " is of a kind this host does not expect";
            lilv_instance_connect_port (instance, i, data);
        }
        ASSERT_EQ (audioIns, 2u);
        ASSERT_EQ (audioOuts, 2u);

        lilv_instance_activate (instance);
    }

    // The host's own control, which the plug-in reads on the next run().
    float& control (const std::string& symbol)
    {
        const auto found = controlPort.find (symbol);
        if (found == controlPort.end())
        {
            ADD_FAILURE() << "no control port " << symbol;
            static float nowhere = 0.0f;
            return nowhere;
        }
        return controls[found->second];
    }

    void run (uint32_t n) { lilv_instance_run (instance, n); }

    // A preset or saved state into this instance; the port values land in the host's controls.
    void restore (const LilvState* state)
    {
        restoredSymbols.clear();
        lilv_state_restore (state, instance, setPortValue, this, 0, features.data());
    }

    LilvState* save()
    {
        return lilv_state_new_from_instance (plugin, instance, &urids.mapFeature, nullptr, nullptr, nullptr, nullptr,
                                             getPortValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                             features.data());
    }

    std::set<std::string> restoredSymbols;

private:
    bool ownsWorld;

    static void setPortValue (const char* symbol, void* user, const void* value, uint32_t size, uint32_t type)
    {
        auto& host = *static_cast<Lv2Host*> (user);
        host.restoredSymbols.insert (symbol);
        if (type == host.map (LV2_ATOM__Float) && size == sizeof (float))
            host.control (symbol) = *static_cast<const float*> (value);
        else
            ADD_FAILURE() << symbol << " restored as a type other than float";
    }

    static const void* getPortValue (const char* symbol, void* user, uint32_t* size, uint32_t* type)
    {
        auto& host = *static_cast<Lv2Host*> (user);
        *size = sizeof (float);
        *type = host.map (LV2_ATOM__Float);
        return &host.control (symbol);
    }
};

struct StateDeleter
{
    void operator() (LilvState* s) const { lilv_state_free (s); }
};
using State = std::unique_ptr<LilvState, StateDeleter>;

// White noise in +-0.5. mt19937's output is fixed by the standard (the distributions
// are not), and its seeding keeps the two channels independent.
struct Noise
{
    std::mt19937 rng;
    explicit Noise (std::mt19937::result_type seed) : rng (seed) {}
    float operator()() { return (float) (0.5 * ((double) rng() / 2147483647.5 - 1.0)); }
};

// Feeds both channels independent noise, one block at a time.
void feedNoise (Lv2Host& host, Noise& left, Noise& right, int n)
{
    for (int i = 0; i < n; ++i)
    {
        host.in[0][(size_t) i] = left();
        host.in[1][(size_t) i] = right();
    }
    host.run ((uint32_t) n);
}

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
