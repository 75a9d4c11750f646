// The plug-in's CLAP entry point: the factory, its one descriptor, and the
// plug-in's interfaces handed to the instance behind them.
#include "formats/clap/ClapInstance.h"
#include "formats/clap/ClapWindow.h"

#include <cstring>

namespace
{
using clap::Instance;

// The host walks this list until the null at its end.
const char* const features[] { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_STEREO, CLAP_PLUGIN_FEATURE_MIXING,
                               CLAP_PLUGIN_FEATURE_UTILITY, nullptr };

// Filled by position, so the order is that of clap_plugin_descriptor_t. createPlugin() compares
// the host's id with the one here, and each Instance keeps a pointer to this object, which
// therefore has to be static.
const clap_plugin_descriptor_t descriptor { CLAP_VERSION_INIT,
                                            ZOVRA_CLAP_ID,
                                            "ZOVRA Width",
                                            "ZOVRA",
                                            "https://zovra.audio",
                                            "",
                                            "",
                                            ZOVRA_VERSION_TEXT,
                                            "Stereo width in three bands, with stereoize, bass mono and gain match",
                                            const_cast<const char**> (features) };

// Instance's constructor stores its own address in plugin_data, which ties the C struct to the
// object. Callbacks that need the instance come through here.
Instance& of (const clap_plugin_t* plugin) { return Instance::of (plugin); }

// params
std::uint32_t paramCount (const clap_plugin_t*) { return (std::uint32_t) wid::parameters::count; }
bool paramInfo (const clap_plugin_t* p, std::uint32_t index, clap_param_info_t* info)
{
    // The null check has to come before the dereference, as the instance takes a reference. An
    // index past the last parameter is refused in parameterInfo().
    return info != nullptr && of (p).parameterInfo (index, *info);
}
bool paramValue (const clap_plugin_t* p, clap_id id, double* value)
{
    return value != nullptr && of (p).parameterValue (id, *value);
}
bool valueToText (const clap_plugin_t* p, clap_id id, double value, char* text, std::uint32_t size)
{
    // The instance itself refuses an unknown id, a null buffer, a zero size and a NaN value.
    return of (p).valueToText (id, value, text, size);
}
bool textToValue (const clap_plugin_t* p, clap_id id, const char* text, double* value)
{
    return value != nullptr && of (p).textToValue (id, text, *value);
}
void paramFlush (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
{
    // Takes the host's events and sends back the editor's waiting edits without rendering audio;
    // process() does both as part of a block.
    of (p).flush (in, out);
}
const clap_plugin_params_t params { paramCount, paramInfo, paramValue, valueToText, textToValue, paramFlush };

// state
bool stateSave (const clap_plugin_t* p, const clap_ostream_t* stream)
{
    return stream != nullptr && of (p).save (*stream);
}
bool stateLoad (const clap_plugin_t* p, const clap_istream_t* stream)
{
    // The instance reads to the end of the stream and checks the whole before it replaces any
    // state, so a refused stream leaves the sound as it was.
    return stream != nullptr && of (p).load (*stream);
}
const clap_plugin_state_t state { stateSave, stateLoad };

// audio-ports: one stereo pair in and out, in place.
std::uint32_t portCount (const clap_plugin_t*, bool) { return 1; }
bool portInfo (const clap_plugin_t*, std::uint32_t index, bool isInput, clap_audio_port_info_t* info)
{
    if (index != 0 || info == nullptr)
        return false;
    *info = {};
    info->id = 0;
    // Copies at most one byte less than the array; the zeroed struct supplies the terminator.
    std::strncpy (info->name, isInput ? "Input" : "Output", sizeof info->name - 1);
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = 2;
    info->port_type = CLAP_PORT_STEREO;
    // Names the port on the other side by its id. Input and output both have id 0, so each points
    // at the other and the host may pass one buffer for both.
    info->in_place_pair = 0;
    return true;
}
const clap_plugin_audio_ports_t audioPorts { portCount, portInfo };

std::uint32_t latency (const clap_plugin_t*) { return 0; }
const clap_plugin_latency_t latencyExtension { latency };

// The host's main loop.
void onTimer (const clap_plugin_t* p, clap_id timer) { of (p).onTimer (timer); }
const clap_plugin_timer_support_t timerSupport { onTimer };
// The descriptor and its flags don't matter: timer and descriptor callbacks both end in the same
// Instance::pump().
void onFd (const clap_plugin_t* p, int fd, std::uint32_t) { of (p).onFd (fd); }
const zovra_clap_plugin_posix_fd_support fdSupport { onFd };

// gui: X11, embedded only.
bool isApiSupported (const clap_plugin_t*, const char* api, bool floating)
{
    return api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0 && ! floating;
}
// Has to agree with isApiSupported(), or guiCreate() would refuse what is offered here.
bool preferredApi (const clap_plugin_t*, const char** api, bool* floating)
{
    if (api == nullptr || floating == nullptr)
        return false;
    *api = CLAP_WINDOW_API_X11;
    *floating = false;
    return true;
}
bool guiCreate (const clap_plugin_t* p, const char* api, bool floating)
{
    // createWindow() also fails while a window is already open.
    return isApiSupported (p, api, floating) && of (p).createWindow();
}
void guiDestroy (const clap_plugin_t* p) { of (p).destroyWindow(); }
bool guiSetScale (const clap_plugin_t* p, double scale)
{
    auto* window = of (p).window();
    // The window calls fail when there is no window, so a host that calls them before guiCreate()
    // gets false.
    return window != nullptr && window->setScale (scale);
}
bool guiGetSize (const clap_plugin_t* p, std::uint32_t* width, std::uint32_t* height)
{
    auto* window = of (p).window();
    if (window == nullptr || width == nullptr || height == nullptr)
        return false;
    std::tie (*width, *height) = window->size();
    return true;
}
bool guiCanResize (const clap_plugin_t*) { return true; }
bool guiResizeHints (const clap_plugin_t*, clap_gui_resize_hints_t* hints)
{
    if (hints == nullptr)
        return false;
    // Both directions may change, but only together: at 1252 to 600, a height of 300 goes with a
    // width of 626.
    hints->can_resize_horizontally = true;
    hints->can_resize_vertically = true;
    hints->preserve_aspect_ratio = true;
    hints->aspect_ratio_width = 1252;
    hints->aspect_ratio_height = 600;
    return true;
}
bool guiAdjustSize (const clap_plugin_t* p, std::uint32_t* width, std::uint32_t* height)
{
    auto* window = of (p).window();
    if (window == nullptr || width == nullptr || height == nullptr)
        return false;
    // Both sizes go by reference, so the corrected values land in the host's own variables.
    window->adjust (*width, *height);
    return true;
}
bool guiSetSize (const clap_plugin_t* p, std::uint32_t width, std::uint32_t height)
{
    auto* window = of (p).window();
    return window != nullptr && window->setSize (width, height);
}
bool guiSetParent (const clap_plugin_t* p, const clap_window_t* parent)
{
    auto* window = of (p).window();
    // The handle in clap_window_t is a union, so the api name is compared before x11 is read.
    return window != nullptr && parent != nullptr && parent->api != nullptr
           && std::strcmp (parent->api, CLAP_WINDOW_API_X11) == 0 && window->setParent (parent->x11);
}
// Transient parents are for floating windows, which isApiSupported() turns down.
bool guiSetTransient (const clap_plugin_t*, const clap_window_t*) { return false; }
void guiSuggestTitle (const clap_plugin_t*, const char*) {}
bool guiShow (const clap_plugin_t* p)
{
    auto* window = of (p).window();
    return window != nullptr && window->setVisible (true);
}
bool guiHide (const clap_plugin_t* p)
{
    auto* window = of (p).window();
    return window != nullptr && window->setVisible (false);
}
// Filled by position. Some entries share a signature, such as guiShow and guiHide, or
// isApiSupported and guiCreate, so swapping them would still compile.
const clap_plugin_gui_t gui { isApiSupported, preferredApi,    guiCreate,       guiDestroy,    guiSetScale,
                              guiGetSize,     guiCanResize,    guiResizeHints,  guiAdjustSize, guiSetSize,
                              guiSetParent,   guiSetTransient, guiSuggestTitle, guiShow,       guiHide };

// The plug-in itself.
bool init (const clap_plugin_t* p) { return of (p).init(); }
// The clap_plugin_t is a member of the instance, so p dangles once this returns. The destructor
// closes a window left open and unregisters the timer and descriptors.
void destroy (const clap_plugin_t* p) { delete &of (p); }
bool activate (const clap_plugin_t* p, double rate, std::uint32_t, std::uint32_t maxFrames)
{
    // Fails for a rate that is not finite and positive, or for zero frames. The block size is
    // capped at 65536: a host asking for 100000 gets 65536, and process() cuts longer blocks into
    // pieces.
    return of (p).activate (rate, maxFrames);
}
void deactivate (const clap_plugin_t* p) { of (p).deactivate(); }
bool startProcessing (const clap_plugin_t*) { return true; }
void stopProcessing (const clap_plugin_t*) {}
void reset (const clap_plugin_t*) {}
clap_process_status process (const clap_plugin_t* p, const clap_process_t* process)
{
    return process != nullptr ? of (p).process (*process) : CLAP_PROCESS_ERROR;
}
// Ids are compared by content, since the host passes a string of its own. The tables returned are
// static and shared by all instances; what differs per instance is found through p.
const void* extension (const clap_plugin_t* p, const char* id)
{
    if (id == nullptr)
        return nullptr;
    if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
        return &params;
    if (std::strcmp (id, CLAP_EXT_STATE) == 0)
        return &state;
    if (std::strcmp (id, CLAP_EXT_AUDIO_PORTS) == 0)
        return &audioPorts;
    if (std::strcmp (id, CLAP_EXT_LATENCY) == 0)
        return &latencyExtension;
    if (std::strcmp (id, CLAP_EXT_GUI) == 0)
        return &gui;
    // The host's loop calls back only an instance that drives the framework from it.
    if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)
        return of (p).isDrivenByHost() ? &timerSupport : nullptr;
    // Must follow the same condition as the timer: Instance::init() lets the host drive the loop
    // only when it offers both.
    if (std::strcmp (id, zovraClapExtPosixFdSupport) == 0)
        return of (p).isDrivenByHost() ? &fdSupport : nullptr;
    return nullptr;
}
void onMainThread (const clap_plugin_t*) {}

// Makes an instance without starting it: the constructor only stores pointers, and the framework
// and processor wait for init(). The caller owns the result and gives it back through destroy().
const clap_plugin_t* createPlugin (const clap_plugin_factory_t*, const clap_host_t* host, const char* id)
{
    // Refuses before anything is allocated, so a null result leaves nothing to free.
    if (host == nullptr || id == nullptr || std::strcmp (id, descriptor.id) != 0
        || ! clap_version_is_compatible (host->clap_version))
        return nullptr;
    auto* instance = new Instance (host, &descriptor);
    // The const can be cast away because the struct lives inside the instance just made with new,
    // which is not const.
    auto* plugin = const_cast<clap_plugin_t*> (instance->plugin());
    plugin->init = init;
    plugin->destroy = destroy;
    plugin->activate = activate;
    plugin->deactivate = deactivate;
    plugin->start_processing = startProcessing;
    plugin->stop_processing = stopProcessing;
    plugin->reset = reset;
    plugin->process = process;
    plugin->get_extension = extension;
    plugin->on_main_thread = onMainThread;
    return plugin;
}
std::uint32_t pluginCount (const clap_plugin_factory_t*) { return 1; }
const clap_plugin_descriptor_t* pluginDescriptor (const clap_plugin_factory_t*, std::uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}
const clap_plugin_factory_t factory { pluginCount, pluginDescriptor, createPlugin };

// No set-up is shared by the whole library here; each instance starts its message loop in its own
// init().
bool entryInit (const char*) { return true; }
void entryDeinit() {}
const void* getFactory (const char* id)
{
    // Only the plug-in factory is offered; null tells the host that another kind is not there.
    return id != nullptr && std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
}
} // namespace

// The symbol a CLAP host looks up by name. A const at namespace scope would normally stay internal
// to its file; extern "C" directly on the declaration gives it external linkage and an unmangled
// name.
extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry { CLAP_VERSION_INIT, entryInit, entryDeinit, getFactory };
