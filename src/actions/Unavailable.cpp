// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/Unavailable.h"

namespace sorrelwick::Unavailable {

namespace {

// Every query reports nothing: no default devices, no properties and no readable or writable
// levels or flags. Callers see each operation fail.
class NoAudio final : public AudioHardware {
public:
    std::optional<AudioDeviceId> defaultOutputDevice() override { return std::nullopt; }
    std::optional<AudioDeviceId> defaultInputDevice() override { return std::nullopt; }
    bool hasProperty(AudioDeviceId, AudioProperty) override { return false; }
    bool isSettable(AudioDeviceId, AudioProperty) override { return false; }
    std::optional<float> readLevel(AudioDeviceId, AudioProperty) override { return std::nullopt; }
    bool writeLevel(AudioDeviceId, AudioProperty, float) override { return false; }
    std::optional<std::uint32_t> readFlag(AudioDeviceId, AudioProperty) override { return std::nullopt; }
    bool writeFlag(AudioDeviceId, AudioProperty, std::uint32_t) override { return false; }
};

// No displays can be listed and none is built in. Brightness support is reported absent, and both
// brightness calls return -1.
class NoDisplays final : public DisplayHardware {
public:
    std::optional<std::vector<DisplayId>> onlineDisplays(std::uint32_t) override { return std::nullopt; }
    bool isBuiltin(DisplayId) override { return false; }
    bool hasBrightnessGetter() override { return false; }
    bool hasBrightnessSetter() override { return false; }
    int getBrightness(DisplayId, float&) override { return -1; }
    int setBrightness(DisplayId, float) override { return -1; }
};

// Connecting fails and no keyboards are listed. Brightness reads as 0, and writes and dimming
// requests are ignored.
class NoKeyboardLight final : public KeyboardLightClient {
public:
    bool connect() override { return false; }
    bool respondsToSuspendIdleDimming() override { return false; }
    std::optional<std::vector<KeyboardId>> keyboardIds() override { return std::nullopt; }
    float brightness(KeyboardId) override { return 0; }
    void setBrightness(float, KeyboardId) override {}
    void suspendIdleDimming(bool, KeyboardId) override {}
};

// The process is never reported trusted, whatever the argument, and no settings link is offered.
class Untrusted final : public AccessibilityTrust {
public:
    bool isProcessTrusted(bool) override { return false; }
    std::optional<std::string> settingsLink() override { return std::nullopt; }
};

// Opening any page reports failure.
class NoViewer final : public HelpPageOpener {
public:
    bool open(const std::string&) override { return false; }
};

} // namespace

// Each accessor hands out a function-local static, built on the first call and then returned as
// the same object. Callers may keep the reference for the rest of the process.
AudioHardware& audio() {
    static NoAudio none;
    return none;
}

DisplayHardware& displays() {
    static NoDisplays none;
    return none;
}

KeyboardLightClient& keyboardLight() {
    static NoKeyboardLight none;
    return none;
}

AccessibilityTrust& trust() {
    static Untrusted none;
    return none;
}

HelpPageOpener& opener() {
    static NoViewer none;
    return none;
}

} // namespace sorrelwick::Unavailable
