/*
 * Routes each domain key event either to the key sink as evdev presses with exactly the modifiers
 * its flags name, or to `perform_` as a desktop intent. On key-down, postKey asks
 * DesktopTranslation what the combination means and records in swallowUp_ or remappedUp_ how its
 * key-up must be handled; on key-up those are consulted first. An area-screenshot combination
 * waits in pending_ with a timer, and a later plain Space or the timer settles it through
 * takePendingScreenshot.
 */
#include "platform/linux/KeyRouter.h"

#include "platform/linux/LinuxKeyCodes.h"

#include <cstdio>

namespace sorrelwick {

namespace {
// The domain code the key table pairs with KEY_SPACE; only this, with zero flags, turns a pending
// area screenshot into a window screenshot.
constexpr std::uint16_t spaceKey = 49;
}

void KeyRouter::postKey(std::uint16_t keyCode, bool down, std::uint64_t flags) {
    // A key-up follows what its key-down did. erase(it) drops one multiset entry, so two swallowed
    // downs of one key need two ups.
    if (!down) {
        if (auto it = swallowUp_.find(keyCode); it != swallowUp_.end()) {
            swallowUp_.erase(it);
            return;
        }
        if (auto it = remappedUp_.find(keyCode); it != remappedUp_.end()) {
            RemappedKey r = it->second;
            remappedUp_.erase(it);
            press(r.keyCode, r.flags, false);
            return;
        }
        press(keyCode, flags, false);
        return;
    }

    // Checked before translation, so a Space inside windowChoiceWait never reaches the sink, and
    // its up is swallowed too.
    if (pending_ && keyCode == spaceKey && flags == 0) {
        takePendingScreenshot(true);
        swallowUp_.insert(keyCode);
        return;
    }
    auto meaning = DesktopTranslation::key(keyCode, flags);
    if (!meaning) {
        press(keyCode, flags, true);
        return;
    }
    // Keyed by the original code because the up arrives with that code; it is released with the
    // remapped code and flags.
    if (auto* r = std::get_if<RemappedKey>(&*meaning)) {
        remappedUp_[keyCode] = *r;
        press(r->keyCode, r->flags, true);
        return;
    }
    swallowUp_.insert(keyCode);
    if (auto* area = std::get_if<AreaOrWindowScreenshot>(&*meaning)) {
        // A second area combination while one waits settles the first as an area screenshot before
        // starting a new wait.
        if (pending_) takePendingScreenshot(false);
        bool clip = area->toClipboard;
        // The timer re-checks pending_ because a Space may already have settled it.
        pending_ = Pending{clip, scheduler_.after(windowChoiceWait, [this] {
                               if (pending_) takePendingScreenshot(false);
                           })};
        return;
    }
    perform_(std::get<Intent>(*meaning));
}

void KeyRouter::postRecordedKey(std::uint16_t keyCode, bool down, std::uint64_t flags) {
    // Ctrl+→ or Super+Space mean what the user's desktop and applications make of them.
    press(keyCode, flags, down);
}

void KeyRouter::takePendingScreenshot(bool window) {
    // pending_ is copied and cleared before performing, so the intent sees no pending screenshot;
    // cancelling stops the timer firing later.
    Pending p = *pending_;
    pending_.reset();
    p.timer.cancel();
    using SK = SystemActions::ScreenshotKind;
    perform_(DesktopIntent::Screenshot{window ? SK::window : SK::selection, p.toClipboard});
}

void KeyRouter::press(std::uint16_t keyCode, std::uint64_t flags, bool down) {
    // Only the down is logged, so one unknown key prints once, not twice.
    auto code = LinuxKeyCodes::evdevCode(keyCode);
    if (!code) {
        if (down) std::fprintf(stderr, "sorrelwick: key code %u has no Linux key; not posted\n", keyCode);
        return;
    }
    if (!sink_) return;
    auto mods = LinuxKeyCodes::modifierKeys(flags);
    // Stops a modifier key posted with its own flag from pressing, say, KEY_LEFTCTRL twice.
    std::erase(mods, *code); // a modifier key pressed with its own flag
    // Modifiers go down before the key and come up after it, in reverse order.
    if (down) {
        for (int m : mods)
            sink_->key(m, true);
        sink_->key(*code, true);
    } else {
        sink_->key(*code, false);
        for (auto it = mods.rbegin(); it != mods.rend(); ++it)
            sink_->key(*it, false);
    }
}

} // namespace sorrelwick
