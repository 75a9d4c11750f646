/*
 * Draws the preset display and turns clicks on it into preset changes in the bank, which stays the
 * only holder of the current index. Clicks near either end step through the list with wrap-around,
 * and a click between them opens an asynchronous menu whose result arrives later. Both routes end
 * in apply. A timer compares the bank with what was last shown, so changes made elsewhere appear
 * too, and paint takes its text from lines and its geometry from layoutFor.
 */
#include "editor/PresetBar.h"

#include "ui/UiKit.h"

namespace presets
{
namespace
{
// Has to agree with layoutFor, where the left arrow's zone ends at 4.5 + 26 = 30.5 pixels.
constexpr int kArrowZone = 30;
const juce::Colour kWell { 0xff0b0a09 };
} // namespace

PresetBar::PresetBar (Bank& b, juce::Colour accentColour) : bank (b), accent (accentColour)
{
    setTooltip ("Starting points for vocals, bass, guitar, drums and more. Click for the list, or use the arrows.");
    // About six polls a second, enough for a text line that changes rarely.
    startTimer (166);
}

PresetBar::~PresetBar()
{
    // A menu outliving the bar would point at nothing; its completion finds the
    // weak reference empty.
    if (menuOpen)
        juce::PopupMenu::dismissAllActiveMenus();
}

int PresetBar::currentPreset() const
{
    const int index = bank.current();
    return bank.isValidIndex (index) ? index : -1;
}

void PresetBar::apply (int index)
{
    bank.loadAndTellHost (index);
    // Cleared here rather than left to the timer, which could keep EDITED on screen for up to 166
    // ms more.
    edited = false;
    repaint();
}

void PresetBar::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void PresetBar::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void PresetBar::mouseDown (const juce::MouseEvent& event)
{
    // Besides having nothing to offer, an empty list would make the modulo below divide by zero.
    const int n = (int) bank.list.size();
    if (n == 0)
        return;

    const int current = currentPreset();
    if (event.x < kArrowZone)
    {
        // Adding n - 1 steps back without going negative: with 5 presets, 0 becomes 4 % 5 = 4.
        // Without a current preset, the left arrow starts at the last one and the right arrow at
        // the first.
        apply (current >= 0 ? (current + n - 1) % n : n - 1);
        return;
    }
    if (event.x > getWidth() - kArrowZone)
    {
        apply (current >= 0 ? (current + 1) % n : 0);
        return;
    }

    menuOpen = true;
    juce::Component::SafePointer<PresetBar> self (this);
    buildMenu().showMenuAsync (juce::PopupMenu::Options()
                                   .withTargetComponent (this)
                                   .withMinimumWidth (getWidth())
                                   .withMaximumNumColumns (2),
                               [self] (int result)
                               {
                                   if (self == nullptr)
                                       return;
                                   self->menuOpen = false;
                                   // A menu closed without a choice reports 0, which is why
                                   // buildMenu numbers its items from 1.
                                   if (result > 0)
                                       self->apply (result - 1);
                               });
}

juce::PopupMenu PresetBar::buildMenu() const
{
    juce::PopupMenu menu;
    const int current = currentPreset();
    juce::String category;
    for (size_t i = 0; i < bank.list.size(); ++i)
    {
        const auto& preset = bank.list[i];
        // A header appears wherever the category differs from the preset before, so presets of one
        // category have to stand together in the list or their header repeats.
        if (preset.category != category)
        {
            category = preset.category;
            menu.addSectionHeader (category.toUpperCase());
        }
        menu.addItem ((int) i + 1, preset.name, true, (int) i == current);
    }
    return menu;
}

void PresetBar::timerCallback()
{
    // Handles a bar that was hidden while its menu was still open.
    if (menuOpen && ! isShowing())
    {
        juce::PopupMenu::dismissAllActiveMenus();
        menuOpen = false;
    }

    const int index = bank.current();
    const bool nowEdited = bank.isValidIndex (index) && bank.isEdited();
    // The first tick normally repaints, because shownIndex starts at -2 and "no preset" is -1.
    if (nowEdited != edited || index != shownIndex)
    {
        edited = nowEdited;
        shownIndex = index;
        repaint();
    }
}

PresetBar::Lines PresetBar::lines() const
{
    Lines result;
    const int index = currentPreset();
    if (index < 0)
    {
        result.name = "PRESETS";
        result.placeholder = true;
        return result;
    }

    const auto& preset = bank.list[(size_t) index];
    result.name = preset.name.toUpperCase();
    result.category = preset.category.toUpperCase();
    // Uses the flag from the last tick or apply, so a paint does not have to compare the
    // parameters again.
    if (edited)
        result.category << "  -  EDITED";
    return result;
}

PresetBar::Layout PresetBar::layoutFor (int width, int height) noexcept
{
    // In a 200 x 40 bar the frame runs from 0.5 to 199.5 across, the arrow zones cover 4.5 to 30.5
    // and 169.5 to 195.5, and the text gets the 139 pixels between them. The half-pixel offset
    // puts one-pixel outlines on whole pixels.
    Layout l;
    const float w = (float) std::max (width - 1, 0);
    const float h = (float) std::max (height - 1, 0);
    l.frame = { 0.5f, 0.5f, w, h };

    const auto arrows = l.frame.reduced (4.0f, 0.0f);
    const float zone = std::min (26.0f, arrows.getWidth());
    l.leftZone = arrows.withWidth (zone);
    l.rightZone = arrows.withLeft (arrows.getRight() - zone);

    const float cy = 0.5f + h * 0.5f;
    const float lx = l.leftZone.getCentreX(), rx = l.rightZone.getCentreX();
    l.leftArrow = { { { lx + 2.7f, cy - 4.5f }, { lx + 2.7f, cy + 4.5f }, { lx - 3.6f, cy } } };
    l.rightArrow = { { { rx - 2.7f, cy - 4.5f }, { rx - 2.7f, cy + 4.5f }, { rx + 3.6f, cy } } };

    const float textW = std::max (w - 60.0f, 0.0f);
    l.textArea = { 30.5f, 0.5f, textW, h };
    // The category takes the upper 42 % and the name the rest; at a height of 40 they meet at y =
    // 16.88.
    const float categoryH = 0.42f * h;
    l.categoryBox = { 30.5f, 3.5f, textW, std::max (categoryH - 3.0f, 0.0f) };
    l.nameBox = juce::Rectangle<float> (30.5f, 0.5f + categoryH, textW, h - categoryH).toNearestInt();
    l.nameBoxAlone = l.textArea.toNearestInt();
    return l;
}

void PresetBar::paint (juce::Graphics& g)
{
    const auto l = layoutFor (getWidth(), getHeight());

    g.setColour (kWell);
    g.fillRoundedRectangle (l.frame.reduced (2.0f), 6.0f);
    art::nine (g, art::recess, l.frame);

    if (hover)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 0x80));
        g.drawRoundedRectangle (l.frame.reduced (2.5f), 6.0f, 1.0f);
    }

    juce::Path arrows;
    for (const auto* tri : { &l.leftArrow, &l.rightArrow })
        arrows.addTriangle ((*tri)[0], (*tri)[1], (*tri)[2]);
    g.setColour (ui::colours::dim);
    g.fillPath (arrows);

    const auto text = lines();
    // The name has the full height unless a category line needs the top.
    auto nameBox = l.nameBoxAlone;
    if (text.category.isNotEmpty())
    {
        g.setColour (accent.withAlpha ((juce::uint8) 0xd9));
        g.setFont (ui::engraved (9.0f, true, 0.12f));
        g.drawText (text.category, l.categoryBox, juce::Justification::centred, true);
        nameBox = l.nameBox;
    }

    g.setColour (text.placeholder ? ui::colours::dim : ui::colours::text);
    g.setFont (ui::engraved (13.0f, true, 0.08f));
    g.drawFittedText (text.name, nameBox, juce::Justification::centred, 1, 0.8f);
}
} // namespace presets
