// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/ActionKind.h"
#include "actions/KeyCombo.h"
#include "core/Hash.h"

#include <optional>
#include <string>

namespace sorrelwick {

/// One assignable action: a kind plus the parameter some kinds need. Parameters are not tied to
/// kinds; a kind reads only its own, and the others are kept (the action editor relies on that
/// when the user switches kinds back and forth).
struct GestureAction {
    ActionKind kind = ActionKind::none;
    std::optional<KeyCombo> shortcut;        // keyboardShortcut
    std::optional<std::string> appPath;      // openApp
    std::optional<std::string> url;          // openURL, as typed
    std::optional<std::string> shortcutName; // runShortcut

    /// Kind `none` without parameters: the value of an unassigned gesture.
    GestureAction() = default;
    /// That kind with no parameters.
    explicit GestureAction(ActionKind kind) : kind(kind) {}

    bool isSet() const { return kind != ActionKind::none; }

    /// The file name of `appPath` without its extension; none without a path.
    std::optional<std::string> appName() const;

    /// One line describing the action.
    std::string summary() const;

    friend bool operator==(const GestureAction&, const GestureAction&) = default;
};

} // namespace sorrelwick

template <>
struct std::hash<sorrelwick::GestureAction> {
    std::size_t operator()(const sorrelwick::GestureAction& a) const noexcept {
        std::size_t seed = 0;
        sorrelwick::hashCombine(seed, a.kind);
        sorrelwick::hashCombine(seed, a.shortcut);
        sorrelwick::hashCombine(seed, a.appPath);
        sorrelwick::hashCombine(seed, a.url);
        sorrelwick::hashCombine(seed, a.shortcutName);
        return seed;
    }
};
