// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/input/KeyRouter.h"

#include "core/Log.h"
#include "platform/EventFlags.h"
#include "platform/linux/input/LinuxKeyCodes.h"

namespace sorrelwick {

namespace {
constexpr std::uint16_t spaceKey = 49;
}

void KeyRouter::postKey(std::uint16_t keyCode, bool down, std::uint64_t flags) {
    if (!down) {
        // A key whose down was consumed has its up dropped, once.
        if (auto it = swallowUp_.find(keyCode); it != swallowUp_.end()) {
            swallowUp_.erase(it);
            return;
        }
        press(keyCode, flags, false);
        return;
    }

    // An unmodified space while a screenshot waits for its kind takes the window screenshot; its
    // key-up is then dropped.
    if (pending_ && keyCode == spaceKey && flags == 0) {
        takePendingScreenshot(true);
        swallowUp_.insert(keyCode);
        return;
    }
    auto meaning = DesktopTranslation::key(keyCode, flags);
    if (!meaning) {
        // A key with no desktop meaning is posted as pressed.
        press(keyCode, flags, true);
        return;
    }
    if (auto* r = std::get_if<RemappedKey>(&*meaning)) {
        // Posted as another key but recorded under the pressed one, so its key-up releases what
        // was posted.
        pressDown(keyCode, r->keyCode, r->flags, r->character);
        return;
    }
    // Every other meaning consumes the key, so its key-up is dropped too.
    swallowUp_.insert(keyCode);
    if (auto* area = std::get_if<AreaOrWindowScreenshot>(&*meaning)) {
        // A second press while one waits takes the first as a selection before starting anew.
        if (pending_) takePendingScreenshot(false);
        bool clip = area->toClipboard;
        // Without a space within windowChoiceWait, the timer takes a selection screenshot.
        pending_ = Pending{clip, scheduler_.after(windowChoiceWait, [this] {
                               if (pending_) takePendingScreenshot(false);
                           })};
        return;
    }
    // The meanings handled above leave only an intent.
    perform_(std::get<Intent>(*meaning));
}

void KeyRouter::postRecordedKey(std::uint16_t keyCode, bool down, std::uint64_t flags) {
    // Ctrl+→ or Super+Space mean what the user's desktop and applications make of them.
    press(keyCode, flags, down);
}

void KeyRouter::takePendingScreenshot(bool window) {
    // Copied before the reset so the timer and clipboard choice outlive it; cancelling keeps the
    // timer from firing after the screenshot was taken.
    Pending p = *pending_;
    pending_.reset();
    p.timer.cancel();
    using SK = ScreenshotKind;
    perform_(DesktopIntent::Screenshot{window ? SK::window : SK::selection, p.toClipboard});
}

void KeyRouter::press(std::uint16_t keyCode, std::uint64_t flags, bool down) {
    if (down)
        pressDown(keyCode, keyCode, flags, 0);
    else
        pressUp(keyCode, flags);
}

void KeyRouter::pressDown(std::uint16_t domainKey, std::uint16_t keyCode, std::uint64_t flags,
                          char32_t character) {
    auto code = LinuxKeyCodes::evdevCode(keyCode);
    // A character the layout can type overrides the code, adding shift when the layout needs it.
    if (character && layout_)
        if (auto k = layout_->find(character)) {
            code = k->evdevCode;
            if (k->shift) flags |= EventFlags::shift;
        }
    if (!code) {
        Log::warning("key code " + std::to_string(keyCode) + " has no Linux key; not posted");
        return;
    }
    // Without a sink nothing is posted or recorded, so the later key-up finds nothing and posts
    // nothing either.
    if (!sink_) return;
    // Modifiers held now are released first so only the flags' modifiers apply; the key-up presses
    // them again.
    Posted p{*code, LinuxKeyCodes::modifierKeys(flags), sink_->heldModifiers()};
    std::erase(p.modifiers, p.code); // a modifier key pressed with its own flag
    for (int m : p.released)
        sink_->key(m, false);
    for (int m : p.modifiers)
        sink_->key(m, true);
    sink_->key(p.code, true);
    // Recorded under the domain key so its key-up finds it even when the posted code differs.
    posted_[domainKey] = std::move(p);
}

void KeyRouter::pressUp(std::uint16_t keyCode, std::uint64_t flags) {
    if (!sink_) return;
    Posted p;
    if (auto it = posted_.find(keyCode); it != posted_.end()) {
        p = std::move(it->second);
        posted_.erase(it);
    } else {
        // A key-up of a key-down we did not post: release the key and the flags' modifiers.
        auto code = LinuxKeyCodes::evdevCode(keyCode);
        if (!code) return;
        p = {*code, LinuxKeyCodes::modifierKeys(flags), {}};
        std::erase(p.modifiers, p.code);
    }
    sink_->key(p.code, false);
    // The flags' modifiers are released in the reverse of the order they were pressed.
    for (auto it = p.modifiers.rbegin(); it != p.modifiers.rend(); ++it)
        sink_->key(*it, false);
    for (int m : p.released)
        sink_->key(m, true);
}

} // namespace sorrelwick
