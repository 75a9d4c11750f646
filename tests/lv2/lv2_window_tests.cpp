// The editor as the LV2 UI, in a parent window as a host gives it: what it
// tells the host, and what it must not echo back.
#include "FilesOpened.h"
#include "FrameworkDisplay.h"
#include "Lv2Fixture.h"
#include "ParentWindow.h"
#include "editor/PluginEditor.h"
#include "editor/ZoomSetting.h"
#include "formats/lv2/Lv2Window.h"
#include "ui/Knob.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using lv2test::HostedInstance;
using wid::parameters::Id;

namespace
{
// What a host receives from the UI.
struct HostSide
{
    std::vector<std::pair<std::uint32_t, float>> writes;
    std::vector<std::pair<std::uint32_t, bool>> touches;
    int width = 0, height = 0;
    int resizesUnderTheLoopLock = 0; // a host taking a lock of its own here could deadlock

    LV2UI_Resize resize { this, [] (LV2UI_Feature_Handle h, int w, int hh) {
                             auto& side = *static_cast<HostSide*> (h);
                             side.width = w;
                             side.height = hh;
                             bool free = false;
                             std::thread ([&free] { free = lv2::MessageLoopLock::isFree(); }).join();
                             side.resizesUnderTheLoopLock += free ? 0 : 1;
                             return 0;
                         } };
    LV2UI_Touch touch { this, [] (LV2UI_Feature_Handle h, std::uint32_t port, bool grabbed) {
                           static_cast<HostSide*> (h)->touches.emplace_back (port, grabbed);
                       } };

    static void write (LV2UI_Controller c, std::uint32_t port, std::uint32_t size, std::uint32_t protocol,
                       const void* data)
    {
        ASSERT_EQ (size, sizeof (float));
        ASSERT_EQ (protocol, 0u) << "control ports take plain floats";
        static_cast<HostSide*> (c)->writes.emplace_back (port, *static_cast<const float*> (data));
    }

    float lastWrite (Id id) const
    {
        for (auto it = writes.rbegin(); it != writes.rend(); ++it)
            if (it->first == lv2::portOf (id))
                return it->second;
        return std::numeric_limits<float>::quiet_NaN();
    }
};

// The host's window, open for the whole program: Xvfb resets when its last
// client leaves and drops connections made meanwhile, and every instance the
// other tests close leaves it.
class HostWindow : public testing::Environment
{
public:
    static ParentWindow* window;
    void SetUp() override { window = new ParentWindow (1300, 700); }
    void TearDown() override { delete window; }
};
ParentWindow* HostWindow::window = nullptr;
[[maybe_unused]] auto* const hostWindow = testing::AddGlobalTestEnvironment (new HostWindow);
} // namespace

TEST (Lv2Window, EditorEditsReachTheHostAndTheHostsOwnDoNotComeBack)
{
    ASSERT_TRUE (HostWindow::window->isOpen()) << "needs an X display";
    HostedInstance host;
    ParentWindow::countErrorsLikeAHost();
    const int errorsBefore = ParentWindow::errorsSeen();
    HostSide side;
    lv2::HostUi ui;
    ui.write = HostSide::write;
    ui.controller = &side;
    ui.parent = HostWindow::window->handle();
    ui.resize = &side.resize;
    ui.touch = &side.touch;

    {
        lv2::Window window (host.instance, ui);
        window.idle();
        EXPECT_NE (window.widget(), nullptr);
        EXPECT_EQ (side.width, 1252);
        EXPECT_EQ (side.height, 600);
        EXPECT_THROW (lv2::Window second (host.instance, ui), std::runtime_error)
            << "a second window on one instance would share the first one's editor";

        // A zoom chosen in the window resizes it, and the host hears the new size.
        const auto config = juce::File::createTempFile ("config"); // the zoom is remembered here
        setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
        auto* editor = dynamic_cast<WidthEditor*> (host.instance.processor().getActiveEditor());
        ASSERT_NE (editor, nullptr);
        {
            const lv2::MessageLoopLock lock; // as the menu's callback runs, in a pass of the loop
            editor->setZoom (1.5f);
        }
        window.idle();
        EXPECT_EQ (side.width, 1878);
        EXPECT_EQ (side.height, 900);
        editor->setZoom (1.0f);
        window.idle();
        EXPECT_EQ (side.width, 1252);
        EXPECT_EQ (side.resizesUnderTheLoopLock, 0);
        config.deleteRecursively();

        // The host's own automation, applied by run() on its audio thread.
        host.control (Id::width) = 130.0f;
        std::thread audio ([&host] { host.run(); });
        audio.join();
        window.idle();
        EXPECT_TRUE (side.writes.empty()) << "the host's own change came back to it";
        EXPECT_NEAR (host.parameter (Id::width), 130.0f, 1e-3f);

        // A knob turned in the editor: a gesture around plain-value writes.
        auto& mix = parameters::parameter (host.instance.processor().apvts, Id::mix);
        mix.beginChangeGesture();
        mix.setValueNotifyingHost (mix.convertTo0to1 (60.0f));
        mix.endChangeGesture();
        window.idle();
        EXPECT_NEAR (side.lastWrite (Id::mix), 60.0f, 1e-3f);
        const std::vector<std::pair<std::uint32_t, bool>> gesture { { lv2::portOf (Id::mix), true },
                                                                    { lv2::portOf (Id::mix), false } };
        EXPECT_EQ (side.touches, gesture);

        // A preset picked in the editor: every parameter it sets reaches the
        // host's controls; the kept switches are not touched.
        side.writes.clear();
        auto& processor = host.instance.processor();
        processor.bank.loadAndTellHost (lv2test::programNamed (processor, "Bass: Mono Low End"));
        window.idle();
        EXPECT_EQ (side.lastWrite (Id::bassMono), 1.0f);
        EXPECT_NEAR (side.lastWrite (Id::width), 100.0f, 1e-3f);
        EXPECT_TRUE (std::isnan (side.lastWrite (Id::gainMatch)));
        EXPECT_TRUE (std::isnan (side.lastWrite (Id::compare)));

        // A preset the host chose: it sets its own controls and tells the UI,
        // then the plug-in applies the program. Nothing needs to go back.
        const int pad = lv2test::programNamed (processor, "Keys: Pad Spread");
        WidthProcessor reference;
        reference.bank.load (pad);
        for (std::size_t i = 0; i < wid::parameters::count; ++i)
        {
            const auto id = wid::parameters::idAt (i);
            const float value = reference.apvts.getRawParameterValue (parameters::idOf (id))->load();
            window.portEvent (lv2::portOf (id), sizeof value, 0, &value);
        }
        side.writes.clear();
        std::thread hostThread ([&processor, pad] { processor.setCurrentProgram (pad); });
        hostThread.join();
        window.idle();
        EXPECT_EQ (processor.bank.current(), pad);
        EXPECT_TRUE (side.writes.empty()) << side.writes.size() << " values the host already has came back to it";
    }
    EXPECT_EQ (ParentWindow::errorsSeen(), errorsBefore) << "X errors while the window was open";
    // Closed: the plug-in carries on without a window.
    host.control (Id::width) = 80.0f;
    host.run();
    EXPECT_NEAR (host.parameter (Id::width), 80.0f, 1e-3f);
}

// The remembered zoom is read as the window opens and written when the user
// picks another, but never while the loop's lock is held: the host's other
// threads (its audio thread's neighbours, its own UI) may be waiting on it.
TEST (Lv2Window, TheZoomFileIsReadAndWrittenOutsideTheLoopLock)
{
    ASSERT_TRUE (HostWindow::window->isOpen()) << "needs an X display";
    const auto config = juce::File::createTempFile ("config");
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    ASSERT_TRUE (zoom::save (1.5f));
    filesopened::watch (config.getFullPathName().toStdString());

    HostedInstance host;
    HostSide side;
    lv2::HostUi ui;
    ui.parent = HostWindow::window->handle();
    ui.resize = &side.resize;
    {
        lv2::Window window (host.instance, ui);
        window.idle();
        EXPECT_EQ (side.width, 1878) << "the remembered zoom was read";
        const int afterOpening = filesopened::total();
        EXPECT_GT (afterOpening, 0);

        // As the zoom menu's item runs: a message, in a pass of the loop.
        auto* editor = dynamic_cast<WidthEditor*> (host.instance.processor().getActiveEditor());
        ASSERT_NE (editor, nullptr);
        juce::MessageManager::callAsync ([editor] { editor->setZoom (1.25f); });
        window.idle();
        EXPECT_EQ (side.width, 1565);
        EXPECT_GT (filesopened::total(), afterOpening) << "the new zoom was written";
    }
    // Counted up to here: once the window is gone the background loop runs again, and this test's own
    // read below could meet it holding the lock.
    const int opens = filesopened::total(), opensUnderTheLock = filesopened::underTheLoopLock();
    filesopened::watch ({});
    EXPECT_EQ (opensUnderTheLock, 0) << "of " << opens << " opens";
    EXPECT_NEAR (zoom::load(), 1.25f, 1e-6f);
    config.deleteRecursively();
}

namespace
{
ui::Knob* knobCaptioned (juce::Component& parent, const juce::String& caption)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* knob = dynamic_cast<ui::Knob*> (child); knob != nullptr && knob->caption == caption)
            return knob;
        if (auto* found = knobCaptioned (*child, caption))
            return found;
    }
    return nullptr;
}

// The editor's controls follow their parameters on its 33 ms timer, which the
// host's idle calls run; a busy machine may delay it.
void idleUntilTheKnobShows (lv2::Window& window, const ui::Knob& knob, float value)
{
    const auto until = juce::Time::getMillisecondCounter() + 2000;
    while (std::abs ((float) knob.slider.getValue() - value) > 1e-3f && juce::Time::getMillisecondCounter() < until)
    {
        window.idle();
        juce::Thread::sleep (5);
    }
}
} // namespace

// run() only stores what the host moved; one pass of the host's idle hands it
// to the tree, the editor's knob and a program change waiting on the UI thread,
// where a move made after the program was asked for still wins.
TEST (Lv2Window, HostMovesReachTheTreeAndAWaitingProgramInOneIdleAndTheKnobAtItsNextTick)
{
    ASSERT_TRUE (HostWindow::window->isOpen()) << "needs an X display";
    HostedInstance host;
    host.run();
    lv2::HostUi ui;
    ui.parent = HostWindow::window->handle();
    lv2::Window window (host.instance, ui);
    window.idle();
    auto& processor = host.instance.processor();
    auto* widthKnob = knobCaptioned (*processor.getActiveEditor(), "Width");
    ASSERT_NE (widthKnob, nullptr);

    host.control (Id::width) = 130.0f;
    std::thread ([&host] { host.run(); }).join();
    EXPECT_NEAR (host.parameter (Id::width), 130.0f, 1e-3f) << "the audio path has it at once";
    window.idle();
    EXPECT_NEAR (host.heard (Id::width), 130.0f, 1e-3f);
    idleUntilTheKnobShows (window, *widthKnob, 130.0f);
    EXPECT_NEAR ((float) widthKnob->slider.getValue(), 130.0f, 1e-3f);
    EXPECT_NEAR ((float) processor.apvts.copyState().getChildWithProperty ("id", "width").getProperty ("value"), 130.0f,
                 1e-3f);

    const int narrow = lv2test::programNamed (processor, "Mix Bus: Narrow Check"); // width 50
    std::thread ([&processor, narrow] { processor.setCurrentProgram (narrow); }).join();
    host.control (Id::width) = 77.0f;
    std::thread ([&host] { host.run(); }).join();
    window.idle();
    EXPECT_EQ (processor.bank.current(), narrow);
    EXPECT_NEAR (host.parameter (Id::width), 77.0f, 1e-3f);
    idleUntilTheKnobShows (window, *widthKnob, 77.0f);
    EXPECT_NEAR ((float) widthKnob->slider.getValue(), 77.0f, 1e-3f);
    EXPECT_TRUE (processor.bank.isEdited());
}

// A host that restores a session with its transport stopped tells the UI the
// values (port_event) before any run(): the editor shows them, and nothing goes back.
TEST (Lv2Window, ValuesTheHostTellsTheUiShowBeforeAnyRun)
{
    ASSERT_TRUE (HostWindow::window->isOpen()) << "needs an X display";
    HostedInstance host;
    HostSide side;
    lv2::HostUi ui;
    ui.write = HostSide::write;
    ui.controller = &side;
    ui.parent = HostWindow::window->handle();
    lv2::Window window (host.instance, ui);
    window.idle();
    auto* widthKnob = knobCaptioned (*host.instance.processor().getActiveEditor(), "Width");
    ASSERT_NE (widthKnob, nullptr);

    const float width = 150.0f, bassMono = 1.0f;
    window.portEvent (lv2::portOf (Id::width), sizeof width, 0, &width);
    window.portEvent (lv2::portOf (Id::bassMono), sizeof bassMono, 0, &bassMono);
    idleUntilTheKnobShows (window, *widthKnob, 150.0f);
    EXPECT_NEAR ((float) widthKnob->slider.getValue(), 150.0f, 1e-3f);
    EXPECT_NEAR (host.parameter (Id::width), 150.0f, 1e-3f);
    EXPECT_EQ (host.parameter (Id::bassMono), 1.0f);
    EXPECT_TRUE (side.writes.empty()) << "the host's own values came back to it";
}

// An X error that still reaches the plug-in's display never ends a host that
// left Xlib's default handler (which exits) in place; a host's own handler
// hears it instead.
TEST (Lv2Window, AnXErrorOnItsDisplayNeverEndsTheHost)
{
    ASSERT_TRUE (HostWindow::window->isOpen()) << "needs an X display";
    HostedInstance host;
    lv2::HostUi ui;
    ui.parent = HostWindow::window->handle();

    ParentWindow::useXlibsDefaultErrorHandler();
    {
        lv2::Window window (host.instance, ui);
        const int kept = lv2::SafeDisplay::errorsKeptFromTheHost();
        causeAnXErrorOnTheFrameworksDisplay();
        EXPECT_EQ (lv2::SafeDisplay::errorsKeptFromTheHost(), kept + 1);
    }
    EXPECT_TRUE (ParentWindow::xlibsDefaultErrorHandlerIsInstalled()) << "the host's handler is back";

    ParentWindow::countErrorsLikeAHost();
    {
        lv2::Window window (host.instance, ui);
        const int seen = ParentWindow::errorsSeen();
        causeAnXErrorOnTheFrameworksDisplay();
        EXPECT_EQ (ParentWindow::errorsSeen(), seen + 1);
    }
}
