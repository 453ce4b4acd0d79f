// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace sorrelwick {

class DisplayBrightness;
class Microphone;
class MultitouchSource;
class Permissions;
class SystemVolume;

/// The `--probe` report: what the touch module, sound, display and permission look like from
/// here, then how many touch frames arrive in 1.5 s.
class Probe {
public:
    static constexpr double listenSeconds = 1.5;

    struct Ports {
        MultitouchSource& touch;
        SystemVolume& volume;
        DisplayBrightness& brightness;
        Permissions& permissions;
        Microphone& microphone;
        /// Serves the main thread's work for this long; touch frames keep coming meanwhile.
        std::function<void(double seconds)> runMainLoop;
    };

    /// Writes the six report lines, the frame line and the count of contacts left out as palms,
    /// thumbs or touches made while typing; leaves the touch source stopped with its
    /// frame handler still counting.
    static void run(const Ports& ports, std::ostream& out);

    // The lines, as written.
    static std::string frameworkLine(bool loaded);
    static std::string trackpadLine(bool found, int devices, bool builtIn, std::uint64_t id);
    static std::string volumeLine(std::optional<float> volume, bool muted);
    static std::string displayLine(std::optional<std::uint32_t> display, std::optional<float> brightness);
    static std::string accessibilityLine(bool granted);
    static std::string microphoneLine(std::optional<bool> before, bool canMute, std::optional<bool> after);
    static std::string framesLine(std::int64_t frames);
    static std::string palmsLine(std::int64_t palms);
};

} // namespace sorrelwick
