#pragma once

#include <juce_core/juce_core.h>

namespace cli
{
// A one-line bar on stderr. Shown only on a terminal and only for inputs long
// enough to wait for, so pipes, logs and short files stay clean.
class Progress
{
public:
    static constexpr double minimumSeconds = 5.0;

    Progress (const juce::String& label, juce::int64 total, double audioSeconds);
    ~Progress();

    void update (juce::int64 done);

private:
    void draw (int percent);
    void clear();

    juce::String label;
    juce::int64 total;
    bool enabled;
    int shown = -1;
};

// Set by Ctrl-C; long loops check it so a cancelled run leaves no partial output.
bool interrupted();
void watchForInterrupt();
} // namespace cli
