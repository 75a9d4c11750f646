#include "Desktop.h"
#include "EditorFixture.h"
#include "ProcessorFixture.h"
#include "editor/PluginEditor.h"
#include "editor/ZoomSetting.h"

#include <gtest/gtest.h>

namespace
{
using Editor = EditorFixture;

// Each test starts from no remembered zoom.
struct Zoom : testing::Test
{
    void SetUp() override { zoom::settingsFile().deleteFile(); }
    void TearDown() override { zoom::settingsFile().deleteFile(); }
};

struct Step
{
    int percent, width, height;
};
} // namespace

TEST_F (Zoom, EveryStepSizesTheWindowAndScalesThePanel)
{
    Editor ed;
    for (auto step : { Step { 75, 939, 450 }, Step { 100, 1252, 600 }, Step { 125, 1565, 750 }, Step { 150, 1878, 900 },
                       Step { 200, 2504, 1200 } })
    {
        ed.editor->setZoom ((float) step.percent / 100.0f);
        EXPECT_EQ (ed.editor->getWidth(), step.width) << step.percent;
        EXPECT_EQ (ed.editor->getHeight(), step.height) << step.percent;
        // The panel keeps its layout and is scaled as a whole.
        const auto& panel = ed.inspect.panel();
        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 1252, 600));
        EXPECT_EQ (panel.getBoundsInParent(), ed.editor->getLocalBounds()) << step.percent;
    }
}

TEST_F (Zoom, HostResizingKeepsTheShapeWithin75To200Percent)
{
    Editor ed;
    struct Asked
    {
        juce::Rectangle<int> bounds;
        int width;
    };
    for (auto asked : { Asked { { 0, 0, 1600, 600 }, 1600 }, Asked { { 0, 0, 500, 300 }, 939 },
                        Asked { { 0, 0, 4000, 2000 }, 2504 }, Asked { { 0, 0, 1878, 900 }, 1878 } })
    {
        ed.editor->setBoundsConstrained (asked.bounds);
        const auto w = ed.editor->getWidth(), h = ed.editor->getHeight();
        EXPECT_EQ (w, asked.width) << asked.bounds.toString();
        EXPECT_NEAR ((double) w / (double) h, 1252.0 / 600.0, 0.004) << asked.bounds.toString();
        EXPECT_NEAR (ed.editor->zoom(), (float) w / 1252.0f, 0.002f);
    }
}

TEST_F (Zoom, TheChoiceIsRememberedForNewWindows)
{
    {
        Editor ed;
        // The menu: "Zoom" with every step, the current one ticked; choosing one applies it.
        const auto menu = ed.inspect.contextMenu();
        juce::PopupMenu::MenuItemIterator top (menu);
        ASSERT_TRUE (top.next());
        EXPECT_EQ (top.getItem().text, "Zoom");
        ASSERT_NE (top.getItem().subMenu, nullptr);
        juce::StringArray texts, ticked;
        std::function<void()> choose150;
        for (juce::PopupMenu::MenuItemIterator items (*top.getItem().subMenu); items.next();)
        {
            texts.add (items.getItem().text);
            if (items.getItem().isTicked)
                ticked.add (items.getItem().text);
            if (items.getItem().text == "150%")
                choose150 = items.getItem().action;
        }
        EXPECT_EQ (texts, juce::StringArray ({ "75%", "100%", "125%", "150%", "200%" }));
        EXPECT_EQ (ticked, juce::StringArray ({ "100%" }));
        ASSERT_TRUE (choose150 != nullptr);
        choose150();
        EXPECT_EQ (ed.editor->getWidth(), 1878);
    }
    EXPECT_EQ (Editor().editor->getWidth(), 1878);

    // A zoom the host made by resizing a window on screen is kept once it closes;
    // a window drawn off screen (a snapshot) changes nothing.
    {
        Editor ed;
        ed.editor->setBoundsConstrained ({ 0, 0, 939, 450 });
    }
    EXPECT_EQ (Editor().editor->getWidth(), 1878);
    {
        desktop::ignoreXErrorsLikeAHost();
        Editor ed;
        ed.editor->addToDesktop (0);
        ed.editor->setBoundsConstrained ({ 0, 0, 1565, 750 });
    }
    EXPECT_EQ (Editor().editor->getWidth(), 1565);
}

TEST_F (Zoom, AnUnreadableSettingGivesTheDefaultSize)
{
    for (const char* text :
         { "zoom=abc\n", "zoom=1000\n", "zoom=-150\n", "zoom=\n", "", "width=150\n", "zoom=1e400\n", "zoom=nan\n" })
    {
        ASSERT_TRUE (zoom::settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (zoom::settingsFile().replaceWithText (text));
        EXPECT_EQ (Editor().editor->getWidth(), 1252) << text;
    }
}

// Keys the window has no use for go to the host (its transport's space bar),
// even after a click on a control; typing into a value box keeps them.
TEST (Keys, OnlyATextBoxBeingTypedIntoKeepsThem)
{
    desktop::ignoreXErrorsLikeAHost();
    Editor ed;
    ed.editor->addToDesktop (0);
    ed.editor->setVisible (true);
    desktop::settle (100);
    auto* peer = ed.editor->getPeer();
    ASSERT_NE (peer, nullptr);

    const auto space = juce::KeyPress (juce::KeyPress::spaceKey);
    EXPECT_FALSE (peer->handleKeyPress (space));

    // A click on a lamp button, as the window's peer delivers it.
    auto& compare = ed.inspect.compare();
    const auto at = ed.editor->getLocalPoint (&compare, compare.getLocalBounds().getCentre()).toFloat();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    peer->handleMouseEvent (mouse, at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f,
                            juce::Time::currentTimeMillis());
    peer->handleMouseEvent (mouse, at, {}, 0.0f, 0.0f, juce::Time::currentTimeMillis());
    desktop::settle();
    EXPECT_TRUE (compare.getToggleState());
    for (auto key : { space, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress ('a'),
                      juce::KeyPress (juce::KeyPress::leftKey) })
        EXPECT_FALSE (peer->handleKeyPress (key)) << key.getTextDescription();
    EXPECT_TRUE (compare.getToggleState()); // the space bar did not press it again

    // Typing a value into the Width knob's box.
    auto& slider = ed.inspect.width().slider;
    slider.showTextBox();
    desktop::settle();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    ASSERT_NE (dynamic_cast<juce::TextEditor*> (focused), nullptr);
    for (auto c : juce::String ("150"))
        EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (c, {}, c)));
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey)));
    desktop::settle();
    EXPECT_NEAR (slider.getValue(), 150.0, 1.0e-6);

    // The box is closed: keys go to the host again.
    EXPECT_FALSE (peer->handleKeyPress (space));
}
