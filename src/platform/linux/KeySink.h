// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

namespace sorrelwick {

/// Where Linux key and button events end up: a uinput device or XTest. Codes are evdev codes.
class KeySink {
public:
    virtual ~KeySink() = default;
    virtual void key(int evdevCode, bool down) = 0;
    virtual void button(int evdevButton, bool down) = 0;
    /// Whether media keys reach the desktop's media-key handler through this sink.
    virtual bool carriesMediaKeys() const = 0;
    /// The modifier keys the user holds now that this sink can release and press again, so a
    /// posted combination carries only its own modifiers. Lock keys are never among them.
    virtual std::vector<int> heldModifiers() { return {}; }
};

/// Presses `keys` in order and releases them in reverse, with the user's held modifiers released
/// around them and held again afterwards.
inline void tapKeys(KeySink& sink, const std::vector<int>& keys) {
    auto held = sink.heldModifiers();
    for (int k : held)
        sink.key(k, false);
    for (int k : keys)
        sink.key(k, true);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        sink.key(*it, false);
    for (int k : held)
        sink.key(k, true);
}

} // namespace sorrelwick
