// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/wiring/LinuxActionPorts.h"

#include "core/Log.h"
#include "platform/linux/input/DesktopKeyboardLayout.h"
#include "platform/linux/input/SplitKeySink.h"
#include "platform/linux/input/UinputKeySink.h"
#include "platform/linux/x11/X11KeyLayout.h"
#include "platform/linux/x11/XTestKeySink.h"

namespace sorrelwick {

std::unique_ptr<KeySink> LinuxActionPorts::openSink(const DesktopEnvironment& env) {
    // Each opener fills its string on failure; both are quoted in the warning when neither opens.
    std::string uinputError, xtestError;
    // XTest keeps posted keys and the release of held modifiers in one ordered stream.
    if (env.x11)
        if (auto x = XTestKeySink::open({}, &xtestError)) {
            // Inside X11, uinput is optional: if it fails, XTest alone is the sink; if both open,
            // SplitKeySink gets both.
            auto u = UinputKeySink::create(&uinputError);
            if (!u) return x;
            return std::make_unique<SplitKeySink>(std::move(x), std::move(u));
        }
    // Reached only outside X11 or when XTest failed to open.
    if (auto u = UinputKeySink::create(&uinputError)) return u;
    // The separator appears only when XTest was tried and failed, so a non-X11 session shows only
    // the uinput error.
    Log::warning("cannot post keys or clicks (" + uinputError + (xtestError.empty() ? "" : "; ") +
                 xtestError + "); allow /dev/uinput for your user to use key actions");
    // A null sink is still passed on, through sink_.get(), to desktop_ and events_.
    return nullptr;
}

std::unique_ptr<KeyLayout> LinuxActionPorts::openLayout(const DesktopEnvironment& env, Scheduler& scheduler) {
    if (env.x11)
        if (auto x = X11KeyLayout::open({})) return x;
    // Captures env by value, so the learner does not depend on the caller's object staying alive.
    return std::make_unique<LearnedKeyLayout>(scheduler, [env] { return DesktopKeyboardLayout::learn(env); });
}

// Members are built in declaration order: env_ comes before sink_ and layout_, which read it, and
// those two come before desktop_ and events_, which take their raw pointers. Reordering the
// header's fields would break this.
LinuxActionPorts::LinuxActionPorts(Scheduler& scheduler)
    : scheduler_(scheduler), env_(DesktopEnvironment::current()), sink_(openSink(env_)),
      layout_(openLayout(env_, scheduler)),
      desktop_(env_, sink_.get(), X11Desktop(), ShortcutsFolder(ShortcutsFolder::defaultFolder())),
      events_(scheduler, sink_.get(), desktop_, MprisClient(), layout_.get()), processes_(desktop_),
      workspace_(desktop_), windows_(X11Desktop()), scripts_(desktop_) {}

} // namespace sorrelwick
