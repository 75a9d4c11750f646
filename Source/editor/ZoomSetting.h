#pragma once

// The window's zoom, remembered for the user in a small settings file
// ($XDG_CONFIG_HOME/zovra-width/editor.conf on Linux) and used by new windows.
#include <juce_core/juce_core.h>

#include <array>

namespace zoom
{
inline constexpr std::array<int, 5> steps { 75, 100, 125, 150, 200 }; // percent
inline constexpr float smallest = 0.75f;
inline constexpr float largest = 2.0f;

// A zoom held in range; anything that is not a number is 1.
float limited (float zoom) noexcept;

juce::File settingsFile();

// The remembered zoom; 1 when there is none or the file makes no sense.
float load();
// Remembers a zoom; false when the file cannot be written.
bool save (float zoom);

// Keeps the file away from a lock its maker holds (the LV2's message loop,
// which other threads of the host wait on). While one lives, load() answers
// what was read when the first was made and save() only notes the zoom; the
// last to go writes what was noted. Make it before taking the lock.
class FileAccessOutside
{
public:
    explicit FileAccessOutside (bool readTheFile);
    ~FileAccessOutside();

    FileAccessOutside (const FileAccessOutside&) = delete;
    FileAccessOutside& operator= (const FileAccessOutside&) = delete;
};
} // namespace zoom
