#pragma once

#include "platform/PointerAssociation.h"

namespace sorrelwick {

/// The pointer stays attached: holding it still takes the touchpad grab, which this build does
/// not do yet, so detaching is a no-op and the pointer follows the finger during a slide.
class LinuxPointerAssociation final : public PointerAssociation {
public:
    void associateMouseAndCursorPosition(bool) override {}
};

} // namespace sorrelwick
