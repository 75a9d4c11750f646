/*
 * Drives the preset bar over a real processor and checks its text lines, layout, mouse zones, menu
 * and painting. The Bar fixture calls the mouse and timer handlers directly, so a change made
 * outside the bar shows up when a test calls tick(). BarOnScreen puts the same bar into a desktop
 * window, where settle() lets the timer and the menu run by themselves. Bar and tests share the
 * processor's preset bank: index -1 means no preset is applied, and 0 to 16 are the presets in
 * menu order.
 */
#include "Canvas.h"
#include "Desktop.h"
#include "ProcessorFixture.h"
#include "editor/EditorColours.h"
#include "editor/PresetBar.h"
#include "plugin/PluginProcessor.h"
#include "ui/UiKit.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace
{
using canvas::installEditorSkin;

// The default y is the middle of a bar 38 px high.
juce::MouseEvent mouseAt (juce::Component& component, int x, int y = 19)
{
    return desktop::mouseAt (component, { (float) x, (float) y });
}

using desktop::settle;

int distance (juce::Colour a, juce::Colour b)
{
    // The largest difference in any one colour channel; alpha is not compared.
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

// The closest any pixel of the area comes to a colour.
int closest (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // 255 is the greatest distance possible, so an empty area counts as having no match.
    int best = 255;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::min (best, distance (image.getPixelAt (x, y), colour));
    return best;
}

// A bar at the editor's size over a processor that is never run.
struct Bar : testing::Test
{
    // The processor must stay declared before the bar: the bar is built from its bank, and members
    // are destroyed in reverse order, so the bar goes first.
    std::unique_ptr<WidthProcessor> processor = std::make_unique<WidthProcessor>();
    presets::PresetBar bar { processor->bank, kAccent };

    Bar()
    {
        desktop::ignoreXErrorsLikeAHost();
        installEditorSkin();
        bar.setSize (250, 38);
    }

    ~Bar() override
    {
        // This body runs before the members are destroyed, so a menu left open by a test is closed
        // and settled while the bar and the bank still exist.
        juce::PopupMenu::dismissAllActiveMenus();
        settle();
    }

    // Calls the handler directly, so the press needs neither a window nor real mouse input.
    void click (int x) { bar.mouseDown (mouseAt (bar, x)); }
    void tick() { bar.timerCallback(); }
    int current() const { return processor->bank.current(); }
    juce::String category() const { return bar.lines().category; }

    juce::Image render()
    {
        juce::Image image (juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        // An opaque black base lets the colour checks ignore alpha.
        g.fillAll (juce::Colours::black);
        bar.paint (g);
        return image;
    }
};
} // namespace

TEST_F (Bar, FreshInstanceShowsThePlaceholderAndTheTooltip)
{
    tick();
    const auto lines = bar.lines();
    EXPECT_EQ (lines.name, "PRESETS");
    EXPECT_TRUE (lines.placeholder);
    EXPECT_TRUE (lines.category.isEmpty());
    EXPECT_EQ (bar.getTooltip(),
               "Starting points for vocals, bass, guitar, drums and more. Click for the list, or use the arrows.");
}

TEST (PresetBarLayout, BoxesAndArrowTips)
{
    // The right side mirrors the left: the arrow tips lie at 13.9 and 250 - 13.9 = 236.1. A name
    // without a category line gets the box that starts at the top instead of at row 16.
    const auto l = presets::PresetBar::layoutFor (250, 38);
    EXPECT_EQ (l.frame, juce::Rectangle<float> (0.5f, 0.5f, 249.0f, 37.0f));
    EXPECT_NEAR (l.categoryBox.getX(), 30.5f, 1.0e-4f);
    EXPECT_NEAR (l.categoryBox.getY(), 3.5f, 1.0e-4f);
    EXPECT_NEAR (l.categoryBox.getWidth(), 189.0f, 1.0e-4f);
    EXPECT_NEAR (l.categoryBox.getHeight(), 12.54f, 1.0e-4f);
    EXPECT_EQ (l.nameBox, juce::Rectangle<int> (30, 16, 189, 21));
    EXPECT_EQ (l.nameBoxAlone, juce::Rectangle<int> (30, 0, 189, 37));
    EXPECT_NEAR (l.leftArrow[2].x, 13.9f, 1.0e-4f);
    EXPECT_NEAR (l.rightArrow[2].x, 236.1f, 1.0e-4f);
    EXPECT_FLOAT_EQ (l.leftArrow[2].y, 19.0f);
    EXPECT_FLOAT_EQ (l.rightArrow[2].y, 19.0f);

    // Sizes too small for two arrow zones and the text between them must give empty boxes, not
    // negative ones.
    for (auto [w, h] : { std::pair { 0, 0 }, { 1, 1 }, { 40, 10 }, { 61, 38 } })
    {
        const auto s = presets::PresetBar::layoutFor (w, h);
        for (const auto& r : { s.frame, s.leftZone, s.rightZone, s.textArea, s.categoryBox })
        {
            EXPECT_GE (r.getWidth(), 0.0f) << w << " x " << h;
            EXPECT_GE (r.getHeight(), 0.0f) << w << " x " << h;
        }
        EXPECT_GE (s.nameBox.getHeight(), 0);
    }
}

// Where a press lands at width 250, starting from preset 3.
struct ZoneCase
{
    int x;
    int step; // -1 back, +1 forward, 0 opens the menu
};

// GoogleTest uses this to print the parameter when a case fails.
static std::ostream& operator<< (std::ostream& out, const ZoneCase& c) { return out << "x = " << c.x; }

// Bar is already a testing::Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class PresetBarZones : public Bar, public testing::WithParamInterface<ZoneCase>
{
};

TEST_P (PresetBarZones, PressStepsOrOpensTheMenu)
{
    const auto [x, step] = GetParam();
    // Preset 3 has neighbours on both sides, so a step in either direction cannot wrap.
    processor->bank.load (3);
    click (x);

    EXPECT_EQ (current(), 3 + step) << "x = " << x;
    EXPECT_EQ (bar.isMenuOpen(), step == 0);
    // The return value tells whether a menu was active, so this line both checks for the menu and
    // closes it.
    EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), step == 0) << "a menu window was showing";
    settle();
    EXPECT_FALSE (bar.isMenuOpen());
    EXPECT_EQ (current(), 3 + step) << "dismissing picks nothing";
}

// The values sit on the zone borders: 29 is the last column of the back arrow, 30 to 220 open the
// menu, and 221 is the first column of the forward arrow.
INSTANTIATE_TEST_SUITE_P (Width250, PresetBarZones,
                          testing::Values (ZoneCase { 0, -1 }, ZoneCase { 29, -1 }, ZoneCase { 30, 0 },
                                           ZoneCase { 125, 0 }, ZoneCase { 220, 0 }, ZoneCase { 221, 1 },
                                           ZoneCase { 249, 1 }));

TEST_F (Bar, ArrowsWrapAroundBothWays)
{
    struct Case
    {
        int start; // -1: nothing applied yet
        int x;
        int expected;
    };
    // With 17 presets the last index is 16. From -1, forward gives the first preset and back gives
    // the last, the same results as wrapping from either end.
    for (const auto& c : { Case { -1, 240, 0 }, Case { -1, 10, 16 }, Case { 16, 240, 0 }, Case { 0, 10, 16 },
                           Case { 7, 10, 6 }, Case { 7, 240, 8 } })
    {
        // Each case needs its own processor, because a preset loaded by an earlier case would
        // spoil the -1 start.
        auto fresh = std::make_unique<WidthProcessor>();
        presets::PresetBar other (fresh->bank, kAccent);
        other.setSize (250, 38);
        if (c.start >= 0)
            fresh->bank.load (c.start);
        other.mouseDown (mouseAt (other, c.x));
        EXPECT_EQ (fresh->bank.current(), c.expected) << "from " << c.start << " at x = " << c.x;
    }
}

TEST_F (Bar, EditedMarkFollowsTheGovernedParametersOnly)
{
    struct Case
    {
        const char* id;
        float value;
        bool marks;
    };
    // A value marks the preset only if it differs from the one the preset sets: Tight Kit has a
    // width of 80, so 81 is the smallest whole step away. The last two parameters do not belong to
    // the preset and must leave it unmarked.
    for (const auto& c : { Case { "width", 81.0f, true }, Case { "mono", 1.0f, true }, Case { "output", -3.0f, true },
                           Case { "x_high", 5000.0f, true }, Case { "compare", 1.0f, false },
                           Case { "gain_match", 1.0f, false } })
    {
        processor->bank.load (10); // Tight Kit
        tick();
        ASSERT_EQ (category(), "DRUMS");

        // Read after the load, so this is the preset's own value, and putting it back must clear
        // the mark.
        const float before = fixture::getParam (*processor, c.id);
        fixture::setParam (*processor, c.id, c.value);
        EXPECT_EQ (category(), "DRUMS") << c.id << ": only a tick notices";
        tick();
        EXPECT_EQ (category(), c.marks ? "DRUMS  -  EDITED" : "DRUMS") << c.id;

        fixture::setParam (*processor, c.id, before);
        tick();
        EXPECT_EQ (category(), "DRUMS") << c.id << ": moving back clears the mark";
        fixture::setParam (*processor, "compare", 0.0f);
        fixture::setParam (*processor, "gain_match", 0.0f);
    }
}

TEST_F (Bar, ArrowClickClearsTheMarkAtOnce)
{
    processor->bank.load (10);
    fixture::setParam (*processor, "width", 130.0f);
    tick();
    ASSERT_EQ (category(), "DRUMS  -  EDITED");

    // No tick follows the click, so the bar has to refresh its lines within the press itself.
    // Preset 10 is the last of the drums and 11 the first of the keys, so the category changes
    // too.
    click (240);
    EXPECT_EQ (current(), 11);
    EXPECT_EQ (category(), "KEYS");
    EXPECT_EQ (bar.lines().name, "PAD SPREAD");
}

TEST_F (Bar, HostProgramChangeShowsAfterTheNextTick)
{
    // The first tick settles the bar on the placeholder, so the second one has to replace a
    // display that already exists.
    tick();
    processor->setCurrentProgram (5);
    tick();
    const auto lines = bar.lines();
    EXPECT_EQ (lines.category, "BASS");
    EXPECT_EQ (lines.name, "MONO LOW END");
    EXPECT_FALSE (lines.placeholder);
}

// A restored state may name a preset this build does not have; the bar then
// behaves as if none was applied.
TEST_F (Bar, SavedIndexOutsideTheListCountsAsNone)
{
    processor->bank.load (2);
    fixture::setParam (*processor, "width", 60.0f); // would be edited against the old snapshot

    // 17 is the first index past the list, and the smallest int would show up index arithmetic
    // that overflows.
    for (int stored : { 17, 99, -5, std::numeric_limits<int>::min() })
    {
        // Written straight into the state, as a restored session would do, without going through
        // bank.load().
        processor->apvts.state.setProperty ("preset", stored, nullptr);
        tick();
        const auto lines = bar.lines();
        EXPECT_EQ (lines.name, "PRESETS") << stored;
        EXPECT_TRUE (lines.category.isEmpty()) << stored;

        const auto menu = bar.buildMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            EXPECT_FALSE (it.getItem().isTicked) << stored;
    }

    processor->apvts.state.setProperty ("preset", 99, nullptr);
    click (240);
    EXPECT_EQ (current(), 0);
    // The click above stored a valid index, so the bad one has to be set again before trying the
    // other direction.
    processor->apvts.state.setProperty ("preset", 99, nullptr);
    click (10);
    EXPECT_EQ (current(), 16);
}

TEST_F (Bar, MenuGroupsThePresetsByCategory)
{
    processor->bank.load (5);
    juce::StringArray shown;
    juce::Array<int> ids;
    const auto menu = bar.buildMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
        {
            shown.add ("[" + item.text + "]");
            continue;
        }
        EXPECT_TRUE (item.isEnabled);
        shown.add (item.text + (item.isTicked ? " *" : ""));
        ids.add (item.itemID);
    }

    EXPECT_EQ (shown.joinIntoString ("|"),
               "[START]|Default|[VOCALS]|Lead Focus|Double Spread|[BGV]|Wide Stack|Mono To Wide|"
               "[BASS]|Mono Low End *|Wide Top, Solid Bottom|[GUITAR]|Wide Guitars|Mono Guitar Spread|"
               "[DRUMS]|Open Overheads|Tight Kit|[KEYS]|Pad Spread|Piano Wide|Mono Synth To Stereo|"
               "[MIX BUS]|Master Polish|Club Safe|Narrow Check");
    // Item ids are the preset index plus one, because JUCE reports 0 when a menu is dismissed
    // without a choice.
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ (ids[i], i + 1);
    EXPECT_EQ (ids.size(), 17);
}

TEST_F (Bar, PaintsTheLinesInTheirColours)
{
    const auto l = presets::PresetBar::layoutFor (250, 38);
    const auto categoryArea = l.categoryBox.toNearestInt();

    auto image = render();
    EXPECT_LE (closest (image, l.nameBoxAlone, ui::colours::dim), 12) << "PRESETS in the dim colour";
    EXPECT_GT (closest (image, l.nameBoxAlone, ui::colours::text), 20);
    EXPECT_GT (closest (image, categoryArea, kAccent), 80) << "no category line";

    // No tick comes between the load and the render, so painting alone has to bring up the new
    // preset.
    processor->bank.load (1);
    image = render();
    EXPECT_LE (closest (image, l.nameBox, ui::colours::text), 12) << "a preset name in the text colour";
    // The accent at alpha 0xd9, about 85 %, over the dark recess is the colour a fully covered
    // text pixel takes.
    const auto categoryInk = juce::Colour (0xff0b0a09).overlaidWith (kAccent.withAlpha ((juce::uint8) 0xd9));
    EXPECT_LE (closest (image, categoryArea, categoryInk), 30) << "the category line in the accent";

    // The arrows sit at their tips in the dim colour.
    EXPECT_LE (distance (image.getPixelAt (16, 19), ui::colours::dim), 30);
    // Column 233 mirrors column 16 in a width of 250, as 249 - 16 = 233.
    EXPECT_LE (distance (image.getPixelAt (233, 19), ui::colours::dim), 30);
}

TEST_F (Bar, HoverOutlinesTheRecess)
{
    const auto still = render();
    bar.mouseEnter (mouseAt (bar, 100));
    const auto hovered = render();
    bar.mouseExit (mouseAt (bar, 100));
    // Leaving the bar must take the outline away again.
    EXPECT_TRUE (still.getPixelAt (125, 2) == render().getPixelAt (125, 2));

    // The outline runs along r reduced by 2.5, across the top at y = 3.
    int changed = 0;
    // A line centred on y = 3 spreads over rows 2 and 3, so a change in either counts. Of the 210
    // columns scanned, more than 200 must change, which rules out a broken or partial outline.
    for (int x = 20; x < 230; ++x)
        if (distance (still.getPixelAt (x, 2), hovered.getPixelAt (x, 2)) > 8
            || distance (still.getPixelAt (x, 3), hovered.getPixelAt (x, 3)) > 8)
            ++changed;
    EXPECT_GT (changed, 200);
    EXPECT_EQ (still.getPixelAt (125, 19), hovered.getPixelAt (125, 19)) << "nothing else changes";
}

TEST_F (Bar, NarrowBarsStillPaint)
{
    // Preset 6 has the longest name in the list, the hardest to fit. The test passes when painting
    // returns normally at each size.
    processor->bank.load (6);
    for (auto [w, h] : { std::pair { 1, 1 }, { 20, 8 }, { 61, 38 }, { 90, 12 } })
    {
        bar.setSize (w, h);
        render();
    }
}

//==============================================================================
// On a real window, where the menu and the timer run as they do in a host.
namespace
{
// JUCE paints a parent again beneath a child that is not opaque, so a repaint of the bar is
// counted here without touching the bar itself.
struct CountingParent : juce::Component
{
    int paints = 0;
    void paint (juce::Graphics&) override { ++paints; }
};

struct BarOnScreen : Bar
{
    CountingParent window;

    BarOnScreen()
    {
        window.setSize (250, 38);
        window.addAndMakeVisible (bar);
        window.addToDesktop (0);
        window.setVisible (true);
        // Lets the first paints of the new window pass before a test begins.
        settle (400);
    }

    ~BarOnScreen() override { window.removeFromDesktop(); }

    // An open popup menu is the current modal component; the result is null when none is open.
    juce::Component* menu() const { return juce::Component::getCurrentlyModalComponent(); }

    void press (int keyCode, int times = 1)
    {
        auto* m = menu();
        // A fatal assertion leaves only this helper, so the calling test carries on after it.
        ASSERT_NE (m, nullptr);
        for (int i = 0; i < times; ++i)
            m->keyPressed (juce::KeyPress (keyCode));
    }
};
} // namespace

TEST_F (BarOnScreen, PickingTheTickedItemAppliesItAgain)
{
    processor->bank.load (10);
    // 150 differs from the preset's own width of 80, so the value read at the end proves that the
    // preset was applied again, although the index never changes.
    fixture::setParam (*processor, "width", 150.0f);
    tick();
    ASSERT_EQ (category(), "DRUMS  -  EDITED");

    click (125);
    ASSERT_TRUE (bar.isMenuOpen());
    press (juce::KeyPress::downKey, 11); // the eleventh item: Tight Kit, ticked
    press (juce::KeyPress::returnKey);
    settle();

    EXPECT_FALSE (bar.isMenuOpen());
    EXPECT_EQ (current(), 10);
    EXPECT_FLOAT_EQ (fixture::getParam (*processor, "width"), 80.0f);
    EXPECT_EQ (category(), "DRUMS");
    EXPECT_EQ (menu(), nullptr);
}

TEST_F (BarOnScreen, PickingAnotherItemAppliesIt)
{
    click (125);
    // The first press selects the first item and section headers are skipped, so three presses
    // reach index 2.
    press (juce::KeyPress::downKey, 3); // Double Spread
    press (juce::KeyPress::returnKey);
    settle();
    EXPECT_EQ (current(), 2);
    EXPECT_FLOAT_EQ (fixture::getParam (*processor, "stereoize"), 15.0f);
}

TEST_F (BarOnScreen, DismissedMenuChangesNothing)
{
    for (const bool escape : { false, true })
    {
        processor->bank.load (4);
        fixture::setParam (*processor, "width", 120.0f);
        // Taken after the edit: applying preset 4 again would leave the index alone but reset the
        // width, and only this comparison would notice.
        const auto values = processor->bank.values();

        click (125);
        ASSERT_TRUE (bar.isMenuOpen());
        if (escape)
            press (juce::KeyPress::escapeKey);
        else
            juce::PopupMenu::dismissAllActiveMenus();
        settle();

        EXPECT_FALSE (bar.isMenuOpen()) << escape;
        EXPECT_EQ (current(), 4) << escape;
        EXPECT_EQ (processor->bank.values(), values) << escape;
        EXPECT_EQ (menu(), nullptr) << escape;
    }
}

TEST_F (BarOnScreen, HidingTheWindowClosesTheMenuOnTheNextTick)
{
    click (125);
    ASSERT_NE (menu(), nullptr);
    window.setVisible (false);
    // The bar reports the menu closed straight after the tick, but the modal component is checked
    // only after settle().
    tick();
    EXPECT_FALSE (bar.isMenuOpen());
    settle();
    EXPECT_EQ (menu(), nullptr);
    EXPECT_EQ (current(), -1);
}

TEST_F (BarOnScreen, DestroyingTheBarClosesItsMenu)
{
    // A second bar on the same bank, so that it can be destroyed while the fixture stays whole.
    auto doomed = std::make_unique<presets::PresetBar> (processor->bank, kAccent);
    doomed->setBounds (0, 0, 250, 38);
    window.addAndMakeVisible (*doomed);
    doomed->mouseDown (mouseAt (*doomed, 125));
    ASSERT_NE (menu(), nullptr);

    doomed.reset();
    settle();
    EXPECT_EQ (menu(), nullptr);
    // False means that no menu was left to dismiss, so the menu did not outlive its bar.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_EQ (current(), -1);
}

TEST_F (BarOnScreen, TimerRepaintsOnlyWhenTheDisplayChanges)
{
    // This test never calls tick(): the bar's own timer has to notice each change during settle().
    // The counter is cleared before the idle wait and again before the edit, so that each count
    // covers one step.
    window.paints = 0;
    settle (400);
    EXPECT_EQ (window.paints, 0) << "nothing changed, nothing painted";

    processor->setCurrentProgram (5);
    settle (400);
    EXPECT_GT (window.paints, 0);
    EXPECT_EQ (bar.lines().name, "MONO LOW END");

    window.paints = 0;
    // The preset stays the same here, so the edited mark is the only reason to repaint.
    fixture::setParam (*processor, "low_width", 50.0f);
    settle (400);
    EXPECT_GT (window.paints, 0);
    EXPECT_EQ (category(), "BASS  -  EDITED");
}
