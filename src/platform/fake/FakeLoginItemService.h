// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/LoginItemService.h"

#include <vector>

namespace sorrelwick {

/// A login-item service whose status and failures the test sets; records the calls.
class FakeLoginItemService final : public LoginItemService {
public:
    Status status() const override { return status_; }
    std::optional<std::string> registerApp() override {
        calls.push_back("register");
        if (failure) return failure;
        status_ = registerGives;
        return std::nullopt;
    }
    std::optional<std::string> unregisterApp() override {
        calls.push_back("unregister");
        if (failure) return failure;
        status_ = Status::notRegistered;
        return std::nullopt;
    }

    void setStatus(Status s) { status_ = s; }

    /// What a successful registration leaves (the system may ask the user first).
    Status registerGives = Status::enabled;
    /// When set, every change fails with this reason and leaves the status alone.
    std::optional<std::string> failure;
    std::vector<std::string> calls;

private:
    Status status_ = Status::notRegistered;
};

} // namespace sorrelwick
