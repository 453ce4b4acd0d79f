// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EventTap.h"
#include "platform/FrameVerdict.h"

#include <functional>
#include <mutex>

namespace sorrelwick {

/// The mouse event tap of a Linux session: the multitouch module grabs the touchpad it reads and
/// re-injects through a virtual clone what is not a gesture. The tap's questions are asked for the
/// pad's own button (press, release, move while pressed) and the recogniser's verdict for every
/// touch frame; both on the module's reader thread. Creation fails, and the owner retries, while
/// the pad is held by another program, no pad runs or /dev/uinput cannot be written; each reason
/// is told once.
class LinuxEventTap final : public EventTap {
public:
    using Verdict = std::function<FrameVerdict()>;

    /// `module`: the open multitouch module (null: no tap can be made).
    explicit LinuxEventTap(void* module);
    ~LinuxEventTap() override;
    LinuxEventTap(const LinuxEventTap&) = delete;
    LinuxEventTap& operator=(const LinuxEventTap&) = delete;

    /// Where the verdict on each touch frame comes from; set before `create`.
    void setFrameVerdict(Verdict verdict) { verdict_ = std::move(verdict); }

    bool create(std::initializer_list<EventType> types, Handler handler) override;
    void attachToMainLoop() override {}
    void enable() override {}
    /// Lifts what the clone holds and lets the pad go (before the verdict's owner goes).
    void stop();
    /// What does the same for a process that ends at once, whatever its threads are doing: takes
    /// no lock and may be called from a signal handler. Null when the module has none.
    using Abandon = void (*)();
    Abandon abandon() const;

    /// The one line that explains why no tap could be made for the module's answer `error`.
    static const char* explain(int error);

private:
    static std::int32_t askVerdict(void* context);
    static std::int32_t askButton(void* context, std::int32_t type);

    void* module_;
    Verdict verdict_;
    Handler handler_;
    bool created_ = false;
    int lastError_ = 0;
};

} // namespace sorrelwick
