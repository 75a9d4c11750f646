#pragma once

// The editor's edits on their way to the host's controls. Changes are gathered
// while the framework's messages run and sent once they have run, so a preset
// that resets every parameter before setting it reaches the host as its final
// values, and a value the host already holds is not sent back to it.
// Standard C++ only: what reaches the host is decided here, the window only
// feeds it.
#include "core/ParameterTable.h"

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

namespace lv2
{
class EditsToHost
{
public:
    struct Host
    {
        std::function<void (std::size_t index, float plainValue)> write;
        std::function<void (std::size_t index, bool grabbed)> touch;
    };

    explicit EditsToHost (Host host);

    // What the host's control holds, as it tells the UI.
    void hostHolds (std::size_t index, float plainValue);

    void gestureBegan (std::size_t index);
    void changed (std::size_t index);
    void gestureEnded (std::size_t index);

    // Sends what the edits since the last flush leave; valueNow gives each
    // parameter's plain value at this moment.
    void flush (const std::function<float (std::size_t index)>& valueNow);

private:
    enum class Event
    {
        began,
        changed,
        ended
    };

    bool differsFromHost (std::size_t index, float value) const;

    Host host;
    std::vector<std::pair<Event, std::size_t>> events;
    std::array<float, wid::parameters::count> hostValues;
    std::array<bool, wid::parameters::count> grabbed {};
};
} // namespace lv2
