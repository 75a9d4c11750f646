#pragma once

// Control values the host moved, on their way from run() to the parameters'
// listeners (the parameter tree, the editor's controls, the program-change
// bookkeeping). run() may not lock, allocate or wake a thread, so it only
// stores; a thread that may do all three delivers them later.
#include "core/ParameterTable.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace lv2
{
class HostControls
{
public:
    HostControls() noexcept;

    // Audio thread: the host moved control index to plainValue.
    void moved (std::size_t index, float plainValue) noexcept;

    // Any thread but the audio one: calls deliver (index, plainValue) for each
    // control moved since the last delivery, with the latest value, in table
    // order. Deliveries never overlap, so when this returns, every move made
    // before the call has been delivered.
    template <typename Deliver>
    void deliverWaiting (Deliver&& deliver)
    {
        const std::lock_guard<std::mutex> lock (delivering);
        const DeliveryScope scope;
        const auto waiting = moves.exchange (0, std::memory_order_acquire);
        for (std::size_t i = 0; i < wid::parameters::count; ++i)
            if ((waiting >> i) & 1u)
                deliver (i, values[i].load (std::memory_order_relaxed));
    }

    // deliverWaiting into the parameters (table order, pointers to the
    // framework's ranged parameters) as the framework's VST3 wrapper delivers
    // a host's automation: the value, then the listeners. The value is set
    // again: a preset applied since must not hide a later move of the host's.
    template <typename Parameters>
    void deliverWaitingTo (const Parameters& parameterOf)
    {
        deliverWaiting ([&parameterOf] (std::size_t index, float plain) {
            auto& parameter = *parameterOf[index];
            const float normalised = parameter.convertTo0to1 (plain);
            parameter.setValue (normalised);
            parameter.sendValueChangedMessageToListeners (normalised);
        });
    }

    // True on a thread while it delivers: what the listeners hear then is the
    // host's own change, not an edit to report back to it.
    static bool isDeliveringOnThisThread() noexcept;

private:
    struct DeliveryScope
    {
        DeliveryScope() noexcept;
        ~DeliveryScope();
    };

    static_assert (wid::parameters::count <= 32, "one bit per control");
    std::array<std::atomic<float>, wid::parameters::count> values;
    std::atomic<std::uint32_t> moves { 0 };
    std::mutex delivering;
};
} // namespace lv2
