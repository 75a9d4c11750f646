#pragma once

// The plug-in's window opened in a bare Xlib parent through the host's gui
// calls, as a host embeds it, and closed again.
#include "ClapHost.h"
#include "ParentWindow.h"

#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>

namespace claptest
{
class WindowSession
{
public:
    WindowSession (Host& hostIn, ParentWindow& parent) : host (hostIn)
    {
        gui = host.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
        if (gui == nullptr || ! gui->create (host.plugin, CLAP_WINDOW_API_X11, false))
            throw std::runtime_error ("no window");
        clap_window_t window {};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = (clap_xwnd) reinterpret_cast<std::uintptr_t> (parent.handle());
        if (! gui->set_parent (host.plugin, &window) || ! gui->show (host.plugin))
            throw std::runtime_error ("not embedded");
    }

    ~WindowSession()
    {
        gui->hide (host.plugin);
        gui->destroy (host.plugin);
    }

    WindowSession (const WindowSession&) = delete;
    WindowSession& operator= (const WindowSession&) = delete;

    std::pair<std::uint32_t, std::uint32_t> size() const
    {
        std::uint32_t w = 0, h = 0;
        gui->get_size (host.plugin, &w, &h);
        return { w, h };
    }

    Host& host;
    const clap_plugin_gui_t* gui = nullptr;
};

// Threads of this process whose name starts with prefix.
inline int threadsNamed (const std::string& prefix)
{
    int found = 0;
    if (DIR* tasks = opendir ("/proc/self/task"))
    {
        while (const dirent* task = readdir (tasks))
        {
            std::ifstream comm (std::string ("/proc/self/task/") + task->d_name + "/comm");
            std::string name;
            if (std::getline (comm, name) && name.rfind (prefix, 0) == 0)
                ++found;
        }
        closedir (tasks);
    }
    return found;
}

// The window's zoom file in a folder of the test's own: a zoom a user picked
// elsewhere must not change the sizes.
inline void useFreshSettingsFolder()
{
    char folder[] = "/tmp/zovra-clap-settings-XXXXXX";
    if (mkdtemp (folder) != nullptr)
        setenv ("XDG_CONFIG_HOME", folder, 1);
}

// Our message thread's name.
inline const char* const ourThreadName = "ZOVRA messages";
} // namespace claptest
