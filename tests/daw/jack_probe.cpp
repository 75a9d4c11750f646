// jack_probe: plays independent white noise on two JACK outputs, records two
// JACK inputs and prints, once per window, how the side (L-R) and the mono sum
// (L+R) of what came back compare with what went out.
//
//   jack_probe [-n NAME] [-s SECONDS] [-w WINDOW_SECONDS]
//              PLAY_TO_L PLAY_TO_R RECORD_FROM_L RECORD_FROM_R
//   e.g. jack_probe jalv:audio_in_1 jalv:audio_in_2 jalv:audio_out_1 jalv:audio_out_2
//
// One line per window on stdout, flushed:
//   window N side RATIO mono RATIO xruns X
// where side = rms(L-R recorded) / rms(L-R played) over the window, mono the
// same for L+R, and X the xruns JACK reported during the window. The graph
// may delay the recording by a period (the probe feeds itself through the
// host) and the plug-in by its latency, so windows compare RMS, not samples:
// for stationary noise that is independent of any delay. Runs until SIGINT or
// SIGTERM, or for SECONDS; exits 1 on a JACK error.
#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

namespace
{

struct Window
{
    std::uint64_t index;
    double side;
    double mono;
    std::uint32_t xruns;
};

struct Probe
{
    jack_client_t* client = nullptr;
    jack_port_t* out[2] = {};
    jack_port_t* in[2] = {};
    jack_ringbuffer_t* results = nullptr;
    // Seeded apart so the two channels are uncorrelated: L-R and L+R then carry equal power.
    std::mt19937 noise[2] = { std::mt19937 (0x5EED1u), std::mt19937 (0x5EED2u) };
    std::uniform_real_distribution<float> amplitude { -0.5f, 0.5f };
    std::uint64_t windowFrames = 24000;
    // Accumulators, touched by the process thread only.
    double playedSide = 0, playedMono = 0, recordedSide = 0, recordedMono = 0;
    std::uint64_t framesInWindow = 0, windowIndex = 0;
    std::uint32_t xrunsAtWindowStart = 0;
    std::atomic<bool> connected { false };
    std::atomic<std::uint32_t> xruns { 0 };
    std::atomic<bool> serverGone { false };
};

std::atomic<bool> stopRequested { false };

void onSignal (int) { stopRequested = true; }

int onXrun (void* arg)
{
    static_cast<Probe*> (arg)->xruns.fetch_add (1);
    return 0;
}

void onShutdown (void* arg) { static_cast<Probe*> (arg)->serverGone = true; }

int process (jack_nframes_t frames, void* arg)
{
    auto& p = *static_cast<Probe*> (arg);
    auto* outL = static_cast<float*> (jack_port_get_buffer (p.out[0], frames));
    auto* outR = static_cast<float*> (jack_port_get_buffer (p.out[1], frames));
    const auto* inL = static_cast<const float*> (jack_port_get_buffer (p.in[0], frames));
    const auto* inR = static_cast<const float*> (jack_port_get_buffer (p.in[1], frames));
    // Until every connection exists the recording is silence: measure nothing then.
    const bool measuring = p.connected.load (std::memory_order_acquire);
    for (jack_nframes_t i = 0; i < frames; ++i)
    {
        const float l = p.amplitude (p.noise[0]);
        const float r = p.amplitude (p.noise[1]);
        outL[i] = l;
        outR[i] = r;
        if (measuring)
        {
            const double ps = double (l) - r, pm = double (l) + r;
            const double rs = double (inL[i]) - inR[i], rm = double (inL[i]) + inR[i];
            p.playedSide += ps * ps;
            p.playedMono += pm * pm;
            p.recordedSide += rs * rs;
            p.recordedMono += rm * rm;
        }
    }
    if (! measuring)
        return 0;
    p.framesInWindow += frames;
    if (p.framesInWindow >= p.windowFrames)
    {
        const std::uint32_t x = p.xruns.load();
        const Window w { p.windowIndex++, std::sqrt (p.recordedSide / p.playedSide),
                         std::sqrt (p.recordedMono / p.playedMono), x - p.xrunsAtWindowStart };
        if (jack_ringbuffer_write_space (p.results) >= sizeof w)
            jack_ringbuffer_write (p.results, reinterpret_cast<const char*> (&w), sizeof w);
        p.xrunsAtWindowStart = x;
        p.playedSide = p.playedMono = p.recordedSide = p.recordedMono = 0;
        p.framesInWindow = 0;
    }
    return 0;
}

[[noreturn]] void usage (const char* argv0)
{
    std::fprintf (stderr,
                  "usage: %s [-n NAME] [-s SECONDS] [-w WINDOW_SECONDS] "
                  "PLAY_TO_L PLAY_TO_R RECORD_FROM_L RECORD_FROM_R\n",
                  argv0);
    std::exit (2);
}

} // namespace

int main (int argc, char** argv)
{
    std::string name = "jack_probe";
    double seconds = 0, windowSeconds = 0.5;
    const char* ports[4] = {};
    int positional = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if ((a == "-n" || a == "-s" || a == "-w") && i + 1 < argc)
        {
            const char* v = argv[++i];
            if (a == "-n")
                name = v;
            else if (a == "-s")
                seconds = std::atof (v);
            else
                windowSeconds = std::atof (v);
        }
        else if (a.size() > 1 && a[0] == '-')
        {
            usage (argv[0]);
        }
        else if (positional < 4)
        {
            ports[positional++] = argv[i];
        }
        else
        {
            usage (argv[0]);
        }
    }
    if (positional != 4 || windowSeconds <= 0)
        usage (argv[0]);

    Probe p;
    jack_status_t status {};
    p.client = jack_client_open (name.c_str(), JackNoStartServer, &status);
    if (! p.client)
    {
        std::fprintf (stderr, "jack_probe: cannot open a JACK client (status 0x%x)\n", unsigned (status));
        return 1;
    }
    p.windowFrames = std::uint64_t (windowSeconds * jack_get_sample_rate (p.client));
    p.results = jack_ringbuffer_create (256 * sizeof (Window));
    const char* names[4] = { "out_1", "out_2", "in_1", "in_2" };
    for (int i = 0; i < 4; ++i)
    {
        jack_port_t* port = jack_port_register (p.client, names[i], JACK_DEFAULT_AUDIO_TYPE,
                                                i < 2 ? JackPortIsOutput : JackPortIsInput, 0);
        if (! port)
        {
            std::fprintf (stderr, "jack_probe: cannot register port %s\n", names[i]);
            return 1;
        }
        (i < 2 ? p.out[i] : p.in[i - 2]) = port;
    }
    jack_set_process_callback (p.client, process, &p);
    jack_set_xrun_callback (p.client, onXrun, &p);
    jack_on_shutdown (p.client, onShutdown, &p);
    std::signal (SIGINT, onSignal);
    std::signal (SIGTERM, onSignal);
    if (jack_activate (p.client) != 0)
    {
        std::fprintf (stderr, "jack_probe: cannot activate the client\n");
        return 1;
    }
    for (int i = 0; i < 4; ++i)
    {
        // JACK may have changed the client's name: take the port's full name from it.
        const char* own = jack_port_name (i < 2 ? p.out[i] : p.in[i - 2]);
        const int rc = i < 2 ? jack_connect (p.client, own, ports[i]) : jack_connect (p.client, ports[i], own);
        if (rc != 0 && rc != EEXIST)
        {
            std::fprintf (stderr, "jack_probe: cannot connect %s and %s\n", own, ports[i]);
            jack_client_close (p.client);
            return 1;
        }
    }
    p.connected.store (true, std::memory_order_release);
    std::fprintf (stderr, "jack_probe: connected, %.0f Hz, window %llu frames\n",
                  double (jack_get_sample_rate (p.client)), static_cast<unsigned long long> (p.windowFrames));

    const auto start = std::chrono::steady_clock::now();
    while (! stopRequested)
    {
        Window w;
        while (jack_ringbuffer_read_space (p.results) >= sizeof w)
        {
            jack_ringbuffer_read (p.results, reinterpret_cast<char*> (&w), sizeof w);
            std::printf ("window %llu side %.5f mono %.5f xruns %u\n", static_cast<unsigned long long> (w.index),
                         w.side, w.mono, w.xruns);
            std::fflush (stdout);
        }
        if (p.serverGone)
        {
            std::fprintf (stderr, "jack_probe: the JACK server went away\n");
            return 1; // the client is no longer valid: nothing to close
        }
        if (seconds > 0 && std::chrono::steady_clock::now() - start >= std::chrono::duration<double> (seconds))
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    jack_deactivate (p.client);
    jack_client_close (p.client);
    jack_ringbuffer_free (p.results);
    return 0;
}
