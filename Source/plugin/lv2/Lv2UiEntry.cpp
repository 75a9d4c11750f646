// The UI's LV2 entry point. The window needs the running plug-in itself, which
// hosts hand over through instance-access; without it a host shows its own
// controls instead.
#include "Lv2Window.h"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstring>

namespace
{
// Walks the host's null-terminated array and returns the data of the first feature whose URI
// matches. A null array counts as empty. Null comes back both for an absent feature and for one
// that carries no data, so callers can't tell the two apart.
const void* findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}

float scaleFactorOf (const LV2_Feature* const* features)
{
    // Options are keyed by mapped integers rather than URIs, so the options array can't be read
    // without the host's map.
    const auto* map = static_cast<const LV2_URID_Map*> (findFeature (features, LV2_URID__map));
    const auto* options = static_cast<const LV2_Options_Option*> (findFeature (features, LV2_OPTIONS__options));
    if (map == nullptr || options == nullptr)
        return 1.0f;
    const auto key = map->map (map->handle, LV2_UI__scaleFactor);
    const auto floatType = map->map (map->handle, LV2_ATOM__Float);
    // The array ends at an entry with both a zero key and a null value. Type and size are checked
    // before the value is read as a float.
    for (auto* o = options; o->key != 0 || o->value != nullptr; ++o)
        if (o->key == key && o->type == floatType && o->size == sizeof (float) && o->value != nullptr)
        {
            const float scale = *static_cast<const float*> (o->value);
            // The first matching entry decides: 1.5 passes, while 0, 20 or NaN gives 1.
            return scale >= 0.5f && scale <= 8.0f ? scale : 1.0f;
        }
    return 1.0f;
}

LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                          LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    auto* instance = static_cast<lv2::Instance*> (const_cast<void*> (findFeature (features, LV2_INSTANCE_ACCESS_URI)));
    void* parent = const_cast<void*> (findFeature (features, LV2_UI__parent));
    // Checked before anything is built; a null handle tells the host that no UI was made.
    if (instance == nullptr || parent == nullptr || widget == nullptr)
        return nullptr;

    lv2::HostUi host;
    host.write = write;
    host.controller = controller;
    host.parent = parent;
    // Resize and touch are optional: each pointer stays null when the host lacks the feature, and
    // Window tests it before use.
    host.resize = static_cast<const LV2UI_Resize*> (findFeature (features, LV2_UI__resize));
    host.touch = static_cast<const LV2UI_Touch*> (findFeature (features, LV2_UI__touch));
    host.scaleFactor = scaleFactorOf (features);

    // Window's constructor throws when the processor yields no editor. The host calls through a C
    // interface, so no exception may leave this function.
    try
    {
        auto* window = new lv2::Window (*instance, host);
        *widget = window->widget();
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
    // Zero tells the host the UI is still open; any other value would end the idle calls.
    return 0;
}

const void* extensionData (const char* uri)
{
    // Static because the host uses the returned pointer after this call ends.
    static const LV2UI_Idle_Interface idleInterface { idle };
    return std::strcmp (uri, LV2_UI__idleInterface) == 0 ? &idleInterface : nullptr;
}

const LV2UI_Descriptor descriptor { lv2::uiUri, instantiate, cleanup, portEvent, extensionData };
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    // Hosts count up from 0 until they get null, so this ends the list after one UI.
    return index == 0 ? &descriptor : nullptr;
}
