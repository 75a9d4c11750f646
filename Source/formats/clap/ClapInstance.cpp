#include "formats/clap/ClapInstance.h"

#include "editor/PluginEditor.h"
#include "formats/clap/ClapParameters.h"
#include "formats/clap/ClapWindow.h"
#include "plugin/SavedState.h"

#include <juce_events/native/juce_EventLoopInternal_linux.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace clap
{
namespace
{
// More than any saved state of ours; a longer stream is not one.
constexpr std::size_t largestState = 1 << 20;

template <typename T>
const T* hostExtension (const clap_host_t* host, const char* id)
{
    return host->get_extension != nullptr ? static_cast<const T*> (host->get_extension (host, id)) : nullptr;
}

clap_event_header_t headerFor (std::uint16_t type, std::uint32_t size) noexcept
{
    clap_event_header_t header {};
    header.size = size;
    header.time = 0;
    header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    header.type = type;
    header.flags = 0;
    return header;
}
} // namespace

Instance::Instance (const clap_host_t* hostIn, const clap_plugin_descriptor_t* descriptor) : host (hostIn)
{
    clapPlugin.desc = descriptor;
    clapPlugin.plugin_data = this;
}

bool Instance::init()
{
    hostParams = hostExtension<clap_host_params_t> (host, CLAP_EXT_PARAMS);
    hostTimers = hostExtension<clap_host_timer_support_t> (host, CLAP_EXT_TIMER_SUPPORT);
    hostFds = hostExtension<zovra_clap_host_posix_fd_support> (host, zovraClapExtPosixFdSupport);
    const bool hostDrives = hostTimers != nullptr && hostTimers->register_timer != nullptr
                            && hostTimers->unregister_timer != nullptr && hostFds != nullptr
                            && hostFds->register_fd != nullptr && hostFds->unregister_fd != nullptr;
    try
    {
        // The host's main thread runs the messages when the host can call it
        // back; otherwise a thread of ours does.
        if (hostDrives)
            hostLoop.emplace();
        else
            ownLoop.emplace();

        const lv2::MessageLoopLock lock;
        WidthEditor::registerFactory();
        widthProcessor = std::make_unique<WidthProcessor>();
        for (std::size_t i = 0; i < wid::parameters::count; ++i)
        {
            parameterOf[i] = &parameters::parameter (widthProcessor->apvts, wid::parameters::idAt (i));
            // The kinds loadPlaying() takes them for.
            const bool isSwitch = wid::parameters::table[i].isSwitch();
            if ((isSwitch && dynamic_cast<juce::AudioParameterBool*> (parameterOf[i]) == nullptr)
                || (! isSwitch && dynamic_cast<juce::AudioParameterFloat*> (parameterOf[i]) == nullptr))
                return false;
        }
        // The tree's own timer only copies values for listeners this plug-in
        // lacks; every copy it needs flushes first. A private base: only a C-style cast reaches it.
        auto& treeTimer = (juce::Timer&) widthProcessor->apvts;
        treeTimer.stopTimer();
        widthProcessor->setPlayConfigDetails (2, 2, sampleRate, maximumBlock);
        widthProcessor->prepareToPlay (sampleRate, maximumBlock);
        lv2::BackgroundMessageLoop::add (*this);
    }
    catch (...)
    {
        return false;
    }

    if (hostDrives)
    {
        if (! hostTimers->register_timer (host, lv2::LoopTask::soonMs, &timer))
            timer = CLAP_INVALID_ID;
        watchFrameworkDescriptors();
    }
    else
    {
        ownLoop->settle();
    }
    return true;
}

Instance::~Instance()
{
    destroyWindow(); // a host may destroy the plug-in with its window open
    if (hostTimers != nullptr && timer != CLAP_INVALID_ID)
        hostTimers->unregister_timer (host, timer);
    if (hostFds != nullptr)
        for (const int fd : watched)
            hostFds->unregister_fd (host, fd);
    watched.clear();
    if (widthProcessor != nullptr)
    {
        const lv2::MessageLoopLock lock;
        lv2::BackgroundMessageLoop::remove (*this);
        widthProcessor->releaseResources();
        widthProcessor.reset();
    }
    // Outside the lock: a loop's thread stops only after its last pass.
    ownLoop.reset();
    hostLoop.reset();
}

bool Instance::activate (double rate, std::uint32_t maxFrames)
{
    if (! (std::isfinite (rate) && rate > 0.0) || maxFrames == 0)
        return false;
    sampleRate = rate;
    maximumBlock = (int) std::min<std::uint32_t> (maxFrames, 1u << 16);
    // Starts from silence, as a host expects after a pause.
    widthProcessor->setPlayConfigDetails (2, 2, sampleRate, maximumBlock);
    widthProcessor->prepareToPlay (sampleRate, maximumBlock);
    active = true;
    return true;
}

const wid::Settings& Instance::settingsNow() noexcept
{
    // Into settings kept between blocks, each parameter read as its kind
    // is known at compile time: what a 64-frame block notices is gone.
    loadPlaying (std::make_index_sequence<wid::parameters::count>());
    if (! modulated)
        return playing;
    modulatedSettings = playing;
    for (std::size_t i = 0; i < wid::parameters::count; ++i)
    {
        if (juce::exactlyEqual (modulation[i], 0.0f))
            continue;
        const auto id = wid::parameters::idAt (i);
        const auto& d = wid::parameters::table[i];
        modulatedSettings[id] = juce::jlimit (d.minimum, d.maximum, playing[id] + modulation[i]);
    }
    return modulatedSettings;
}

void Instance::takeValue (std::size_t index, float plain) noexcept
{
    // The value only: the audio path reads it at once. The listeners lock and
    // post, so they hear of it later, from deliverHostChanges().
    auto& parameter = *parameterOf[index];
    const float normalised = parameter.convertTo0to1 (plain);
    if (juce::exactlyEqual (normalised, parameter.getValue()))
        return;
    parameter.setValue (normalised);
    hostControls.moved (index, plain);
}

void Instance::take (const clap_event_header_t& event) noexcept
{
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID)
        return;
    if (event.type == CLAP_EVENT_PARAM_VALUE && event.size >= sizeof (clap_event_param_value_t))
    {
        const auto& e = reinterpret_cast<const clap_event_param_value_t&> (event);
        const auto index = indexOf (e.param_id);
        if (index.has_value() && ! std::isnan (e.value))
            takeValue (*index, plainFromHost (*index, e.value));
    }
    else if (event.type == CLAP_EVENT_PARAM_MOD && event.size >= sizeof (clap_event_param_mod_t))
    {
        // An offset on top of the value, replacing the last one; the value
        // itself, and so the saved state, stays where the host put it.
        const auto& e = reinterpret_cast<const clap_event_param_mod_t&> (event);
        const auto index = indexOf (e.param_id);
        if (! index.has_value() || wid::parameters::table[*index].isSwitch())
            return;
        const auto& d = wid::parameters::table[*index];
        const float span = d.maximum - d.minimum;
        modulation[*index] = std::isfinite (e.amount) ? juce::jlimit (-span, span, (float) e.amount) : 0.0f;
        modulated = std::any_of (modulation.begin(), modulation.end(), [] (float m) { return std::abs (m) > 0.0f; });
    }
}

void Instance::sendEdits (const clap_output_events_t* out) noexcept
{
    outgoing.drain ([out] (const OutgoingEvents::Event& edit) {
        if (out == nullptr || out->try_push == nullptr)
            return;
        const auto id = idOf (wid::parameters::idAt (edit.index));
        if (edit.kind == OutgoingEvents::Kind::value)
        {
            clap_event_param_value_t e {};
            e.header = headerFor (CLAP_EVENT_PARAM_VALUE, sizeof e);
            e.param_id = id;
            e.cookie = nullptr;
            e.note_id = -1;
            e.port_index = -1;
            e.channel = -1;
            e.key = -1;
            e.value = edit.plainValue;
            out->try_push (out, &e.header);
            return;
        }
        clap_event_param_gesture_t e {};
        e.header = headerFor (edit.kind == OutgoingEvents::Kind::gestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                              : CLAP_EVENT_PARAM_GESTURE_END,
                              sizeof e);
        e.param_id = id;
        out->try_push (out, &e.header);
    });
}

clap_process_status Instance::process (const clap_process_t& p) noexcept
{
    // The engine keeps denormals off for its own work.
    ranSinceLastPass.store (true, std::memory_order_relaxed);

    const auto* in = p.in_events;
    const std::uint32_t eventCount = in != nullptr && in->size != nullptr ? in->size (in) : 0;
    const auto eventAt = [in] (std::uint32_t i) { return in->get (in, i); };

    const clap_audio_buffer_t* input = p.audio_inputs_count > 0 ? p.audio_inputs : nullptr;
    const clap_audio_buffer_t* output = p.audio_outputs_count > 0 ? p.audio_outputs : nullptr;
    const bool stereo = input != nullptr && output != nullptr && input->data32 != nullptr && output->data32 != nullptr
                        && input->channel_count >= 2 && output->channel_count >= 2;
    const std::uint32_t frames = p.frames_count;

    // The events split the block where they fall, so automation lands on its sample.
    std::uint32_t next = 0, done = 0;
    for (;;)
    {
        for (; next < eventCount; ++next)
        {
            const auto* event = eventAt (next);
            if (event == nullptr)
                continue;
            if (event->time > done && done < frames)
                break;
            take (*event);
        }
        if (done >= frames)
            break;

        std::uint32_t end = frames;
        if (next < eventCount)
            end = std::min (end, eventAt (next)->time);
        end = std::min (end, done + (std::uint32_t) maximumBlock);
        const int n = (int) (end - done);

        if (stereo)
        {
            // Straight from the host's input to its output: the engine reads a
            // whole piece before it writes, so in place and crossed are safe.
            widthProcessor->processWith (input->data32[0] + done, input->data32[1] + done, output->data32[0] + done,
                                         output->data32[1] + done, n, settingsNow());
        }
        else if (output != nullptr && output->data32 != nullptr)
        {
            for (std::uint32_t c = 0; c < output->channel_count; ++c)
                if (output->data32[c] != nullptr)
                    std::fill_n (output->data32[c] + done, n, 0.0f);
        }
        done = end;
    }

    sendEdits (p.out_events);
    return CLAP_PROCESS_CONTINUE;
}

void Instance::flush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept
{
    const std::uint32_t eventCount = in != nullptr && in->size != nullptr ? in->size (in) : 0;
    for (std::uint32_t i = 0; i < eventCount; ++i)
        if (const auto* event = in->get (in, i))
            take (*event);
    sendEdits (out);
}

void Instance::tellHost (const OutgoingEvents::Event& event)
{
    outgoing.push (event);
    if (hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (host);
}

bool Instance::parameterInfo (std::uint32_t index, clap_param_info_t& info) const
{
    if (index >= wid::parameters::count)
        return false;
    const auto& d = wid::parameters::table[index];
    info = {};
    info.id = idOf (wid::parameters::idAt (index));
    info.flags = CLAP_PARAM_IS_AUTOMATABLE
                 | (d.isSwitch() ? (clap_param_info_flags) CLAP_PARAM_IS_STEPPED
                                 : (clap_param_info_flags) CLAP_PARAM_IS_MODULATABLE);
    info.cookie = nullptr;
    const auto name = d.name.substr (0, sizeof info.name - 1);
    std::memcpy (info.name, name.data(), name.size());
    info.min_value = d.minimum;
    info.max_value = d.maximum;
    info.default_value = d.defaultValue;
    return true;
}

bool Instance::parameterValue (clap_id id, double& value) const
{
    const auto index = indexOf (id);
    if (! index.has_value())
        return false;
    // Exactly what the audio path reads.
    value = parameters::PlainValue (widthProcessor->apvts, wid::parameters::idAt (*index)).load();
    return true;
}

bool Instance::valueToText (clap_id id, double value, char* text, std::uint32_t size) const
{
    const auto index = indexOf (id);
    if (! index.has_value() || text == nullptr || size == 0 || std::isnan (value))
        return false;
    const auto& parameter = *parameterOf[*index];
    const auto shown = parameter.getText (parameter.convertTo0to1 (plainFromHost (*index, value)), (int) size - 1);
    const auto* utf8 = shown.toRawUTF8();
    const auto length = std::min<std::size_t> (std::strlen (utf8), size - 1);
    std::memcpy (text, utf8, length);
    text[length] = '\0';
    return true;
}

bool Instance::textToValue (clap_id id, const char* text, double& value) const
{
    const auto index = indexOf (id);
    if (! index.has_value() || text == nullptr)
        return false;
    const auto& parameter = *parameterOf[*index];
    const float normalised = parameter.getValueForText (juce::String::fromUTF8 (text));
    value = plainFromHost (*index, parameter.convertFrom0to1 (normalised));
    return true;
}

void Instance::deliverHostChanges() { hostControls.deliverWaitingTo (parameterOf); }

bool Instance::runPass()
{
    deliverHostChanges();
    if (editorWindow != nullptr)
    {
        editorWindow->sendEdits();
        // On our own thread a new size is asked for at once; the host answers
        // it later, on its main thread. The host's own loop asks after the pass.
        if (! hostLoop.has_value())
            editorWindow->afterPass();
    }
    return ranSinceLastPass.exchange (false, std::memory_order_relaxed);
}

bool Instance::save (const clap_ostream_t& stream)
{
    if (stream.write == nullptr)
        return false;
    deliverHostChanges(); // the tree holds the host's latest values
    juce::MemoryBlock block;
    widthProcessor->getStateInformation (block);
    const auto* bytes = static_cast<const char*> (block.getData());
    for (std::size_t written = 0; written < block.getSize();)
    {
        const auto n = stream.write (&stream, bytes + written, block.getSize() - written);
        if (n <= 0)
            return false;
        written += (std::size_t) n;
    }
    return true;
}

bool Instance::load (const clap_istream_t& stream)
{
    if (stream.read == nullptr)
        return false;
    juce::MemoryBlock block;
    char chunk[4096];
    for (;;)
    {
        const auto n = stream.read (&stream, chunk, sizeof chunk);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (block.getSize() + (std::size_t) n > largestState)
            return false;
        block.append (chunk, (std::size_t) n);
    }

    // It may come from anywhere: only a whole state of ours is taken.
    const auto xml = savedstate::parse (block.getData(), (int) block.getSize());
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (widthProcessor->apvts.state.getType().toString()))
        return false;
    deliverHostChanges(); // moves made before belong to the sound this replaces
    widthProcessor->setStateInformation (block.getData(), (int) block.getSize());
    if (hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (host, CLAP_PARAM_RESCAN_VALUES);
    return true;
}

void Instance::pump()
{
    if (! hostLoop.has_value())
        return;
    hostLoop->pump();
    if (editorWindow != nullptr)
        editorWindow->afterPass();
    watchFrameworkDescriptors();
}

void Instance::onTimer (clap_id) { pump(); }
void Instance::onFd (int) { pump(); }

void Instance::watchFrameworkDescriptors()
{
    if (! hostLoop.has_value())
        return;
    const auto now = juce::LinuxEventLoopInternal::getRegisteredFds();
    for (const int fd : watched)
        if (std::find (now.begin(), now.end(), fd) == now.end())
            hostFds->unregister_fd (host, fd);
    for (const int fd : now)
        if (std::find (watched.begin(), watched.end(), fd) == watched.end())
            hostFds->register_fd (host, fd, zovraClapFdRead | zovraClapFdError);
    watched = now;
}

bool Instance::createWindow()
{
    if (editorWindow != nullptr)
        return false;
    try
    {
        auto window = std::make_unique<Window> (*this, host, hostExtension<clap_host_gui_t> (host, CLAP_EXT_GUI));
        // Our message thread, where there is one, looks at it on every pass.
        const lv2::MessageLoopLock lock;
        editorWindow = std::move (window);
    }
    catch (...)
    {
        return false;
    }
    watchFrameworkDescriptors();
    return true;
}

void Instance::destroyWindow()
{
    std::unique_ptr<Window> closing;
    {
        const lv2::MessageLoopLock lock;
        closing = std::move (editorWindow);
    }
    closing.reset(); // it takes the lock itself, after what must happen outside it
    watchFrameworkDescriptors();
}
} // namespace clap
