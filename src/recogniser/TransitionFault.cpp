// SPDX-License-Identifier: GPL-3.0-or-later
#include "recogniser/TransitionFault.h"
#include "core/Log.h"

#include <atomic>
#include <string>

namespace sorrelwick {

namespace {

std::atomic<std::uint64_t> faults{0};

} // namespace

void reportTransitionFault(std::string_view phase, std::string_view event) noexcept {
    if (faults.fetch_add(1, std::memory_order_relaxed) > 0) return;
    // Once per run, so the one allocation here never touches the frame path again.
    try {
        Log::error("recogniser bug: frame event \"" + std::string(event) + "\" in phase \"" +
                   std::string(phase) + "\"");
    } catch (...) {
    }
}

std::uint64_t transitionFaultCount() noexcept {
    return faults.load(std::memory_order_relaxed);
}

} // namespace sorrelwick
