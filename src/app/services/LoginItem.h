// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Shared.h"
#include "platform/LoginItemService.h"

namespace sorrelwick {

/// Whether the program opens at login, over the system's login-item service. The registration
/// is the system's; the program never registers itself unasked. Used on the main thread.
class LoginItem {
public:
    explicit LoginItem(LoginItemService& service) : service_(service) {}

    /// True only while the service reports the program registered and allowed.
    bool isEnabled() const;
    /// Registers (true) or unregisters (false). A failure is logged as one error line and otherwise
    /// ignored; callers read `isEnabled` again to show the outcome.
    void set(bool on);

    static LoginItem& shared() { return Shared<LoginItem>::get(); }
    static void setShared(LoginItem* instance) { Shared<LoginItem>::install(instance); }

private:
    LoginItemService& service_;
};

/// Until the composition root installs one: a service that knows no program, so changes fail.
template <>
LoginItem& Shared<LoginItem>::fallback();

} // namespace sorrelwick
