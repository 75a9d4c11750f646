// What an LV2 costs a host process while it sits instantiated and activated
// but is never run: CPU time and context switches of the whole process, so
// any thread the plug-in started counts. A plug-in that starts no thread
// shows (close to) zero. Plain lilv, nothing of the framework.
//
//   lv2_idle [BUNDLE_DIR URI] [--instances N] [--seconds S]
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <sys/resource.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// Loads one LV2 bundle through lilv, connects the ports of N instances, activates them, sleeps,
// and prints the CPU share and context switch rates of the process over that sleep. main drives it
// in order: arguments, features, world and plug-in, instances with their port buffers, activation,
// then the span between two rusage readings. UridMap numbers URIs for host and plug-in alike,
// while Instance, World and Node free what lilv handed out. Locals die in reverse order, so the
// instances go before the nodes, the world and the URID map they depend on.
constexpr double sampleRate = 48000.0;
constexpr int32_t blockLength = 512;
constexpr size_t atomCapacity = 8192; // bytes per atom port

// Plug-ins may map from any of their threads.
struct UridMap
{
    // Guards both containers below, which must grow together: uris has one entry per id handed
    // out.
    std::mutex mutex;
    std::unordered_map<std::string, LV2_URID> ids;
    std::vector<const char*> uris; // keys of ids, which a node-based map keeps in place

    LV2_URID map (const char* uri)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // The candidate id is one past the count, so ids start at 1 and 0 stays free, which LV2
        // reserves as invalid. With three URIs known, a new one gets 4 and lands in uris[3]; a
        // known URI changes nothing and returns its old id.
        const auto found = ids.emplace (uri, (LV2_URID) uris.size() + 1);
        if (found.second)
            uris.push_back (found.first->first.c_str());
        return found.first->second;
    }

    // Looks the id up by position, so id 4 is uris[3]; 0 and ids not handed out yet give null.
    const char* unmap (LV2_URID id)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return id >= 1 && id <= uris.size() ? uris[id - 1] : nullptr;
    }

    // Both features carry this as their handle, so a UridMap has to stay at one address once a
    // plug-in has seen them. The lambdas capture nothing, which lets them convert to the plain C
    // function pointers LV2 expects.
    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle h, const char* uri)
                              { return static_cast<UridMap*> (h)->map (uri); } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id)
                                  { return static_cast<UridMap*> (h)->unmap (id); } };
};

// Every port gets a buffer of its own, as a host that could run it would give.
struct Instance
{
    LilvInstance* lilv = nullptr;
    // Sized once before a port is connected: ports hold pointers into it, and a reallocation would
    // leave them dangling.
    std::vector<float> controls;
    // The outer vector may grow between connections, because moving an inner vector keeps its heap
    // block and so the address a port was given.
    std::vector<std::vector<float>> audio;
    std::vector<std::vector<uint64_t>> atoms; // 64-bit words: atoms are 8-byte aligned

    // The body runs before the members are destroyed, so the plug-in is gone before the buffers
    // its ports point to.
    ~Instance()
    {
        if (lilv != nullptr)
            lilv_instance_free (lilv);
    }
};

// Sole owner of the lilv world; copying is deleted because a second owner would free it twice.
struct World
{
    LilvWorld* world = lilv_world_new();
    World() = default;
    ~World() { lilv_world_free (world); }
    World (const World&) = delete;
    World& operator= (const World&) = delete;
};

// For nodes the caller must free, such as those from lilv_new_uri. A node borrowed from a lilv
// collection must not be wrapped, or it would be freed twice.
struct Node
{
    LilvNode* node;
    explicit Node (LilvNode* n) : node (n) {}
    ~Node() { lilv_node_free (node); }
    Node (const Node&) = delete;
    Node& operator= (const Node&) = delete;
};

// Status 1 stands for a bundle or plug-in that cannot be used. std::exit skips the destructors of
// main's locals.
[[noreturn]] void fail (const std::string& message)
{
    std::fprintf (stderr, "lv2_idle: %s\n", message.c_str());
    std::exit (1);
}

// Status 2 sets a bad command line apart from a failed load; --help ends here too.
[[noreturn]] void usage (const char* message)
{
    std::fprintf (stderr, "lv2_idle: %s\nusage: lv2_idle BUNDLE_DIR URI [--instances N] [--seconds S]\n", message);
#ifdef ZOVRA_LV2_PATH
    std::fprintf (stderr, "without BUNDLE_DIR URI: <" ZOVRA_LV2_URI "> in " ZOVRA_LV2_PATH "\n");
#endif
    std::exit (2);
}

// One overload per unit: rusage times come in microseconds, clock_gettime in nanoseconds.
double seconds (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1e-6; }
double seconds (const timespec& t) { return (double) t.tv_sec + (double) t.tv_nsec * 1e-9; }

// Skips the 8 characters of "Threads:" and lets atoi pass over the blanks before the number. Gives
// -1 if the file cannot be read or has no such line.
int threadsInProcess()
{
    std::ifstream status ("/proc/self/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind ("Threads:", 0) == 0)
            return std::atoi (line.c_str() + 8);
    return -1;
}

// The deadline is absolute, so a sleep resumed after a signal does not run longer. clock_nanosleep
// returns its error code directly instead of setting errno.
void sleepUntil (const timespec& deadline)
{
    while (clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR)
    {
    }
}
} // namespace

int main (int argc, char** argv)
{
    std::vector<std::string> positional;
    long instances = 1;
    double span = 10.0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--instances" || arg == "--seconds")
        {
            // Checked before argv[++i] consumes the value, which would otherwise be the null that
            // ends argv.
            if (i + 1 == argc)
                usage ((arg + " needs a value").c_str());
            char* end = nullptr;
            const char* value = argv[++i];
            if (arg == "--instances")
                instances = std::strtol (value, &end, 10);
            else
                span = std::strtod (value, &end);
            // Rejects text without a number and trailing characters, as in "5x". Both limits can
            // be tested for either option, since the other variable already holds a valid value.
            // Writing ! (span > 0.0) also turns away NaN, which a plain span <= 0.0 would let
            // through.
            if (end == value || *end != '\0' || instances < 1 || instances > 10000 || ! (span > 0.0)
                || span > 86400.0)
                usage ((arg + " " + value + " is out of range").c_str());
        }
        else if (arg == "-h" || arg == "--help")
            usage ("measures an LV2 that is activated and never run");
        else if (arg.rfind ("--", 0) == 0)
            usage (("unknown option " + arg).c_str());
        else
            positional.push_back (arg);
    }
#ifdef ZOVRA_LV2_PATH
    // The built-in pair steps in only when neither argument is given; a lone one still ends in the
    // usage message below.
    if (positional.empty())
        positional = { ZOVRA_LV2_PATH, ZOVRA_LV2_URI };
#endif
    if (positional.size() != 2)
        usage ("give a bundle folder and a plug-in URI");

    char resolved[PATH_MAX];
    if (realpath (positional[0].c_str(), resolved) == nullptr)
        fail ("no bundle at " + positional[0] + ": " + std::strerror (errno));
    std::string folder = resolved;
    folder += '/'; // lilv resolves manifest.ttl against the bundle URI, which needs its trailing slash

    // Declared ahead of the world and the instances so that it outlives them: the plug-in keeps
    // the handle to it.
    UridMap urids;
    // An option stores only the address of its value, so whatever is passed as value must live as
    // long as the instances.
    const auto option = [&urids] (const char* key, const char* type, uint32_t size, const void* value)
    { return LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, urids.map (key), size, urids.map (type), value }; };
    const float rate = (float) sampleRate;
    // The entry with key 0 and a null value ends the array, as the options have no separate count.
    const LV2_Options_Option options[] {
        option (LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, sizeof blockLength, &blockLength),
        option (LV2_BUF_SIZE__nominalBlockLength, LV2_ATOM__Int, sizeof blockLength, &blockLength),
        option (LV2_PARAMETERS__sampleRate, LV2_ATOM__Float, sizeof rate, &rate),
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
    };
    // The bounded block length feature is a bare promise and carries no data. The const_cast is
    // needed because a feature's data is a non-const void pointer.
    const LV2_Feature mapF { LV2_URID__map, &urids.mapFeature }, unmapF { LV2_URID__unmap, &urids.unmapFeature },
        optionsF { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) },
        boundedF { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] { &mapF, &unmapF, &optionsF, &boundedF, nullptr };

    const World lilv; // outlives the nodes and instances below
    LilvWorld* world = lilv.world;
    // That bundle alone: through LV2_PATH a copy installed elsewhere could be the one loaded.
    const Node bundle (lilv_new_file_uri (world, nullptr, folder.c_str()));
    lilv_world_load_bundle (world, bundle.node);
    const Node uri (lilv_new_uri (world, positional[1].c_str()));
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri.node);
    if (plugin == nullptr)
        fail ("no plug-in <" + positional[1] + "> in " + folder);

    // Name a missing feature rather than leave the plug-in to refuse silently.
    LilvNodes* required = lilv_plugin_get_required_features (plugin);
    LILV_FOREACH (nodes, i, required)
    {
        const std::string needed = lilv_node_as_uri (lilv_nodes_get (required, i));
        // The loop below also visits the null that ends the feature list, hence the null test
        // before the URI is read.
        bool offered = false;
        for (const auto* feature : features)
            offered = offered || (feature != nullptr && needed == feature->URI);
        if (! offered)
            fail ("<" + positional[1] + "> requires <" + needed + ">, which this host does not offer");
    }
    lilv_nodes_free (required);

    const Node controlClass (lilv_new_uri (world, LV2_CORE__ControlPort)),
        atomClass (lilv_new_uri (world, LV2_ATOM__AtomPort)), inputClass (lilv_new_uri (world, LV2_CORE__InputPort));
    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    std::vector<float> defaults (numPorts), minimums (numPorts);
    // Ports that declare no value come back as NaN, which the control branch below tests for.
    // Maximums are not needed, hence the null.
    lilv_plugin_get_port_ranges_float (plugin, minimums.data(), nullptr, defaults.data());
    const LV2_URID sequenceType = urids.map (LV2_ATOM__Sequence), chunkType = urids.map (LV2_ATOM__Chunk);

    // Held by pointer so that each Instance keeps one owner and is not copied when the vector
    // grows, which would free its plug-in twice.
    std::vector<std::unique_ptr<Instance>> all;
    for (long n = 0; n < instances; ++n)
    {
        auto instance = std::make_unique<Instance>();
        instance->lilv = lilv_plugin_instantiate (plugin, sampleRate, features);
        if (instance->lilv == nullptr)
            fail ("cannot instantiate <" + positional[1] + "> (instance " + std::to_string (n + 1) + ")");

        instance->controls.assign (numPorts, 0.0f);
        for (uint32_t p = 0; p < numPorts; ++p)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, p);
            const bool isInput = lilv_port_is_a (plugin, port, inputClass.node);
            void* data = nullptr;
            if (lilv_port_is_a (plugin, port, controlClass.node))
            {
                // A port without a default starts at its minimum, as hosts do; without either, at 0.
                float value = defaults[p];
                // With no default and a minimum of 20 the control starts at 20; a NaN minimum as
                // well gives 0.
                if (std::isnan (value))
                    value = std::isnan (minimums[p]) ? 0.0f : minimums[p];
                instance->controls[p] = isInput ? value : 0.0f;
                data = &instance->controls[p];
            }
            else if (lilv_port_is_a (plugin, port, atomClass.node))
            {
                // 8192 bytes make 1024 words of 8 bytes.
                instance->atoms.emplace_back (atomCapacity / sizeof (uint64_t), 0);
                auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (instance->atoms.back().data());
                // An empty sequence in; an output tells its capacity, as LV2 atom ports expect.
                sequence->atom.type = isInput ? sequenceType : chunkType;
                // An atom's size leaves out its own 8-byte header: an empty sequence counts just
                // its 8-byte body, and an output offers 8192 - 8 = 8184 bytes.
                sequence->atom.size = isInput ? (uint32_t) sizeof (LV2_Atom_Sequence_Body)
                                              : (uint32_t) (atomCapacity - sizeof (LV2_Atom));
                data = sequence;
            }
            else
            {
                // Audio, CV and anything unknown: a zeroed block, generous enough for either.
                instance->audio.emplace_back ((size_t) blockLength * 4, 0.0f);
                data = instance->audio.back().data();
            }
            lilv_instance_connect_port (instance->lilv, p, data);
        }
        all.push_back (std::move (instance));
    }
    // Activation waits until all instances exist and are connected, so the setup work falls before
    // the measured span.
    for (auto& instance : all)
        lilv_instance_activate (instance->lilv);

    rusage before {}, after {};
    timespec start {}, end {};
    getrusage (RUSAGE_SELF, &before);
    clock_gettime (CLOCK_MONOTONIC, &start);

    // Builds start + span with tv_nsec below one second, as clock_nanosleep demands. A span of
    // 2.75 s from a start at .4 s gives 1150000000 ns, carried to one more second and 150000000
    // ns. Both parts are under a second, so one carry is enough.
    timespec deadline = start;
    const double whole = std::floor (span);
    deadline.tv_sec += (time_t) whole;
    deadline.tv_nsec += (long) ((span - whole) * 1e9);
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    sleepUntil (deadline);

    clock_gettime (CLOCK_MONOTONIC, &end);
    getrusage (RUSAGE_SELF, &after);
    // Counted while the instances are still activated, since deactivating may end threads.
    const int threads = threadsInProcess();

    for (auto& instance : all)
        lilv_instance_deactivate (instance->lilv);

    // Rates use the measured time, not the requested span, so a late wake-up does not inflate
    // them.
    const double wall = seconds (end) - seconds (start);
    // User plus system time summed over all threads: 0.05 s of CPU in 10 s prints 0.50 %, and
    // several busy threads can exceed 100 %.
    const double cpu = (seconds (after.ru_utime) + seconds (after.ru_stime)) - (seconds (before.ru_utime) + seconds (before.ru_stime));
    // A voluntary switch is a thread that blocks, so a timer thread waking 60 times a second shows
    // up as roughly 60 /s here even when its CPU time is tiny. Involuntary ones are preemptions.
    const double voluntary = (double) (after.ru_nvcsw - before.ru_nvcsw) / wall;
    const double involuntary = (double) (after.ru_nivcsw - before.ru_nivcsw) / wall;
    std::printf ("cpu %.2f %%  voluntary %.1f /s  involuntary %.1f /s  (%ld instance%s, %g s, %d thread%s)\n",
                 100.0 * cpu / wall, voluntary, involuntary, instances, instances == 1 ? "" : "s", span, threads,
                 threads == 1 ? "" : "s");
    return 0;
}
