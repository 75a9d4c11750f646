// The LV2 wrapper's run() on the audio thread: whatever the host's controls do
// (all of them moving at once, out of range, not a number), with or without the
// editor open, it neither touches the heap nor locks, waits, sleeps or posts.
#include "AllocationCounter.h"
#include "BlockingCallCounter.h"
#include "Lv2Fixture.h"
#include "ParentWindow.h"
#include "formats/lv2/Lv2Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using lv2test::HostedInstance;
using wid::parameters::Id;

namespace
{
constexpr int blocks = 200;

// Every control moves on every block, through the awkward values too.
void moveEveryControl (HostedInstance& host, int block)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t i = 0; i < wid::parameters::count; ++i)
    {
        const auto& d = wid::parameters::table[i];
        const float awkward[] = { d.minimum,
                                  d.maximum,
                                  d.defaultValue,
                                  -1.0e9f,
                                  1.0e9f,
                                  nan,
                                  d.minimum + (d.maximum - d.minimum) * (float) (block % 7) / 7.0f };
        host.controls[i] = awkward[((std::size_t) block + i) % std::size (awkward)];
    }
}

struct Counts
{
    long heap = 0, blocking = 0;
    std::string blockingNames;
};

// Runs the blocks on an audio thread of their own, counting only inside run();
// between blocks the host's UI thread does betweenBlocks (an open window's idle).
template <typename BetweenBlocks>
Counts runOnAudioThread (HostedInstance& host, BetweenBlocks&& betweenBlocks)
{
    Counts counts;
    std::atomic<int> go { 0 }, done { 0 };
    std::thread audio ([&] {
        for (int block = 1; block <= blocks; ++block)
        {
            while (go.load() < block)
                std::this_thread::yield();
            allocation::arm();
            blocking::arm();
            host.run();
            blocking::disarm();
            allocation::disarm();
            counts.heap += allocation::count();
            counts.blocking += blocking::count();
            if (counts.blockingNames.empty())
                counts.blockingNames = blocking::names();
            done.store (block);
        }
    });
    for (int block = 1; block <= blocks; ++block)
    {
        moveEveryControl (host, block);
        go.store (block);
        while (done.load() < block)
            std::this_thread::yield();
        betweenBlocks();
    }
    audio.join();
    return counts;
}
} // namespace

TEST (Lv2Realtime, RunWithEveryControlMovingNeitherAllocatesNorBlocks)
{
    HostedInstance host;
    host.run();
    const auto counts = runOnAudioThread (host, [] {});
    EXPECT_EQ (counts.heap, 0);
    EXPECT_EQ (counts.blocking, 0) << counts.blockingNames;
}

// With the editor open its controls listen to every parameter, and the
// framework's attachments post a message for each change they hear.
TEST (Lv2Realtime, RunWithTheEditorOpenNeitherAllocatesNorBlocks)
{
    ParentWindow parent (1300, 700);
    ASSERT_TRUE (parent.isOpen()) << "needs an X display";
    HostedInstance host;
    host.run();
    lv2::HostUi ui;
    ui.parent = parent.handle();
    lv2::Window window (host.instance, ui);
    window.idle();

    const auto counts = runOnAudioThread (host, [&window] { window.idle(); });
    EXPECT_EQ (counts.heap, 0);
    EXPECT_EQ (counts.blocking, 0) << counts.blockingNames;

    // What run() took reached the parameters' listeners from the UI thread.
    window.idle();
    for (std::size_t i = 0; i < wid::parameters::count; ++i)
    {
        const auto id = wid::parameters::idAt (i);
        EXPECT_EQ (host.heard (id), host.parameter (id)) << wid::parameters::table[i].id;
    }
}

// The strip's picture takes memory only when its size changes.
TEST (Lv2Realtime, TheInlinePictureAllocatesOnlyWhenItsSizeChanges)
{
    HostedInstance host;
    for (int i = 0; i < 8; ++i)
        host.run();
    ASSERT_NE (host.instance.renderInline (80, 112), nullptr);
    allocation::arm();
    for (int i = 0; i < 5; ++i)
    {
        host.run();
        host.instance.renderInline (80, 112);
    }
    allocation::disarm();
    EXPECT_EQ (allocation::count(), 0);
}
