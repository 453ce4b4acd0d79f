/*
 * Builds the Linux action adapters around one key sink chosen at startup, and hands the scheduler,
 * desktop environment and that sink to them.
 */
#include "platform/linux/LinuxActionPorts.h"

#include "platform/linux/UinputKeySink.h"
#include "platform/linux/XTestKeySink.h"

#include <cstdio>

namespace sorrelwick {

// uinput is tried first and XTest only under X11; if both fail, both errors go to stderr and null
// is returned, leaving the adapters without a sink.
std::unique_ptr<KeySink> LinuxActionPorts::openSink(const DesktopEnvironment& env) {
    std::string uinputError, xtestError;
    if (auto u = UinputKeySink::create(&uinputError)) return u;
    if (env.x11)
        if (auto x = XTestKeySink::open({}, &xtestError)) return x;
    std::fprintf(stderr,
                 "sorrelwick: cannot post keys or clicks (%s%s%s); allow /dev/uinput for your user to use "
                 "key actions\n",
                 uinputError.c_str(), xtestError.empty() ? "" : "; ", xtestError.c_str());
    return nullptr;
}

// These initializers read env_, sink_ and desktop_, so those members must be declared before the
// ones built from them.
LinuxActionPorts::LinuxActionPorts(Scheduler& scheduler)
    : scheduler_(scheduler), env_(DesktopEnvironment::current()), sink_(openSink(env_)),
      desktop_(env_, sink_.get(), X11Desktop(), ShortcutsFolder(ShortcutsFolder::defaultFolder())),
      events_(scheduler, sink_.get(), desktop_), processes_(desktop_), workspace_(desktop_),
      windows_(X11Desktop()), scripts_(desktop_) {}

} // namespace sorrelwick
