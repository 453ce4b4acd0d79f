// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace sorrelwick {

/// The domain's virtual key codes against Linux evdev key codes, and modifier flags against the
/// modifier keys that stand for them (Control → Ctrl, Option → Alt, Shift → Shift, Command → Super).
namespace LinuxKeyCodes {

/// Every key the table knows, as (domain code, evdev code) pairs.
const std::vector<std::pair<std::uint16_t, int>>& table();

std::optional<int> evdevCode(std::uint16_t keyCode);
std::optional<std::uint16_t> keyCode(int evdevCode);

/// The left-hand modifier keys for the flags, in the order they are pressed: Ctrl, Alt, Shift,
/// Super. Other bits have no key.
std::vector<int> modifierKeys(std::uint64_t flags);

} // namespace LinuxKeyCodes
} // namespace sorrelwick
