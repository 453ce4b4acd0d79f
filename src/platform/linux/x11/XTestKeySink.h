// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/linux/KeySink.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace sorrelwick {

/// Keys and buttons through the X server's XTest extension: reaches X11 clients only.
class XTestKeySink final : public KeySink {
public:
    /// No sink when the display cannot be opened or has no XTest; `error` says why.
    static std::unique_ptr<XTestKeySink> open(const std::string& displayName, std::string* error = nullptr);
    ~XTestKeySink() override;

    void key(int evdevCode, bool down) override;
    void button(int evdevButton, bool down) override;
    bool carriesMediaKeys() const override { return false; }
    /// The server's held modifier keys, read with XQueryKeymap against its modifier map.
    std::vector<int> heldModifiers() override;

private:
    explicit XTestKeySink(Display* d) : display_(d) {}
    std::mutex mutex_;
    Display* display_;
};

} // namespace sorrelwick
