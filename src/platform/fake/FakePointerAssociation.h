// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PointerAssociation.h"

#include <vector>

namespace sorrelwick {

/// Records every call; `attached` is the pointer's state after the last one.
class FakePointerAssociation final : public PointerAssociation {
public:
    void associateMouseAndCursorPosition(bool connected) override {
        calls.push_back(connected);
        attached = connected;
    }

    bool attached = true;
    std::vector<bool> calls;
};

} // namespace sorrelwick
