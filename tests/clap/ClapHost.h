/*
 * Loads a CLAP plug-in and drives one instance of it from a test, playing the host's part of the
 * ABI. A Host takes the first descriptor from factory(), which goes through entry(), then creates
 * the plug-in with its own clap_host_t; the plug-in's calls back find the object again through
 * host_data. Both ways of processing audio end in the private run(), which needs activate() first,
 * with InputEvents carrying events in and OutputEvents recording what comes out. Timers and
 * descriptors the plug-in registers land in maps that runMainLoop() reads, so none of them fires
 * unless a test runs that loop.
 */
#pragma once

// A small CLAP host of our own: the built .clap opened by path with dlopen,
// one plug-in instance, the host's side of params, timer-support,
// posix-fd-support and gui, a main loop that polls the descriptors and fires
// the timers the plug-in registered, and process() with events in and out.
// Nothing of the framework is linked here.
#include "formats/clap/ClapAbi.h"

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace claptest
{
using Stereo = std::array<std::vector<float>, 2>;

// The module, opened once per test program by path as a host keeps it while
// it runs; or, in a program the adapter is linked into, its entry point.
inline const clap_plugin_entry_t& entry()
{
    // The lambda runs on the first call only. If it throws, the static stays unset and the next
    // call tries again from the start.
    static const clap_plugin_entry_t* found = [] {
#ifdef ZOVRA_CLAP_PATH
        // A host's search path that holds nothing else: the plug-in is found by path alone.
        setenv ("CLAP_PATH", "/nonexistent-clap-path", 1);
        // RTLD_NOW resolves the module's undefined functions here, so a missing one fails the load
        // and not some later call. RTLD_LOCAL keeps its symbols from serving libraries loaded
        // afterwards.
        void* module = dlopen (ZOVRA_CLAP_PATH, RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
            throw std::runtime_error (dlerror());
        auto* e = static_cast<const clap_plugin_entry_t*> (dlsym (module, "clap_entry"));
        const char* path = ZOVRA_CLAP_PATH;
#else
        const auto* e = &clap_entry;
        const char* path = "";
#endif
        // CLAP wants init() to succeed before get_factory() is called. The null test comes first
        // because dlsym() gives null when the symbol is missing.
        if (e == nullptr || ! e->init (path))
            throw std::runtime_error ("no clap_entry");
        return e;
    }();
    return *found;
}

inline const clap_plugin_factory_t& factory()
{
    return *static_cast<const clap_plugin_factory_t*> (entry().get_factory (CLAP_PLUGIN_FACTORY_ID));
}

// Events for one process() or flush() call, in time order as a host sends them.
class InputEvents
{
public:
    InputEvents() = default;
    // The list's ctx holds this object's address, so a copied list would still read the events of
    // the object it was copied from.
    InputEvents (const InputEvents&) = delete;
    InputEvents& operator= (const InputEvents&) = delete;

    // Nothing here sorts: callers must add events in rising time order, counted in frames from the
    // start of the block.
    void value (std::uint32_t time, clap_id id, double value)
    {
        clap_event_param_value_t e {};
        e.header = header (time, CLAP_EVENT_PARAM_VALUE, sizeof e);
        e.param_id = id;
        // In CLAP -1 is the wildcard for note, port, channel and key, so the event addresses the
        // parameter as a whole and not a single voice.
        e.note_id = -1;
        e.port_index = e.channel = e.key = -1;
        e.value = value;
        add (&e, sizeof e);
    }

    void modulation (std::uint32_t time, clap_id id, double amount)
    {
        clap_event_param_mod_t e {};
        e.header = header (time, CLAP_EVENT_PARAM_MOD, sizeof e);
        e.param_id = id;
        e.note_id = -1;
        e.port_index = e.channel = e.key = -1;
        // An amount is an offset on top of the parameter's value, and a later one replaces it; it
        // does not set the value itself.
        e.amount = amount;
        add (&e, sizeof e);
    }

    // The pointer stays good for as long as this object lives, also across clear(), since the
    // callbacks read the current contents.
    const clap_input_events_t* list() const { return &events; }
    void clear() { stored.clear(); }

private:
    static clap_event_header_t header (std::uint32_t time, std::uint16_t type, std::uint32_t size)
    {
        clap_event_header_t h {};
        h.size = size;
        h.time = time;
        h.space_id = CLAP_CORE_EVENT_SPACE_ID;
        h.type = type;
        return h;
    }

    // Events differ in size, so each is kept as raw bytes in a vector of its own. When the outer
    // vector grows, the inner ones are moved and their bytes stay where they are, so header
    // pointers already handed out remain valid.
    void add (const void* event, std::size_t size)
    {
        std::vector<unsigned char> bytes (size);
        std::memcpy (bytes.data(), event, size);
        stored.push_back (std::move (bytes));
    }

    std::vector<std::vector<unsigned char>> stored;
    clap_input_events_t events { this,
                                 [] (const clap_input_events_t* l) {
        return (std::uint32_t) static_cast<const InputEvents*> (l->ctx)->stored.size();
                                },
                                 [] (const clap_input_events_t* l, std::uint32_t i) {
        const auto& s = static_cast<const InputEvents*> (l->ctx)->stored;
        // An index past the end gives null. The header is the first member of each event struct,
        // so the start of the bytes can be read as one.
        return i < s.size() ? reinterpret_cast<const clap_event_header_t*> (s[i].data()) : nullptr;
    } };
};

// What the plug-in sent: (type, param id, value) in order. Reserved up front,
// so pushing takes no memory inside a counted process().
struct OutputEvents
{
    struct Sent
    {
        std::uint16_t type;
        clap_id id;
        double value;
    };
    OutputEvents() { sent.reserve (1024); }
    OutputEvents (const OutputEvents&) = delete;
    OutputEvents& operator= (const OutputEvents&) = delete;
    std::vector<Sent> sent;
    clap_output_events_t list { this,
                                [] (const clap_output_events_t* l, const clap_event_header_t* e) {
        auto& self = *static_cast<OutputEvents*> (l->ctx);
        // Growing would allocate, so a full list refuses the event, which CLAP allows try_push to
        // do. The caller has to clear sent to make room.
        if (self.sent.size() == self.sent.capacity())
            return false;
        // Event types not handled below are still recorded, with their type, CLAP_INVALID_ID and
        // 0.0.
        Sent s { e->type, CLAP_INVALID_ID, 0.0 };
        if (e->type == CLAP_EVENT_PARAM_VALUE)
        {
            const auto* v = reinterpret_cast<const clap_event_param_value_t*> (e);
            s.id = v->param_id;
            s.value = v->value;
        }
        else if (e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || e->type == CLAP_EVENT_PARAM_GESTURE_END)
            s.id = reinterpret_cast<const clap_event_param_gesture_t*> (e)->param_id;
        self.sent.push_back (s);
        return true;
                               } };
};

class Host
{
public:
    // Chooses which optional host extensions exist. With a flag off, the plug-in gets null when it
    // asks and has to cope as it would in a host without that extension.
    struct Offers
    {
        bool timers = true;
        bool descriptors = true;
    };

    Host (const Host&) = delete;
    Host& operator= (const Host&) = delete;

    Host() : Host (Offers { true, true }) {}

    explicit Host (Offers offersIn) : offers (offersIn)
    {
        host.clap_version = CLAP_VERSION;
        // Must be set before create_plugin(), because self() casts it back in the callbacks and
        // the plug-in may call the host while it starts. The extension tables are ready too: their
        // initialisers run before this body.
        host.host_data = this;
        host.name = "ZOVRA test host";
        host.vendor = "ZOVRA";
        host.url = "";
        host.version = "1";
        host.get_extension = [] (const clap_host_t* h, const char* id) { return self (h).extension (id); };
        host.request_restart = [] (const clap_host_t*) {};
        host.request_process = [] (const clap_host_t*) {};
        host.request_callback = [] (const clap_host_t*) {}; // as Qtractor: on_main_thread never comes
        const auto* descriptor = factory().get_plugin_descriptor (&factory(), 0);
        plugin = factory().create_plugin (&factory(), &host, descriptor->id);
        if (plugin == nullptr || ! plugin->init (plugin))
            throw std::runtime_error ("the plug-in did not start");
    }

    ~Host()
    {
        // CLAP's order is stop_processing, deactivate, destroy. The first two apply only if
        // activate() went through.
        if (active)
        {
            plugin->stop_processing (plugin);
            plugin->deactivate (plugin);
        }
        plugin->destroy (plugin);
    }

    // Asks the plug-in for one of its extensions, while the private overload without a template
    // answers the plug-in's questions to the host. T must match the id, as the cast cannot check
    // it, and the result is null if the plug-in lacks the extension.
    template <typename T>
    const T* extension (const char* id) const
    {
        return static_cast<const T*> (plugin->get_extension (plugin, id));
    }

    const clap_plugin_params_t& params() const { return *extension<clap_plugin_params_t> (CLAP_EXT_PARAMS); }

    // Call this before processing. The sample rate is fixed at 48000, and blocks may hold from 1
    // to maxFrames frames.
    void activate (int maxFrames)
    {
        if (! plugin->activate (plugin, 48000.0, 1, (std::uint32_t) maxFrames) || ! plugin->start_processing (plugin))
            throw std::runtime_error ("not activated");
        active = true;
    }

    // One block, stereo in and out, in separate buffers.
    Stereo process (const Stereo& in, const InputEvents& events = {}, OutputEvents* out = nullptr)
    {
        Stereo result { std::vector<float> (in[0].size()), std::vector<float> (in[1].size()) };
        process (in, result, events, out);
        return result;
    }

    // Writes into the caller's buffers, which must already hold as many frames as the input; the
    // overload above sizes them itself. The const_cast is there because CLAP uses one buffer type,
    // with non-const channel pointers, for input and output.
    void process (const Stereo& in, Stereo& result, const InputEvents& events, OutputEvents* out)
    {
        run ({ const_cast<float*> (in[0].data()), const_cast<float*> (in[1].data()) },
             { result[0].data(), result[1].data() }, (std::uint32_t) in[0].size(), events, out);
    }

    // The host's buffers shared between input and output, as hosts may: the
    // output in the input's place, or crossed (left out where right came in).
    void processInPlace (Stereo& io, bool crossed)
    {
        const InputEvents none;
        run ({ io[0].data(), io[1].data() },
             crossed ? std::array<float*, 2> { io[1].data(), io[0].data() }
                     : std::array<float*, 2> { io[0].data(), io[1].data() },
             (std::uint32_t) io[0].size(), none, nullptr);
    }

private:
    // Both pointer arrays are taken by value and live until the call returns, which data32 relies
    // on. The zeroed clap_process_t leaves transport null, CLAP's way of saying the host has no
    // timeline.
    void run (std::array<float*, 2> inputs, std::array<float*, 2> outputs, std::uint32_t frames,
              const InputEvents& events, OutputEvents* out)
    {
        clap_audio_buffer_t input {}, output {};
        input.data32 = inputs.data();
        input.channel_count = 2;
        output.data32 = outputs.data();
        output.channel_count = 2;
        clap_process_t p {};
        p.steady_time = steadyTime;
        p.frames_count = frames;
        p.audio_inputs = &input;
        p.audio_outputs = &output;
        p.audio_inputs_count = p.audio_outputs_count = 1;
        p.in_events = events.list();
        p.out_events = out != nullptr ? &out->list : &discard.list;
        plugin->process (plugin, &p);
        // Counts frames over the Host's whole life: three blocks of 512 start at 0, 512 and 1024.
        steadyTime += p.frames_count;
        // Without this the sink would fill up over many blocks and begin to refuse events.
        // Clearing keeps the reserved memory.
        discard.sent.clear();
    }

public:
    double value (clap_id id) const
    {
        // If the plug-in does not know the id and leaves v alone, the caller gets this impossible
        // value back.
        double v = -1.0e9;
        params().get_value (plugin, id, &v);
        return v;
    }

    std::vector<unsigned char> save() const
    {
        std::vector<unsigned char> bytes;
        // Each call takes at most 7 bytes and returns how many it took, so a plug-in writing 20
        // bytes must go on with the rest: 7, 7, then 6.
        clap_ostream_t stream { &bytes, [] (const clap_ostream_t* s, const void* data, std::uint64_t size) {
                                   auto& b = *static_cast<std::vector<unsigned char>*> (s->ctx);
                                   const auto* c = static_cast<const unsigned char*> (data);
                                   // A few bytes at a time, as a host writing to a pipe may take them.
                                   const auto n = std::min<std::uint64_t> (size, 7);
                                   b.insert (b.end(), c, c + n);
                                   return (std::int64_t) n;
                               } };
        if (! extension<clap_plugin_state_t> (CLAP_EXT_STATE)->save (plugin, &stream))
            throw std::runtime_error ("save failed");
        return bytes;
    }

    // failAfter: the stream reports an error once that many bytes have been read.
    bool load (const std::vector<unsigned char>& bytes, long failAfter = -1) const
    {
        struct Reader
        {
            const std::vector<unsigned char>& bytes;
            std::size_t at;
            long failAfter;
        } reader { bytes, 0, failAfter };
        // Hands out at most 5 bytes a call. It returns 0 at the end of the data, which is end of
        // file in CLAP, and -1 for an error.
        clap_istream_t stream { &reader, [] (const clap_istream_t* s, void* data, std::uint64_t size) {
                                   auto& r = *static_cast<Reader*> (s->ctx);
                                   // Tested before each read, so the bytes delivered can pass the
                                   // limit: with failAfter 12 and full reads, 15 bytes go out
                                   // before the error.
                                   if (r.failAfter >= 0 && r.at >= (std::size_t) r.failAfter)
                                       return (std::int64_t) -1;
                                   const auto n = std::min<std::uint64_t> (
                                       { size, (std::uint64_t) (r.bytes.size() - r.at), std::uint64_t { 5 } });
                                   // An empty vector may have a null data pointer, which memcpy
                                   // must not be given even for no bytes.
                                   if (n > 0)
                                       std::memcpy (data, r.bytes.data() + r.at, n);
                                   r.at += n;
                                   return (std::int64_t) n;
                               } };
        return extension<clap_plugin_state_t> (CLAP_EXT_STATE)->load (plugin, &stream);
    }

    // The host's main loop for a while: waits on the plug-in's descriptors,
    // fires its timers when due.
    void runMainLoop (std::chrono::milliseconds span)
    {
        using clock = std::chrono::steady_clock;
        const auto end = clock::now() + span;
        do
        {
            // Sleep until the earliest timer or the end of the span, whichever comes first.
            auto wake = end;
            for (const auto& [id, t] : timers)
                wake = std::min (wake, t.due);
            // A copy of the map's entries, so on_fd may register or unregister descriptors while
            // the results are walked.
            std::vector<pollfd> watched;
            for (const auto& [fd, flags] : fds)
                watched.push_back ({ fd, (short) ((flags & zovraClapFdRead) != 0 ? POLLIN : 0), 0 });
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds> (wake - clock::now()).count();
            // A negative timeout would make poll() wait without limit, so an overdue timer gives
            // 0. Fractions of a millisecond are cut off: with 0.6 ms left poll() returns at once
            // and the loop goes round again.
            poll (watched.data(), watched.size(), (int) std::max<long long> (0, wait));
            for (const auto& w : watched)
                if (w.revents != 0)
                {
                    ++fdCalls;
                    extension<zovra_clap_plugin_posix_fd_support> (zovraClapExtPosixFdSupport)
                        ->on_fd (plugin, w.fd, zovraClapFdRead);
                }
            const auto now = clock::now();
            for (auto& [id, t] : timers)
                if (t.due <= now)
                {
                    // Set before the callback, which may unregister this very timer and so destroy
                    // t. Counting from now, and not from the old due time, keeps a late timer from
                    // firing several times in a row to catch up.
                    t.due = now + t.period;
                    ++timerCalls;
                    extension<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT)->on_timer (plugin, id);
                    break; // the map may have changed
                }
        } while (std::chrono::steady_clock::now() < end);
    }

    const clap_plugin_t* plugin = nullptr;
    struct Timer
    {
        std::chrono::milliseconds period;
        std::chrono::steady_clock::time_point due;
    };
    std::map<clap_id, Timer> timers;
    std::map<int, std::uint32_t> fds;
    // Counters for tests to read. A flush request is only counted: the test has to call flush()
    // itself.
    int flushRequests = 0, rescans = 0, timerCalls = 0, fdCalls = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resizeRequests;

private:
    static Host& self (const clap_host_t* h) { return *static_cast<Host*> (h->host_data); }

    // Params and gui are always offered, timers and descriptors as Offers says, and any other id
    // gets null. The pointers lead to members, so they are valid as long as the Host is.
    const void* extension (const char* id)
    {
        if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
            return &hostParams;
        if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)
            return offers.timers ? &hostTimers : nullptr;
        if (std::strcmp (id, zovraClapExtPosixFdSupport) == 0)
            return offers.descriptors ? &hostFds : nullptr;
        if (std::strcmp (id, CLAP_EXT_GUI) == 0)
            return &hostGui;
        return nullptr;
    }

    Offers offers;
    clap_host_t host {};
    bool active = false;
    std::int64_t steadyTime = 0;
    OutputEvents discard;
    // Counts up and is not handed back when a timer is unregistered, so an old id does not come to
    // mean a newer timer.
    clap_id nextTimer = 1;

    clap_host_params_t hostParams { [] (const clap_host_t* h, clap_param_rescan_flags) { ++self (h).rescans; },
                                    [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
                                    [] (const clap_host_t* h) { ++self (h).flushRequests; } };
    clap_host_timer_support_t hostTimers {
        [] (const clap_host_t* h, std::uint32_t period, clap_id* id) {
        auto& s = self (h);
        *id = s.nextTimer++;
        // A period of 0 becomes 1 ms; otherwise the timer would be due again the moment it had
        // fired.
        const auto ms = std::chrono::milliseconds (std::max<std::uint32_t> (period, 1));
        s.timers[*id] = { ms, std::chrono::steady_clock::now() + ms };
        return true;
        },
        [] (const clap_host_t* h, clap_id id) { return self (h).timers.erase (id) == 1; } };
    // Registering a descriptor twice returns false and keeps the first flags; changing them goes
    // through the second callback, which in turn refuses an unknown descriptor.
    zovra_clap_host_posix_fd_support hostFds {
        [] (const clap_host_t* h, int fd, std::uint32_t flags) { return self (h).fds.emplace (fd, flags).second; },
        [] (const clap_host_t* h, int fd, std::uint32_t flags) {
        auto& f = self (h).fds;
        const auto it = f.find (fd);
        if (it == f.end())
            return false;
        it->second = flags;
        return true;
        },
        [] (const clap_host_t* h, int fd) { return self (h).fds.erase (fd) == 1; } };
    // A resize request is recorded and accepted, but nothing is resized here. Requests to show or
    // hide the window are refused.
    clap_host_gui_t hostGui { [] (const clap_host_t*) {},
                              [] (const clap_host_t* h, std::uint32_t w, std::uint32_t hh) {
        self (h).resizeRequests.emplace_back (w, hh);
        return true;
                             },
                              [] (const clap_host_t*) { return false; }, [] (const clap_host_t*) { return false; },
                              [] (const clap_host_t*, bool) {} };
};
} // namespace claptest
