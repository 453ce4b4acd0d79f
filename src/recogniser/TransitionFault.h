// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

namespace sorrelwick {

/// The one place the recogniser reports a frame event that its current phase can never receive
/// under its own rules: a bug, reported rather than ignored. The first report in the process is
/// written to standard error; every report is counted, so a pad stuck in a bad state cannot flood
/// the log. Allocates nothing and takes no lock: it runs on the touch thread.
void reportTransitionFault(std::string_view phase, std::string_view event) noexcept;

/// How many reports there have been in this process.
std::uint64_t transitionFaultCount() noexcept;

} // namespace sorrelwick
