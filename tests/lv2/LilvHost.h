#pragma once

// A small lilv host, the library behind jalv and Ardour: the built bundle
// loaded by URI, a URID map, options, every port connected as a host reading
// the Turtle connects them, presets and saved state. Nothing from the
// framework: it sees only what the bundle offers a stranger.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace lilvtest
{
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

    const char* unmap (LV2_URID id) const { return id >= 1 && id <= names.size() ? names[id - 1].c_str() : nullptr; }

    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle h, const char* uri) {
                                 return static_cast<UridMap*> (h)->map (uri);
                             } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id) {
                                     return static_cast<UridMap*> (h)->unmap (id);
                                 } };

private:
    std::map<std::string, LV2_URID> ids;
    std::deque<std::string> names; // deque: c_str() pointers handed out stay valid
};

struct NodeDeleter
{
    void operator() (LilvNode* n) const { lilv_node_free (n); }
};
using Node = std::unique_ptr<LilvNode, NodeDeleter>;

// One plug-in instance with every port connected, as a host reading the Turtle
// connects them: control inputs start at their declared defaults, or at the
// values given to instantiate(), which the plug-in sees from its first run().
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

    const double sampleRate;
    const int32_t minBlock = 1, maxBlock, nominalBlock;
    const float rateOption;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapF { LV2_URID__map, &urids.mapFeature };
    LV2_Feature unmapF { LV2_URID__unmap, &urids.unmapFeature };
    LV2_Feature optionsF { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedF { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    // One place left for a feature a test offers besides these (before instantiate()).
    std::array<const LV2_Feature*, 6> features { &mapF, &unmapF, &optionsF, &boundedF, nullptr, nullptr };
    void offer (const LV2_Feature& feature) { features[4] = &feature; }

    explicit Lv2Host (LilvWorld* sharedWorld = nullptr, double rate = 48000.0, int32_t maximumBlock = 512)
        : world (sharedWorld != nullptr ? sharedWorld : lilv_world_new()),
          sampleRate (rate),
          maxBlock (maximumBlock),
          nominalBlock (maximumBlock),
          rateOption ((float) rate),
          ownsWorld (sharedWorld == nullptr)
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

        const auto option = [this] (const char* key, const int32_t& v) {
            return LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, map (key), sizeof v, map (LV2_ATOM__Int), &v };
        };
        options = { option (LV2_BUF_SIZE__minBlockLength, minBlock),
                    option (LV2_BUF_SIZE__maxBlockLength, maxBlock),
                    option (LV2_BUF_SIZE__nominalBlockLength, nominalBlock),
                    { LV2_OPTIONS_INSTANCE, 0, map (LV2_PARAMETERS__sampleRate), sizeof rateOption,
                      map (LV2_ATOM__Float), &rateOption },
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
    void instantiate (const std::map<std::string, float>& startAt = {})
    {
        instance = lilv_plugin_instantiate (plugin, sampleRate, features.data());
        ASSERT_NE (instance, nullptr);

        for (auto& channel : in)
            channel.assign ((size_t) maxBlock, 0.0f);
        for (auto& channel : out)
            channel.assign ((size_t) maxBlock, 0.0f);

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

        for (const auto& [symbol, value] : startAt)
            control (symbol) = value;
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
inline void feedNoise (Lv2Host& host, Noise& left, Noise& right, int n)
{
    for (int i = 0; i < n; ++i)
    {
        host.in[0][(size_t) i] = left();
        host.in[1][(size_t) i] = right();
    }
    host.run ((uint32_t) n);
}
} // namespace lilvtest
