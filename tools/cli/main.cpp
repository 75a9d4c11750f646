// zovra-width: renders audio files through the plug-in's engine and reports
// their mono compatibility. See README.md, "Command-line renderer".
#include "Analyze.h"
#include "Arguments.h"
#include "Parameters.h"
#include "Plot.h"
#include "Progress.h"
#include "Render.h"
#include "Report.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>

namespace
{
// The parameter and preset lists are generated by the cli functions, while the rest is fixed text
// that has to be kept in step with the options by hand.
juce::String usage()
{
    juce::String text;
    text << "zovra-width: renders audio files through ZOVRA Width and checks their mono compatibility.\n\n"
         << "usage:\n"
         << "  zovra-width render IN OUT [--preset NAME|INDEX] [--set id=value ...] [--block N]\n"
         << "  zovra-width analyze IN [PROCESSED] [--json] [--plot FILE.png]\n"
         << "  zovra-width --help\n"
         << "  zovra-width --version\n\n"
         << "render   reads WAV, AIFF or FLAC and writes OUT in the same format, bit depth and sample\n"
         << "         rate; mono files come out stereo. --preset loads a factory preset, then each --set\n"
         << "         gives one parameter a plain value, in order. --block is the processing block size\n"
         << "         (1 to 65536, default 512). OUT is as long as IN: no tail is added.\n"
         << "analyze  correlation overall and per second, side-to-mid ratio and side level per band;\n"
         << "         with PROCESSED (a render of IN) also how far its mono sum differs from IN's.\n"
         << "         --json prints the figures for machines, --plot draws them into a PNG.\n\n"
         << "parameters (--set id=value):\n"
         << cli::describeParameters() << "\n"
         << "presets (--preset index, name or \"Category: Name\"):\n"
         << cli::describePresets() << "\n"
         << "exit status: 0 done, 1 refused (one line on stderr, nothing written)\n";
    return text;
}

void print (const juce::String& text) { std::cout << text.toRawUTF8() << std::flush; }

void warnAboutClipping (const cli::RenderResult& result)
{
    if (result.clippedSamples == 0)
        return;
    // The printed peak is rounded to the nearest tenth, but the suggested cut is rounded up so
    // that it suffices. A peak of 1.1 is 0.83 dB over, shown as 0.8, with a cut of 0.9 suggested.
    const double peakDb = 20.0 * std::log10 ((double) result.peak);
    std::cerr << "zovra-width: warning: " << result.clippedSamples << " samples clipped at full scale (peak +"
              << juce::String (peakDb, 1) << " dB FS); lower the level with --set output=-"
              << juce::String (juce::jmax (0.1, std::ceil (peakDb * 10.0) / 10.0), 1) << "\n";
}

// Carries out one command and returns the exit status. Refusals don't come back as a value; they
// leave as exceptions and are reported in main.
int run (const juce::StringArray& args)
{
    const auto parsed = cli::parseArguments (args, juce::File::getCurrentWorkingDirectory());
    switch (parsed.command)
    {
        case cli::Command::help:
            print (usage());
            return 0;

        case cli::Command::version:
            print (juce::String ("zovra-width ") + ZOVRA_VERSION + " (commit " + ZOVRA_COMMIT + ")\n");
            return 0;

        case cli::Command::render:
            warnAboutClipping (cli::render (parsed.render));
            return 0;

        case cli::Command::analyze:
        {
            const auto& options = parsed.analyze;
            // Checked before the analysis, so a bad plot name is refused without a long wait.
            if (options.plot != juce::File())
                cli::checkPlotFile (options);
            const auto analysis = cli::analyze (options);
            // The plot is written before the report is printed, so if writing fails, stdout stays
            // empty.
            if (options.plot != juce::File())
                cli::writePlot (cli::drawPlot (analysis), options.plot);
            print (options.json ? cli::jsonReport (analysis) : cli::textReport (analysis));
            return 0;
        }
    }
    // Reached only if the command matches none of the cases.
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    // The plot uses the framework's graphics, which want its message thread.
    const juce::ScopedJuceInitialiser_GUI framework;
    // Installed before any work starts, so an early Ctrl-C is noted too.
    cli::watchForInterrupt();

    juce::StringArray args;
    // Starts at 1 to skip the program's own name. Decoding as UTF-8 keeps file names with accents
    // intact.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Exceptions from any command end here as one line on stderr and status 1. Catching them also
    // makes sure the stack unwinds, so temporary files are removed.
    try
    {
        return run (args);
    }
    catch (const std::exception& e)
    {
        std::cerr << "zovra-width: error: " << e.what() << "\n";
        return 1;
    }
}
