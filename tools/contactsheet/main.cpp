// zovra_contact_sheet OUT.png draws the contact sheet;
// zovra_contact_sheet --editor OUT.png renders the plug-in window as a host shows it.
// --scale S draws either at S physical pixels per pixel, as on a display of that
// density (2 for a Retina Mac or a Linux desktop at 200 %); --zoom P (75 to 200)
// shows the window at that zoom.
#include "Sheet.h"

#include "ProcessorSetup.h"
#include "editor/EditorColours.h"
#include "editor/PluginEditor.h"

#include <cstdio>

void sheet::heading (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    g.setColour (juce::Colour (0xffd0d0d0));
    g.setFont (juce::FontOptions (15.0f, juce::Font::bold));
    g.drawText (text, area.removeFromTop (22).reduced (8, 0), juce::Justification::centredLeft, false);
}

namespace
{
juce::Image contactSheet (float scale)
{
    const auto height = sheet::kitHeight + sheet::controlsHeight + sheet::scopeHeight;
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) sheet::width * scale),
                       juce::roundToInt ((float) height * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.fillAll (juce::Colour (0xff303030));
    juce::Rectangle<int> area (0, 0, sheet::width, height);
    sheet::drawKit (g, area.removeFromTop (sheet::kitHeight));
    sheet::drawControls (g, area.removeFromTop (sheet::controlsHeight));
    sheet::drawScopeAndPresets (g, area.removeFromTop (sheet::scopeHeight));
    return image;
}

// The window after two seconds of partly correlated noise at width 140 %,
// zoomed as a host would resize it (the user's remembered zoom is not used).
juce::Image editorWindow (float scale, float zoom)
{
    WidthEditor::registerFactory();
    WidthProcessor processor;
    setup::setParameter (processor, parameters::Id::width, 140.0f);
    setup::feedNoise (processor, 2.0);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    editor->setSize (juce::roundToInt (1252.0f * zoom), juce::roundToInt (600.0f * zoom));
    return editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
}
} // namespace

int main (int argc, char** argv)
{
    auto editor = false, understood = true;
    auto scale = 1.0f;
    auto zoomPercent = 100.0f;
    juce::String outName;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String word (argv[i]);
        if (word == "--editor")
            editor = true;
        else if (word == "--scale" && i + 1 < argc)
            scale = juce::String (argv[++i]).getFloatValue();
        else if (word == "--zoom" && i + 1 < argc)
            zoomPercent = juce::String (argv[++i]).getFloatValue();
        else if (outName.isEmpty() && ! word.startsWith ("--"))
            outName = word;
        else
            understood = false;
    }
    if (! understood || outName.isEmpty() || scale < 0.5f || scale > 4.0f || zoomPercent < 75.0f
        || zoomPercent > 200.0f)
    {
        std::fprintf (stderr, "usage: zovra_contact_sheet [--editor [--zoom 75 to 200]] [--scale 0.5 to 4] OUT.png\n");
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    ui::setSkin (kEditorSkin); // the sheet shows the parts as the editor skins them
    const auto image = editor ? editorWindow (scale, zoomPercent / 100.0f) : contactSheet (scale);

    juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (outName);
    out.deleteFile();
    juce::FileOutputStream stream (out);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
    {
        std::fprintf (stderr, "zovra_contact_sheet: cannot write %s\n", outName.toRawUTF8());
        return 1;
    }
    std::printf ("%s\n", out.getFullPathName().toRawUTF8());
    return 0;
}
