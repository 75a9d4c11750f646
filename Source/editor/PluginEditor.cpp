#include "PluginEditor.h"

#include "EditorColours.h"
#include "UiKit.h"

#include <algorithm>

namespace
{
using parameters::Id;
using parameters::idOf;

// A w x h box centred in the strip, then moved down by 4 px.
juce::Rectangle<int> headerBox (juce::Rectangle<int> strip, int width, int height)
{
    return strip.withSizeKeepingCentre (width, height).translated (0, 4);
}

juce::Rectangle<int> controlArea (juce::Rectangle<int> section)
{
    return section.withTrimmedLeft (10).withTrimmedRight (10).withTrimmedTop (46).withTrimmedBottom (12);
}

void setCaption (juce::Button& button, const juce::String& caption)
{
    if (button.getButtonText() != caption)
        button.setButtonText (caption); // repaints the button
}

float meterLevel (float shown, float readingDb)
{
    const auto target = std::clamp (readingDb, -60.0f, 6.0f);
    return shown < target ? target : shown - 1.2f;
}
} // namespace

WidthEditor::WidthEditor (WidthProcessor& p, const Readings& r)
    : juce::AudioProcessorEditor (p),
      proc (p),
      readings (r),
      widthKnob (p.apvts, idOf (Id::width), "Width", kAccent, false),
      lowKnob (p.apvts, idOf (Id::lowWidth), "Low", kBand, false),
      midKnob (p.apvts, idOf (Id::midWidth), "Mid", kBand, false),
      highKnob (p.apvts, idOf (Id::highWidth), "High", kBand, false),
      lowSplitKnob (p.apvts, idOf (Id::xLow), "Low Split", ui::colours::dim, false),
      highSplitKnob (p.apvts, idOf (Id::xHigh), "High Split", ui::colours::dim, false),
      belowKnob (p.apvts, idOf (Id::bassHz), "Below", kSafe, false),
      stereoizeKnob (p.apvts, idOf (Id::stereoize), "Stereoize", kStz, false),
      mixKnob (p.apvts, idOf (Id::mix), "Mix", ui::colours::master, false),
      outputKnob (p.apvts, idOf (Id::output), "Output", ui::colours::master, true)
{
    ui::setSkin (kEditorSkin);
    setLookAndFeel (&look);

    presetBar = std::make_unique<presets::PresetBar> (p.bank, kAccent);
    addAndMakeVisible (*presetBar);

    compareButton.setColour (juce::ToggleButton::tickColourId, ui::colours::compare);
    gainMatchButton.setColour (juce::ToggleButton::tickColourId, ui::colours::master);
    bassMonoButton.setColour (juce::ToggleButton::tickColourId, kSafe);
    monoButton.setColour (juce::ToggleButton::tickColourId, ui::colours::compare);

    compareButton.setTooltip ("Hear the untouched signal");
    gainMatchButton.setTooltip ("Keep the output as loud as the input");
    widthKnob.slider.setTooltip ("Overall stereo width. 100% = untouched, 0% = mono, 200% = twice as wide. "
                                 "The mono sum never changes.");
    lowKnob.slider.setTooltip ("Width of the lows (below the Low Split)");
    midKnob.slider.setTooltip ("Width of the mids (between the splits)");
    highKnob.slider.setTooltip ("Width of the highs (above the High Split)");
    lowSplitKnob.slider.setTooltip ("Where the low band ends and the mid band begins");
    highSplitKnob.slider.setTooltip ("Where the mid band ends and the high band begins");
    bassMonoButton.setTooltip ("Puts everything below the frequency in the centre: tighter low end, safer for clubs "
                               "and vinyl");
    belowKnob.slider.setTooltip ("Bass Mono frequency");
    stereoizeKnob.slider.setTooltip ("Adds width to mono or narrow sources. Disappears completely when played in "
                                     "mono.");
    monoButton.setTooltip ("Listen in mono to check the mix still holds up");

    for (auto* child : std::initializer_list<juce::Component*> {
             &compareButton, &gainMatchButton, &scope, &widthKnob, &lowKnob, &midKnob, &highKnob, &lowSplitKnob,
             &highSplitKnob, &bassMonoButton, &belowKnob, &stereoizeKnob, &monoButton, &mixKnob, &outputKnob,
             &inMeter, &outMeter })
        addAndMakeVisible (child);

    setSize (1252, 600);
    startTimer (33);
}

WidthEditor::~WidthEditor()
{
    // An open preset menu must not outlive the window it belongs to.
    juce::PopupMenu::dismissAllActiveMenus();
    stopTimer();
    setLookAndFeel (nullptr);
}

void WidthEditor::resized()
{
    auto header = juce::Rectangle<int> (66, 0, std::max (getWidth() - 132, 0), 68);
    gainMatchButton.setBounds (headerBox (header.removeFromRight (170), 170, 30));
    header.removeFromRight (8);
    compareButton.setBounds (headerBox (header.removeFromRight (160), 160, 30));
    header.removeFromRight (16);
    presetBar->setBounds (headerBox (header.removeFromRight (250), 250, 38));

    auto body = juce::Rectangle<int>::leftTopRightBottom (56, 74, getWidth() - 56, getHeight() - 18);
    imageSection = body.removeFromLeft (470);
    body.removeFromLeft (12);
    widthSection = body.removeFromTop (body.getHeight() / 2 + 10);
    body.removeFromTop (12);
    monoSection = body.removeFromLeft (body.getWidth() / 2 - 6);
    body.removeFromLeft (12);
    masterSection = body;

    scope.setBounds (imageSection.withTrimmedLeft (14).withTrimmedRight (14).withTrimmedTop (44)
                         .withTrimmedBottom (12));

    auto width = controlArea (widthSection);
    widthKnob.setBounds (width.removeFromLeft (170));
    width.removeFromLeft (6);
    auto splits = width.removeFromRight (190);
    auto bands = width;
    const int third = bands.getWidth() / 3;
    lowKnob.setBounds (bands.removeFromLeft (third).withSizeKeepingCentre (third, 150));
    midKnob.setBounds (bands.removeFromLeft (third).withSizeKeepingCentre (third, 150));
    highKnob.setBounds (bands.withSizeKeepingCentre (bands.getWidth(), 150));
    const int halfSplits = splits.getWidth() / 2;
    lowSplitKnob.setBounds (splits.removeFromLeft (halfSplits).withSizeKeepingCentre (halfSplits, 130));
    highSplitKnob.setBounds (splits.withSizeKeepingCentre (splits.getWidth(), 130));

    auto mono = controlArea (monoSection);
    const int half = mono.getWidth() / 2;
    auto strip = mono.removeFromBottom (28);
    bassMonoButton.setBounds (strip.removeFromLeft (half).reduced (6, 0));
    mono.removeFromBottom (4);
    belowKnob.setBounds (mono.removeFromLeft (half));
    stereoizeKnob.setBounds (mono);

    auto master = controlArea (masterSection);
    auto column = master.removeFromLeft (master.getWidth() / 3);
    inMeter.setBounds (column.removeFromTop (16).reduced (2, 0));
    column.removeFromTop (4);
    outMeter.setBounds (column.removeFromTop (16).reduced (2, 0));
    column.removeFromTop (10);
    monoButton.setBounds (column.removeFromTop (30));
    master.removeFromLeft (8);
    mixKnob.setBounds (master.removeFromLeft (master.getWidth() / 2));
    outputKnob.setBounds (master);
}

void WidthEditor::timerCallback()
{
    scope.repaint();

    inMeter.levelDb = meterLevel (inMeter.levelDb, readings.inputLevelDb.load (std::memory_order_relaxed));
    inMeter.repaint();
    outMeter.levelDb = meterLevel (outMeter.levelDb, readings.outputLevelDb.load (std::memory_order_relaxed));
    outMeter.repaint();

    setCaption (compareButton, compareButton.getToggleState() ? "HEARING DRY" : "COMPARE");

    if (gainMatchButton.getToggleState())
    {
        const auto correction = readings.gainMatchDb.load (std::memory_order_relaxed);
        setCaption (gainMatchButton,
                    "MATCH " + juce::String (correction >= 0.0f ? "+" : "") + juce::String (correction, 1) + " dB");
    }
    else
    {
        setCaption (gainMatchButton, "GAIN MATCH");
    }

    const auto belowAlpha = bassMonoButton.getToggleState() ? 1.0f : 0.4f;
    if (! juce::exactlyEqual (belowKnob.getAlpha(), belowAlpha))
        belowKnob.setAlpha (belowAlpha);

    setCaption (monoButton, monoButton.getToggleState() ? "IN MONO" : "MONO");
}

void WidthEditor::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    ui::paintRack (g, bounds);
    ui::paintHeader (g, bounds, "WIDTH", "stereo imager");
    ui::paintSection (g, imageSection, "IMAGE", "mono-safe: the centre is never changed", kAccent);
    ui::paintSection (g, widthSection, "WIDTH", {}, kAccent);
    ui::paintSection (g, monoSection, "MONO SAFE", {}, kSafe);
    ui::paintSection (g, masterSection, "MASTER", {}, ui::colours::master);
}
