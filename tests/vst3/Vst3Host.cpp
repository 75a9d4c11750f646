/*
 * Loads the plug-in's binary and drives it through its VST3 interfaces, lending it the host's
 * objects in return. Module opens the library on first use; Plugin makes a component and a
 * controller from its factory, joins them and gives both the same HostContext, and audio then runs
 * through process between start and stop. View attaches the editor to a HostWindow and hands out
 * the shared run loop when the plug-in asks its frame for one. The editor gets its events and
 * timers only while a test pumps that loop with run or dispatch. A View has to go before its
 * Plugin and window, and results passed to check throw unless they are kResultOk.
 */
#include "Vst3Host.h"

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vst3host
{
using namespace Steinberg;

// TUID is an array type, but as a parameter it decays to a pointer; sizeof (TUID) still gives the
// full 16 bytes where sizeof a would not.
bool sameIid (const TUID a, const TUID b) { return std::memcmp (a, b, sizeof (TUID)) == 0; }

// Needs zero-terminated text. Each UTF-16 unit from 128 up becomes one '?', so a character stored
// as a surrogate pair gives two. Plugin::idOf compares against titles in this form.
std::string narrow (const Vst::TChar* text)
{
    std::string out;
    for (; *text != 0; ++text)
        out += *text < 128 ? (char) *text : '?';
    return out;
}

namespace
{
// The shared queryInterface answer: the wanted interface or FUnknown yields self, anything else
// null and kNoInterface. The pointer is stored as it comes, so a class with several interface
// bases must cast to the right one first, as HostContext does. No reference is added because these
// objects are not counted.
template <typename Interface>
tresult offer (Interface* self, const TUID asked, const TUID wanted, void** obj)
{
    if (sameIid (asked, wanted) || sameIid (asked, FUnknown_iid))
    {
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

void fail (const std::string& what) { throw std::runtime_error (what); }

void check (tresult result, const char* call)
{
    // Stricter than "no error": kResultFalse throws as well.
    if (result != kResultOk)
        fail (std::string (call) + " failed: " + std::to_string (result));
}
} // namespace

//==============================================================================
tresult ParameterQueue::queryInterface (const TUID asked, void** obj)
{
    return offer (this, asked, Vst::IParamValueQueue_iid, obj);
}

// Only the first used entries are valid; the rest of the array may hold points from an earlier
// block.
tresult ParameterQueue::getPoint (int32 index, int32& offset, ParamValue& value)
{
    if (index < 0 || index >= used)
        return kInvalidArgument;
    offset = points[(std::size_t) index].first;
    value = points[(std::size_t) index].second;
    return kResultOk;
}

tresult ParameterQueue::addPoint (int32 offset, ParamValue value, int32& index)
{
    // The array takes 16 points and refuses the 17th. Points stay in the order they were added, so
    // add them by rising offset, as VST3 expects of a queue.
    if (used == (int32) points.size())
        return kResultFalse;
    points[(std::size_t) used] = { offset, value };
    index = used++;
    return kResultOk;
}

tresult ParameterChanges::queryInterface (const TUID asked, void** obj)
{
    return offer (this, asked, Vst::IParameterChanges_iid, obj);
}

Vst::IParamValueQueue* ParameterChanges::getParameterData (int32 index)
{
    return index >= 0 && index < used ? &queues[(std::size_t) index] : nullptr;
}

Vst::IParamValueQueue* ParameterChanges::addParameterData (const ParamID& id, int32& index)
{
    // One queue per parameter and block: set (7, 0.2, 0) followed by set (7, 0.8, 64) gives a
    // single queue with two points.
    for (int32 i = 0; i < used; ++i)
        if (queues[(std::size_t) i].id == id)
        {
            index = i;
            return &queues[(std::size_t) i];
        }
    // A 33rd different parameter in one block gets no queue, and set then drops its value
    // silently.
    if (used == (int32) queues.size())
        return nullptr;
    auto& queue = queues[(std::size_t) used];
    queue.id = id;
    // clear() resets only the count of queues, so a reused one still carries the point count of an
    // earlier block.
    queue.used = 0;
    index = used++;
    return &queue;
}

void ParameterChanges::set (ParamID id, ParamValue value, int32 offset)
{
    // Receives the queue's index first and the point's afterwards; neither is needed here.
    int32 index = 0;
    if (auto* queue = addParameterData (id, index))
        queue->addPoint (offset, value, index);
}

//==============================================================================
tresult MemoryStream::queryInterface (const TUID asked, void** obj) { return offer (this, asked, IBStream_iid, obj); }

tresult MemoryStream::read (void* buffer, int32 count, int32* done)
{
    // A read near the end is cut short and still succeeds: with 10 bytes and position 8, asking
    // for 4 copies 2 and reports 2. The subtraction relies on position not exceeding the size,
    // which read, write and seek all preserve; code that sets the public fields directly must do
    // so too.
    const auto n = std::min<std::size_t> ((std::size_t) std::max (count, 0), bytes.size() - position);
    std::memcpy (buffer, bytes.data() + position, n);
    position += n;
    if (done != nullptr)
        *done = (int32) n;
    return kResultOk;
}

tresult MemoryStream::write (void* buffer, int32 count, int32* done)
{
    if (count < 0)
        return kInvalidArgument;
    // Overwrites from position and grows only for what sticks out: 4 bytes written at position 8
    // of 10 leave 12.
    if (bytes.size() < position + (std::size_t) count)
        bytes.resize (position + (std::size_t) count);
    std::memcpy (bytes.data() + position, buffer, (std::size_t) count);
    position += (std::size_t) count;
    if (done != nullptr)
        *done = count;
    return kResultOk;
}

tresult MemoryStream::seek (int64 to, int32 mode, int64* result)
{
    // Any mode other than set and current counts from the end.
    const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? (int64) position : (int64) bytes.size();
    const int64 target = base + to;
    if (target < 0)
        return kInvalidArgument;
    // A target past the end lands on the end, which keeps the rule read depends on. A negative
    // target was refused above with position unchanged.
    position = std::min ((std::size_t) target, bytes.size());
    if (result != nullptr)
        *result = (int64) position;
    return kResultOk;
}

tresult MemoryStream::tell (int64* at)
{
    if (at != nullptr)
        *at = (int64) position;
    return kResultOk;
}

//==============================================================================
tresult RunLoop::queryInterface (const TUID asked, void** obj) { return offer (this, asked, Linux::IRunLoop_iid, obj); }

tresult RunLoop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;
    // A handler may watch several descriptors, with one entry for each.
    handlers.push_back ({ handler, fd });
    return kResultOk;
}

tresult RunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
{
    // Removes the handler's entries for all of its descriptors at once.
    handlers.erase (std::remove_if (handlers.begin(), handlers.end(),
                                    [handler] (const Handler& h) { return h.handler == handler; }),
                    handlers.end());
    return kResultOk;
}

tresult RunLoop::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    if (handler == nullptr)
        return kInvalidArgument;
    // An interval of 0 is raised to 1 ms, or the timer would be due at every look and the loop
    // would not wait at all. The first call comes one interval after registration.
    const std::chrono::milliseconds interval ((long) std::max<Linux::TimerInterval> (milliseconds, 1));
    timers.push_back ({ handler, interval, Clock::now() + interval });
    return kResultOk;
}

tresult RunLoop::unregisterTimer (Linux::ITimerHandler* handler)
{
    timers.erase (
        std::remove_if (timers.begin(), timers.end(), [handler] (const Timer& t) { return t.handler == handler; }),
        timers.end());
    return kResultOk;
}

bool RunLoop::stillRegistered (const Handler& h) const
{
    return std::any_of (handlers.begin(), handlers.end(),
                        [&h] (const Handler& other) { return other.handler == h.handler && other.fd == h.fd; });
}

bool RunLoop::stillRegistered (const Timer& t) const
{
    // A timer is known by its handler alone, so registrations sharing a handler count as the same
    // one here and in unregisterTimer.
    return std::any_of (timers.begin(), timers.end(), [&t] (const Timer& other) { return other.handler == t.handler; });
}

std::size_t RunLoop::handlerCount() const { return handlers.size(); }

bool RunLoop::dispatch (int maxWaitMs)
{
    // The wait ends at the earliest timer: with 20 ms allowed and a timer due in 5, poll waits at
    // most 5. An overdue timer makes it 0. Fractions are cut off, so poll may return just before a
    // timer is due and the call may then report false.
    auto wait = std::chrono::milliseconds (std::max (maxWaitMs, 0));
    const auto now = Clock::now();
    for (const auto& t : timers)
        wait = std::min (wait, std::chrono::duration_cast<std::chrono::milliseconds> (
                                   std::max (t.due - now, Clock::duration::zero())));

    // Handlers may register and unregister while they are called: work on copies.
    const auto watched = handlers;
    // Entry i belongs to watched[i]; the loop below relies on the matching order.
    std::vector<pollfd> fds;
    for (const auto& h : watched)
        fds.push_back ({ h.fd, POLLIN, 0 });
    // With no descriptors this is a plain sleep. A failed poll returns -1, which skips the
    // descriptors but not the timers.
    const int ready = poll (fds.data(), (nfds_t) fds.size(), (int) wait.count());

    bool called = false;
    // Hang-ups and errors are passed on too, so a handler can notice a closed connection. The
    // registration is checked again before each call because an earlier handler in this pass may
    // have removed this one, and perhaps destroyed it.
    if (ready > 0)
        for (std::size_t i = 0; i < fds.size(); ++i)
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && stillRegistered (watched[i]))
            {
                watched[i].handler->onFDIsSet (watched[i].fd);
                called = true;
            }

    // Copied only now, so timers the descriptor handlers have just added or removed are taken into
    // account.
    const auto due = timers;
    for (const auto& t : due)
        if (t.due <= Clock::now() && stillRegistered (t))
        {
            // The real entry is moved on before the call, since onTimer may unregister it or
            // change the vector; t is only a copy. Counting from now means no catching up: a 10 ms
            // timer that is 35 ms late is called once, not four times.
            for (auto& kept : timers)
                if (kept.handler == t.handler)
                    kept.due = Clock::now() + kept.interval;
            t.handler->onTimer();
            called = true;
        }
    return called;
}

void RunLoop::run (int milliseconds)
{
    const auto end = Clock::now() + std::chrono::milliseconds (milliseconds);
    // The added 1 makes up for the cut-off fraction: with 0.4 ms left the cast gives 0, and the
    // loop would spin instead of waiting.
    for (auto now = Clock::now(); now < end; now = Clock::now())
        dispatch ((int) std::chrono::duration_cast<std::chrono::milliseconds> (end - now).count() + 1);
}

RunLoop& runLoop()
{
    static RunLoop loop;
    return loop;
}

//==============================================================================
tresult HostContext::queryInterface (const TUID asked, void** obj)
{
    // Two interface bases mean two different addresses inside this object, so each answer needs
    // its own cast. FUnknown goes through IHostApplication each time, which keeps the object's
    // identity the same for whoever asks.
    if (sameIid (asked, Vst::IComponentHandler_iid))
    {
        *obj = static_cast<Vst::IComponentHandler*> (this);
        return kResultOk;
    }
    return offer (static_cast<Vst::IHostApplication*> (this), asked, Vst::IHostApplication_iid, obj);
}

tresult HostContext::getName (Vst::String128 name)
{
    const char text[] = "zovra bare host";
    // sizeof text includes the terminating zero, so the name is copied with its end.
    for (std::size_t i = 0; i < sizeof text; ++i)
        name[i] = (Vst::TChar) text[i];
    return kResultOk;
}

tresult HostContext::createInstance (TUID, TUID, void** obj)
{
    // Component and controller are connected directly; no messages to carry.
    *obj = nullptr;
    return kNotImplemented;
}

tresult HostContext::beginEdit (ParamID id)
{
    // Guards the map against editsOf reading on one thread while an edit is reported on another.
    // The first report for a parameter creates its entry with zero counts.
    const std::lock_guard<std::mutex> held (lock);
    ++edits[id].begun;
    return kResultOk;
}

tresult HostContext::performEdit (ParamID id, ParamValue value)
{
    const std::lock_guard<std::mutex> held (lock);
    ++edits[id].performed;
    edits[id].last = value;
    return kResultOk;
}

tresult HostContext::endEdit (ParamID id)
{
    const std::lock_guard<std::mutex> held (lock);
    ++edits[id].ended;
    return kResultOk;
}

HostContext::Edits HostContext::editsOf (ParamID id) const
{
    const std::lock_guard<std::mutex> held (lock);
    // Looked up with find, so asking adds no entry. A parameter without edits returns zero counts
    // and a last value of -1, which lies outside the normalized range of 0 to 1.
    const auto found = edits.find (id);
    return found != edits.end() ? found->second : Edits {};
}

//==============================================================================
Module& Module::get()
{
    // Built on the first call. If the constructor throws, the static stays unbuilt and the next
    // call tries again.
    static Module module;
    return module;
}

Module::Module()
{
    // RTLD_NOW makes unresolved functions fail here rather than in the middle of a test;
    // RTLD_LOCAL keeps the module's symbols from serving libraries loaded later.
    library = dlopen (ZOVRA_VST3_BINARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        fail (std::string ("dlopen: ") + dlerror());
    using Entry = bool (*) (void*);
    using GetFactory = IPluginFactory* (*) ();
    const auto entry = reinterpret_cast<Entry> (dlsym (library, "ModuleEntry"));
    const auto getFactory = reinterpret_cast<GetFactory> (dlsym (library, "GetPluginFactory"));
    // The entry call has to succeed before the factory is asked for. It comes last in the
    // condition so that neither missing symbol is called.
    if (entry == nullptr || getFactory == nullptr || ! entry (library))
        fail ("the module's entry points");
    pluginFactory = getFactory();
    if (pluginFactory == nullptr)
        fail ("GetPluginFactory returned nothing");
}

Module::~Module()
{
    // The factory lives in the module, so it is released before ModuleExit runs.
    if (pluginFactory != nullptr)
        pluginFactory->release();
    using Exit = bool (*)();
    if (const auto exit = reinterpret_cast<Exit> (dlsym (library, "ModuleExit")))
        exit();
    // Left loaded: the framework's threads and X handlers may outlive the exit call.
}

//==============================================================================
Plugin::Plugin()
{
    auto* factory = Module::get().factory();
    // Takes the first class in the audio effect category and stops there; classes of other
    // categories are passed over.
    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info {};
        factory->getClassInfo (i, &info);
        if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
            check (factory->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component)),
                   "createInstance (component)");
    }
    if (component == nullptr)
        fail ("no audio effect class in the factory");
    // HostContext reaches FUnknown through both of its bases, so the cast has to name one of them.
    check (component->initialize (static_cast<Vst::IHostApplication*> (&host)), "component initialize");
    check (component->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor)),
           "IAudioProcessor");

    // The component names its controller's class, and the same factory builds it. A component that
    // names none fails here.
    TUID controllerId {};
    check (component->getControllerClassId (controllerId), "getControllerClassId");
    check (factory->createInstance (controllerId, Vst::IEditController_iid, reinterpret_cast<void**> (&controller)),
           "createInstance (controller)");
    check (controller->initialize (static_cast<Vst::IHostApplication*> (&host)), "controller initialize");
    controller->setComponentHandler (&host);

    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    component->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&componentPoint));
    controller->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&controllerPoint));
    // The two query results are not looked at; the pointers started as null, so this test covers a
    // refusal.
    if (componentPoint == nullptr || controllerPoint == nullptr)
        fail ("IConnectionPoint");
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);
    // Gives back the references the queries took. The destructor asks for both points again.
    componentPoint->release();
    controllerPoint->release();

    // The controller starts from the component's state, as hosts do.
    MemoryStream state;
    if (component->getState (&state) == kResultOk)
    {
        // getState left the position at the end, where the controller would find nothing to read.
        state.position = 0;
        controller->setComponentState (&state);
    }

    // Read once and kept in the controller's order; idOf and ownParameterIds work from this list
    // and do not ask the plug-in again.
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        controller->getParameterInfo (i, info);
        params.push_back ({ info.id, narrow (info.title), info.stepCount, info.defaultNormalizedValue, info.flags });
    }
}

Plugin::~Plugin()
{
    // Takes things down in reverse: audio, connection, controller, component. The pointers used
    // without a null test are set, because the constructor throws otherwise and no destructor runs
    // then.
    stop();
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    component->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&componentPoint));
    controller->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&controllerPoint));
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }
    if (componentPoint != nullptr)
        componentPoint->release();
    if (controllerPoint != nullptr)
        controllerPoint->release();
    // The handler is the host member of this object, so the controller must let go of it before it
    // is destroyed.
    controller->setComponentHandler (nullptr);
    controller->terminate();
    controller->release();
    processor->release();
    component->terminate();
    component->release();
}

void Plugin::start (double sampleRate, int maxBlock)
{
    // VST3 allows a new setup only while the component is inactive, so a second start with another
    // rate or block size first ends the running one.
    stop();
    Vst::SpeakerArrangement stereo[] { Vst::SpeakerArr::kStereo };
    processor->setBusArrangements (stereo, 1, stereo, 1);
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlock, sampleRate };
    check (processor->setupProcessing (setup), "setupProcessing");
    check (component->setActive (true), "setActive");
    processor->setProcessing (true);
    // Set last: if a check above throws, a later stop() does nothing.
    processing = true;
}

void Plugin::stop()
{
    // Makes stop() harmless to repeat; start and the destructor call it whatever the state. The
    // order below is the reverse of start's.
    if (! processing)
        return;
    processor->setProcessing (false);
    component->setActive (false);
    processing = false;
}

// Call between start and stop, with at most maxBlock samples. The descriptions live on the stack
// and point at the caller's buffers, so nothing is copied or allocated on this side and an audio
// thread can call it.
tresult Plugin::process (const float* const* in, float* const* out, int samples, ParameterChanges* changes)
{
    Vst::AudioBusBuffers input, output;
    input.numChannels = output.numChannels = 2;
    // The SDK has one buffer struct for both directions, with non-const channels; the cast is
    // needed for the input to fit it.
    input.channelBuffers32 = const_cast<float**> (in);
    output.channelBuffers32 = const_cast<float**> (out);
    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = samples;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    data.inputParameterChanges = changes;
    return processor->process (data);
}

ParamID Plugin::idOf (std::string_view title) const
{
    for (const auto& p : params)
        if (p.title == title)
            return p.id;
    // fail throws, but its declaration does not tell the compiler so, hence the return after it.
    fail ("no parameter titled " + std::string (title));
    return 0;
}

std::vector<ParamID> Plugin::ownParameterIds() const
{
    std::vector<ParamID> ids;
    // Either flag excludes a parameter; the order of the others is kept.
    for (const auto& p : params)
        if ((p.flags & (Vst::ParameterInfo::kIsBypass | Vst::ParameterInfo::kIsProgramChange)) == 0)
            ids.push_back (p.id);
    return ids;
}

std::vector<char> Plugin::componentState()
{
    MemoryStream stream;
    check (component->getState (&stream), "component getState");
    return stream.bytes;
}

std::vector<char> Plugin::controllerState()
{
    // A controller with nothing of its own to keep may say so; hosts then keep nothing.
    MemoryStream stream;
    const auto result = controller->getState (&stream);
    // The stream stays empty in that case, and restore takes empty controller bytes as nothing to
    // set.
    if (result != kNotImplemented)
        check (result, "controller getState");
    return stream.bytes;
}

void Plugin::restore (const std::vector<char>& componentBytes, const std::vector<char>& controllerBytes)
{
    MemoryStream stream;
    stream.bytes = componentBytes;
    check (component->setState (&stream), "component setState");
    // The component has just read the stream to some point; the controller needs the same bytes
    // from the start.
    stream.position = 0;
    check (controller->setComponentState (&stream), "controller setComponentState");
    if (controllerBytes.empty())
        return;
    // Applied after the component's state, so the controller's own settings are not overwritten by
    // it.
    MemoryStream own;
    own.bytes = controllerBytes;
    check (controller->setState (&own), "controller setState");
}

//==============================================================================
View::View (Plugin& plugin, HostWindow& hostWindow) : window (hostWindow)
{
    view = plugin.controller->createView (Vst::ViewType::kEditor);
    if (view == nullptr)
        fail ("createView");
    check (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), "X11 embedding");
    // Set before attaching, because the frame is where the plug-in finds the run loop for its
    // window.
    view->setFrame (this);
    ViewRect rect {};
    // Gives the host window the editor's size before the editor is embedded. If the view reports
    // no size, the window keeps its own.
    if (view->getSize (&rect) == kResultOk)
        window.resize (rect.getWidth(), rect.getHeight());
    // The window id itself travels in the pointer argument; it is not an address.
    check (view->attached (reinterpret_cast<void*> ((std::uintptr_t) window.handle()), kPlatformTypeX11EmbedWindowID),
           "attached");
    attached = true;
}

View::~View()
{
    // The frame is still set during removed(), so the view can reach the run loop to unregister
    // its handlers and timers.
    if (attached)
        view->removed();
    view->setFrame (nullptr);
    view->release();
}

tresult View::queryInterface (const TUID asked, void** obj)
{
    // The run loop is a separate object, not a base of View, so this answer breaks the usual
    // identity between interfaces of one object.
    if (sameIid (asked, Linux::IRunLoop_iid))
    {
        *obj = &runLoop();
        return kResultOk;
    }
    return offer (this, asked, IPlugFrame_iid, obj);
}

tresult View::resizeView (IPlugView* resized, ViewRect* newSize)
{
    if (resized != view || newSize == nullptr)
        return kInvalidArgument;
    // Counts accepted requests only; a foreign view or a null size has been turned away above.
    ++resizes;
    window.resize (newSize->getWidth(), newSize->getHeight());
    // The host window already has the new size when the view is told to take it.
    return view->onSize (newSize);
}

ViewRect View::size() const
{
    ViewRect rect {};
    view->getSize (&rect);
    return rect;
}
} // namespace vst3host
