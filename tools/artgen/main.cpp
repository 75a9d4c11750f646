// Draws the skin images into the given folder (normally Resources/) and checks
// what it wrote. With --check it only checks the files already there.
//
//   zovra_artgen <folder> [--check]

#include "Checks.h"
#include "Painters.h"
#include "ui/SkinImages.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
// Keeps the table row by reference, not as a copy, because painterFor recognises a row by its
// address.
struct Painter
{
    const art::SkinImage& image;
    juce::Image (*paint)();
};

// The function that draws each row of the kit's table.
// clang-format off
const Painter painters[] = {
    { art::rackPlate,  artgen::paintRackPlate },
    { art::screw,      artgen::paintScrew },
    { art::recess,     artgen::paintRecess },
    { art::rackKnob,   artgen::paintRackKnob },
    { art::buttonUp,   artgen::paintButtonUp },
    { art::buttonDown, artgen::paintButtonDown },
    { art::lampOff,    artgen::paintLampOff },
    { art::lampGlow,   artgen::paintLampGlow },
    { art::bezel,      artgen::paintBezel },
    { art::glass,      artgen::paintGlass },
    { art::meterGlow,  artgen::paintMeterGlow },
    { art::bronzeKnob, artgen::paintBronzeKnob },
    { art::powder,     artgen::paintPowder },
    { art::wood,       artgen::paintWood },
};
// clang-format on

const Painter* painterFor (const art::SkinImage& image)
{
    // Compares addresses, not file names: a row matches only if it is the very object named in the
    // painters table.
    for (const auto& painter : painters)
        if (&painter.image == &image)
            return &painter;
    // Null tells main that a row of art::skinImages has no entry in painters.
    return nullptr;
}

// Paints one row, encodes it as PNG in memory and stores it. On failure it prints the reason and
// returns false, so main can carry on with the next row.
bool write (const Painter& painter, const juce::File& file)
{
    const auto& row = painter.image;
    const auto image = painter.paint();
    // Checked before anything is encoded, so a painting that does not match its row never replaces
    // the file on disk.
    if (image.getWidth() != row.width || image.getHeight() != row.height || image.hasAlphaChannel() != row.alpha)
    {
        std::cerr << row.file << ": painted at the wrong size or format\n";
        return false;
    }

    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);

    // Leave identical files alone, so a rerun does not rebuild the plug-in.
    juce::MemoryBlock existing;
    // The comparison is on encoded bytes, not pixels. A missing file fails to load and goes on to
    // be written.
    if (file.loadFileAsData (existing) && existing == png.getMemoryBlock())
        return true;

    // An empty stream means the encoder produced nothing; testing it first keeps that from
    // replacing an existing image.
    if (png.getDataSize() == 0 || ! file.replaceWithData (png.getData(), png.getDataSize()))
    {
        std::cerr << row.file << ": cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    // argv[2] is looked at only when argc is 3. Wrong usage exits with 2, failed work with 1.
    if (argc < 2 || argc > 3 || (argc == 3 && juce::String (argv[2]) != "--check"))
    {
        std::cerr << "usage: zovra_artgen <folder> [--check]\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    // getChildFile returns an absolute argument as it is, so both relative and absolute folders
    // work.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto checkOnly = argc == 3;

    if (! checkOnly && ! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    // Collects failures instead of stopping, so one run reports on every row.
    auto failed = false;
    for (const auto* row : art::skinImages)
    {
        const auto* painter = painterFor (*row);
        if (painter == nullptr)
        {
            std::cerr << row->file << ": no painter\n";
            failed = true;
            continue;
        }

        const auto file = folder.getChildFile (row->file);
        // With --check the first operand is false, so write is never called and the files stay as
        // they are.
        if (! checkOnly && ! write (*painter, file))
        {
            failed = true;
            continue;
        }

        // Reads the file back from disk, so the printed line describes what was stored and not the
        // image in memory.
        const auto png = artgen::readPng (file);
        const auto verdict = artgen::checkArtwork (file, *row);
        failed = failed || ! verdict.problems.isEmpty();

        std::cout << juce::String (row->file).paddedRight (' ', 16) << juce::String (png.width).paddedLeft (' ', 5)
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

    // Zero needs a painter for every row, no failed write and no problem in any verdict.
    return failed ? 1 : 0;
}
