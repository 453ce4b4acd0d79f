/*
 * Counts recogniser faults, where a frame event arrived in a phase that cannot take it, and writes
 * only the first one to standard error. Later faults only raise the atomic count that
 * transitionFaultCount reads.
 */
#include "engine/TransitionFault.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace sorrelwick {

namespace {

std::atomic<std::uint64_t> faults{0};

} // namespace

void reportTransitionFault(std::string_view phase, std::string_view event) noexcept {
    if (faults.fetch_add(1, std::memory_order_relaxed) > 0) return;
    char line[160];
    const int length = std::snprintf(
        line, sizeof line, "Sorrelwick: recogniser bug: frame event \"%.*s\" in phase \"%.*s\"\n",
        static_cast<int>(event.size()), event.data(), static_cast<int>(phase.size()), phase.data());
    // snprintf returns the untruncated length, so the write is capped at what the 160-byte buffer
    // holds, less its terminator.
    if (length > 0)
        std::fwrite(line, 1, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof line - 1),
                    stderr);
}

std::uint64_t transitionFaultCount() noexcept {
    return faults.load(std::memory_order_relaxed);
}

} // namespace sorrelwick
