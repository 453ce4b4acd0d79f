#include "platform/linux/input/LinuxEventTap.h"

#include <atomic>
#include <cstdio>

namespace sorrelwick {

bool LinuxEventTap::create(std::initializer_list<EventType>, Handler) {
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        std::fprintf(stderr, "sorrelwick: mouse presses that belong to a gesture are not withheld yet "
                             "on Linux; clicks during gestures reach other applications\n");
    return false;
}

} // namespace sorrelwick
