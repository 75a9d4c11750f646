// The CLAP adapter's window in a host of our own, in-process: the framework's
// messages run by the host's main loop (its timers and descriptors) with no
// thread of ours, or by our thread when the host offers neither; sizes,
// scale and zoom; the editor's edits reaching the host as gestures with no
// on_main_thread call.
#include "ClapWindowSession.h"
#include "editor/PluginEditor.h"
#include "formats/clap/ClapInstance.h"
#include "formats/clap/ClapParameters.h"

#include <gtest/gtest.h>

using claptest::Host;
using claptest::WindowSession;
using namespace std::chrono_literals;
using wid::parameters::Id;

namespace
{
struct ClapWindow : ::testing::Test
{
    // Runs once, before the first test of the suite, so the settings folder and the X error
    // counting are in place before any window opens.
    static void SetUpTestSuite()
    {
        claptest::useFreshSettingsFolder();
        ParentWindow::countErrorsLikeAHost();
    }
};

// Reaches through the plugin handle to the processor behind it, which works because plugin and
// test share one process. The reference must not outlive the host's plugin.
WidthProcessor& processorOf (Host& host) { return clap::Instance::of (host.plugin).processor(); }
} // namespace

TEST_F (ClapWindow, RunsOnTheHostsMainLoopWithNoThreadOfOursWhenTheHostOffersOne)
{
    // Both offers are needed to do without a thread: a host with timers but no descriptors still
    // gets one of ours, just like a host with neither.
    const struct
    {
        const char* name;
        Host::Offers offers;
        int ourThreads;
    } cases[] {
        { "timers and descriptors", { true, true }, 0 },
        { "timers only", { true, false }, 1 },
        { "neither", { false, false }, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ParentWindow parent (1300, 700);
        ASSERT_TRUE (parent.isOpen()) << "needs an X display";
        Host host (c.offers);
        // Checked before the window exists as well as after, because the choice between the host's
        // loop and our thread is expected when the plugin is created, not when its window opens.
        EXPECT_EQ (claptest::threadsNamed (claptest::ourThreadName), c.ourThreads) << "before the window";
        host.activate (64);
        {
            WindowSession window (host, parent);
            host.runMainLoop (200ms);
            EXPECT_EQ (claptest::threadsNamed (claptest::ourThreadName), c.ourThreads) << "with the window open";
            // With only one of the two offered, neither may be used: no descriptor registered and
            // no timer called.
            const bool driven = c.offers.timers && c.offers.descriptors;
            EXPECT_EQ (! host.fds.empty(), driven);
            EXPECT_EQ (host.timerCalls > 0, driven);

            // A value the host sets reaches the open editor's controls: the
            // message loop runs, whoever drives it.
            claptest::InputEvents events;
            events.value (0, clap::idOf (Id::width), 150.0);
            host.process (claptest::Stereo { std::vector<float> (64), std::vector<float> (64) }, events);
            // The listener is added after process() has returned, so only a notification delivered
            // later, by the message loop, can reach it.
            auto& width = parameters::parameter (processorOf (host).apvts, Id::width);
            struct Heard : juce::AudioProcessorParameter::Listener
            {
                // Listeners get normalised values from 0 to 1, so -1 marks that nothing has been
                // heard yet.
                float last = -1.0f;
                void parameterValueChanged (int, float v) override { last = v; }
                void parameterGestureChanged (int, bool) override {}
            } heard;
            width.addListener (&heard);
            // Waits up to 50 turns of 20 ms, about one second, and stops at the first value heard.
            for (int i = 0; i < 50 && heard.last < 0.0f; ++i)
                host.runMainLoop (20ms);
            // The listener is a local object, so it has to be removed before this scope ends or
            // the parameter would keep a dangling pointer.
            width.removeListener (&heard);
            EXPECT_FLOAT_EQ (width.convertFrom0to1 (heard.last), 150.0f);
        }
        host.runMainLoop (50ms);
        EXPECT_TRUE (host.fds.empty() || c.offers.descriptors) << "descriptors given back";
    }
    EXPECT_EQ (ParentWindow::errorsSeen(), 0);
}

TEST_F (ClapWindow, TheHostSizesItWithinTheZoomRangeAtThePanelsAspect)
{
    // Large enough for the biggest size tried below, 2504 x 1200.
    ParentWindow parent (2600, 1300);
    ASSERT_TRUE (parent.isOpen()) << "needs an X display";
    Host host;
    WindowSession window (host, parent);
    host.runMainLoop (100ms);
    EXPECT_EQ (window.size(), std::make_pair (1252u, 600u));
    EXPECT_TRUE (window.gui->can_resize (host.plugin));
    clap_gui_resize_hints_t hints {};
    ASSERT_TRUE (window.gui->get_resize_hints (host.plugin, &hints));
    EXPECT_TRUE (hints.preserve_aspect_ratio);
    // Compared by cross-multiplying, so a reduced ratio passes too: 313 : 150 gives 313 * 600 =
    // 150 * 1252 = 187800.
    EXPECT_EQ (hints.aspect_ratio_width * 600, hints.aspect_ratio_height * 1252);

    // The expected size is the largest at 1252 : 600 that fits the request, held between 0.75 and
    // 2 times that size. 1565 x 900 is limited by its width, 1565 / 1252 = 1.25, so the height
    // becomes 750. 600 x 300 would need less than 0.75 and is raised to 939 x 450, while 5000 x
    // 5000 stops at 2504 x 1200.
    const struct
    {
        std::uint32_t width, height, adjustedWidth, adjustedHeight;
    } cases[] {
        { 1252, 600, 1252, 600 }, { 2000, 600, 1252, 600 },   { 1565, 900, 1565, 750 },
        { 600, 300, 939, 450 },   { 5000, 5000, 2504, 1200 }, { 1878, 900, 1878, 900 },
    };
    for (const auto& c : cases)
    {
        // Copies, because adjust_size overwrites both with its answer and the failure message
        // still needs the request.
        auto w = c.width, h = c.height;
        ASSERT_TRUE (window.gui->adjust_size (host.plugin, &w, &h));
        EXPECT_EQ (std::make_pair (w, h), std::make_pair (c.adjustedWidth, c.adjustedHeight))
            << c.width << " x " << c.height;
        EXPECT_TRUE (window.gui->set_size (host.plugin, w, h));
        host.runMainLoop (20ms);
        EXPECT_EQ (window.size(), std::make_pair (w, h));
    }
    EXPECT_FALSE (window.gui->set_size (host.plugin, 1000, 1000)) << "a size it did not adjust to";
    // Has to come before the zoom below, which is meant to add a request.
    EXPECT_TRUE (host.resizeRequests.empty()) << "a size the host set is not sent back to it";

    // A zoom picked in the editor asks the host for the new size.
    static_cast<WidthEditor*> (processorOf (host).getActiveEditor())->setZoom (1.5f);
    host.runMainLoop (100ms);
    ASSERT_FALSE (host.resizeRequests.empty());
    // Only the last request counts: 1.5 * 1252 = 1878 and 1.5 * 600 = 900.
    EXPECT_EQ (host.resizeRequests.back(), std::make_pair (1878u, 900u));

    // The host's scale multiplies what it is told.
    ASSERT_TRUE (window.gui->set_size (host.plugin, 1252, 600));
    // The size was put back to 1252 x 600 first, so the zoom of 1.5 no longer counts and scale 2
    // gives exactly 2504 x 1200.
    ASSERT_TRUE (window.gui->set_scale (host.plugin, 2.0));
    host.runMainLoop (20ms);
    EXPECT_EQ (window.size(), std::make_pair (2504u, 1200u));
    EXPECT_EQ (ParentWindow::errorsSeen(), 0);
}

TEST_F (ClapWindow, EditsReachTheHostAsGesturesAndItsOwnValuesDoNotComeBack)
{
    ParentWindow parent (1300, 700);
    ASSERT_TRUE (parent.isOpen()) << "needs an X display";
    Host host;
    host.activate (64);
    WindowSession window (host, parent);
    host.runMainLoop (100ms);
    auto& processor = processorOf (host);

    // As the editor's knob does it, on the message thread, which is the host's main thread.
    auto& width = parameters::parameter (processor.apvts, Id::width);
    width.beginChangeGesture();
    width.setValueNotifyingHost (width.convertTo0to1 (150.0f));
    width.setValueNotifyingHost (width.convertTo0to1 (160.0f));
    width.endChangeGesture();
    auto& mono = parameters::parameter (processor.apvts, Id::mono);
    mono.setValueNotifyingHost (1.0f); // a switch clicked: no gesture
    host.runMainLoop (100ms);
    // No block is processed after the edits, so the plugin has to ask for a flush to get them out.
    EXPECT_GE (host.flushRequests, 1);

    claptest::OutputEvents out;
    host.params().flush (host.plugin, nullptr, &out.list);
    using Sent = claptest::OutputEvents::Sent;
    // The two values set within one gesture arrive as one, the later 160, between its begin and
    // end. The switch follows with a bare value, and the order across parameters is kept.
    const std::vector<Sent> expected {
        { CLAP_EVENT_PARAM_GESTURE_BEGIN, 1, 0.0 },
        { CLAP_EVENT_PARAM_VALUE, 1, 160.0 },
        { CLAP_EVENT_PARAM_GESTURE_END, 1, 0.0 },
        { CLAP_EVENT_PARAM_VALUE, 10, 1.0 },
    };
    // Stops the test on a mismatch, since the loop below indexes both lists by the expected size.
    ASSERT_EQ (out.sent.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (out.sent[i].type, expected[i].type) << i;
        EXPECT_EQ (out.sent[i].id, expected[i].id) << i;
        // The values went through a normalised float and back, so they are compared with a
        // tolerance.
        EXPECT_NEAR (out.sent[i].value, expected[i].value, 1.0e-4) << i;
    }

    // The host's automation reaches the editor but is not sent back to the host.
    claptest::InputEvents events;
    events.value (0, clap::idOf (Id::lowWidth), 50.0);
    claptest::OutputEvents echo;
    // The same output list is given to process() and to the flush below, so an echo sent by either
    // route would be seen.
    host.process (claptest::Stereo { std::vector<float> (64), std::vector<float> (64) }, events, &echo);
    // Gives the editor's side time to react to the new value; without it, an echo sent from the
    // message thread could be missed.
    host.runMainLoop (100ms);
    host.params().flush (host.plugin, nullptr, &echo.list);
    EXPECT_TRUE (echo.sent.empty());
    EXPECT_EQ (host.value (clap::idOf (Id::lowWidth)), 50.0);
    EXPECT_EQ (ParentWindow::errorsSeen(), 0);
}
