#pragma once

// One plug-in instance as an LV2 host sees it: audio and control ports read
// every run(), the processor behind them, and the state interface.
#include "Lv2MessageLoop.h"
#include "Lv2Ports.h"
#include "PluginProcessor.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <memory>

namespace lv2
{
class Instance
{
public:
    Instance (double sampleRate, const LV2_Feature* const* features);
    ~Instance();

    void connect (std::uint32_t port, void* data) noexcept;
    void activate();
    void run (std::uint32_t numSamples) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    WidthProcessor& processor() noexcept { return *widthProcessor; }

    // The block size to prepare for when the host names none.
    static constexpr int fallbackBlockSize = 4096;

private:
    struct Urids
    {
        LV2_URID atomInt = 0, atomString = 0, stateKey = 0, programKey = 0;
    };

    void readControls() noexcept;
    void apply (wid::parameters::Id id, float plainValue) noexcept;

    BackgroundMessageLoop messageLoop; // first member: the framework outlives the processor

    std::unique_ptr<WidthProcessor> widthProcessor;
    std::array<juce::RangedAudioParameter*, wid::parameters::count> parameterOf {};
    Urids urids;
    double sampleRate;
    int maximumBlock = fallbackBlockSize;

    std::array<const float*, 2> inputs {};
    std::array<float*, 2> outputs {};
    std::array<const float*, wid::parameters::count> controls {};
    float* latency = nullptr;
    // What each control port held at the last run(); NaN until the first, so the
    // host's values are taken in full once.
    std::array<float, wid::parameters::count> lastControl {};

    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer noMidi;
};
} // namespace lv2
