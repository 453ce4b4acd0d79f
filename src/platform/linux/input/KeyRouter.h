// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Scheduler.h"
#include "platform/linux/KeyLayout.h"
#include "platform/linux/KeySink.h"
#include "platform/linux/desktop/DesktopTranslation.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace sorrelwick {

/// Turns the domain's key events into Linux keys or desktop intents. A combination that means a
/// system action is performed on its key-down and its key-up is swallowed; any other is posted
/// with exactly the modifiers its flags name. The area screenshot combination waits a moment: a
/// plain Space within that time makes it a window screenshot (and is swallowed), otherwise it is
/// an area screenshot. Only the system's own combinations are read this way; recorded ones are
/// posted as keys.
class KeyRouter {
public:
    static constexpr double windowChoiceWait = 0.4;

    using Perform = std::function<void(const Intent&)>;

    /// Modifiers the user holds are released around a posted key and held again after its key-up.
    /// A shortcut that stands for a character goes on the key that types it in `layout`; without
    /// a layout, or when it has no such key, every key is posted by position.
    KeyRouter(Scheduler& scheduler, KeySink* sink, Perform perform, KeyLayout* layout = nullptr)
        : scheduler_(scheduler), sink_(sink), perform_(std::move(perform)), layout_(layout) {}

    void postKey(std::uint16_t keyCode, bool down, std::uint64_t flags);
    /// A key of a combination the user recorded: posted as those keys, never translated.
    void postRecordedKey(std::uint16_t keyCode, bool down, std::uint64_t flags);

private:
    void press(std::uint16_t keyCode, std::uint64_t flags, bool down);
    void takePendingScreenshot(bool window);
    struct Posted {
        int code;
        std::vector<int> modifiers;
        std::vector<int> released; // the user's, held again after the key-up
    };
    void pressDown(std::uint16_t domainKey, std::uint16_t keyCode, std::uint64_t flags, char32_t character);
    void pressUp(std::uint16_t keyCode, std::uint64_t flags);

    Scheduler& scheduler_;
    KeySink* sink_;
    Perform perform_;
    KeyLayout* layout_;
    struct Pending {
        bool toClipboard;
        WorkItem timer;
    };
    std::optional<Pending> pending_;
    std::multiset<std::uint16_t> swallowUp_;
    std::map<std::uint16_t, Posted> posted_; // by the domain key code of the key-down
};

} // namespace sorrelwick
