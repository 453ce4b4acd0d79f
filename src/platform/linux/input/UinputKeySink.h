// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/linux/KeySink.h"

#include <memory>
#include <string>

namespace sorrelwick {

/// A virtual keyboard and pointer made through /dev/uinput: works under X11, Wayland and on the
/// console. Needs write access to /dev/uinput.
class UinputKeySink final : public KeySink {
public:
    /// No device when /dev/uinput cannot be opened or the device cannot be made; `error` says why.
    static std::unique_ptr<UinputKeySink> create(std::string* error = nullptr,
                                                 const char* node = "/dev/uinput");
    ~UinputKeySink() override;

    void key(int evdevCode, bool down) override;
    void button(int evdevButton, bool down) override;
    bool carriesMediaKeys() const override { return true; }

private:
    explicit UinputKeySink(int fd) : fd_(fd) {}
    void emit(int type, int code, int value);
    int fd_;
};

} // namespace sorrelwick
