// zovra_contact_sheet OUT.png: draws the contact sheet.
#include "Sheet.h"

#include <cstdio>

void sheet::heading (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    g.setColour (juce::Colour (0xffd0d0d0));
    g.setFont (juce::FontOptions (15.0f, juce::Font::bold));
    g.drawText (text, area.removeFromTop (22).reduced (8, 0), juce::Justification::centredLeft, false);
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: zovra_contact_sheet OUT.png\n");
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::Image image (juce::Image::ARGB, sheet::width, sheet::kitHeight + sheet::controlsHeight + sheet::scopeHeight, true,
                       juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff303030));
        juce::Rectangle<int> area (0, 0, sheet::width, image.getHeight());
        sheet::drawKit (g, area.removeFromTop (sheet::kitHeight));
        sheet::drawControls (g, area.removeFromTop (sheet::controlsHeight));
        sheet::drawScopeAndPresets (g, area.removeFromTop (sheet::scopeHeight));
    }

    juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));
    out.deleteFile();
    juce::FileOutputStream stream (out);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
    {
        std::fprintf (stderr, "zovra_contact_sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf ("%s\n", out.getFullPathName().toRawUTF8());
    return 0;
}
