// The LV2 wrapper's run() on the audio thread: control changes, filter
// redesigns and switches included, it never touches the heap.
#include "AllocationCounter.h"
#include "Lv2Fixture.h"

#include <gtest/gtest.h>

using wid::parameters::Id;

TEST (Lv2Realtime, RunWithMovingControlsAllocatesNothing)
{
    lv2test::HostedInstance host;
    host.run(); // the first run takes every control once

    allocation::arm();
    for (int block = 0; block < 200; ++block)
    {
        host.control (Id::width) = (float) (block % 200);
        host.control (Id::xLow) = 100.0f + (float) block;
        host.control (Id::stereoize) = (float) (block % 50);
        host.control (Id::bassMono) = (float) ((block / 10) % 2);
        host.control (Id::output) = -0.01f * (float) block;
        host.run();
    }
    allocation::disarm();
    EXPECT_EQ (allocation::count(), 0);
}
