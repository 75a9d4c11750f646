#include "formats/lv2/Lv2Instance.h"

#include "editor/PluginEditor.h"
#include "formats/lv2/Lv2Features.h"

#include <lv2/buf-size/buf-size.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace lv2
{
Instance::Instance (double rate, const LV2_Feature* const* features) : sampleRate (rate)
{
    // A host's mistake; the filters cannot be designed for it.
    if (! (std::isfinite (rate) && rate > 0.0))
        throw std::invalid_argument ("sample rate");
    const auto* map = static_cast<const LV2_URID_Map*> (findFeature (features, LV2_URID__map));
    if (map != nullptr)
        urids = { map->map (map->handle, LV2_ATOM__Int), map->map (map->handle, LV2_ATOM__String),
                  map->map (map->handle, stateKey), map->map (map->handle, programKey) };

    // The largest block the host promises; the nominal one where it names no maximum.
    const int promised = std::max (findOption<int32_t> (features, LV2_BUF_SIZE__maxBlockLength).value_or (0),
                                   findOption<int32_t> (features, LV2_BUF_SIZE__nominalBlockLength).value_or (0));
    if (promised > 0)
        maximumBlock = std::min (promised, 1 << 16);

    lastControl.fill (std::numeric_limits<float>::quiet_NaN());
    scratch.setSize (2, maximumBlock);

    // The processor's timers and async updates start here, on the host's thread.
    const MessageLoopLock lock;
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_LV2;
    WidthEditor::registerFactory(); // the X11 UI opens the processor's own editor
    widthProcessor = std::make_unique<WidthProcessor>();
    for (std::size_t i = 0; i < wid::parameters::count; ++i)
        parameterOf[i] = &parameters::parameter (widthProcessor->apvts, wid::parameters::idAt (i));

    quietenParameterTree();
    inlineDisplay = std::make_unique<InlineDisplay> (widthProcessor->readings());
    queueDraw = static_cast<const InlineQueueDraw*> (findFeature (features, inlineDisplayQueueDrawUri));

    widthProcessor->setPlayConfigDetails (2, 2, sampleRate, maximumBlock);
    widthProcessor->prepareToPlay (sampleRate, maximumBlock);
    BackgroundMessageLoop::add (*this);
}

void Instance::quietenParameterTree()
{
    // The tree's own timer copies parameter values into the tree, for tree
    // listeners this plug-in does not have, waking the host twice a second per
    // instance. Every copy it needs (saving, a waiting program) flushes first.
    // The timer is a private base of the tree; a C-style cast is the only way to it.
    auto& treeTimer = (juce::Timer&) widthProcessor->apvts;
    treeTimer.stopTimer();
}

void Instance::settle()
{
    // The threads the framework started for this instance still start up
    // after it returns; a host's first run() must not share the process with that.
    messageLoop.settle();
}

Instance::~Instance()
{
    const MessageLoopLock lock;
    BackgroundMessageLoop::remove (*this);
    widthProcessor->releaseResources();
    widthProcessor.reset();
}

void Instance::connect (std::uint32_t port, void* data) noexcept
{
    if (isParameterPort (port))
        controls[port - firstParameterPort] = static_cast<const float*> (data);
    else if (port == audioInLeft || port == audioInRight)
        inputs[port - audioInLeft] = static_cast<const float*> (data);
    else if (port == audioOutLeft || port == audioOutRight)
        outputs[port - audioOutLeft] = static_cast<float*> (data);
    else if (port == latencyPort)
        latency = static_cast<float*> (data);
}

void Instance::activate()
{
    // Starts from silence, as a host expects after a pause.
    widthProcessor->prepareToPlay (sampleRate, maximumBlock);
}

namespace
{
float plainOf (std::size_t index, float hostValue) noexcept
{
    const auto& description = wid::parameters::table[index];
    const float plain = juce::jlimit (description.minimum, description.maximum, hostValue);
    return description.isSwitch() ? (plain >= 0.5f ? 1.0f : 0.0f) : plain;
}
} // namespace

void Instance::hostShows (std::size_t index, float hostValue) noexcept
{
    if (index >= wid::parameters::count || std::isnan (hostValue))
        return;
    const float plain = plainOf (index, hostValue);
    auto& parameter = *parameterOf[index];
    // Delivered as the host's own move: the listeners hear it, nothing goes back.
    if (! juce::exactlyEqual (parameter.convertTo0to1 (plain), parameter.getValue()))
        hostControls.moved (index, plain);
}

void Instance::take (std::size_t index, float hostValue) noexcept
{
    const float plain = plainOf (index, hostValue);

    // The value only: the audio path reads it at once. The listeners lock and
    // post, so they hear of it later, from deliverHostChanges().
    auto& parameter = *parameterOf[index];
    const float normalised = parameter.convertTo0to1 (plain);
    if (juce::exactlyEqual (normalised, parameter.getValue()))
        return;
    parameter.setValue (normalised);
    hostControls.moved (index, plain);
}

void Instance::deliverHostChanges() { hostControls.deliverWaitingTo (parameterOf); }

bool Instance::runPass()
{
    deliverHostChanges();
    return ranSinceLastPass.exchange (false, std::memory_order_relaxed);
}

void Instance::readControls() noexcept
{
    for (std::size_t i = 0; i < wid::parameters::count; ++i)
    {
        if (controls[i] == nullptr)
            continue;
        const float value = *controls[i];
        // Only a port the host moved reaches the parameter, so the editor's own
        // changes stand until the host echoes them.
        if (std::isnan (value) || juce::exactlyEqual (value, lastControl[i]))
            continue;
        lastControl[i] = value;
        take (i, value);
    }
}

void Instance::run (std::uint32_t numSamples) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    ranSinceLastPass.store (true, std::memory_order_relaxed);
    readControls();
    if (latency != nullptr)
        *latency = 0.0f;

    if (inputs[0] == nullptr || inputs[1] == nullptr || outputs[0] == nullptr || outputs[1] == nullptr)
        return;

    // In place in the host's output buffers; through a buffer of our own only
    // when the host crossed the channels, where that would overwrite input.
    const bool crossed = inputs[0] == outputs[1] || inputs[1] == outputs[0];
    for (std::uint32_t done = 0; done < numSamples;)
    {
        const int n = (int) std::min<std::uint32_t> (numSamples - done, (std::uint32_t) maximumBlock);
        std::array<float*, 2> channels { outputs[0] + done, outputs[1] + done };
        if (crossed)
            channels = { scratch.getWritePointer (0), scratch.getWritePointer (1) };
        for (std::size_t c = 0; c < 2; ++c)
            if (inputs[c] + done != channels[c])
                std::copy_n (inputs[c] + done, n, channels[c]);

        // A buffer that only refers: building one would free its empty heap block.
        hostBlock.setDataToReferTo (channels.data(), 2, n);
        widthProcessor->processBlock (hostBlock, noMidi);

        if (crossed)
            for (std::size_t c = 0; c < 2; ++c)
                std::copy_n (channels[c], n, outputs[c] + done);
        done += (std::uint32_t) n;
    }
    askForAnotherPicture (numSamples);
}

void Instance::askForAnotherPicture (std::uint32_t numSamples) noexcept
{
    if (queueDraw == nullptr || queueDraw->queueDraw == nullptr)
        return;
    const auto& readings = widthProcessor->readings();
    const auto interval = (std::uint32_t) (sampleRate / 30.0);
    // The cloud still holds the last sound for a moment after it stops.
    const auto quietFor = (std::uint32_t) (sampleRate / 5.0);
    if (readings.outputLevelDb.load (std::memory_order_relaxed) > -99.0f)
        samplesSinceSound = 0;
    else
        samplesSinceSound = std::min (samplesSinceSound + numSamples, quietFor);
    samplesSinceAsked = std::min (samplesSinceAsked + numSamples, interval);
    if (samplesSinceAsked < interval)
        return;

    const auto finite = [] (float v) { return std::isfinite (v) ? std::clamp (v, -1.0e6f, 1.0e6f) : 0.0f; };
    const Shown now { std::lround (finite (readings.widthPercent.load (std::memory_order_relaxed))),
                      std::lround (100.0f * finite (readings.correlation.load (std::memory_order_relaxed))),
                      samplesSinceSound < quietFor };
    if (now == lastShown && ! now.moving)
        return;
    lastShown = now;
    samplesSinceAsked = 0;
    queueDraw->queueDraw (queueDraw->handle);
}

InlineSurface* Instance::renderInline (std::uint32_t maxWidth, std::uint32_t maxHeight)
{
    return inlineDisplay->render (maxWidth, maxHeight);
}

LV2_State_Status Instance::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (urids.atomString == 0)
        return LV2_STATE_ERR_NO_FEATURE;
    deliverHostChanges(); // the tree holds the host's latest values

    // Everything the plug-in's own saved state holds, the preset shown among it,
    // as text so hosts can keep it in their session files.
    juce::MemoryBlock block;
    widthProcessor->getStateInformation (block);
    const auto text = block.toBase64Encoding();
    return store (handle, urids.stateKey, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, urids.atomString,
                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Instance::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (urids.atomString == 0)
        return LV2_STATE_ERR_NO_FEATURE;
    // Moves made before this restore belong to the sound it replaces.
    deliverHostChanges();

    std::size_t size = 0;
    std::uint32_t type = 0, flags = 0;

    // A factory preset names its program; its ports carry the values.
    if (const void* program = retrieve (handle, urids.programKey, &size, &type, &flags))
    {
        if (type != urids.atomInt || size != sizeof (int32_t))
            return LV2_STATE_ERR_BAD_TYPE;
        int32_t index = 0;
        std::memcpy (&index, program, sizeof index);
        if (! widthProcessor->bank.isValidIndex (index))
            return LV2_STATE_ERR_UNKNOWN;
        widthProcessor->setCurrentProgram (index);
        return LV2_STATE_SUCCESS;
    }

    const void* data = retrieve (handle, urids.stateKey, &size, &type, &flags);
    if (data == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;
    if (type != urids.atomString)
        return LV2_STATE_ERR_BAD_TYPE;

    // The text may come from anywhere; a bad one leaves the plug-in as it is.
    const auto* chars = static_cast<const char*> (data);
    const auto length = std::find (chars, chars + size, '\0') - chars;
    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (juce::String::fromUTF8 (chars, (int) length)))
        return LV2_STATE_ERR_UNKNOWN;
    widthProcessor->setStateInformation (block.getData(), (int) block.getSize());
    return LV2_STATE_SUCCESS;
}
} // namespace lv2
