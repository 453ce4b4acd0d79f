// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/linux/KeySink.h"
#include "platform/linux/desktop/DesktopPlan.h"
#include "platform/linux/desktop/ShortcutsFolder.h"
#include "platform/linux/x11/X11Desktop.h"

namespace sorrelwick {

/// Carries out desktop intents on this desktop: runs the plan's commands without a shell, taps
/// keys on the sink, talks EWMH on X11, and serves the Shortcuts from their folder. What the
/// desktop cannot do is reported once on standard error.
class DesktopActions {
public:
    DesktopActions(DesktopEnvironment env, KeySink* sink, X11Desktop x11, ShortcutsFolder shortcuts)
        : env_(env), sink_(sink), x11_(std::move(x11)), shortcuts_(std::move(shortcuts)) {}

    void perform(const Intent& intent);

    const DesktopEnvironment& environment() const { return env_; }
    const ShortcutsFolder& shortcuts() const { return shortcuts_; }
    const X11Desktop& x11() const { return x11_; }

private:
    void execute(const Step& step);
    void toggleColorScheme(bool kde);

    DesktopEnvironment env_;
    KeySink* sink_;
    X11Desktop x11_;
    ShortcutsFolder shortcuts_;
};

} // namespace sorrelwick
