// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionKind.h"

namespace sorrelwick {

// The persisted raw values must not drift from the case order.
static_assert(ActionKind::fromRaw("runShortcut") == ActionKind::runShortcut);
static_assert(ActionKind::fromRaw("screenshotFull") == ActionKind::screenshotFull);
static_assert(ActionKind::Group::fromRaw("Your own") == ActionKind::Group::custom);

std::vector<ActionKind> ActionKind::kinds(Group group) {
    std::vector<ActionKind> result;
    for (ActionKind kind : allCases())
        if (kind.group() == group) result.push_back(kind);
    return result;
}

} // namespace sorrelwick
