#pragma once

// A bare VST3 host on the SDK's interface headers alone: the built module
// opened with dlopen, component and controller connected directly, parameter
// changes and audio buffers of its own, and a run loop the plug-in's view
// registers its file descriptors and timers with. Nothing of the framework is
// linked, so the plug-in is seen exactly as a host sees it.
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vst3host
{
using Steinberg::tresult;
using Steinberg::Vst::ParamID;
using Steinberg::Vst::ParamValue;

// The host's objects live as long as the host says; counting references
// would only hide a plug-in releasing one too many times.
#define VST3HOST_UNCOUNTED                                                                                             \
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }                                                       \
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

bool sameIid (const Steinberg::TUID a, const Steinberg::TUID b);
std::string narrow (const Steinberg::Vst::TChar* text);

// One parameter's points for one block, with room fixed in advance.
class ParameterQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    tresult PLUGIN_API queryInterface (const Steinberg::TUID asked, void** obj) override;
    VST3HOST_UNCOUNTED
    ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return used; }
    tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset, ParamValue& value) override;
    tresult PLUGIN_API addPoint (Steinberg::int32 offset, ParamValue value, Steinberg::int32& index) override;

    ParamID id = 0;
    Steinberg::int32 used = 0;

private:
    std::array<std::pair<Steinberg::int32, ParamValue>, 16> points {};
};

// A block's changes: no heap once made, so it can be filled on the audio thread.
class ParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    tresult PLUGIN_API queryInterface (const Steinberg::TUID asked, void** obj) override;
    VST3HOST_UNCOUNTED
    Steinberg::int32 PLUGIN_API getParameterCount() override { return used; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const ParamID& id, Steinberg::int32& index) override;

    void clear() noexcept { used = 0; }
    void set (ParamID id, ParamValue value, Steinberg::int32 offset = 0);

private:
    std::array<ParameterQueue, 32> queues {};
    Steinberg::int32 used = 0;
};

class MemoryStream final : public Steinberg::IBStream
{
public:
    tresult PLUGIN_API queryInterface (const Steinberg::TUID asked, void** obj) override;
    VST3HOST_UNCOUNTED
    tresult PLUGIN_API read (void* buffer, Steinberg::int32 bytes, Steinberg::int32* done) override;
    tresult PLUGIN_API write (void* buffer, Steinberg::int32 bytes, Steinberg::int32* done) override;
    tresult PLUGIN_API seek (Steinberg::int64 to, Steinberg::int32 mode, Steinberg::int64* result) override;
    tresult PLUGIN_API tell (Steinberg::int64* at) override;

    std::vector<char> bytes;
    std::size_t position = 0;
};

// What a host's main loop does for a Linux plug-in: watch the descriptors it
// registers and call its timers. One per process, as in a DAW.
class RunLoop final : public Steinberg::Linux::IRunLoop
{
public:
    tresult PLUGIN_API queryInterface (const Steinberg::TUID asked, void** obj) override;
    VST3HOST_UNCOUNTED
    tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                             Steinberg::Linux::FileDescriptor fd) override;
    tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                      Steinberg::Linux::TimerInterval milliseconds) override;
    tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

    // Waits up to maxWaitMs for a descriptor or a timer, then calls what is due.
    // Returns whether anything was called.
    bool dispatch (int maxWaitMs);
    // The host's main loop for a while: what the plug-in's window does with an
    // event (its own timers, repaints, messages) takes a few of its timer ticks.
    void run (int milliseconds = 300);
    std::size_t handlerCount() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Handler
    {
        Steinberg::Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };
    bool stillRegistered (const Handler& h) const;
    bool stillRegistered (const Timer& t) const;

    std::vector<Handler> handlers;
    std::vector<Timer> timers;
};

RunLoop& runLoop();

// The host's side of the plug-in: its name, and the edits its controller reports.
class HostContext final : public Steinberg::Vst::IHostApplication, public Steinberg::Vst::IComponentHandler
{
public:
    tresult PLUGIN_API queryInterface (const Steinberg::TUID asked, void** obj) override;
    VST3HOST_UNCOUNTED
    tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
    tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** obj) override;
    tresult PLUGIN_API beginEdit (ParamID id) override;
    tresult PLUGIN_API performEdit (ParamID id, ParamValue value) override;
    tresult PLUGIN_API endEdit (ParamID id) override;
    tresult PLUGIN_API restartComponent (Steinberg::int32) override { return Steinberg::kResultOk; }

    struct Edits
    {
        int begun = 0, performed = 0, ended = 0;
        ParamValue last = -1.0;
    };
    Edits editsOf (ParamID id) const;

private:
    mutable std::mutex lock;
    std::map<ParamID, Edits> edits;
};

// The module, opened once per process and closed at exit, as hosts do.
class Module
{
public:
    static Module& get();
    Steinberg::IPluginFactory* factory() const noexcept { return pluginFactory; }
    ~Module();

private:
    Module();
    void* library = nullptr;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
};

struct ParameterInfo
{
    ParamID id;
    std::string title;
    Steinberg::int32 stepCount;
    ParamValue defaultValue;
    Steinberg::int32 flags;
};

// One instance: component and controller made, initialised and connected.
class Plugin
{
public:
    Plugin();
    ~Plugin();

    // setupProcessing, buses on, setActive, setProcessing.
    void start (double sampleRate, int maxBlock);
    void stop();
    // One block of stereo audio; changes may be null.
    tresult process (const float* const* in, float* const* out, int samples, ParameterChanges* changes);

    const std::vector<ParameterInfo>& parameters() const noexcept { return params; }
    ParamID idOf (std::string_view title) const;
    // The parameters the plug-in declares itself, in its order (not the wrapper's bypass or program).
    std::vector<ParamID> ownParameterIds() const;

    std::vector<char> componentState();
    std::vector<char> controllerState();
    void restore (const std::vector<char>& component, const std::vector<char>& controller);

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    HostContext host;

private:
    std::vector<ParameterInfo> params;
    bool processing = false;
};

// The host's own top-level X window and the plug-in's view embedded in it,
// with the run loop offered through the frame. Xlib stays in the .cpp (its
// macros clash with GoogleTest's names).
class HostWindow
{
public:
    HostWindow (int width, int height);
    ~HostWindow();
    bool isOpen() const noexcept;
    unsigned long handle() const noexcept;
    int width() const noexcept;
    int height() const noexcept;
    void resize (int width, int height);

    // Focus on this window, as a DAW's own window has it.
    void takeFocus();
    bool hasFocus() const;
    // What the user does, through the X test extension, in this window's coordinates.
    void click (int x, int y);
    void type (std::string_view keys); // digits, letters and '\n' for Return

    // Counts X errors (on every connection of the process) instead of ending it.
    static void countErrors();
    static int errorsSeen();
    // "error 5 on request 18: 3x; ..." (5 is BadAtom; 18 X_ChangeProperty, 20 X_GetProperty).
    static std::string errorKinds();
    // An X server no client has interned the window manager's atoms on yet.
    bool serverIsUntouched() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

class View final : public Steinberg::IPlugFrame
{
public:
    View (Plugin& plugin, HostWindow& window);
    ~View();
    tresult PLUGIN_API queryInterface (const Steinberg::TUID asked, void** obj) override;
    VST3HOST_UNCOUNTED
    tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* size) override;

    bool isAttached() const noexcept { return attached; }
    Steinberg::ViewRect size() const;
    int resizes = 0;

private:
    HostWindow& window;
    Steinberg::IPlugView* view = nullptr;
    bool attached = false;
};
} // namespace vst3host
