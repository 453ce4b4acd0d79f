#pragma once

#include "core/Scheduler.h"
#include "platform/linux/DesktopTranslation.h"
#include "platform/linux/KeySink.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>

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

    KeyRouter(Scheduler& scheduler, KeySink* sink, Perform perform)
        : scheduler_(scheduler), sink_(sink), perform_(std::move(perform)) {}

    void postKey(std::uint16_t keyCode, bool down, std::uint64_t flags);
    /// A key of a combination the user recorded: posted as those keys, never translated.
    void postRecordedKey(std::uint16_t keyCode, bool down, std::uint64_t flags);

private:
    void press(std::uint16_t keyCode, std::uint64_t flags, bool down);
    void takePendingScreenshot(bool window);

    Scheduler& scheduler_;
    KeySink* sink_;
    Perform perform_;
    struct Pending {
        bool toClipboard;
        WorkItem timer;
    };
    std::optional<Pending> pending_;
    std::multiset<std::uint16_t> swallowUp_;
    std::map<std::uint16_t, RemappedKey> remappedUp_;
};

} // namespace sorrelwick
