// The LV2 as a host runs it, through lilv, against the processor called
// in-process and the floor kernel: ns per stereo frame at 48 kHz, at defaults
// and with everything on, side by side in one run.
// Both copy a fresh block of noise in each iteration, as the other benchmarks do.
#include "FloorKernel.h"
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
// Times the same DSP along two routes, WidthProcessor called directly and the built LV2 run
// through lilv, next to a floor kernel. Each route prepares its processor, optionally applies the
// everythingOn values, then loops over copying noise in and processing one block. Both draw that
// noise from noise() and report through perFrame(), so the difference between their figures is the
// cost of the LV2 route. Setup stays outside the timed loops.
constexpr double sampleRate = 48000.0;

// The fixed seed gives both routes the same samples in each run. The channels draw from one
// generator in turn, so left and right differ and the signal has real stereo content.
std::array<std::vector<float>, 2> noise (int blockSize)
{
    std::mt19937 random (1);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::array<std::vector<float>, 2> result;
    for (auto& channel : result)
    {
        channel.resize ((size_t) blockSize);
        for (auto& sample : channel)
            sample = uniform (random);
    }
    return result;
}

// The rate flag multiplies the frames by the iterations and divides by the time; kInvert turns
// that into seconds per frame. For example, 1000 iterations of 512 frames in 7.68 ms print as 15n,
// meaning 15 ns. Call it after the loop with the frames of one iteration.
void perFrame (benchmark::State& state, int blockSize)
{
    state.counters["per_frame"] = benchmark::Counter ((double) blockSize, benchmark::Counter::kIsIterationInvariantRate
                                                                              | benchmark::Counter::kInvert);
}

// Everything switched on, as the DSP benchmark's "everything on".
const std::pair<wid::parameters::Id, float> everythingOn[] {
    { wid::parameters::Id::stereoize, 50.0f }, { wid::parameters::Id::bassMono, 1.0f },
    { wid::parameters::Id::gainMatch, 1.0f },  { wid::parameters::Id::mix, 50.0f },
    { wid::parameters::Id::width, 130.0f },    { wid::parameters::Id::lowWidth, 60.0f },
    { wid::parameters::Id::midWidth, 120.0f }, { wid::parameters::Id::highWidth, 150.0f },
};

// Parameters are set before prepareToPlay, so the processor is prepared with the values it will be
// timed with.
void processBlockInProcess (benchmark::State& state, bool allOn)
{
    const int blockSize = (int) state.range (0);
    WidthProcessor processor;
    if (allOn)
        for (auto [id, value] : everythingOn)
        {
            // The table holds values in each parameter's own units, while setValueNotifyingHost
            // takes 0 to 1, hence the conversion.
            auto& parameter = parameters::parameter (processor.apvts, id);
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
        }
    processor.prepareToPlay (sampleRate, blockSize);
    const auto source = noise (blockSize);
    juce::AudioBuffer<float> work (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        // processBlock works in place, so without this copy each iteration would process the
        // previous output. source itself is not modified.
        for (int ch = 0; ch < 2; ++ch)
            std::copy (source[(size_t) ch].begin(), source[(size_t) ch].end(), work.getWritePointer (ch));
        processor.processBlock (work, midi);
        // Makes the result count as used, so the compiler cannot drop work whose output nobody
        // reads.
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }
    perFrame (state, blockSize);
}

// The least a host offers: a URID map and the block-size options.
struct UridMap
{
    // Ids follow insertion order from 1, since the size is read before emplace inserts; a known
    // URI keeps its first id.
    std::map<std::string, LV2_URID> ids;
    // The handle is this object's address, so a copied or moved UridMap would still refer to the
    // old one.
    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle h, const char* uri) {
                              auto& known = static_cast<UridMap*> (h)->ids;
                              return known.emplace (uri, (LV2_URID) known.size() + 1).first->second;
                          } };
    // Goes through the same callback the plug-in receives, so host and plug-in agree on the
    // numbers.
    LV2_URID map (const char* uri) { return feature.map (feature.handle, uri); }
};

// Hosts the plug-in by hand: features, bundle, instance, port connections, activation, timed runs,
// then teardown in the opposite order. Ports are connected once, and the loop only refills the
// buffers behind them.
void lv2RunThroughLilv (benchmark::State& state, bool allOn)
{
    // Exactly 32 bits wide, because the option below hands out its address as an LV2 Int. It must
    // therefore outlive the instance.
    const int32_t blockSize = (int32_t) state.range (0);
    UridMap urids;
    std::vector<LV2_Options_Option> options { { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength),
                                                sizeof blockSize, urids.map (LV2_ATOM__Int), &blockSize },
                                              { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    const LV2_Feature mapFeature { LV2_URID__map, &urids.feature },
        optionsFeature { LV2_OPTIONS__options, options.data() };
    const LV2_Feature* features[] { &mapFeature, &optionsFeature, nullptr };

    LilvWorld* world = lilv_world_new();
    std::string folder = ZOVRA_LV2_PATH "/";
    LilvNode* bundle = lilv_new_file_uri (world, nullptr, folder.c_str());
    lilv_world_load_bundle (world, bundle);
    LilvNode* uri = lilv_new_uri (world, ZOVRA_LV2_URI);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    // A missing plug-in and a failed instantiation both end up as a null instance, so one check
    // covers them.
    LilvInstance* instance = plugin != nullptr ? lilv_plugin_instantiate (plugin, sampleRate, features) : nullptr;
    if (instance == nullptr)
    {
        state.SkipWithError ("cannot load " ZOVRA_LV2_PATH);
        return;
    }

    // Ports by class, controls at their declared defaults, as a host connects them.
    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    // Has a slot for each port, indexed by port number, and must not be resized once ports point
    // into it.
    std::vector<float> controls (numPorts);
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, controls.data());
    std::array<std::vector<float>, 2> in, out;
    for (auto* channels : { &in, &out })
        for (auto& channel : *channels)
            channel.assign ((size_t) blockSize, 0.0f);
    LilvNode* audio = lilv_new_uri (world, LV2_CORE__AudioPort);
    LilvNode* input = lilv_new_uri (world, LV2_CORE__InputPort);
    size_t ins = 0, outs = 0;
    for (uint32_t i = 0; i < numPorts; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
        const bool isInput = lilv_port_is_a (plugin, port, input);
        // A port is matched to a parameter by comparing its symbol with the parameter's id, and
        // the value replaces the declared default. The values go in unconverted, as LV2 control
        // ports carry plain units rather than 0 to 1.
        if (allOn)
            for (auto [id, value] : everythingOn)
                if (wid::parameters::describe (id).id == lilv_node_as_string (lilv_port_get_symbol (plugin, port)))
                    controls[i] = value;
        void* data = &controls[i];
        // Audio ports leave their control slot for a channel buffer, in port order: the first
        // input gets in[0], the second in[1]. std::min keeps the index within the two channels, so
        // a further input would share in[1].
        if (lilv_port_is_a (plugin, port, audio))
            data = isInput ? in[std::min<size_t> (ins++, 1)].data() : out[std::min<size_t> (outs++, 1)].data();
        lilv_instance_connect_port (instance, i, data);
    }
    lilv_instance_activate (instance);

    const auto source = noise (blockSize);
    for (auto _ : state)
    {
        // Writes into the vectors the ports already point to. Their size must stay fixed, as a
        // reallocation would detach the plug-in from them.
        for (size_t ch = 0; ch < 2; ++ch)
            std::copy (source[ch].begin(), source[ch].end(), in[ch].begin());
        lilv_instance_run (instance, (uint32_t) blockSize);
        benchmark::DoNotOptimize (out[0].data());
    }
    perFrame (state, blockSize);

    // Order matters: deactivate before freeing the instance, and free the world last, since the
    // nodes and the plug-in description belong to it.
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
    for (auto* node : { bundle, uri, audio, input })
        lilv_node_free (node);
    lilv_world_free (world);
}

// Thin wrappers that give each case its own benchmark name; the flag picks defaults or everything
// on.
void BM_Floor (benchmark::State& state) { floorkernel::run (state); }
void BM_ProcessBlockInProcess (benchmark::State& state) { processBlockInProcess (state, false); }
void BM_Lv2RunThroughLilv (benchmark::State& state) { lv2RunThroughLilv (state, false); }
void BM_ProcessBlockInProcessEverythingOn (benchmark::State& state) { processBlockInProcess (state, true); }
void BM_Lv2RunThroughLilvEverythingOn (benchmark::State& state) { lv2RunThroughLilv (state, true); }
} // namespace

// All cases use 512 frames, about 10.7 ms at 48 kHz, so their per-frame figures compare directly.
// The "best" statistic is computed across repetitions, so it needs a run with more than one.
BENCHMARK (BM_Floor)->Arg (512)->ComputeStatistics ("best", floorkernel::best);
BENCHMARK (BM_ProcessBlockInProcess)->Arg (512)->ComputeStatistics ("best", floorkernel::best);
BENCHMARK (BM_Lv2RunThroughLilv)->Arg (512)->ComputeStatistics ("best", floorkernel::best);
BENCHMARK (BM_ProcessBlockInProcessEverythingOn)->Arg (512)->ComputeStatistics ("best", floorkernel::best);
BENCHMARK (BM_Lv2RunThroughLilvEverythingOn)->Arg (512)->ComputeStatistics ("best", floorkernel::best);
