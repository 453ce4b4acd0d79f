// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/input/LinuxPointerAssociation.h"

#include "platform/MultitouchModule.h"

#include <dlfcn.h>

namespace sorrelwick {

// When the module is null or lacks the symbol, set_ stays null, and
// associateMouseAndCursorPosition then does nothing.
LinuxPointerAssociation::LinuxPointerAssociation(void* module) {
    if (module)
        set_ = reinterpret_cast<MTWithholdSetPointerAssociatedFn>(
            dlsym(module, "MTWithholdSetPointerAssociated"));
}

void LinuxPointerAssociation::associateMouseAndCursorPosition(bool connected) {
    if (set_) set_(connected);
}

} // namespace sorrelwick
