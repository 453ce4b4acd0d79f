// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/PreferencesEffects.h"

namespace sorrelwick {

// A function-local static: the do-nothing effects are built on first use and then returned on
// every call.
template <>
PreferencesEffects& Shared<PreferencesEffects>::fallback() {
    static NoPreferencesEffects none;
    return none;
}

} // namespace sorrelwick
