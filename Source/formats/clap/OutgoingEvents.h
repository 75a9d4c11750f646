#pragma once

// The editor's edits on their way to the host, which takes them only as
// events from process() or flush(). The message thread adds, the audio thread
// takes; neither waits for the other. A full queue drops the newest: the
// value the host misses reaches it with the next edit of that parameter.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace clap
{
class OutgoingEvents
{
public:
    enum class Kind : std::uint8_t
    {
        gestureBegin,
        value,
        gestureEnd,
    };

    struct Event
    {
        Kind kind = Kind::value;
        std::size_t index = 0;
        float plainValue = 0.0f;
    };

    // Message thread (one at a time).
    bool push (const Event& event) noexcept
    {
        const auto w = written.load (std::memory_order_relaxed);
        if (w - taken.load (std::memory_order_acquire) >= capacity)
            return false;
        slots[w % capacity] = event;
        written.store (w + 1, std::memory_order_release);
        return true;
    }

    // Audio thread, or whichever thread flushes: hands each waiting event to send, in order.
    template <typename Send>
    void drain (Send&& send) noexcept
    {
        auto t = taken.load (std::memory_order_relaxed);
        const auto w = written.load (std::memory_order_acquire);
        for (; t != w; ++t)
            send (slots[t % capacity]);
        taken.store (t, std::memory_order_release);
    }

private:
    static constexpr std::size_t capacity = 256;
    std::array<Event, capacity> slots {};
    std::atomic<std::size_t> written { 0 }, taken { 0 };
};
} // namespace clap
