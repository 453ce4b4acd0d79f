// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/linux/KeySink.h"

#include <linux/input-event-codes.h>

#include <memory>

namespace sorrelwick {

/// Keys and buttons through one sink, media keys through another: in an X11 session keys go
/// through XTest, where the server's layout and modifier state apply, and media keys through
/// uinput, which reaches the desktop's media-key handler.
class SplitKeySink final : public KeySink {
public:
    SplitKeySink(std::unique_ptr<KeySink> keys, std::unique_ptr<KeySink> media)
        : keys_(std::move(keys)), media_(std::move(media)) {}

    void key(int evdevCode, bool down) override {
        bool mediaKey =
            evdevCode == KEY_PLAYPAUSE || evdevCode == KEY_NEXTSONG || evdevCode == KEY_PREVIOUSSONG;
        (mediaKey ? *media_ : *keys_).key(evdevCode, down);
    }
    void button(int evdevButton, bool down) override { keys_->button(evdevButton, down); }
    bool carriesMediaKeys() const override { return media_->carriesMediaKeys(); }
    std::vector<int> heldModifiers() override { return keys_->heldModifiers(); }

private:
    std::unique_ptr<KeySink> keys_;
    std::unique_ptr<KeySink> media_;
};

} // namespace sorrelwick
