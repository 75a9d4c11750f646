#include "AllocationCounter.h"
#include "ProcessorFixture.h"

#include <cstdlib>

using fixture::setParam;

TEST (RealTime, ProcessBlockNeitherAllocatesNorFreesAfterPrepare)
{
    auto p = fixture::makeProcessor (
        [] (WidthProcessor& w) {
        setParam (w, "stereoize", 50.0f);
        setParam (w, "bass_mono", 1.0f);
        setParam (w, "gain_match", 1.0f);
        setParam (w, "mix", 50.0f);
        setParam (w, "width", 150.0f);
        setParam (w, "low_width", 40.0f);
        setParam (w, "mid_width", 130.0f);
        setParam (w, "high_width", 160.0f);
        },
        48000.0, 512);

    auto audio = fixture::noise (2, 512, 12);
    juce::MidiBuffer midi;
    long total = 0;
    int step = 0;
    for (int size : { 512, 1, 33, 256, 511, 512, 0, 64 })
    {
        // Parameter moves between blocks: ramps, filter redesigns, compare and mono switches.
        setParam (*p, "x_low", 100.0f + 50.0f * (float) step);
        setParam (*p, "bass_hz", 60.0f + 20.0f * (float) step);
        setParam (*p, "compare", (float) (step % 2));
        setParam (*p, "mono", (float) ((step / 2) % 2));
        setParam (*p, "output", -3.0f * (float) step);
        ++step;

        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, 0, size);
        allocation::arm();
        p->processBlock (block, midi);
        allocation::disarm();
        total += allocation::count();
    }
    EXPECT_EQ (total, 0);

    // A block four times the announced size goes through in pieces, allocating nothing.
    auto big = fixture::noise (2, 2048, 13);
    allocation::arm();
    p->processBlock (big, midi);
    allocation::disarm();
    EXPECT_EQ (allocation::count(), 0);

    // The counter itself works (called through a pointer the compiler cannot see through).
    void* (*volatile allocate) (std::size_t) = std::malloc;
    void (*volatile release) (void*) = std::free;
    allocation::arm();
    release (allocate (16));
    allocation::disarm();
    EXPECT_EQ (allocation::count(), 2);
}
