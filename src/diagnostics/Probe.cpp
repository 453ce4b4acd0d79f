// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/Probe.h"

#include "actions/DisplayBrightness.h"
#include "actions/Microphone.h"
#include "actions/Permissions.h"
#include "actions/SystemVolume.h"
#include "engine/MultitouchSource.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <ostream>

namespace sorrelwick {

namespace {

std::string truth(bool b) {
    return b ? "true" : "false";
}

// A missing reading prints as n/a. A present one prints with two decimals, for example 0.5 as
// 0.50.
std::string twoDecimals(std::optional<float> v) {
    if (!v) return "n/a";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(*v));
    return text;
}

/// The frames counted on the touch module's thread.
struct FrameCounter {
    // Guards frames: the handler increments it on the touch thread while the main thread reads it
    // after the wait.
    std::mutex lock;
    std::int64_t frames = 0;
};

} // namespace

std::string Probe::frameworkLine(bool loaded) {
    return "MultitouchSupport loaded: " + truth(loaded);
}

std::string Probe::trackpadLine(bool found, int devices, bool builtIn, std::uint64_t id) {
    return std::string("Trackpad: ") + (found ? "found" : "not found") +
           " \u2014 devices=" + std::to_string(devices) + " builtIn=" + truth(builtIn) +
           " id=" + std::to_string(id);
}

std::string Probe::volumeLine(std::optional<float> volume, bool muted) {
    return "Volume: " + twoDecimals(volume) + "  muted=" + truth(muted);
}

std::string Probe::displayLine(std::optional<std::uint32_t> display, std::optional<float> brightness) {
    return "Built-in display: " + (display ? std::to_string(*display) : std::string("none")) +
           "  brightness=" + twoDecimals(brightness);
}

std::string Probe::accessibilityLine(bool granted) {
    return "Accessibility: " + truth(granted);
}

std::string Probe::microphoneLine(std::optional<bool> before, bool canMute, std::optional<bool> after) {
    // restored compares the two optional readings, so it is true when both match and also when
    // neither could be read.
    return "Microphone: muted=" + (before ? truth(*before) : std::string("n/a")) +
           "  can mute=" + truth(canMute) + "  restored=" + truth(before == after);
}

std::string Probe::framesLine(std::int64_t frames) {
    return "Frames received in 1.5s: " + std::to_string(frames) + " (0 is normal if nobody touched the pad)";
}

std::string Probe::palmsLine(std::int64_t palms) {
    return "Palm contacts left out in 1.5s: " + std::to_string(palms) +
           " (palms, resting thumbs, touches while typing)";
}

void Probe::run(const Ports& ports, std::ostream& out) {
    // Shared with the handler, which stays set on the source after the probe returns.
    auto counter = std::make_shared<FrameCounter>();
    ports.touch.onFrame = [counter](const std::vector<Contact>&, double) {
        std::lock_guard hold(counter->lock);
        ++counter->frames;
    };
    // The handler is set before start, so frames that arrive as soon as the source starts are
    // counted.
    const bool found = ports.touch.start();

    out << frameworkLine(ports.touch.frameworkHandle() != nullptr) << '\n';
    out << trackpadLine(found, ports.touch.deviceCount(), ports.touch.usingBuiltIn(), ports.touch.deviceID())
        << '\n';
    const std::optional<float> volume = ports.volume.volume();
    out << volumeLine(volume, ports.volume.isMuted()) << '\n';
    const std::optional<std::uint32_t> display = ports.brightness.builtInDisplay();
    out << displayLine(display, ports.brightness.brightness()) << '\n';
    out << accessibilityLine(ports.permissions.accessibilityGranted()) << '\n';

    const std::optional<bool> before = ports.microphone.isMuted();
    bool canMute = false;
    // A toggle that succeeds is undone at once by a second toggle. canMute reports only whether
    // the first toggle succeeded.
    if (ports.microphone.toggle()) {
        ports.microphone.toggle(); // puts the user's mute back
        canMute = true;
    }
    // Read again after the round trip, so the line can show whether the mute state came back.
    const std::optional<bool> after = ports.microphone.isMuted();
    out << microphoneLine(before, canMute, after) << '\n';
    // Flushed before the wait, so the first six lines appear while the probe is still listening.
    out.flush();

    // While this runs, the touch thread keeps counting frames through the handler.
    ports.runMainLoop(listenSeconds);
    {
        // The lock is held for the read because the handler may still fire on the touch thread.
        std::lock_guard hold(counter->lock);
        out << framesLine(counter->frames) << '\n';
        out.flush();
    }
    // The palm count is read only after the source is stopped.
    ports.touch.stop();
    out << palmsLine(ports.touch.palmContacts()) << '\n';
    out.flush();
}

} // namespace sorrelwick
