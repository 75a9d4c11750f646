// The VST3's process() on a host's audio thread, counted from inside: with the
// parameters moving through IParameterChanges and the editor open or not, it
// neither touches the heap nor waits, sleeps or posts; the only locks are the
// framework wrapper's own (see "Locks per block in the VST3" in BENCHMARKS.md).
// The wrapper frees a null pointer once a block (its buffer view of the host's
// channels owns no memory); the C library returns from that at once, so it is
// reported, not counted as heap use.
#include "AllocationCounter.h"
#include "BlockingCallCounter.h"
#include "Vst3Fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>

using namespace vst3host;

namespace
{
constexpr int blockSize = 512;

struct Counts
{
    long blocks = 0, heap = 0, nullFrees = 0, locks = 0, unlocks = 0, otherBlocking = 0, mostLocksInABlock = 0;
    std::string names;
};

// Runs blocks on an audio thread of their own, counting only inside process()
// and only after the first few (a thread's first calls may set up what it keeps);
// the main thread meanwhile dispatches the run loop, as a DAW's does.
Counts runCounted (Plugin& plugin, int blocks, bool moveAll)
{
    constexpr int unmeasured = 4;
    const auto ids = tableIds (plugin);
    Stereo in (blockSize), out (blockSize);
    ParameterChanges changes;
    Counts counts;
    std::atomic<int> go { 0 }, done { 0 };
    std::thread audio ([&] {
        for (int block = 1; block <= unmeasured + blocks; ++block)
        {
            while (go.load() < block)
                std::this_thread::yield();
            changes.clear();
            if (moveAll)
                for (std::size_t i = 0; i < ids.size(); ++i)
                    changes.set (ids[i], movingValue (i, block));
            fillSignal (in, (long) block * blockSize);

            allocation::arm();
            blocking::arm();
            plugin.process (in.channels, out.channels, blockSize, &changes);
            blocking::disarm();
            allocation::disarm();

            done.store (block);
            if (block <= unmeasured)
                continue;
            const long locks = blocking::locks(), unlocks = blocking::unlocks();
            counts.heap += allocation::count() - allocation::nullFrees();
            counts.nullFrees += allocation::nullFrees();
            counts.locks += locks;
            counts.unlocks += unlocks;
            counts.otherBlocking += blocking::count() - locks - unlocks;
            counts.mostLocksInABlock = std::max (counts.mostLocksInABlock, locks);
            if (counts.names.empty() || blocking::count() - locks - unlocks > 0)
                counts.names = blocking::names();
        }
    });
    for (int block = 1; block <= unmeasured + blocks; ++block)
    {
        go.store (block);
        while (done.load() < block)
            runLoop().dispatch (1);
    }
    audio.join();
    counts.blocks = blocks;
    return counts;
}

struct Case
{
    const char* name;
    bool editorOpen;
    bool moveAll;
};
} // namespace

// The framework's wrapper locks the processor's callback lock once per block,
// and for each parameter that changes, the parameter's listener lock and the
// parameter tree adapter's listener list: nothing of ours may add to that.
TEST (Vst3Realtime, ProcessNeitherAllocatesNorBlocksBeyondTheWrappersOwnLocks)
{
    const Case cases[] {
        { "editor closed, nothing moved", false, false },
        { "editor closed, all 14 moved", false, true },
        { "editor open, nothing moved", true, false },
        { "editor open, all 14 moved", true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Plugin plugin;
        plugin.start (48000.0, blockSize);
        std::optional<HostWindow> window;
        std::optional<View> view;
        if (c.editorOpen)
        {
            window.emplace (panelWidth, panelHeight);
            ASSERT_TRUE (window->isOpen()) << "needs an X display";
            view.emplace (plugin, *window);
            runLoop().run();
        }
        const auto counts = runCounted (plugin, 300, c.moveAll);

        const long allowedLocks = 1 + (c.moveAll ? 2 * (long) wid::parameters::count : 0);
        const auto perBlock = [&counts] (long n) { return (double) n / (double) counts.blocks; };
        std::printf ("[ per block] %-28s %.2f lock pairs (most %ld), %.2f heap calls (and %.2f free (nullptr)), "
                     "%.2f other blocking calls\n",
                     c.name, perBlock (counts.locks), counts.mostLocksInABlock, perBlock (counts.heap),
                     perBlock (counts.nullFrees), perBlock (counts.otherBlocking));
        EXPECT_EQ (counts.heap, 0);
        EXPECT_EQ (counts.otherBlocking, 0) << counts.names;
        EXPECT_EQ (counts.locks, counts.unlocks);
        EXPECT_LE (counts.mostLocksInABlock, allowedLocks) << counts.names;
        view.reset();
    }
}

// A host may hand over more samples than it prepared for: the plug-in works
// through them in prepared-size pieces, as if it had been given those pieces.
// Off by default: through the VST3 such a block never reaches the plug-in's own
// code intact. The framework's wrapper copies the host's channels into scratch
// buffers sized at setupProcessing (ClientBufferMapperData in juce_VST3Common.h)
// and writes past them (valgrind: an invalid write 0 bytes after a 2,112-byte
// block, then a crash in free when the component is released). VST3 hosts may
// not exceed maxSamplesPerBlock, so none should send one; run it with
// --gtest_also_run_disabled_tests under valgrind to see.
TEST (Vst3Realtime, DISABLED_ABlockLongerThanPreparedSoundsLikeItsPreparedSizePieces)
{
    constexpr int prepared = 256, pieces = 4, longBlock = prepared * pieces;
    Stereo in (longBlock), whole (longBlock), pieced (longBlock);
    fillSignal (in, 0);

    Plugin once;
    once.start (48000.0, prepared);
    allocation::arm();
    once.process (in.channels, whole.channels, longBlock, nullptr);
    allocation::disarm();
    EXPECT_EQ (allocation::count() - allocation::nullFrees(), 0);

    Plugin inPieces;
    inPieces.start (48000.0, prepared);
    for (int p = 0; p < pieces; ++p)
    {
        const float* inPiece[] { in.left.data() + p * prepared, in.right.data() + p * prepared };
        float* outPiece[] { pieced.left.data() + p * prepared, pieced.right.data() + p * prepared };
        inPieces.process (inPiece, outPiece, prepared, nullptr);
    }

    // Bit for bit: the same arithmetic on the same samples.
    int differing = 0;
    for (std::size_t i = 0; i < (std::size_t) longBlock; ++i)
        differing += std::memcmp (&whole.left[i], &pieced.left[i], sizeof (float)) != 0
                             || std::memcmp (&whole.right[i], &pieced.right[i], sizeof (float)) != 0
                         ? 1
                         : 0;
    EXPECT_EQ (differing, 0) << "of " << longBlock << " frames";
}
