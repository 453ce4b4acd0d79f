// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/SystemActions.h"
#include "platform/linux/desktop/DesktopActions.h"
#include "platform/linux/desktop/LinuxProcessLauncher.h"
#include "platform/linux/desktop/LinuxScriptRunner.h"
#include "platform/linux/desktop/LinuxWorkspace.h"
#include "platform/linux/input/LinuxEventPoster.h"
#include "platform/linux/process/ThreadBackgroundQueue.h"
#include "platform/linux/x11/X11WindowAccess.h"

#include <memory>

namespace sorrelwick {

/// The Linux adapters behind SystemActions and MediaKeys, made and owned together. Keys go
/// through XTest in an X11 session (media keys through uinput when /dev/uinput can be opened),
/// else through uinput, else nowhere (said once on standard error). The keyboard layout comes
/// from the X server, or elsewhere from what the desktop reports.
class LinuxActionPorts {
public:
    explicit LinuxActionPorts(Scheduler& scheduler);

    SystemActions::Ports ports() {
        return {events_, processes_, workspace_, windows_, scripts_, background_, scheduler_};
    }
    EventPoster& events() { return events_; }

private:
    static std::unique_ptr<KeySink> openSink(const DesktopEnvironment& env);
    static std::unique_ptr<KeyLayout> openLayout(const DesktopEnvironment& env, Scheduler& scheduler);

    Scheduler& scheduler_;
    DesktopEnvironment env_;
    std::unique_ptr<KeySink> sink_;
    std::unique_ptr<KeyLayout> layout_;
    DesktopActions desktop_;
    LinuxEventPoster events_;
    LinuxProcessLauncher processes_;
    LinuxWorkspace workspace_;
    X11WindowAccess windows_;
    LinuxScriptRunner scripts_;
    ThreadBackgroundQueue background_;
};

} // namespace sorrelwick
