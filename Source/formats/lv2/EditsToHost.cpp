#include "formats/lv2/EditsToHost.h"

#include <cmath>
#include <limits>

namespace lv2
{
EditsToHost::EditsToHost (Host hostToTell) : host (std::move (hostToTell))
{
    hostValues.fill (std::numeric_limits<float>::quiet_NaN()); // unknown until the host says
    events.reserve (128);
}

void EditsToHost::hostHolds (std::size_t index, float plainValue)
{
    if (index < hostValues.size())
        hostValues[index] = plainValue;
}

void EditsToHost::gestureBegan (std::size_t index) { events.emplace_back (Event::began, index); }
void EditsToHost::changed (std::size_t index) { events.emplace_back (Event::changed, index); }
void EditsToHost::gestureEnded (std::size_t index) { events.emplace_back (Event::ended, index); }

bool EditsToHost::differsFromHost (std::size_t index, float value) const
{
    const auto& d = wid::parameters::describe (wid::parameters::idAt (index));
    // Within float rounding of the parameter's range: a preset's reset lands a hair off the port's default.
    return ! (std::abs (value - hostValues[index]) <= 1.0e-4f * (d.maximum - d.minimum));
}

void EditsToHost::flush (const std::function<float (std::size_t)>& valueNow)
{
    // Only what the editor changed: a value the host's own automation moved
    // is the host's already, even before it says so.
    std::array<bool, wid::parameters::count> pending {}, endsHere {};
    for (const auto& [event, index] : events)
    {
        if (index >= pending.size())
            continue;
        if (event == Event::changed)
            pending[index] = differsFromHost (index, valueNow (index));
        else if (event == Event::ended)
            endsHere[index] = true;
    }

    const auto send = [&] (std::size_t index) {
        const float value = valueNow (index);
        host.write (index, value);
        hostValues[index] = value;
        pending[index] = false;
    };

    for (const auto& [event, index] : events)
    {
        if (index >= pending.size())
            continue;
        if (event == Event::began && ! grabbed[index] && (pending[index] || ! endsHere[index]))
        {
            // A gesture still going on, or one that leaves a change: the host records it.
            host.touch (index, true);
            grabbed[index] = true;
        }
        else if (event == Event::ended && grabbed[index])
        {
            if (pending[index])
                send (index);
            host.touch (index, false);
            grabbed[index] = false;
        }
    }
    for (std::size_t index = 0; index < pending.size(); ++index)
        if (pending[index])
            send (index);
    events.clear();
}
} // namespace lv2
