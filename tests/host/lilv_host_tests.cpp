// Loads the built LV2 bundle through lilv, the library behind jalv and Ardour,
// and drives it the way such a host does: URID map, options, a patch:Set on the
// control port and audio in blocks. Nothing from the framework is linked here,
// so this sees only what the bundle's Turtle and binary offer a stranger.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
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
constexpr const char* widthUri = ZOVRA_LV2_URI ":width";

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

// One plug-in instance with every port connected. Audio goes through run().
struct Lv2Host
{
    UridMap urids;
    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;

    std::array<std::vector<float>, 2> in, out;
    AtomBuffer control, notify;
    float latency = -1.0f, freeWheeling = 0.0f, enabled = 1.0f;

    const int32_t minBlock = 1, nominalBlock = maxBlock;
    const float rate = (float) sampleRate;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapF { LV2_URID__map, &urids.mapFeature };
    LV2_Feature unmapF { LV2_URID__unmap, &urids.unmapFeature };
    LV2_Feature optionsF { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedF { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const std::array<const LV2_Feature*, 5> features { &mapF, &unmapF, &optionsF, &boundedF, nullptr };

    LV2_Atom_Forge forge {};

    Lv2Host()
    {
        // lilv resolves manifest.ttl against the bundle URI, which therefore needs its trailing slash.
        std::string folder = ZOVRA_LV2_PATH;
        if (folder.back() != '/')
            folder += '/';
        Node bundle (lilv_new_file_uri (world, nullptr, folder.c_str()));
        lilv_world_load_bundle (world, bundle.get());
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
        lv2_atom_forge_init (&forge, &urids.mapFeature);
    }

    ~Lv2Host()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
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

        const auto audioPort = node (LV2_CORE__AudioPort), atomPort = node (LV2_ATOM__AtomPort),
                   controlPort = node (LV2_CORE__ControlPort), inputPort = node (LV2_CORE__InputPort),
                   designation = node (LV2_CORE__designation), enabledRole = node (LV2_CORE__enabled),
                   freeWheelingRole = node (LV2_CORE__freeWheeling), latencyRole = node (LV2_CORE__latency);

        size_t audioIns = 0, audioOuts = 0;
        for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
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
            else if (lilv_port_is_a (plugin, port, atomPort.get()))
            {
                data = isInput ? control.seq() : notify.seq();
            }
            else if (lilv_port_is_a (plugin, port, controlPort.get()))
            {
                Node role (lilv_port_get (plugin, port, designation.get()));
                ASSERT_NE (role, nullptr) << "control port " << i << " has no designation";
                if (lilv_node_equals (role.get(), enabledRole.get()))
                    data = &enabled;
                else if (lilv_node_equals (role.get(), freeWheelingRole.get()))
                    data = &freeWheeling;
                else if (lilv_node_equals (role.get(), latencyRole.get()))
                    data = &latency;
            }
            ASSERT_NE (data, nullptr) << "port " << i << " is of a kind this host does not expect";
            lilv_instance_connect_port (instance, i, data);
        }
        ASSERT_EQ (audioIns, 2u);
        ASSERT_EQ (audioOuts, 2u);

        lilv_instance_activate (instance);
    }

    // Queues one patch:Set for the next run(); the value is the parameter's plain value.
    void setParameter (const char* parameterUri, float value)
    {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (control.seq()), control.bytes());
        LV2_Atom_Forge_Frame sequence, object;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, map (LV2_PATCH__Set));
        lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
        lv2_atom_forge_urid (&forge, map (parameterUri));
        lv2_atom_forge_key (&forge, map (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &object);
        lv2_atom_forge_pop (&forge, &sequence);
        pending = true;
    }

    // Processes in[0..n) into out[0..n), then empties the control sequence again.
    void run (uint32_t n)
    {
        if (! pending)
        {
            control.seq()->atom = { (uint32_t) sizeof (LV2_Atom_Sequence_Body), map (LV2_ATOM__Sequence) };
            control.seq()->body = { 0, 0 };
        }
        // The plug-in writes into the output sequence; its size says how much room there is.
        notify.seq()->atom = { notify.bytes() - (uint32_t) sizeof (LV2_Atom), map (LV2_ATOM__Chunk) };

        lilv_instance_run (instance, n);
        pending = false;
    }

private:
    bool pending = false;
};

// White noise in +-0.5. mt19937's output is fixed by the standard (the distributions
// are not), and its seeding keeps the two channels independent.
struct Noise
{
    std::mt19937 rng;
    explicit Noise (std::mt19937::result_type seed) : rng (seed) {}
    float operator()() { return (float) (0.5 * ((double) rng() / 2147483647.5 - 1.0)); }
};

double numberAt (LilvWorld* world, const LilvNode* subject, const char* predicate)
{
    Node p (lilv_new_uri (world, predicate));
    Node v (lilv_world_get (world, subject, p.get(), nullptr));
    return v != nullptr && lilv_node_is_float (v.get()) ? (double) lilv_node_as_float (v.get())
         : v != nullptr && lilv_node_is_int (v.get())   ? (double) lilv_node_as_int (v.get())
                                                        : std::nan ("");
}
} // namespace

// What a host learns from the Turtle before it loads any code.
TEST (LilvHost, BundleDescribesAStereoEffectWithPlainValueParameters)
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
               output = host.node (LV2_CORE__OutputPort);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (host.plugin, audio.get(), input.get(), nullptr), 2u);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (host.plugin, audio.get(), output.get(), nullptr), 2u);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (host.plugin, atom.get(), input.get(), nullptr), 1u);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (host.plugin, atom.get(), output.get(), nullptr), 1u);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (host.plugin, control.get(), nullptr), 3u)
        << "parameters must travel as patch messages, not as control ports";

    // Width is a writable property whose range is the plain percentage, so a
    // host sends 150 for 150 %, not a normalised 0.75.
    const auto width = host.node (widthUri), writable = host.node (LV2_PATCH__writable);
    Node pluginUri (lilv_new_uri (host.world, ZOVRA_LV2_URI));
    EXPECT_TRUE (lilv_world_ask (host.world, pluginUri.get(), writable.get(), width.get()));
    EXPECT_EQ (numberAt (host.world, width.get(), LV2_CORE__minimum), 0.0);
    EXPECT_EQ (numberAt (host.world, width.get(), LV2_CORE__maximum), 200.0);
    EXPECT_EQ (numberAt (host.world, width.get(), LV2_CORE__default), 100.0);
}

// Three seconds of independent stereo noise in 512-sample blocks, with width
// changed through patch:Set along the way. Whatever the width, L + R out must
// be L + R in; once a change has ramped in, L - R out is the width times L - R in.
TEST (LilvHost, PatchSetWidthScalesTheSideAndNeverTheMonoSum)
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
                host.setParameter (widthUri, s.widthPercent);
                widthNow = s.widthPercent / 100.0;
                sinceChange = 0;
            }

        const int n = std::min (maxBlock, totalSamples - done);
        for (int i = 0; i < n; ++i)
        {
            host.in[0][(size_t) i] = left();
            host.in[1][(size_t) i] = right();
        }
        host.run ((uint32_t) n);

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
