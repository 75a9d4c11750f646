// The built .clap's process() on the audio thread, with the window open in a
// bare Xlib parent and the host's main loop running it between blocks: with
// every parameter moved and modulated on every block, through the awkward
// values too, it neither touches the heap nor locks, waits, sleeps or posts.
#include "AllocationCounter.h"
#include "BlockingCallCounter.h"
#include "ClapWindowSession.h"
#include "formats/clap/ClapParameters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

using claptest::Host;
using namespace std::chrono_literals;

namespace
{
constexpr int blocks = 300;
constexpr int frames = 64; // Qtractor's block

// Fills the list with one value and one modulation event per parameter at frames 0, 17 and 63, the
// last frame of the block. Time is the outer loop so that the events come out in time order, as
// CLAP requires.
void moveEverything (claptest::InputEvents& events, int block)
{
    events.clear();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (std::uint32_t at : { 0u, 17u, 63u })
        for (std::size_t i = 0; i < wid::parameters::count; ++i)
        {
            const auto& d = wid::parameters::table[i];
            const double awkward[] { d.minimum,
                                     d.maximum,
                                     d.defaultValue,
                                     -1.0e9,
                                     1.0e9,
                                     nan,
                                     d.minimum + (d.maximum - d.minimum) * (double) (block % 7) / 7.0 };
            const auto id = clap::idOf (wid::parameters::idAt (i));
            // The index shifts with block, parameter and frame. In block 1, parameter 0 at frame
            // 17 takes entry 18 % 7 = 4, which is 1.0e9, and parameter 1 takes entry 5, the NaN.
            events.value (at, id, awkward[((std::size_t) block + i + at) % std::size (awkward)]);
            events.modulation (at, id, awkward[((std::size_t) block + 2 * i + at) % std::size (awkward)] * 0.1);
        }
}
} // namespace

TEST (ClapRealtime, ProcessWithTheWindowOpenNeitherAllocatesNorBlocks)
{
    claptest::useFreshSettingsFolder();
    for (const auto offers : { Host::Offers { true, true }, Host::Offers { false, false } })
    {
        SCOPED_TRACE (offers.timers ? "the host's main loop" : "our own thread");
        ParentWindow parent (1300, 700);
        ASSERT_TRUE (parent.isOpen()) << "needs an X display";
        Host host (offers);
        host.activate (frames);
        claptest::WindowSession window (host, parent);
        host.runMainLoop (100ms);

        const claptest::Stereo in { std::vector<float> (frames, 0.25f), std::vector<float> (frames, -0.125f) };
        claptest::Stereo out { std::vector<float> (frames), std::vector<float> (frames) };
        // Shared by both threads without a lock: the main thread refills it before storing go, and
        // the audio thread reads it only once go reaches that block.
        claptest::InputEvents events;
        claptest::OutputEvents sent;
        long heap = 0, blocking = 0;
        std::string names;
        std::atomic<int> go { 0 }, done { 0 };
        std::thread audio ([&] {
            for (int block = 1; block <= blocks; ++block)
            {
                while (go.load() < block)
                    std::this_thread::yield();
                // Counting covers process() alone. The spin on go, the copy of the names and the
                // clearing of the sent events stay outside it, since they may yield or touch the
                // heap themselves.
                allocation::arm();
                blocking::arm();
                host.process (in, out, events, &sent);
                blocking::disarm();
                allocation::disarm();
                heap += allocation::count();
                blocking += blocking::count();
                if (names.empty())
                    names = blocking::names();
                sent.sent.clear();
                done.store (block);
            }
        });
        for (int block = 1; block <= blocks; ++block)
        {
            moveEverything (events, block);
            go.store (block);
            // The list must not be refilled until the audio thread has finished with it. The
            // host's main loop then gets its turn while that thread spins on go.
            while (done.load() < block)
                std::this_thread::yield();
            host.runMainLoop (1ms);
        }
        // The totals and names are plain variables written by the audio thread, so they may be
        // read only after the join.
        audio.join();
        EXPECT_EQ (heap, 0);
        EXPECT_EQ (blocking, 0) << names;
    }
}
