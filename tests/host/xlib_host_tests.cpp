// Hosts the built LV2 and its X11 UI the barest way a Linux host can: the
// binary opened with dlopen, a parent window made with plain Xlib on a server
// nobody else has prepared (no window manager, no toolkit), and an error
// handler that counts. lv2lint does the same. Nothing of the framework is
// linked here; the parameter table is plain C++.
#include "core/ParameterTable.h"

#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None among them) clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
int xErrors = 0;
int countXError (Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

class UridMap
{
public:
    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle h, const char* uri) {
                              auto& known = static_cast<UridMap*> (h)->ids;
                              return known.emplace (uri, (LV2_URID) known.size() + 1).first->second;
                          } };

private:
    std::map<std::string, LV2_URID> ids;
};

// Xvfb refuses connections for a moment while it starts, and again while it
// resets after its last client has left.
Display* openDisplay()
{
    Display* display = nullptr;
    for (int attempt = 0; attempt < 40 && display == nullptr; ++attempt)
        if ((display = XOpenDisplay (nullptr)) == nullptr)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
    return display;
}

struct HostSide
{
    int writes = 0, resizes = 0;
    LV2UI_Resize resize { this, [] (LV2UI_Feature_Handle h, int, int) {
                             ++static_cast<HostSide*> (h)->resizes;
                             return 0;
                         } };
    static void write (LV2UI_Controller c, uint32_t, uint32_t, uint32_t, const void*)
    {
        ++static_cast<HostSide*> (c)->writes;
    }
};
} // namespace

TEST (XlibHost, OpensUsesAndClosesItsWindowWithoutAnXError)
{
    Display* display = openDisplay();
    ASSERT_NE (display, nullptr) << "needs an X display";
    XSetErrorHandler (countXError);
    // The window-manager atoms do not exist yet on a server nobody prepared.
    RecordProperty ("serverHadWmProtocols", XInternAtom (display, "WM_PROTOCOLS", True) != None ? 1 : 0);

    const ::Window parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1300, 700, 0, 0, 0);
    XMapWindow (display, parent);
    XSync (display, False);

    void* library = dlopen (ZOVRA_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << dlerror();
    const auto pluginEntry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
    const auto uiEntry = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor"));
    ASSERT_NE (pluginEntry, nullptr);
    ASSERT_NE (uiEntry, nullptr);
    const LV2_Descriptor* plugin = pluginEntry (0);
    const LV2UI_Descriptor* ui = uiEntry (0);

    UridMap urids;
    const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    const LV2_Feature* pluginFeatures[] { &mapFeature, nullptr };
    LV2_Handle instance = plugin->instantiate (plugin, 48000.0, ZOVRA_LV2_PATH, pluginFeatures);
    ASSERT_NE (instance, nullptr);

    constexpr uint32_t block = 512;
    std::array<std::vector<float>, 4> audio;
    for (auto& channel : audio)
        channel.assign (block, 0.0f);
    std::array<float, wid::parameters::count> controls {};
    float latency = 0.0f;
    for (uint32_t port = 0; port < 4; ++port)
        plugin->connect_port (instance, port, audio[port].data());
    for (std::size_t i = 0; i < controls.size(); ++i)
    {
        controls[i] = wid::parameters::table[i].defaultValue;
        plugin->connect_port (instance, 4 + (uint32_t) i, &controls[i]);
    }
    plugin->connect_port (instance, 4 + (uint32_t) controls.size(), &latency);
    plugin->activate (instance);

    HostSide host;
    const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (parent) };
    const LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, instance };
    const LV2_Feature resizeFeature { LV2_UI__resize, &host.resize };
    const LV2_Feature* uiFeatures[] { &mapFeature, &parentFeature, &instanceFeature, &resizeFeature, nullptr };
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle window =
        ui->instantiate (ui, ZOVRA_LV2_URI, ZOVRA_LV2_PATH, HostSide::write, &host, &widget, uiFeatures);
    ASSERT_NE (window, nullptr);
    ASSERT_NE (widget, nullptr);
    EXPECT_EQ (host.resizes, 1);
    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (ui->extension_data (LV2_UI__idleInterface));
    ASSERT_NE (idle, nullptr);

    // A second of use: audio through run(), the host moving Width and telling
    // the UI, the pointer crossing the window, the parent resized once.
    for (int tick = 0; tick < 40; ++tick)
    {
        for (uint32_t i = 0; i < block; ++i)
        {
            audio[0][i] = 0.3f * std::sin (0.05f * (float) (tick * (int) block + (int) i));
            audio[1][i] = 0.2f * std::sin (0.031f * (float) (tick * (int) block + (int) i));
        }
        controls[0] = 50.0f + 3.0f * (float) tick;
        plugin->run (instance, block);
        ui->port_event (window, 4, sizeof (float), 0, &controls[0]);
        EXPECT_EQ (idle->idle (window), 0);
        XWarpPointer (display, None, parent, 0, 0, 0, 0, 30 * tick, 15 * tick);
        if (tick == 20)
            XResizeWindow (display, parent, 1400, 760);
        XSync (display, False);
        std::this_thread::sleep_for (std::chrono::milliseconds (25));
    }

    ui->cleanup (window);
    plugin->deactivate (instance);
    plugin->cleanup (instance);
    XSync (display, False);
    EXPECT_EQ (xErrors, 0) << "X errors while the plug-in's window was open";
    EXPECT_EQ (host.writes, 0) << "the host's own changes came back to it";

    dlclose (library);
    XDestroyWindow (display, parent);
    XCloseDisplay (display);
}

namespace
{
// A handler another plug-in or toolkit installs after ours, keeping the one it
// found to pass errors on to, as Xlib's documentation suggests.
XErrorHandler foundBeforeTheirs = nullptr;
int theirErrors = 0;
int theirHandler (Display* display, XErrorEvent* event)
{
    ++theirErrors;
    return foundBeforeTheirs != nullptr ? foundBeforeTheirs (display, event) : 0;
}
} // namespace

// Ours cannot leave a chain that another handler built on top of it: after our
// window closes, errors passing through ours still reach the host's handler, and
// our code stays loaded after the host unloads the plug-in, since their handler
// still calls it.
TEST (XlibHost, AHandlerInstalledAfterOursStillReachesTheHostsAfterWeClose)
{
    Display* display = openDisplay();
    ASSERT_NE (display, nullptr) << "needs an X display";
    XSetErrorHandler (countXError);
    const ::Window parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1300, 700, 0, 0, 0);
    XMapWindow (display, parent);
    XSync (display, False);

    void* library = dlopen (ZOVRA_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << dlerror();
    const LV2_Descriptor* plugin = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor")) (0);
    const LV2UI_Descriptor* ui = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor")) (0);
    UridMap urids;
    const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    const LV2_Feature* pluginFeatures[] { &mapFeature, nullptr };
    LV2_Handle instance = plugin->instantiate (plugin, 48000.0, ZOVRA_LV2_PATH, pluginFeatures);
    ASSERT_NE (instance, nullptr);

    HostSide host;
    const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (parent) };
    const LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, instance };
    const LV2_Feature* uiFeatures[] { &mapFeature, &parentFeature, &instanceFeature, nullptr };
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle window =
        ui->instantiate (ui, ZOVRA_LV2_URI, ZOVRA_LV2_PATH, HostSide::write, &host, &widget, uiFeatures);
    ASSERT_NE (window, nullptr);

    foundBeforeTheirs = XSetErrorHandler (theirHandler);
    ui->cleanup (window);
    plugin->cleanup (instance);
    dlclose (library);
    void* stillLoaded = dlopen (ZOVRA_LV2_BINARY, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE (stillLoaded, nullptr) << "their handler calls ours, so ours must stay loaded";
    if (stillLoaded != nullptr)
        dlclose (stillLoaded);

    // An error the host made: through their handler and ours to the host's.
    const int hostErrorsBefore = xErrors;
    const unsigned char value = 0;
    XChangeProperty (display, parent, None, XA_STRING, 8, PropModeReplace, &value, 1); // atom 0: BadAtom
    XSync (display, False);
    EXPECT_EQ (theirErrors, 1);
    EXPECT_EQ (xErrors, hostErrorsBefore + 1) << "the host's handler no longer hears errors";

    XSetErrorHandler (countXError);
    XDestroyWindow (display, parent);
    XCloseDisplay (display);
}
