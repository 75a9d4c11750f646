#pragma once

// One plug-in instance as an LV2 host sees it: audio and control ports read
// every run(), the processor behind them, and the state interface.
#include "formats/lv2/HostControls.h"
#include "formats/lv2/InlineDisplay.h"
#include "formats/lv2/Lv2MessageLoop.h"
#include "formats/lv2/Lv2Ports.h"
#include "plugin/PluginProcessor.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <memory>

namespace lv2
{
class Instance : private LoopTask
{
public:
    Instance (double sampleRate, const LV2_Feature* const* features);
    ~Instance();

    // Returns once the framework's threads have started and gone quiet; called
    // by instantiate after construction, outside every lock.
    void settle();

    void connect (std::uint32_t port, void* data) noexcept;
    void activate();
    void run (std::uint32_t numSamples) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    WidthProcessor& processor() noexcept { return *widthProcessor; }

    // A control's value as the host tells the UI (port_event): shown in the
    // editor even before the next run() brings it, as when a host restores a
    // session with its transport stopped. The host's UI thread.
    void hostShows (std::size_t index, float hostValue) noexcept;

    // The picture for the host's mixer strip; the host's GUI thread.
    InlineSurface* renderInline (std::uint32_t maxWidth, std::uint32_t maxHeight);

    // Hands the controls the host moved to the parameters' listeners (the
    // tree, an open editor, the program-change bookkeeping). Any thread but
    // the audio one; a timer on the message thread calls it too.
    void deliverHostChanges();

    // The block size to prepare for when the host names none.
    static constexpr int fallbackBlockSize = 4096;

private:
    struct Urids
    {
        LV2_URID atomInt = 0, atomString = 0, stateKey = 0, programKey = 0;
    };

    bool runPass() override;
    void quietenParameterTree();
    void readControls() noexcept;
    void take (std::size_t index, float hostValue) noexcept;
    // Asks the host to draw the strip's picture again when what it shows has
    // changed, at most 30 times a second.
    void askForAnotherPicture (std::uint32_t numSamples) noexcept;

    BackgroundMessageLoop messageLoop; // first member: the framework outlives the processor
    HostControls hostControls;
    // Set by run(); while it keeps being set the message loop comes back soon,
    // otherwise it sleeps until its next message: nothing can move then.
    std::atomic<bool> ranSinceLastPass { false };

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

    std::unique_ptr<InlineDisplay> inlineDisplay;
    const InlineQueueDraw* queueDraw = nullptr;
    struct Shown
    {
        long widthPercent = -1, correlationHundredths = -1000;
        bool moving = true;
        bool operator== (const Shown& o) const noexcept
        {
            return widthPercent == o.widthPercent && correlationHundredths == o.correlationHundredths
                   && moving == o.moving;
        }
    };
    Shown lastShown; // audio thread only, as are the two counts below
    std::uint32_t samplesSinceAsked = 0, samplesSinceSound = 0;

    juce::AudioBuffer<float> scratch;
    juce::AudioBuffer<float> hostBlock;
    juce::MidiBuffer noMidi;
};
} // namespace lv2
