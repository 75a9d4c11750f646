// The mixer strip's picture is rendered on the host's GUI thread while run()
// goes on in its audio thread; ThreadSanitizer runs this too.
#include "Lv2Fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

TEST (InlineDisplayThreads, RenderReadsWhatRunPublishesWithoutARace)
{
    lv2test::HostedInstance host;
    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        std::mt19937 random (3);
        std::normal_distribution<float> noise (0.0f, 0.3f);
        while (! stop.load())
        {
            for (std::size_t i = 0; i < host.in[0].size(); ++i)
            {
                host.in[0][i] = noise (random);
                host.in[1][i] = noise (random);
            }
            host.run();
        }
    });

    int rendered = 0;
    for (int i = 0; i < 300; ++i)
    {
        // The strip's room, and now and then the generic window's.
        const auto* surface =
            i % 10 == 9 ? host.instance.renderInline (300, 300) : host.instance.renderInline (80, 112);
        rendered += surface != nullptr && surface->data != nullptr ? 1 : 0;
        std::this_thread::yield();
    }
    stop = true;
    audio.join();
    EXPECT_EQ (rendered, 300);
}
