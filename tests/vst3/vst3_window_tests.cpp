// The VST3's view embedded in a plain Xlib window, driven as a user and a DAW
// drive it: clicks and keys through the X test extension, the run loop on the
// main thread, audio on a thread of its own.
#include "Vst3Fixture.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vst3host;

namespace
{
// Places on the panel at 100 % zoom, from the editor's layout.
struct Place
{
    const char* what;
    int x, y;
};
constexpr Place background { "the panel's background", 28, 300 };
constexpr Place widthKnob { "the Width knob", 633, 223 };
constexpr Place bassMonoLamp { "the Bass Mono lamp button", 623, 556 };
constexpr Place widthValueBox { "the Width knob's value box", 633, 317 };

struct OpenEditor
{
    Plugin plugin;
    HostWindow window { panelWidth, panelHeight };
    std::optional<View> view;

    OpenEditor()
    {
        plugin.start (48000.0, 512);
        if (window.isOpen())
            view.emplace (plugin, window);
        runLoop().run();
    }
};
} // namespace

// The barest parent there is, on a server nothing has prepared: opening,
// using and closing the view draws no X error. Registered to run on an X
// server of its own (cmake/Vst3Tests.cmake).
TEST (Vst3Window, OpensInABareXlibParentOnAnUntouchedServerWithoutAnXError)
{
    Plugin plugin;
    plugin.start (48000.0, 512);
    HostWindow window (panelWidth, panelHeight);
    ASSERT_TRUE (window.isOpen()) << "needs an X display";
    ASSERT_TRUE (window.serverIsUntouched()) << "run it on an X server of its own";
    {
        View view (plugin, window);
        runLoop().run();
        EXPECT_GT (runLoop().handlerCount(), 0u) << "the view registers its X connection with the host's run loop";
        const auto size = view.size();
        EXPECT_EQ (size.getWidth(), panelWidth);
        EXPECT_EQ (size.getHeight(), panelHeight);
        window.click (widthKnob.x, widthKnob.y);
        runLoop().run();
    }
    runLoop().run();
    EXPECT_EQ (HostWindow::errorsSeen(), 0)
        << "X errors while the plug-in's view was open: " << HostWindow::errorKinds();
}

// A click in the plug-in's view leaves the keyboard with the host (its space
// bar, its shortcuts); only typing into a value box takes it, and gives it back.
TEST (Vst3Window, ClicksLeaveTheFocusWithTheHostAndAValueBoxGivesItBack)
{
    OpenEditor editor;
    ASSERT_TRUE (editor.view.has_value()) << "needs an X display";
    for (const auto& place : { background, widthKnob, bassMonoLamp })
    {
        editor.window.takeFocus();
        editor.window.click (place.x, place.y);
        runLoop().run();
        EXPECT_TRUE (editor.window.hasFocus()) << "a click on " << place.what << " took the focus";
    }

    const auto width = editor.plugin.idOf ("Width");
    editor.window.takeFocus();
    editor.window.click (widthValueBox.x, widthValueBox.y);
    runLoop().run();
    editor.window.type ("150\n");
    runLoop().run();
    EXPECT_NEAR (editor.plugin.controller->getParamNormalized (width), 0.75, 1e-6);
    const auto edits = editor.plugin.host.editsOf (width);
    EXPECT_NEAR (edits.last, 0.75, 1e-6) << "the typed value reaches the host";
    EXPECT_EQ (edits.begun, edits.ended);
    EXPECT_TRUE (editor.window.hasFocus()) << "the value box kept the focus after Return";
}

// The view opened and closed many times while audio runs, and parameters
// moved from the audio thread and from a thread of the host's: no crash, and
// the view still answers a click afterwards.
TEST (Vst3Window, SurvivesOpeningClosingAndChangesFromOtherThreadsWhileAudioRuns)
{
    Plugin plugin;
    plugin.start (48000.0, 512);
    const auto ids = tableIds (plugin);
    HostWindow window (panelWidth, panelHeight);
    ASSERT_TRUE (window.isOpen()) << "needs an X display";
    {
        AudioThread audio (plugin, 512, [&ids] (ParameterChanges& changes, int block) {
            for (std::size_t i = 0; i < ids.size(); ++i)
                changes.set (ids[i], movingValue (i, block));
        });
        for (int opening = 0; opening < 20; ++opening)
        {
            View view (plugin, window);
            runLoop().run (50);
        }
        audio.stop();
        EXPECT_GT (audio.blocks(), 0);
        EXPECT_TRUE (audio.allFinite());
    }

    View view (plugin, window);
    runLoop().run();
    {
        AudioThread audio (plugin, 512, [&ids] (ParameterChanges& changes, int block) {
            changes.set (ids[(std::size_t) block % ids.size()], movingValue ((std::size_t) block % ids.size(), block));
        });
        std::atomic<bool> moving { true };
        std::thread host ([&] {
            for (int n = 0; moving.load(); ++n)
                plugin.controller->setParamNormalized (ids[(std::size_t) n % ids.size()],
                                                       movingValue ((std::size_t) n % ids.size(), n));
        });
        runLoop().run (1500);
        moving.store (false);
        host.join();
        audio.stop();
        EXPECT_TRUE (audio.allFinite());
    }

    // Still working: the Bass Mono lamp still switches its parameter.
    const auto bassMono = plugin.idOf ("Bass Mono");
    ParameterChanges off;
    off.set (bassMono, 0.0);
    Stereo in (512), out (512);
    plugin.process (in.channels, out.channels, 512, &off);
    runLoop().run();
    window.click (bassMonoLamp.x, bassMonoLamp.y);
    runLoop().run();
    EXPECT_EQ (plugin.controller->getParamNormalized (bassMono), 1.0);
}
