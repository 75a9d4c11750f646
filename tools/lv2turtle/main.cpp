// Writes the LV2 bundle's Turtle beside its binary at build time:
//   zovra-lv2-turtle BUNDLE_FOLDER BINARY_FILE_NAME
#include "Turtle.h"

#include "plugin/PluginProcessor.h"

#include <fstream>
#include <iostream>

// Writes each text from bundleFiles into a folder that must already exist; the first failure ends
// the run, leaving earlier files in place.
int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: zovra-lv2-turtle BUNDLE_FOLDER BINARY_FILE_NAME\n";
        return 2;
    }
    // Declared before the processor, so JUCE outlives it on every return.
    const juce::ScopedJuceInitialiser_GUI framework;
    WidthProcessor processor;
    for (const auto& [name, text] : lv2::turtle::bundleFiles (processor, argv[2]))
    {
        const auto path = std::string (argv[1]) + "/" + name;
        std::ofstream file (path, std::ios::binary);
        file << text;
        // Flushing exposes buffered write errors; a failed open also ends here.
        if (! file.flush())
        {
            std::cerr << "zovra-lv2-turtle: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
