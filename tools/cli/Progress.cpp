/*
 * Draws a progress bar on stderr and records interrupt signals. The handler only sets a flag,
 * which long loops poll through interrupted, so they stop at a point of their own choosing and
 * unwind normally.
 */
#include "Progress.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace cli
{
namespace
{
volatile std::sig_atomic_t interruptFlag = 0;

extern "C" void onInterrupt (int);
extern "C" void onInterrupt (int) { interruptFlag = 1; }

constexpr int barWidth = 40;
} // namespace

bool interrupted() { return interruptFlag != 0; }

void watchForInterrupt()
{
    // Replaces the default action, which would end the process without running destructors.
    std::signal (SIGINT, onInterrupt);
    std::signal (SIGTERM, onInterrupt);
}

Progress::Progress (const juce::String& text, juce::int64 totalSamples, double audioSeconds)
    : label (text), total (totalSamples),
      enabled (audioSeconds > minimumSeconds && totalSamples > 0 && isatty (STDERR_FILENO) == 1)
{
}

Progress::~Progress() { clear(); }

void Progress::update (juce::int64 done)
{
    if (! enabled)
        return;
    // Multiplies before dividing, as done / total would stay 0 until the end. total is above 0
    // whenever the bar is enabled.
    const int percent = (int) juce::jlimit<juce::int64> (0, 100, done * 100 / total);
    if (percent != shown)
        draw (percent);
}

void Progress::draw (int percent)
{
    shown = percent;
    const int filled = percent * barWidth / 100;
    const auto line = "\r" + label + " [" + juce::String::repeatedString ("#", filled)
                      + juce::String::repeatedString (".", barWidth - filled) + "] " + juce::String (percent) + "%";
    std::fputs (line.toRawUTF8(), stderr);
    std::fflush (stderr);
}

void Progress::clear()
{
    // A negative shown means nothing was drawn.
    if (! enabled || shown < 0)
        return;
    // Erase the bar so the terminal is left as it was.
    std::fputs ("\r\033[K", stderr);
    std::fflush (stderr);
}
} // namespace cli
