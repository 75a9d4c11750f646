#pragma once

// The CLAP interfaces this plug-in speaks: the 1.1 headers as Debian ships
// them, and the pieces they lack, declared here from the CLAP documentation.
#include <clap/entry.h>
#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/host.h>
#include <clap/plugin-factory.h>
#include <clap/plugin-features.h>
#include <clap/plugin.h>

#include <cstdint>

// posix-fd-support: the host's main loop watches descriptors for the plug-in.
static constexpr const char zovraClapExtPosixFdSupport[] = "clap.posix-fd-support";

extern "C"
{
    enum
    {
        zovraClapFdRead = 1 << 0,
        zovraClapFdWrite = 1 << 1,
        zovraClapFdError = 1 << 2,
    };

    struct zovra_clap_plugin_posix_fd_support
    {
        void (*on_fd) (const clap_plugin_t* plugin, int fd, std::uint32_t flags);
    };

    struct zovra_clap_host_posix_fd_support
    {
        bool (*register_fd) (const clap_host_t* host, int fd, std::uint32_t flags);
        bool (*modify_fd) (const clap_host_t* host, int fd, std::uint32_t flags);
        bool (*unregister_fd) (const clap_host_t* host, int fd);
    };
}
