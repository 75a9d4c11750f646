/*
 * Draws the plot of a finished analysis into an image and saves it as a PNG. drawPlot cuts the
 * canvas from top to bottom into title, legend, an optional mono sum line and two panels, and
 * hands each piece to a helper that draws only from the figures it is given. The helpers share the
 * file's colours, so a trace, its bars and its legend entry match. Checking the target name and
 * writing the image are separate steps: the check needs only the options, so it can run before the
 * analysis, and the write comes last.
 */
#include "Plot.h"
#include "AudioFiles.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace cli
{
namespace
{
const juce::Colour background { 0xfffbfbf8 };
const juce::Colour ink { 0xff202020 };
const juce::Colour grid { 0xffd8d8d0 };
// Mostly transparent (alpha 0x22), so the shaded lower half of the correlation panel still lets
// the background through.
const juce::Colour belowZero { 0x22e0302a };
const juce::Colour inputColour { 0xff8c8c8c };
const juce::Colour processedColour { 0xff1f6fd1 };

// The axis labels are drawn in this margin, left of the panels. The widest start 64 pixels out, so
// a margin below that would cut them off.
constexpr int margin = 70;

// The editor's face, so plots and window read alike.
juce::Font font (float height, bool bold)
{
    return juce::Font (juce::FontOptions (height, bold ? juce::Font::bold : juce::Font::plain));
}

// Minutes and two-digit seconds, rounded to the nearest second: 75 becomes 1:15.
juce::String timeLabel (double seconds)
{
    const int whole = (int) std::round (seconds);
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}

// A tick spacing that gives at most a dozen labels.
double timeStep (double duration)
{
    // Takes the first step that divides the duration into at most 12 parts. For 100 seconds, 5
    // gives 20 parts and is passed over, and 10 gives 10 parts and is chosen.
    for (double step : { 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 1200.0, 1800.0 })
        if (duration / step <= 12.0)
            return step;
    // Reached only above six hours, where even half-hour steps give more than 12 parts.
    return 3600.0;
}

void drawCorrelationPanel (juce::Graphics& g, juce::Rectangle<float> area, const Analysis& a)
{
    // The floor keeps an input without frames from causing a division by zero in x. The time axis
    // is the input's length for both traces.
    const double duration = juce::jmax (1.0e-3, (double) a.input.frames / a.input.sampleRate);
    const auto x = [&] (double seconds) { return area.getX() + (float) (seconds / duration) * area.getWidth(); };
    // Maps +1 to the top edge, 0 to the centre and -1 to the bottom, since pixel rows grow
    // downwards.
    const auto y = [&] (double value) { return area.getCentreY() - (float) value * area.getHeight() * 0.5f; };

    g.setColour (belowZero);
    // Filled first, so that grid lines and traces lie on top of the shading.
    g.fillRect (area.withTop (y (0.0)));

    g.setFont (font (14.0f, false));
    for (double value : { -1.0, -0.5, 0.0, 0.5, 1.0 })
    {
        g.setColour (juce::exactlyEqual (value, 0.0) ? ink.withAlpha (0.6f) : grid);
        g.drawHorizontalLine ((int) std::round (y (value)), area.getX(), area.getRight());
        g.setColour (ink);
        g.drawText (juce::String (value, 1), juce::Rectangle<float> (area.getX() - 50.0f, y (value) - 8.0f, 44.0f, 16.0f),
                    juce::Justification::centredRight);
    }
    const double step = timeStep (duration);
    // The small allowance keeps the last tick when rounding leaves the duration a hair short of a
    // whole step.
    for (double t = 0.0; t <= duration + 1.0e-9; t += step)
    {
        g.setColour (grid);
        g.drawVerticalLine ((int) std::round (x (t)), area.getY(), area.getBottom());
        g.setColour (ink);
        g.drawText (timeLabel (t), juce::Rectangle<float> (x (t) - 30.0f, area.getBottom() + 4.0f, 60.0f, 16.0f),
                    juce::Justification::centred);
    }

    // One flat step per window; silent windows leave a gap.
    const auto trace = [&] (const FileFigures& f, juce::Colour colour)
    {
        const auto& c = f.correlation;
        juce::Path path;
        bool drawing = false;
        for (size_t k = 0; k < c.perSecond.size(); ++k)
        {
            if (! c.perSecond[k])
            {
                // Ends the current line, so the next window with a value starts a new sub-path
                // instead of being joined across the gap.
                drawing = false;
                continue;
            }
            // A window lasts until the next one starts, and the last one until the end of the
            // input.
            const double end = k + 1 < c.windowStarts.size() ? c.windowStarts[k + 1] : duration;
            const float level = y (*c.perSecond[k]);
            // The previous step ended at this same x, so lineTo adds the vertical riser between
            // two levels.
            if (drawing)
                path.lineTo (x (c.windowStarts[k]), level);
            else
                path.startNewSubPath (x (c.windowStarts[k]), level);
            path.lineTo (x (end), level);
            drawing = true;
        }
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (2.0f));
    };
    // The processed trace is drawn second and covers the input's where both agree.
    trace (a.input, inputColour);
    if (a.processed)
        trace (*a.processed, processedColour);

    g.setColour (ink);
    g.drawRect (area, 1.0f);
    g.setFont (font (16.0f, true));
    g.drawText ("Correlation per second (below 0: cancels in mono)", area.withHeight (24.0f).translated (0.0f, -28.0f),
                juce::Justification::centredLeft);
}

void drawBandPanel (juce::Graphics& g, juce::Rectangle<float> area, const Analysis& a)
{
    std::vector<const FileFigures*> files { &a.input };
    if (a.processed)
        files.push_back (&*a.processed);

    // Starts at the lowest value considered, so the loudest band of either file sets the scale.
    double loudest = -decibelLimit;
    for (const auto* f : files)
        for (double level : f->bandSideDb)
            loudest = juce::jmax (loudest, level);
    // Rounds up to the next 10 dB but never above 0. A loudest band of -23.4 dB gives a top of -20
    // and a bottom of -100.
    const double top = juce::jmin (0.0, std::ceil (loudest / 10.0) * 10.0);
    const double bottom = top - 80.0;
    // Levels outside the range are clamped to its edges, so a very quiet band gets a bar of no
    // height, while its label still shows the real figure.
    const auto y = [&] (double db) { return area.getY() + (float) ((top - juce::jlimit (bottom, top, db)) / (top - bottom)) * area.getHeight(); };

    g.setFont (font (14.0f, false));
    for (double db = bottom; db <= top + 1.0e-9; db += 20.0)
    {
        g.setColour (grid);
        g.drawHorizontalLine ((int) std::round (y (db)), area.getX(), area.getRight());
        g.setColour (ink);
        g.drawText (juce::String ((int) db) + " dB", juce::Rectangle<float> (area.getX() - 64.0f, y (db) - 8.0f, 58.0f, 16.0f),
                    juce::Justification::centredRight);
    }

    const juce::String names[] = { "low  < " + juce::String (a.splitLowHz, 0) + " Hz",
                                   "mid",
                                   "high  > " + juce::String (a.splitHighHz, 0) + " Hz" };
    const float groupWidth = area.getWidth() / 3.0f;
    // The bars of a group take at most 60 % of its width. With the panel 1060 pixels wide, one
    // file gets the full 120 pixels and two files get 106 each.
    const float barWidth = juce::jmin (120.0f, groupWidth * 0.6f / (float) files.size());
    for (int b = 0; b < 3; ++b)
    {
        const float centre = area.getX() + groupWidth * ((float) b + 0.5f);
        // Shifts the bars left by half their total width, which centres them over the band's name
        // for one file or two.
        const float left = centre - barWidth * (float) files.size() * 0.5f;
        for (size_t i = 0; i < files.size(); ++i)
        {
            const double level = files[i]->bandSideDb[(size_t) b];
            // The 4 pixel inset on either side leaves a gap between neighbouring bars.
            const juce::Rectangle<float> bar (left + barWidth * (float) i + 4.0f, y (level), barWidth - 8.0f,
                                              area.getBottom() - y (level));
            g.setColour (i == 0 ? inputColour : processedColour);
            g.fillRect (bar);
            g.setColour (ink);
            // The label is 20 pixels wider than its bar and moved left by 10, so it stays centred
            // with room for longer figures.
            g.drawText (juce::String (level, 1), bar.withHeight (16.0f).translated (-10.0f, -18.0f).withWidth (bar.getWidth() + 20.0f),
                        juce::Justification::centred);
        }
        g.drawText (names[b], juce::Rectangle<float> (centre - groupWidth * 0.5f, area.getBottom() + 4.0f, groupWidth, 16.0f),
                    juce::Justification::centred);
    }

    g.setColour (ink);
    g.drawRect (area, 1.0f);
    g.setFont (font (16.0f, true));
    g.drawText ("Side level per band (dB FS)", area.withHeight (24.0f).translated (0.0f, -28.0f),
                juce::Justification::centredLeft);
}

void drawLegend (juce::Graphics& g, juce::Rectangle<float> area, const Analysis& a)
{
    g.setFont (font (14.0f, false));
    // Takes its space off the left of area, a local copy, so the next entry lands to the right.
    // One entry uses 404 pixels, and two fit into the 1060 available.
    const auto entry = [&] (juce::Colour colour, const juce::String& text)
    {
        g.setColour (colour);
        g.fillRect (area.removeFromLeft (18.0f).withSizeKeepingCentre (18.0f, 6.0f));
        area.removeFromLeft (6.0f);
        g.setColour (ink);
        g.drawText (text, area.removeFromLeft (380.0f), juce::Justification::centredLeft);
    };
    entry (inputColour, "input: " + a.input.file.getFileName());
    if (a.processed)
        entry (processedColour, "processed: " + a.processed->file.getFileName());
}
} // namespace

juce::Image drawPlot (const Analysis& analysis)
{
    juce::Image image (juce::Image::RGB, plotWidth, plotHeight, true);
    juce::Graphics g (image);
    g.fillAll (background);

    auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) plotWidth, (float) plotHeight).reduced ((float) margin, 20.0f);
    g.setColour (ink);
    g.setFont (font (20.0f, true));
    g.drawText ("Mono compatibility", area.removeFromTop (28.0f), juce::Justification::centredLeft);
    drawLegend (g, area.removeFromTop (24.0f), analysis);
    if (analysis.monoSum)
    {
        g.setFont (font (14.0f, false));
        g.drawText ("mono sum difference " + juce::String (analysis.monoSum->differenceDb, 1) + " dB",
                    area.removeFromTop (20.0f), juce::Justification::centredLeft);
    }

    // Leaves room for the panel's heading, which is drawn 28 pixels above the panel itself.
    area.removeFromTop (40.0f);
    const auto correlation = area.removeFromTop (area.getHeight() * 0.55f);
    // This gap holds the time labels of the upper panel and the heading of the lower one.
    area.removeFromTop (80.0f);
    drawCorrelationPanel (g, correlation, analysis);
    // The trimmed strip is where the band names go, below the panel's bottom edge.
    drawBandPanel (g, area.withTrimmedBottom (24.0f), analysis);
    return image;
}

void checkPlotFile (const AnalyzeOptions& options)
{
    const auto& file = options.plot;
    if (! file.hasFileExtension ("png"))
        fail ("plot file " + quoted (file) + " must end in .png");
    // An empty File means no processed file was given, so it is left out of the comparison.
    if (isSameFile (file, options.input) || (options.processed != juce::File() && isSameFile (file, options.processed)))
        fail ("plot file " + quoted (file) + " is one of the analysed files; choose another name");
    if (file.isDirectory())
        fail ("plot file " + quoted (file) + " is a folder");
    if (! file.getParentDirectory().isDirectory())
        fail ("cannot write " + quoted (file) + ": no such folder");
}

void writePlot (const juce::Image& image, const juce::File& file)
{
    // The image goes to a hidden temporary file first, so a failed write leaves an existing plot
    // as it was.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        auto stream = temporary.getFile().createOutputStream();
        // The code after this uses the stream at once, so it depends on fail not returning.
        if (stream == nullptr || stream->failedToOpen())
            fail ("cannot write into " + quoted (file.getParentDirectory()));
        if (! juce::PNGImageFormat().writeImageToStream (image, *stream))
            fail ("cannot write " + quoted (file));
    }
    // The block above has closed the stream by now. Moving the file earlier could leave buffered
    // data out of it.
    if (! temporary.overwriteTargetFileWithTemporary())
        fail ("cannot move the finished plot to " + quoted (file));
}
} // namespace cli
