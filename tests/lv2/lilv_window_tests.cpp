// The built LV2's own window, found through lilv and opened as a host opens it,
// while the host's audio thread keeps calling run() and another thread of the
// host keeps moving the controls.
#include "LilvHost.h"
#include "ParentWindow.h"
#include "core/ParameterTable.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace lilvtest;

namespace
{
// The plug-in's X11 UI, as the bundle's Turtle names it.
struct UiLibrary
{
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;

    explicit UiLibrary (Lv2Host& host)
    {
        const auto x11 = host.node (LV2_UI__X11UI);
        LilvUIs* uis = lilv_plugin_get_uis (host.plugin);
        LILV_FOREACH (uis, i, uis)
        {
            const LilvUI* ui = lilv_uis_get (uis, i);
            if (! lilv_ui_is_a (ui, x11.get()))
                continue;
            char* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
            library = dlopen (path, RTLD_NOW | RTLD_LOCAL);
            lilv_free (path);
            const auto entry =
                library != nullptr ? (LV2UI_DescriptorFunction) dlsym (library, "lv2ui_descriptor") : nullptr;
            for (uint32_t k = 0; entry != nullptr && descriptor == nullptr; ++k)
            {
                const LV2UI_Descriptor* d = entry (k);
                if (d == nullptr)
                    break;
                if (std::string (d->URI) == lilv_node_as_uri (lilv_ui_get_uri (ui)))
                    descriptor = d;
            }
        }
        lilv_uis_free (uis);
    }

    ~UiLibrary()
    {
        if (library != nullptr)
            dlclose (library);
    }
};

// What the UI sends back to the host.
struct HostSide
{
    std::atomic<int> writes { 0 };
    static void write (LV2UI_Controller c, uint32_t, uint32_t, uint32_t, const void*)
    {
        static_cast<HostSide*> (c)->writes.fetch_add (1);
    }
};
} // namespace

// pluginval's editor and threading checks in LV2 terms: the window opened and
// closed many times on one instance while run() goes on, and with it open the
// host moves every control from a thread of its own (its audio thread applies
// the values; its UI thread tells the window). No X error, nothing of the
// host's own comes back, and the sound stays finite throughout.
TEST (LilvWindow, OpensAndClosesWhileRunGoesOnAndTheHostMovesEveryControl)
{
    ParentWindow parent (1300, 700);
    ASSERT_TRUE (parent.isOpen()) << "needs an X display";
    Lv2Host host;
    ASSERT_NE (host.plugin, nullptr);
    host.instantiate();
    if (HasFatalFailure())
        return;
    UiLibrary ui (host);
    ASSERT_NE (ui.descriptor, nullptr) << "no X11 UI in the bundle";
    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (ui.descriptor->extension_data (LV2_UI__idleInterface));
    ASSERT_NE (idle, nullptr);

    // The host's values, moved by its own worker; its audio thread copies them
    // into the ports before each run(), as a host applies automation.
    std::vector<uint32_t> ports;
    for (const auto& d : wid::parameters::table)
        ports.push_back (host.controlPort.at (std::string (d.id)));
    std::vector<std::atomic<float>> wanted (ports.size());
    for (size_t k = 0; k < ports.size(); ++k)
        wanted[k].store (host.controls[ports[k]]);

    std::atomic<bool> running { true }, moving { false };
    std::atomic<int> runs { 0 }, notFinite { 0 };
    std::thread audio ([&] {
        Noise left (1), right (2);
        while (running.load())
        {
            for (size_t k = 0; k < ports.size(); ++k)
                host.controls[ports[k]] = wanted[k].load();
            feedNoise (host, left, right, 256);
            for (const auto& channel : host.out)
                for (size_t i = 0; i < 256; ++i)
                    notFinite.fetch_add (std::isfinite (channel[i]) ? 0 : 1);
            runs.fetch_add (1);
        }
    });
    std::thread worker ([&] {
        std::mt19937 rng (7);
        while (running.load())
        {
            if (moving.load())
                for (size_t k = 0; k < ports.size(); ++k)
                {
                    const auto& d = wid::parameters::table[k];
                    const double unit = (double) rng() / 4294967295.0;
                    wanted[k].store (d.isSwitch() ? (float) (rng() & 1u)
                                                  : (float) (d.minimum + unit * (d.maximum - d.minimum)));
                }
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    ParentWindow::countErrorsLikeAHost();
    const int errorsBefore = ParentWindow::errorsSeen();
    HostSide side;
    const LV2_Feature parentFeature { LV2_UI__parent, parent.handle() };
    const LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (host.instance) };
    const LV2_Feature* features[] { &host.mapF, &parentFeature, &instanceFeature, nullptr };
    const char* pluginUri = lilv_node_as_uri (lilv_plugin_get_uri (host.plugin));
    char* bundlePath = lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_bundle_uri (host.plugin)), nullptr);

    constexpr int openings = 20;
    int opened = 0;
    for (int round = 0; round < openings; ++round)
    {
        LV2UI_Widget widget = nullptr;
        LV2UI_Handle window = ui.descriptor->instantiate (ui.descriptor, pluginUri, bundlePath, HostSide::write, &side,
                                                          &widget, features);
        if (window == nullptr || widget == nullptr)
            continue;
        ++opened;
        // Every other time the host moves its controls while the window is up.
        moving.store (round % 2 == 1);
        for (int tick = 0; tick < 10; ++tick)
        {
            for (size_t k = 0; k < ports.size(); ++k)
            {
                const float value = wanted[k].load();
                ui.descriptor->port_event (window, ports[k], sizeof value, 0, &value);
            }
            EXPECT_EQ (idle->idle (window), 0);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        moving.store (false);
        ui.descriptor->cleanup (window);
        const int runsAtClose = runs.load();
        while (runs.load() < runsAtClose + 2)
            std::this_thread::yield(); // the plug-in goes on without a window too
    }
    running.store (false);
    audio.join();
    worker.join();
    lilv_free (bundlePath);

    EXPECT_EQ (opened, openings);
    EXPECT_EQ (ParentWindow::errorsSeen(), errorsBefore) << "X errors while the window opened, ran and closed";
    EXPECT_EQ (side.writes.load(), 0) << "the host's own changes came back to it";
    EXPECT_EQ (notFinite.load(), 0);
    EXPECT_GT (runs.load(), openings * 2);
}
