#include "EditorFixture.h"
#include "ProcessorFixture.h"
#include "ProcessorSetup.h"
#include "editor/PluginEditor.h"
#include "ui/RackPanel.h"
#include "ui/UiKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
struct Editor : EditorFixture
{
    juce::Image canvas { juce::Image::ARGB, 1252, 600, true, juce::SoftwareImageType() };

    // The window opening: everything painted once.
    void paintWhole()
    {
        juce::Graphics g (canvas);
        editor->paintEntireComponent (g, true);
    }

    // A tick, and the paint of the areas it invalidated that a window would
    // do after it; the canvas keeps the rest, as a window's screen does.
    std::vector<juce::Component*> tick()
    {
        std::vector<juce::Component*> components;
        juce::Graphics g (canvas);
        for (const auto& [component, areas] : inspect.tickWithAreas())
        {
            const juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin (editor->getLocalPoint (component, juce::Point<int>()));
            g.reduceClipRegion (areas);
            component->paintEntireComponent (g, true);
            components.push_back (component);
        }
        return components;
    }

    int ticksUntilSettled()
    {
        int ticks = 0;
        while (! tick().empty() && ticks < 1000)
            ++ticks;
        return ticks;
    }
};

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y);
    return differing;
}

juce::Image snapshot (juce::Component& c, float scale = 1.0f)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
}
} // namespace

// With silence and nothing moving, a tick repaints nothing; anything new on
// the scope or the meters is repainted at the next tick.
TEST (StillLayer, NothingNewMeansNoRepaint)
{
    Editor ed;
    ed.paintWhole();
    EXPECT_LT (ed.ticksUntilSettled(), 100) << "silence never settled";
    for (int i = 0; i < 50; ++i) // the meters keep falling below -60 and rising back, unlit
        EXPECT_TRUE (ed.tick().empty());

    const std::vector<juce::Component*> scopeOnly { &ed.inspect.scope() };
    ed.readings.scopeMid[10] = 0.3f;
    EXPECT_EQ (ed.tick(), scopeOnly);
    ed.readings.scopeWrite = 11;
    EXPECT_EQ (ed.tick(), scopeOnly);
    ed.readings.correlation = 0.2f; // eases over several ticks
    EXPECT_EQ (ed.tick(), scopeOnly);
    EXPECT_EQ (ed.tick(), scopeOnly);

    ed.readings.inputLevelDb = -6.0f;
    const auto repainted = ed.tick();
    EXPECT_NE (std::find (repainted.begin(), repainted.end(), &ed.inspect.inMeter()), repainted.end());
    EXPECT_EQ (std::find (repainted.begin(), repainted.end(), &ed.inspect.outMeter()), repainted.end());
}

// Repainting only what a tick invalidated leaves the window as a full repaint
// would draw it, whatever moved: the trace (a few dots, then a cloud, then a
// single far dot, infinite and NaN samples), the readout, the mono bar, a band.
TEST (StillLayer, RepaintingWhatChangedGivesTheWholeWindow)
{
    Editor ed;
    ed.readings.bandSideDb[0] = -20.0f;
    ed.inspect.tick(); // captions and the dimmed knob, which only the scope and meters' areas would not show
    ed.paintWhole();
    juce::Random random (3);
    const std::function<void (Readings&)> steps[] = {
        [] (Readings& r) { r.scopeMid[5] = 0.4f; r.scopeSide[5] = -0.2f; r.scopeWrite = 6; },
        [&random] (Readings& r) {
            for (size_t i = 0; i < (size_t) Readings::scopeSize; ++i)
            {
                r.scopeMid[i] = random.nextFloat() - 0.5f;
                r.scopeSide[i] = 0.3f * (random.nextFloat() - 0.5f);
            }
            r.scopeWrite = 300;
        },
        [] (Readings& r) {
            for (size_t i = 0; i < (size_t) Readings::scopeSize; ++i)
                r.scopeMid[i] = r.scopeSide[i] = 0.0f;
            r.scopeSide[700] = 0.9f;
            r.scopeMid[701] = std::numeric_limits<float>::infinity();
            r.scopeSide[702] = std::numeric_limits<float>::quiet_NaN();
            r.scopeWrite = 10;
        },
        [] (Readings& r) { r.widthPercent = 87.0f; },
        [] (Readings& r) { r.correlation = -0.4f; },
        [] (Readings& r) { r.bandSideDb[2] = -3.0f; r.inputLevelDb = -2.0f; },
    };
    for (size_t step = 0; step < std::size (steps); ++step)
    {
        steps[step] (ed.readings);
        ed.ticksUntilSettled();
        const auto canvas = ed.canvas.createCopy();
        ed.paintWhole();
        EXPECT_EQ (differingPixels (canvas, ed.canvas), 0) << "after step " << step;
    }
}

// Controls kept in the layer are redrawn there when they change: the window
// then looks exactly as a new window with the same settings, at 1x and 2x.
TEST (StillLayer, AChangedControlIsRedrawnWhereItLies)
{
    struct Change
    {
        const char* parameter;
        float value;
    };
    for (const float scale : { 1.0f, 2.0f })
    {
        Editor ed;
        snapshot (*ed.editor, scale); // the layer is drawn

        for (auto change : { Change { "width", 160.0f }, Change { "bass_mono", 1.0f }, Change { "mono", 1.0f },
                             Change { "output", -12.0f } })
            fixture::setParam (*ed.processor, change.parameter, change.value);
        ed.inspect.tick(); // captions and the dimmed knob follow
        const auto changed = snapshot (*ed.editor, scale);

        WidthEditor fresh (*ed.processor, ed.readings);
        EditorInspector { fresh }.tick();
        EXPECT_EQ (differingPixels (changed, snapshot (fresh, scale)), 0) << "at " << scale << "x";
    }
}

TEST (StillLayer, ANewSkinRedrawsTheLayer)
{
    Editor ed;
    const auto before = snapshot (*ed.editor);
    const auto editorSkin = ui::skin();
    auto other = editorSkin;
    other.headerTitle = juce::Colour (0xffff0000);
    ui::setSkin (other);
    const auto after = snapshot (*ed.editor);
    ui::setSkin (editorSkin);
    EXPECT_GT (differingPixels (before, after), 0);
    EXPECT_EQ (differingPixels (before, snapshot (*ed.editor)), 0);
}

// The window drawn from the layer is the window drawn directly, pixel for
// pixel: the committed 2x picture was made before there was a layer.
TEST (StillLayer, TheWindowLooksAsItAlwaysDid)
{
    const auto committed = juce::File (ZOVRA_SOURCE_DIR).getChildFile ("docs/screenshot@2x.png");
    const auto expected = juce::ImageFileFormat::loadFrom (committed);
    ASSERT_TRUE (expected.isValid());

    WidthProcessor processor;
    setup::setParameter (processor, parameters::Id::width, 140.0f);
    setup::feedNoise (processor, 2.0);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    const auto drawn = editor->createComponentSnapshot (editor->getLocalBounds(), true, 2.0f);
    EXPECT_EQ (
        differingPixels (drawn.convertedToFormat (juce::Image::ARGB), expected.convertedToFormat (juce::Image::ARGB)),
        0);
}

// At every zoom the host may choose, the window drawn from the layer is the
// window drawn directly, after any control changed. At 75, 125 and 150 % the
// knobs that abut share device pixels, which both of them draw into.
TEST (StillLayer, RedrawnControlsMatchDirectDrawingAtEveryZoom)
{
    struct Change
    {
        const char* what;
        std::function<void (Editor&)> apply;
    };
    const auto parameter = [] (const char* id, float value) {
        return [id, value] (Editor& ed) { fixture::setParam (*ed.processor, id, value); };
    };
    const Change changes[] = {
        { "nothing (the window opening)", [] (Editor&) {} },
        { "the Mid knob, between Low and High", parameter ("mid_width", 35.0f) },
        { "the Stereoize knob, beside Below", parameter ("stereoize", 70.0f) },
        { "the Bass Mono button, which lights Below", parameter ("bass_mono", 1.0f) },
        { "the Mono button", parameter ("mono", 1.0f) },
        { "the Output knob, beside Mix", parameter ("output", -12.0f) },
        { "the input meter", [] (Editor& ed) { ed.readings.inputLevelDb = -3.0f; } },
    };

    for (const float zoom : { 0.75f, 1.0f, 1.25f, 1.5f, 2.0f })
    {
        Editor ed;
        WidthEditor direct (*ed.processor, ed.readings);
        EditorInspector directly { direct };
        directly.panel().still.drawDirectly (true);
        for (juce::Component* window : { (juce::Component*) ed.editor.get(), (juce::Component*) &direct })
            window->setSize (juce::roundToInt (1252.0f * zoom), juce::roundToInt (600.0f * zoom));

        for (const auto& change : changes)
        {
            change.apply (ed);
            ed.inspect.tick();
            directly.tick();
            EXPECT_EQ (differingPixels (snapshot (*ed.editor), snapshot (direct)), 0)
                << change.what << " at " << zoom * 100.0f << " %";
        }
    }
}

// The smallest case: three controls that fill their places half transparent
// and abut sideways and from below. Where the zoom puts an edge inside a
// device pixel, that pixel shows both of them over the panel, as it does when
// everything is drawn directly, whichever of them changed last.
TEST (StillLayer, AbuttingControlsBothShowInThePixelsTheyShare)
{
    struct Swatch : juce::Component
    {
        juce::Colour colour;
        void paint (juce::Graphics& g) override { g.fillAll (colour); }
    };

    for (const float zoom : { 0.75f, 1.0f, 1.25f, 1.5f, 2.0f })
    {
        juce::Component window;
        ui::RackPanel panel ([] (juce::Graphics& g) { g.fillAll (juce::Colours::grey); });
        Swatch left, right, below;
        const std::pair<Swatch*, juce::Rectangle<int>> places[] = { { &left, { 10, 10, 7, 9 } },
                                                                    { &right, { 17, 10, 6, 9 } },
                                                                    { &below, { 10, 19, 13, 5 } } };
        for (const auto& [swatch, place] : places)
        {
            swatch->colour = juce::Colours::white.withAlpha (0.5f);
            swatch->setBounds (place);
            panel.addAndMakeVisible (swatch);
            panel.still.holdWhole (*swatch);
        }
        panel.setSize (40, 30);
        panel.setTransform (juce::AffineTransform::scale (zoom));
        window.addAndMakeVisible (panel);
        window.setSize ((int) std::ceil (40.0f * zoom), (int) std::ceil (30.0f * zoom));

        const std::pair<Swatch*, juce::Colour> changes[] = { { nullptr, {} },
                                                             { &left, juce::Colour (0x80ff0000) },
                                                             { &right, juce::Colour (0x800000ff) },
                                                             { &below, juce::Colour (0x8000ff00) },
                                                             { &left, juce::Colour (0x80ffff00) } };
        for (const auto& [swatch, colour] : changes)
        {
            if (swatch != nullptr)
            {
                swatch->colour = colour;
                swatch->repaint();
            }
            const auto layered = snapshot (window);
            panel.still.drawDirectly (true);
            const auto direct = snapshot (window);
            panel.still.drawDirectly (false);
            EXPECT_EQ (differingPixels (layered, direct), 0)
                << (swatch == nullptr ? "opening" : colour.toString()) << " at " << zoom * 100.0f << " %";
        }
    }
}
