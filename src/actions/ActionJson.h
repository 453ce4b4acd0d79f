// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/ActionKind.h"
#include "actions/GestureAction.h"
#include "actions/KeyCombo.h"
#include "actions/SlideTarget.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace sorrelwick {

// JSON forms of the action vocabulary, as the gesture map stores them. Keys are the field names;
// absent parameters are never written (no nulls). Decoders are strict, ignore unknown keys, never
// throw and give no value on any failure.
//
// A text is a JSON string when it is UTF-8, else {"$bytes": "<base64>"} (paths may hold any
// bytes), so every text survives the trip.

/// The JSON form of one text.
nlohmann::json textJson(const std::string& text);

nlohmann::json toJson(ActionKind kind);
nlohmann::json toJson(SlideTarget target);
nlohmann::json toJson(const KeyCombo& combo);
nlohmann::json toJson(const GestureAction& action);

/// A string equal to one raw value.
std::optional<ActionKind> actionKindFromJson(const nlohmann::json& json) noexcept;
/// A string equal to one raw value.
std::optional<SlideTarget> slideTargetFromJson(const nlohmann::json& json) noexcept;
/// An object with "keyCode" (a number with a whole value in 0...65535), "flags" (one in
/// 0...2^64-1) and "display" (a string), all required. 12.0 and 1e2 are whole; 12.5 is not. A flag
/// mask written as a float counts only below 2^64 as a double holds it.
std::optional<KeyCombo> keyComboFromJson(const nlohmann::json& json) noexcept;
/// An object with "kind" (required) and the optional "shortcut", "appPath", "url",
/// "shortcutName": absent or null is no parameter, any other wrong value fails the whole action.
std::optional<GestureAction> gestureActionFromJson(const nlohmann::json& json) noexcept;

} // namespace sorrelwick
