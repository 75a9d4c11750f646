#pragma once

// What a host offers a plug-in or its UI: features by URI, options by key.
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <optional>
#include <type_traits>

namespace lv2
{
inline const void* findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}

// The host's value for the option named by keyUri, when it gives one of the
// type T stands for (atom:Int for int32_t, atom:Float for float).
template <typename T>
std::optional<T> findOption (const LV2_Feature* const* features, const char* keyUri)
{
    static_assert (sizeof (T) == 4, "LV2 options here are 32-bit ints or floats");
    const auto* map = static_cast<const LV2_URID_Map*> (findFeature (features, LV2_URID__map));
    const auto* options = static_cast<const LV2_Options_Option*> (findFeature (features, LV2_OPTIONS__options));
    if (map == nullptr || options == nullptr)
        return std::nullopt;

    const auto key = map->map (map->handle, keyUri);
    const auto type = map->map (map->handle, std::is_same_v<T, float> ? LV2_ATOM__Float : LV2_ATOM__Int);
    for (auto* o = options; o->key != 0 || o->value != nullptr; ++o)
        if (o->key == key && o->type == type && o->size == sizeof (T) && o->value != nullptr)
        {
            T value {};
            std::memcpy (&value, o->value, sizeof value);
            return value;
        }
    return std::nullopt;
}
} // namespace lv2
