/*
 * Keeps the editor's zoom factor as one key=value line holding a percentage, and checks it on the
 * way in and on the way out. Outside any FileAccessOutside, load() and save() go straight to the
 * file. While a holder lives they use lastRead and unwritten instead, and the last destructor does
 * the write. One mutex guards that shared state and the file access made under it.
 */
#include "editor/ZoomSetting.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace zoom
{
namespace
{
const juce::String key { "zoom" };

// Windows may open on several host threads.
std::mutex deferredMutex;
int holders = 0;
float lastRead = 1.0f;
std::optional<float> unwritten;

float readFile()
{
    const auto file = settingsFile();
    if (! file.existsAsFile() || file.getSize() > 4096)
        return 1.0f;

    juce::StringArray lines;
    file.readLines (lines);
    for (const auto& line : lines)
    {
        if (line.upToFirstOccurrenceOf ("=", false, false).trim() != key)
            continue;
        const auto text = line.fromFirstOccurrenceOf ("=", false, false).trim();
        // A sign, an exponent or a percent mark is refused here, before getFloatValue() could read
        // part of the text as a number.
        if (! text.containsOnly ("0123456789.") || text.isEmpty())
            return 1.0f;
        const auto percent = text.getFloatValue();
        // An out-of-range percentage gives 1 and is not clamped: 125.0 reads as 1.25, 300 as 1.
        return percent >= smallest * 100.0f && percent <= largest * 100.0f ? percent / 100.0f : 1.0f;
    }
    return 1.0f;
}

bool writeFile (float zoom)
{
    const auto file = settingsFile();
    if (! file.getParentDirectory().createDirectory())
        return false;
    // 1.25 is stored as "zoom=125.0", and 3 is clamped to 2 and stored as "zoom=200.0".
    const auto percent = juce::String (limited (zoom) * 100.0f, 1);
    return file.replaceWithText (key + "=" + percent + "\n");
}
} // namespace

float limited (float zoom) noexcept { return std::isfinite (zoom) ? juce::jlimit (smallest, largest, zoom) : 1.0f; }

juce::File settingsFile()
{
#if JUCE_LINUX || JUCE_BSD
    // Only an absolute XDG_CONFIG_HOME counts, as the XDG rules say.
    const char* configHome = std::getenv ("XDG_CONFIG_HOME");
    const auto folder = configHome != nullptr && juce::File::isAbsolutePath (configHome)
                            ? juce::File (configHome)
                            : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
    return folder.getChildFile ("zovra-width").getChildFile ("editor.conf");
#else
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("ZOVRA Width")
        .getChildFile ("editor.conf");
#endif
}

float load()
{
    const std::lock_guard<std::mutex> lock (deferredMutex);
    return holders > 0 ? lastRead : readFile();
}

bool save (float zoom)
{
    const std::lock_guard<std::mutex> lock (deferredMutex);
    if (holders == 0)
        return writeFile (zoom);
    unwritten = zoom;
    // Updated too, so a load() before the write sees the new zoom.
    lastRead = limited (zoom);
    return true;
}

FileAccessOutside::FileAccessOutside (bool readTheFile)
{
    const std::lock_guard<std::mutex> lock (deferredMutex);
    if (holders++ == 0 && readTheFile)
        lastRead = readFile();
}

FileAccessOutside::~FileAccessOutside()
{
    const std::lock_guard<std::mutex> lock (deferredMutex);
    // Nothing noted means the file stays untouched.
    if (--holders > 0 || ! unwritten.has_value())
        return;
    writeFile (*unwritten);
    unwritten.reset();
}
} // namespace zoom
