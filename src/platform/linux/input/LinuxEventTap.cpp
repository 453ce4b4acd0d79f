#include "platform/linux/input/LinuxEventTap.h"
#include "core/Log.h"

#include <atomic>

namespace sorrelwick {

bool LinuxEventTap::create(std::initializer_list<EventType>, Handler) {
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        Log::warning("mouse presses that belong to a gesture are not withheld yet on Linux; clicks "
                     "during gestures reach other applications");
    return false;
}

} // namespace sorrelwick
