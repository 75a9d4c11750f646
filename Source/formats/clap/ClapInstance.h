#pragma once

// One plug-in instance as a CLAP host sees it: the processor behind the
// plug-in's interfaces, the host's events in and the editor's edits out, and
// the framework's message loop run by the host's main loop when it offers one.
#include "formats/clap/ClapAbi.h"
#include "formats/clap/OutgoingEvents.h"
#include "formats/lv2/HostControls.h"
#include "formats/lv2/Lv2MessageLoop.h"
#include "plugin/PluginProcessor.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace clap
{
class Window;

class Instance : private lv2::LoopTask
{
public:
    Instance (const clap_host_t* host, const clap_plugin_descriptor_t* descriptor);
    ~Instance() override;

    const clap_plugin_t* plugin() const noexcept { return &clapPlugin; }
    static Instance& of (const clap_plugin_t* plugin) noexcept { return *static_cast<Instance*> (plugin->plugin_data); }

    // Main thread.
    bool init();
    bool activate (double sampleRate, std::uint32_t maxFrames);
    void deactivate() noexcept { active = false; }

    // Audio thread: hard real-time.
    clap_process_status process (const clap_process_t& process) noexcept;
    void flush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept;

    // params, main thread
    bool parameterInfo (std::uint32_t index, clap_param_info_t& info) const;
    bool parameterValue (clap_id id, double& value) const;
    bool valueToText (clap_id id, double value, char* text, std::uint32_t size) const;
    bool textToValue (clap_id id, const char* text, double& value) const;

    // state, main thread: a stream that is not a whole saved state changes nothing.
    bool save (const clap_ostream_t& stream);
    bool load (const clap_istream_t& stream);

    // The host's main loop: its timer and the framework's descriptors.
    void onTimer (clap_id timer);
    void onFd (int fd);
    bool isDrivenByHost() const noexcept { return hostLoop.has_value(); }

    // gui, main thread
    bool createWindow();
    void destroyWindow();
    Window* window() noexcept { return editorWindow.get(); }
    // After the host has given the window a parent or shown it: the window
    // system's descriptor joins the ones the host watches.
    void windowSystemChanged() { watchFrameworkDescriptors(); }

    WidthProcessor& processor() noexcept { return *widthProcessor; }

    // Message thread: queues an edit for the host and asks it for a flush.
    void tellHost (const OutgoingEvents::Event& event);

    // Modulation now on top of a parameter's value, in its units; audio thread.
    float modulationOf (std::size_t index) const noexcept { return modulation[index]; }

private:
    bool runPass() override;
    void deliverHostChanges();
    void pump();
    void watchFrameworkDescriptors();
    void take (const clap_event_header_t& event) noexcept;
    void takeValue (std::size_t index, float plain) noexcept;
    void sendEdits (const clap_output_events_t* out) noexcept;
    const wid::Settings& settingsNow() noexcept;

    // What the audio path reads, straight from the parameters, without a lock.
    template <std::size_t... index>
    void loadPlaying (std::index_sequence<index...>) noexcept
    {
        ((playing[wid::parameters::idAt (index)] = plainValueOf<index>()), ...);
    }

    template <std::size_t index>
    float plainValueOf() const noexcept
    {
        if constexpr (wid::parameters::table[index].isSwitch())
            return static_cast<const juce::AudioParameterBool*> (parameterOf[index])->get() ? 1.0f : 0.0f;
        else
            return static_cast<const juce::AudioParameterFloat*> (parameterOf[index])->get();
    }

    clap_plugin_t clapPlugin {};
    const clap_host_t* host;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_timer_support_t* hostTimers = nullptr;
    const zovra_clap_host_posix_fd_support* hostFds = nullptr;

    // One of the two runs the framework's messages; the framework outlives the processor.
    std::optional<lv2::HostDrivenMessageLoop> hostLoop;
    std::optional<lv2::BackgroundMessageLoop> ownLoop;
    clap_id timer = CLAP_INVALID_ID;
    std::vector<int> watched;

    lv2::HostControls hostControls;
    std::atomic<bool> ranSinceLastPass { false };
    std::unique_ptr<WidthProcessor> widthProcessor;
    std::array<juce::RangedAudioParameter*, wid::parameters::count> parameterOf {};
    std::array<float, wid::parameters::count> modulation {}; // audio thread, as is the flag
    bool modulated = false;
    wid::Settings playing, modulatedSettings; // audio thread
    OutgoingEvents outgoing;
    std::atomic<bool> flushAsked { false };

    double sampleRate = 48000.0;
    int maximumBlock = 4096;
    bool active = false;

    std::unique_ptr<Window> editorWindow;
};
} // namespace clap
