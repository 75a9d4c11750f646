/*
 * Stores the host's moves without a lock for a later delivery, and marks the delivering thread so
 * that listeners can tell the host's changes from the user's.
 */
#include "formats/lv2/HostControls.h"

namespace lv2
{
namespace
{
// One flag per thread: while one thread delivers, edits made on another still count as edits.
thread_local bool deliveringHere = false;
} // namespace

HostControls::HostControls() noexcept
{
    for (auto& v : values)
        v.store (0.0f, std::memory_order_relaxed);
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<float>::is_always_lock_free);
}

void HostControls::moved (std::size_t index, float plainValue) noexcept
{
    values[index].store (plainValue, std::memory_order_relaxed);
    // Release: whoever sees the bit sees the value stored before it.
    moves.fetch_or (std::uint32_t { 1 } << index, std::memory_order_release);
}

bool HostControls::isDeliveringOnThisThread() noexcept { return deliveringHere; }

HostControls::DeliveryScope::DeliveryScope() noexcept { deliveringHere = true; }
HostControls::DeliveryScope::~DeliveryScope() { deliveringHere = false; }
} // namespace lv2
