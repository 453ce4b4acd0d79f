#pragma once

#include "core/Shared.h"

namespace sorrelwick {

class IdleTime;

/// Eye-care breaks: screen-time counting and the break overlay's logic.
class EyeBreak {
public:
    /// Seconds since the last input of any kind, from the installed idle-time source; 0 when
    /// none is installed or it cannot tell (then idle pauses never reset the count).
    static double idleSeconds();
    /// Installed by the composition root; not owned.
    static void setIdleTime(IdleTime* source) { Shared<IdleTime>::install(source); }
};

/// A source that cannot tell.
template <>
IdleTime& Shared<IdleTime>::fallback();

} // namespace sorrelwick
