/*
 * Builds and runs the plug-in's window: a panel of fixed size holds the controls, the scope and
 * the meters, and is scaled as a whole to whatever size the window gets. The constructor lays the
 * panel out once, restores the remembered zoom and starts a timer. Each tick runs refresh(), which
 * first polls the parameter bindings and then brings the scope, meters and captions up to date
 * from the toggle states and the processor's published readings. The zoom goes the other way: a
 * menu choice or a resize by the host changes the window's size, from which zoom() works it out
 * again, and it is saved for the next window.
 */
#include "editor/PluginEditor.h"

#include "editor/EditorColours.h"
#include "editor/ZoomSetting.h"
#include "ui/UiKit.h"

#include <algorithm>

namespace
{
using parameters::Id;
using parameters::idOf;

// A w x h box centred in the strip, then moved down by 4 px.
juce::Rectangle<int> headerBox (juce::Rectangle<int> strip, int width, int height)
{
    // In the 68 px header a 30 px high box lands at y = (68 - 30) / 2 + 4 = 23.
    return strip.withSizeKeepingCentre (width, height).translated (0, 4);
}

juce::Rectangle<int> controlArea (juce::Rectangle<int> section)
{
    return section.withTrimmedLeft (10).withTrimmedRight (10).withTrimmedTop (46).withTrimmedBottom (12);
}

// Keys go on to the host unless a value is being typed: a click on a control
// must not keep the transport's space bar for itself.
void leaveKeysToTheHost (juce::Component& control)
{
    control.setWantsKeyboardFocus (false);
    // A JUCE component that wants no focus passes a grab on to its children or parent, so the
    // click must not ask for the focus either.
    control.setMouseClickGrabsKeyboardFocus (false);
}

// refresh() hands over a caption on each tick, so an unchanged one has to end here without a
// repaint.
void setCaption (juce::Button& button, const juce::String& caption)
{
    if (button.getButtonText() != caption)
        button.setButtonText (caption); // repaints the button
}

// A louder reading shows at once; otherwise the level drops 1.2 dB a call, some 36 dB a second at
// the timer's 33 ms. Shown at -10 with a reading of -30 it goes to -11.2, then -12.4; a reading of
// -5 takes it straight to -5.
float meterLevel (float shown, float readingDb)
{
    const auto target = std::clamp (readingDb, -60.0f, 6.0f);
    return shown < target ? target : shown - 1.2f;
}
} // namespace

// Must run before the processor is asked for an editor. The processor gets only a function to
// call, so it needs to know nothing of this class.
void WidthEditor::registerFactory() noexcept
{
    WidthProcessor::setEditorFactory (
        [] (WidthProcessor& processor, const Readings& published) -> juce::AudioProcessorEditor* {
            return new WidthEditor (processor, published);
        });
}

// The readings are atomics that the editor goes on loading at each tick, so they must outlive it.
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
    // The editor has no native window while it is being constructed, so the atoms are there in
    // time.
    embedded::prepareDisplay();
    ui::setSkin (kEditorSkin);
    setLookAndFeel (&look);

    // Has to exist before the lists below and layOut(), which use the pointer unchecked.
    presetBar = std::make_unique<presets::PresetBar> (p.bank, kAccent);
    panel.addAndMakeVisible (*presetBar);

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

    // Children of the panel, not of the editor, so that the panel's one transform scales them all.
    for (auto* child : std::initializer_list<juce::Component*> {
             &compareButton, &gainMatchButton, &scope, &widthKnob, &lowKnob, &midKnob, &highKnob, &lowSplitKnob,
             &highSplitKnob, &bassMonoButton, &belowKnob, &stereoizeKnob, &monoButton, &mixKnob, &outputKnob, &inMeter,
             &outMeter })
        panel.addAndMakeVisible (child);

    // Controls at rest are copied from the panel's still layer and redrawn there
    // only when they change; the scope and meters keep their still parts there.
    // In the order they lie on the panel.
    for (auto* control : std::initializer_list<juce::Component*> { presetBar.get(), &compareButton, &gainMatchButton })
        panel.still.holdWhole (*control);
    // Stands between the two loops to keep the panel's order: header, scope, then the knobs.
    scope.holdStillPartIn (panel.still);
    for (auto* control : std::initializer_list<juce::Component*> {
             &widthKnob, &lowKnob, &midKnob, &highKnob, &lowSplitKnob, &highSplitKnob, &bassMonoButton, &belowKnob,
             &stereoizeKnob, &monoButton, &mixKnob, &outputKnob })
        panel.still.holdWhole (*control);
    inMeter.holdStillPartIn (panel.still);
    outMeter.holdStillPartIn (panel.still);

    // For knobs it is the inner slider that gets the clicks, so the setting goes there.
    for (auto* control : std::initializer_list<juce::Component*> {
             presetBar.get(), &compareButton, &gainMatchButton, &bassMonoButton, &monoButton, &widthKnob.slider,
             &lowKnob.slider, &midKnob.slider, &highKnob.slider, &lowSplitKnob.slider, &highSplitKnob.slider,
             &belowKnob.slider, &stereoizeKnob.slider, &mixKnob.slider, &outputKnob.slider })
        leaveKeysToTheHost (*control);

    panel.onContextMenu = [this] { showContextMenu(); };
    // The size comes before layOut(), which works out all positions from it.
    panel.setSize (panelWidth, panelHeight);
    addAndMakeVisible (panel);
    layOut();

    // The host may resize the window, keeping its shape, between 75 and 200 %.
    setResizable (true, false);
    setResizeLimits (juce::roundToInt (panelWidth * zoom::smallest), juce::roundToInt (panelHeight * zoom::smallest),
                     juce::roundToInt (panelWidth * zoom::largest), juce::roundToInt (panelHeight * zoom::largest));
    // With the shape fixed, the two ratios in zoom() differ by little more than rounding.
    getConstrainer()->setFixedAspectRatio ((double) panelWidth / (double) panelHeight);

    rememberedZoom = zoom::load();
    // Calls resized() while there is no native window yet, so opening at the remembered zoom does
    // not count as a resize on screen. Sizes are whole pixels, so zoom() may give back a slightly
    // different value; the comparisons with it therefore allow a tolerance.
    setSize (juce::roundToInt (panelWidth * rememberedZoom), juce::roundToInt (panelHeight * rememberedZoom));
    startTimer (33);
}

// A window that never got a size on screen, or still has the remembered zoom, saves nothing.
WidthEditor::~WidthEditor()
{
    // An open preset menu must not outlive the window it belongs to.
    juce::PopupMenu::dismissAllActiveMenus();
    stopTimer();
    // The look is a member and is destroyed before the component base, which must not be left
    // pointing to it.
    setLookAndFeel (nullptr);

    // A zoom the host chose by resizing is kept too, once the window closes.
    if (resizedOnScreen && std::abs (zoom() - rememberedZoom) > 0.001f)
        zoom::save (zoom());
}

float WidthEditor::zoom() const noexcept
{
    // The smaller ratio makes the panel fit both ways: a window 1.5 times as wide but 1.4 times as
    // high gives 1.4.
    return zoom::limited (
        std::min ((float) getWidth() / (float) panelWidth, (float) getHeight() / (float) panelHeight));
}

void WidthEditor::setZoom (float newZoom)
{
    newZoom = zoom::limited (newZoom);
    setSize (juce::roundToInt (panelWidth * newZoom), juce::roundToInt (panelHeight * newZoom));
    // After a failed save the old value stays, so the destructor still sees a difference and tries
    // again.
    if (zoom::save (newZoom))
        rememberedZoom = newZoom;
}

juce::PopupMenu WidthEditor::contextMenu()
{
    juce::PopupMenu sizes;
    for (const auto percent : zoom::steps)
    {
        const auto step = (float) percent / 100.0f;
        // Ticks the step within half a percent of the current zoom: 100 % is ticked from just over
        // 0.995 to just under 1.005.
        sizes.addItem (juce::String (percent) + "%", true, std::abs (zoom() - step) < 0.005f,
                       [safe = juce::Component::SafePointer<WidthEditor> (this), step] {
            // The menu answers later, when the editor may already be gone.
            if (safe != nullptr)
                safe->setZoom (step);
        });
    }
    juce::PopupMenu menu;
    menu.addSubMenu ("Zoom", sizes);
    return menu;
}

void WidthEditor::showContextMenu()
{
    // The mouse position comes last because withTargetComponent also sets the target area, to the
    // whole panel.
    contextMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&panel).withMousePosition());
}

void WidthEditor::resized()
{
    // The panel keeps its size and is scaled to the window as a whole.
    const auto z = zoom();
    // Once set it stays set; only sizes given while a native window exists count.
    resizedOnScreen = resizedOnScreen || getPeer() != nullptr;
    panel.setTransform (juce::exactlyEqual (z, 1.0f) ? juce::AffineTransform() : juce::AffineTransform::scale (z));
}

// Runs once, in panel coordinates. Every removeFrom call cuts a piece off the rectangle it is
// called on, so the order of the lines decides where things lie.
void WidthEditor::layOut()
{
    const int W = panel.getWidth(), H = panel.getHeight();
    // Filled from the right: gain match ends at W - 66, compare at W - 244 and the preset bar at W
    // - 420, which leaves the left for the title.
    auto header = juce::Rectangle<int> (66, 0, std::max (W - 132, 0), 68);
    gainMatchButton.setBounds (headerBox (header.removeFromRight (170), 170, 30));
    header.removeFromRight (8);
    compareButton.setBounds (headerBox (header.removeFromRight (160), 160, 30));
    header.removeFromRight (16);
    presetBar->setBounds (headerBox (header.removeFromRight (250), 250, 38));

    auto body = juce::Rectangle<int>::leftTopRightBottom (56, 74, W - 56, H - 18);
    imageSection = body.removeFromLeft (470);
    body.removeFromLeft (12);
    // The upper row is the taller one: a body of 400 px gives it 210 and, after the 12 px gap,
    // leaves 178 below.
    widthSection = body.removeFromTop (body.getHeight() / 2 + 10);
    body.removeFromTop (12);
    // Half less 6 px on each side of a 12 px gap: 500 px split into 244, 12 and 244.
    monoSection = body.removeFromLeft (body.getWidth() / 2 - 6);
    body.removeFromLeft (12);
    masterSection = body;

    scope.setBounds (
        imageSection.withTrimmedLeft (14).withTrimmedRight (14).withTrimmedTop (44).withTrimmedBottom (12));

    auto width = controlArea (widthSection);
    widthKnob.setBounds (width.removeFromLeft (170));
    width.removeFromLeft (6);
    auto splits = width.removeFromRight (190);
    auto bands = width;
    // Whole-number division; the high knob takes what is left, so 200 px become 66, 66 and 68.
    const int third = bands.getWidth() / 3;
    lowKnob.setBounds (bands.removeFromLeft (third).withSizeKeepingCentre (third, 150));
    midKnob.setBounds (bands.removeFromLeft (third).withSizeKeepingCentre (third, 150));
    highKnob.setBounds (bands.withSizeKeepingCentre (bands.getWidth(), 150));
    const int halfSplits = splits.getWidth() / 2;
    lowSplitKnob.setBounds (splits.removeFromLeft (halfSplits).withSizeKeepingCentre (halfSplits, 130));
    highSplitKnob.setBounds (splits.withSizeKeepingCentre (splits.getWidth(), 130));

    auto mono = controlArea (monoSection);
    const int half = mono.getWidth() / 2;
    // The switch sits under the knob it governs, both in the left half; the strip's right half
    // stays empty.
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

void WidthEditor::timerCallback() { refresh(); }

void WidthEditor::followParameters()
{
    for (auto* binding : { &compareBinding, &gainMatchBinding, &bassMonoBinding, &monoBinding })
        binding->poll();
    for (auto* knob : { &widthKnob, &lowKnob, &midKnob, &highKnob, &lowSplitKnob, &highSplitKnob, &belowKnob,
                        &stereoizeKnob, &mixKnob, &outputKnob })
        knob->poll();
}

// The scope and meters repaint only when they would show something new, so a
// window with nothing moving costs next to nothing.
WidthEditor::Refreshed WidthEditor::refresh()
{
    // Comes first, so the toggle states read below are those of this tick.
    followParameters();
    Refreshed done;
    done.scope = scope.repaintWhatChanged();

    // The level shown last is fed back in, which is what makes the fall gradual. Relaxed loads are
    // enough: each reading is a single number that nothing else depends on.
    if (inMeter.showLevel (meterLevel (inMeter.levelDb, readings.inputLevelDb.load (std::memory_order_relaxed))))
    {
        inMeter.repaint();
        done.inMeter = true;
    }
    if (outMeter.showLevel (meterLevel (outMeter.levelDb, readings.outputLevelDb.load (std::memory_order_relaxed))))
    {
        outMeter.repaint();
        done.outMeter = true;
    }

    setCaption (compareButton, compareButton.getToggleState() ? "HEARING DRY" : "COMPARE");

    if (gainMatchButton.getToggleState())
    {
        const auto correction = readings.gainMatchDb.load (std::memory_order_relaxed);
        // A negative number brings its own sign: 1.5 reads "MATCH +1.5 dB". With one decimal, the
        // caption changes only when the tenths do.
        setCaption (gainMatchButton,
                    "MATCH " + juce::String (correction >= 0.0f ? "+" : "") + juce::String (correction, 1) + " dB");
    }
    else
    {
        setCaption (gainMatchButton, "GAIN MATCH");
    }

    // Only dimmed, not disabled: the frequency can still be set while the switch is off.
    const auto belowAlpha = bassMonoButton.getToggleState() ? 1.0f : 0.4f;
    if (! juce::exactlyEqual (belowKnob.getAlpha(), belowAlpha))
        belowKnob.setAlpha (belowAlpha);

    setCaption (monoButton, monoButton.getToggleState() ? "IN MONO" : "MONO");
    return done;
}

void WidthEditor::paint (juce::Graphics& g)
{
    // Only a sliver the zoomed panel may leave uncovered at the window's edge.
    g.excludeClipRegion (panel.getBoundsInParent().reduced (1));
    // The excluded area is 1 px smaller than the panel all round, so black also lies beneath its
    // partly covered edge pixels.
    g.fillAll (juce::Colours::black);
}

// Uses the panel's unscaled coordinates and the sections layOut() stored, so it must not run
// before that. The rack is the background and goes first.
void WidthEditor::paintPanel (juce::Graphics& g)
{
    const auto bounds = panel.getLocalBounds();
    ui::paintRack (g, bounds);
    ui::paintHeader (g, bounds, "WIDTH", "stereo imager");
    ui::paintSection (g, imageSection, "IMAGE", "mono-safe: the centre is never changed", kAccent);
    ui::paintSection (g, widthSection, "WIDTH", {}, kAccent);
    ui::paintSection (g, monoSection, "MONO SAFE", {}, kSafe);
    ui::paintSection (g, masterSection, "MASTER", {}, ui::colours::master);
}
