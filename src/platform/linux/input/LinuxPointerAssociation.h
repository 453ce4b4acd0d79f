// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PointerAssociation.h"

namespace sorrelwick {

/// Detached, the multitouch module stops forwarding a gesture's motion to the touchpad's clone, so
/// the pointer stays where it is; attached, the motion flows again. Without withholding (no grab)
/// the pointer follows the finger whatever is asked.
class LinuxPointerAssociation final : public PointerAssociation {
public:
    /// `module`: the open multitouch module (null: nothing to switch).
    explicit LinuxPointerAssociation(void* module);
    void associateMouseAndCursorPosition(bool connected) override;

private:
    void (*set_)(bool) = nullptr;
};

} // namespace sorrelwick
