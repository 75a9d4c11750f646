// The plug-in's LV2 entry point: the descriptor a host finds in the binary.
#include "formats/lv2/Lv2Instance.h"

namespace
{
// Each callback turns the host's opaque handle back into the lv2::Instance that instantiate made
// and forwards to it, so a handle is valid only until cleanup deletes it.
lv2::Instance& instanceOf (LV2_Handle handle) { return *static_cast<lv2::Instance*> (handle); }

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features)
{
    // No exception may cross into the host's C code: a sample rate of 0 makes the constructor
    // throw, and the host gets null.
    try
    {
        auto instance = std::make_unique<lv2::Instance> (sampleRate, features);
        // Called after construction because the constructor holds MessageLoopLock, which the
        // message thread needs for each pass this waits on.
        instance->settle();
        // The host owns the instance from here until cleanup.
        return instance.release();
    }
    catch (...)
    {
        return nullptr;
    }
}

void connectPort (LV2_Handle handle, uint32_t port, void* data) { instanceOf (handle).connect (port, data); }
void activate (LV2_Handle handle) { instanceOf (handle).activate(); }
void run (LV2_Handle handle, uint32_t numSamples) { instanceOf (handle).run (numSamples); }
// Nothing to stop here, since activate prepares the processor again.
void deactivate (LV2_Handle) {}
void cleanup (LV2_Handle handle) { delete &instanceOf (handle); }

LV2_State_Status save (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                       const LV2_Feature* const*)
{
    return instanceOf (handle).save (store, state);
}

LV2_State_Status restore (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                          const LV2_Feature* const*)
{
    return instanceOf (handle).restore (retrieve, state);
}

lv2::InlineSurface* renderInline (void* handle, uint32_t width, uint32_t maxHeight)
{
    return instanceOf (handle).renderInline (width, maxHeight);
}

const void* extensionData (const char* uri)
{
    // Static, so the returned pointers outlive the call.
    static const LV2_State_Interface state { save, restore };
    static const lv2::InlineDisplayInterface inlineDisplay { renderInline };
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &state;
    if (std::strcmp (uri, lv2::inlineDisplayInterfaceUri) == 0)
        return &inlineDisplay;
    return nullptr;
}

const LV2_Descriptor descriptor { lv2::pluginUri, instantiate, connectPort,  activate, run,
                                  deactivate,     cleanup,     extensionData };
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    // Hosts count up from 0 until null, so index 1 ends the list.
    return index == 0 ? &descriptor : nullptr;
}
