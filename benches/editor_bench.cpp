// Cost of the editor with the software renderer at 1x and at 2x (a Retina Mac
// or a Linux desktop at 200 %): one refresh tick (the scope and both meters
// repaint) and one full window repaint. The scope shows real readings: one
// second of partly correlated noise is processed first.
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

    explicit Window (float physicalPixelsPerPixel) : scale (physicalPixelsPerPixel)
    {
        setup::feedNoise (processor, 1.0, 0.4f, 0.2f); // peaks near full scale, as in a mix
        editor.reset (static_cast<WidthEditor*> (processor.createEditor()));
    }

    // Scales a context on the canvas as the window's peer does on such a display.
    void scaleUp (juce::Graphics& g) const { g.addTransform (juce::AffineTransform::scale (scale)); }
};

// What the host's window would repaint after a tick: the three components
// that the timer invalidates, each through its parents' transforms.
void BM_RefreshTick (benchmark::State& state)
{
    Window window ((float) state.range (0));
    EditorInspector inspect { *window.editor };
    for (auto _ : state)
    {
        inspect.tick();
        juce::Graphics g (window.canvas);
        window.scaleUp (g);
        for (auto* component : inspect.tickRepaints())
        {
            juce::Graphics::ScopedSaveState save (g);
            g.setOrigin (component->getPosition());
            component->paintEntireComponent (g, true);
        }
    }
}

void BM_FullRepaint (benchmark::State& state)
{
    Window window ((float) state.range (0));
    for (auto _ : state)
    {
        juce::Graphics g (window.canvas);
        window.scaleUp (g);
        window.editor->paintEntireComponent (g, true);
    }
}
} // namespace

BENCHMARK (BM_RefreshTick)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FullRepaint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
