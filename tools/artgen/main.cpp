// Draws the skin images into the given folder (normally Resources/) and checks
// what it wrote. With --check it only checks the files already there.
//
//   zovra_artgen <folder> [--check]

#include "Checks.h"
#include "Painters.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
    struct Artwork
    {
        const char* file;
        int width, height;
        bool alpha;
        juce::Image (*paint)();
    };

    // clang-format off
    const Artwork artworks[] = {
        { "rack_plate.png",  512,  256,  false, artgen::paintRackPlate },
        { "screw.png",       56,   56,   true,  artgen::paintScrew },
        { "recess2.png",     320,  320,  true,  artgen::paintRecess },
        { "rack_knob.png",   320,  320,  true,  artgen::paintRackKnob },
        { "button_up.png",   200,  64,   true,  artgen::paintButtonUp },
        { "button_down.png", 200,  64,   true,  artgen::paintButtonDown },
        { "lamp_off.png",    48,   48,   true,  artgen::paintLampOff },
        { "lamp_glow.png",   48,   48,   true,  artgen::paintLampGlow },
        { "bezel.png",       240,  180,  true,  artgen::paintBezel },
        { "glass.png",       512,  320,  true,  artgen::paintGlass },
        { "meterglow.png",   512,  320,  true,  artgen::paintMeterGlow },
        { "knob3d.png",      400,  400,  true,  artgen::paintBronzeKnob },
        { "powder.png",      1024, 1024, false, artgen::paintPowder },
        { "wood2.png",       96,   1600, false, artgen::paintWood },
    };
    // clang-format on

    bool write (const Artwork& artwork, const juce::File& file)
    {
        const auto image = artwork.paint();
        if (image.getWidth() != artwork.width || image.getHeight() != artwork.height
            || image.hasAlphaChannel() != artwork.alpha)
        {
            std::cerr << artwork.file << ": painted at the wrong size or format\n";
            return false;
        }

        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (image, png);

        // Leave identical files alone, so a rerun does not rebuild the plug-in.
        juce::MemoryBlock existing;
        if (file.loadFileAsData (existing) && existing == png.getMemoryBlock())
            return true;

        if (png.getDataSize() == 0 || ! file.replaceWithData (png.getData(), png.getDataSize()))
        {
            std::cerr << artwork.file << ": cannot write " << file.getFullPathName() << "\n";
            return false;
        }
        return true;
    }
}

int main (int argc, char** argv)
{
    if (argc < 2 || argc > 3 || (argc == 3 && juce::String (argv[2]) != "--check"))
    {
        std::cerr << "usage: zovra_artgen <folder> [--check]\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto checkOnly = argc == 3;

    if (! checkOnly && ! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    auto failed = false;
    for (const auto& artwork : artworks)
    {
        const auto file = folder.getChildFile (artwork.file);
        if (! checkOnly && ! write (artwork, file))
        {
            failed = true;
            continue;
        }

        const auto png = artgen::readPng (file);
        const auto verdict = artgen::checkArtwork (file, artwork.width, artwork.height, artwork.alpha);
        failed = failed || ! verdict.problems.isEmpty();

        std::cout << juce::String (artwork.file).paddedRight (' ', 16) << juce::String (png.width).paddedLeft (' ', 5)
                  << " x " << juce::String (png.height).paddedRight (' ', 5)
                  << (png.colourType == 6   ? "RGBA"
                      : png.colourType == 2 ? "RGB "
                                            : "?   ")
                  << "  depth " << png.bitDepth << "  interlace " << png.interlace
                  << juce::String (file.getSize()).paddedLeft (' ', 9) << " bytes  "
                  << (verdict.problems.isEmpty() ? juce::String ("ok") : verdict.problems.joinIntoString ("; "))
                  << "\n";
        for (const auto& fact : verdict.measured)
            std::cout << "    " << fact << "\n";
    }

    return failed ? 1 : 0;
}
