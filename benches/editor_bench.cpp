// Cost of the editor with the software renderer at 1x and at 2x (a Retina Mac
// or a Linux desktop at 200 %): one refresh tick while audio plays (the scope
// and the meters have something new), one tick with nothing new to show, and
// one full window repaint. One second of partly correlated noise is processed
// first, so the scope shows real readings.
#include "EditorInspector.h"
#include "ProcessorSetup.h"

#include <benchmark/benchmark.h>

namespace
{
struct Window
{
    WidthProcessor processor;
    std::unique_ptr<WidthEditor> editor;
    float scale;
    juce::Image canvas { juce::Image::ARGB, juce::roundToInt (1252.0f * scale), juce::roundToInt (600.0f * scale), true,
                         juce::SoftwareImageType() };
    juce::AudioBuffer<float> block { 2, 512 };
    juce::MidiBuffer midi;
    juce::Random random { 7 };

    explicit Window (float physicalPixelsPerPixel) : scale (physicalPixelsPerPixel)
    {
        setup::feedNoise (processor, 1.0, 0.4f, 0.2f); // peaks near full scale, as in a mix
        WidthEditor::registerFactory();
        editor.reset (static_cast<WidthEditor*> (processor.createEditor()));
        paintWhole(); // as a window opens
    }

    // Scales a context on the canvas as the window's peer does on such a display.
    void scaleUp (juce::Graphics& g) const { g.addTransform (juce::AffineTransform::scale (scale)); }

    // One tick's worth of audio (three blocks, 32 ms), so the readings move.
    void play (float level)
    {
        for (int b = 0; b < 3; ++b)
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto shared = random.nextFloat() - 0.5f;
                block.setSample (0, i, level * (shared + 0.4f * (random.nextFloat() - 0.5f)));
                block.setSample (1, i, level * (shared + 0.4f * (random.nextFloat() - 0.5f)));
            }
            processor.processBlock (block, midi);
        }
    }

    // Not inlined, so callgrind can count one call: --toggle-collect='*Window::repaintWhole*'
    // (the first paint, which draws the still layer, is the window opening).
    [[gnu::noinline]] void repaintWhole() { paintWhole(); }

    [[gnu::noinline]] void paintWhole()
    {
        juce::Graphics g (canvas);
        scaleUp (g);
        editor->paintEntireComponent (g, true);
    }

    // What the host's window repaints after a tick: the areas the tick
    // invalidated, each through its parents' transforms. A peer starts its
    // context clipped to the invalid areas in device pixels, then scales it.
    [[gnu::noinline]] void tickAndPaint (EditorInspector& inspect)
    {
        for (const auto& [component, areas] : inspect.tickWithAreas())
        {
            const auto origin = editor->getLocalPoint (component, juce::Point<int>());
            juce::RectangleList<int> device;
            for (auto area : areas)
                device.add ((area + origin).toFloat().transformedBy (juce::AffineTransform::scale (scale))
                                .getSmallestIntegerContainer());
            juce::Graphics g (canvas);
            g.reduceClipRegion (device);
            scaleUp (g);
            g.setOrigin (origin);
            component->paintEntireComponent (g, true);
        }
    }
};

void BM_RefreshTick (benchmark::State& state)
{
    Window window ((float) state.range (0));
    EditorInspector inspect { *window.editor };
    for (auto _ : state)
    {
        state.PauseTiming();
        window.play (1.6f);
        state.ResumeTiming();
        window.tickAndPaint (inspect);
    }
}

// Silence after the scope and meters have settled: the tick finds nothing new.
void BM_IdleTick (benchmark::State& state)
{
    Window window ((float) state.range (0));
    EditorInspector inspect { *window.editor };
    window.play (0.0f);
    for (int settling = 0; settling < 2000 && ! inspect.tickWithAreas().empty(); ++settling)
        window.tickAndPaint (inspect);
    for (auto _ : state)
        window.tickAndPaint (inspect);
}

void BM_FullRepaint (benchmark::State& state)
{
    Window window ((float) state.range (0));
    for (auto _ : state)
        window.repaintWhole();
}
} // namespace

BENCHMARK (BM_RefreshTick)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_IdleTick)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FullRepaint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
