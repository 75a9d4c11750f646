#pragma once

// The LV2 wrapper driven in-process, the way a host drives it: a URID map, the
// host's own control values connected to the ports, and a dictionary standing
// in for the host's saved-state store.
#include "formats/lv2/Lv2Instance.h"

#include <lv2/atom/atom.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace lv2test
{
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const auto [it, added] = ids.emplace (uri, (LV2_URID) ids.size() + 1);
        return it->second;
    }

    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle h, const char* uri) {
                              return static_cast<UridMap*> (h)->map (uri);
                          } };

private:
    std::map<std::string, LV2_URID> ids;
};

// What a host keeps for the plug-in: key -> (type, bytes).
struct StateStore
{
    struct Value
    {
        LV2_URID type;
        std::vector<char> bytes;
    };
    std::map<LV2_URID, Value> values;

    static LV2_State_Status store (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type,
                                   uint32_t)
    {
        const auto* bytes = static_cast<const char*> (value);
        static_cast<StateStore*> (h)->values[key] = { type, std::vector<char> (bytes, bytes + size) };
        return LV2_STATE_SUCCESS;
    }

    static const void* retrieve (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
    {
        auto& values = static_cast<StateStore*> (h)->values;
        const auto found = values.find (key);
        if (found == values.end())
            return nullptr;
        *size = found->second.bytes.size();
        *type = found->second.type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return found->second.bytes.data();
    }
};

// The program index of a factory preset, by the name hosts show; -1 if none.
inline int programNamed (WidthProcessor& processor, const juce::String& name)
{
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        if (processor.getProgramName (i) == name)
            return i;
    return -1;
}

// One instance with stereo audio and every control port connected to a host value.
struct HostedInstance
{
    static constexpr int block = 512;

    UridMap urids;
    LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    const LV2_Feature* features[2] { &mapFeature, nullptr };
    lv2::Instance instance { 48000.0, features };

    std::array<std::vector<float>, 2> in { std::vector<float> (block), std::vector<float> (block) };
    std::array<std::vector<float>, 2> out { std::vector<float> (block), std::vector<float> (block) };
    std::array<float, wid::parameters::count> controls {};
    float latency = -1.0f;

    HostedInstance()
    {
        for (std::size_t i = 0; i < controls.size(); ++i)
        {
            controls[i] = wid::parameters::table[i].defaultValue;
            instance.connect (lv2::portOf (wid::parameters::idAt (i)), &controls[i]);
        }
        instance.connect (lv2::audioInLeft, in[0].data());
        instance.connect (lv2::audioInRight, in[1].data());
        instance.connect (lv2::audioOutLeft, out[0].data());
        instance.connect (lv2::audioOutRight, out[1].data());
        instance.connect (lv2::latencyPort, &latency);
        instance.activate();
    }

    float& control (wid::parameters::Id id) { return controls[(std::size_t) id]; }
    void run() { instance.run ((std::uint32_t) block); }

    // The plain value the processor plays with now.
    float parameter (wid::parameters::Id id)
    {
        const auto& p = parameters::parameter (instance.processor().apvts, id);
        return p.convertFrom0to1 (p.getValue());
    }

    // The plain value the parameter's listeners last heard: the tree's raw value.
    float heard (wid::parameters::Id id)
    {
        return instance.processor().apvts.getRawParameterValue (parameters::idOf (id))->load();
    }

    // Runs what the plug-in's message thread has waiting, such as a program change.
    static void flushMessageThread()
    {
        juce::MessageManager::getInstance()->callFunctionOnMessageThread ([] (void*) -> void* { return nullptr; },
                                                                          nullptr);
    }
};
} // namespace lv2test
