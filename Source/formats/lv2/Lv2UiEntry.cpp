// The UI's LV2 entry point. The window needs the running plug-in itself, which
// hosts hand over through instance-access; without it a host shows its own
// controls instead.
#include "formats/lv2/Lv2Features.h"
#include "formats/lv2/Lv2Window.h"

#include <lv2/instance-access/instance-access.h>

#include <cstring>

namespace
{
// A scale the host's display asks for; anything outside what a screen could want is ignored.
float scaleFactorOf (const LV2_Feature* const* features)
{
    // Hosts that pass no scale option get 1. A scale of 2 passes through, while 0.25, 20 or a NaN
    // falls back to 1, since a NaN fails both comparisons.
    const float scale = lv2::findOption<float> (features, LV2_UI__scaleFactor).value_or (1.0f);
    return scale >= 0.5f && scale <= 8.0f ? scale : 1.0f;
}

LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                          LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    auto* instance =
        static_cast<lv2::Instance*> (const_cast<void*> (lv2::findFeature (features, LV2_INSTANCE_ACCESS_URI)));
    void* parent = const_cast<void*> (lv2::findFeature (features, LV2_UI__parent));
    // A null handle tells the host that no UI was made. Nothing has been created by this point, so
    // there is nothing to undo.
    if (instance == nullptr || parent == nullptr || widget == nullptr)
        return nullptr;

    lv2::HostUi host;
    host.write = write;
    host.controller = controller;
    host.parent = parent;
    host.resize = static_cast<const LV2UI_Resize*> (lv2::findFeature (features, LV2_UI__resize));
    host.touch = static_cast<const LV2UI_Touch*> (lv2::findFeature (features, LV2_UI__touch));
    host.scaleFactor = scaleFactorOf (features);

    // Window's constructor throws when the editor is already open or cannot be made. The caller is
    // a C interface, so no exception may leave this function.
    try
    {
        auto* window = new lv2::Window (*instance, host);
        *widget = window->widget();
        // The handle is the Window itself, owned by the host until it calls cleanup.
        return window;
    }
    catch (...)
    {
        return nullptr;
    }
}

void cleanup (LV2UI_Handle handle) { delete static_cast<lv2::Window*> (handle); }

void portEvent (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    static_cast<lv2::Window*> (handle)->portEvent (port, size, format, buffer);
}

int idle (LV2UI_Handle handle)
{
    static_cast<lv2::Window*> (handle)->idle();
    // Zero tells the host to go on calling; anything else would mean the window was closed.
    return 0;
}

const void* extensionData (const char* uri)
{
    // Static, because the host keeps using the pointer after this call returns.
    static const LV2UI_Idle_Interface idleInterface { idle };
    return std::strcmp (uri, LV2_UI__idleInterface) == 0 ? &idleInterface : nullptr;
}

const LV2UI_Descriptor descriptor { lv2::uiUri, instantiate, cleanup, portEvent, extensionData };
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    // Hosts count the index up from 0 until they get null, so null at 1 ends the list.
    return index == 0 ? &descriptor : nullptr;
}
