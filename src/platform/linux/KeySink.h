#pragma once

namespace sorrelwick {

/// Where Linux key and button events end up: a uinput device or XTest. Codes are evdev codes.
class KeySink {
public:
    virtual ~KeySink() = default;
    virtual void key(int evdevCode, bool down) = 0;
    virtual void button(int evdevButton, bool down) = 0;
    /// Whether media keys reach the desktop's media-key handler through this sink.
    virtual bool carriesMediaKeys() const = 0;
};

} // namespace sorrelwick
