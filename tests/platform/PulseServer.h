// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PrivateBus.h"
#include "TempDir.h"

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/types.h>

namespace sorrelwick::testing {

/// A private server of the PulseAudio protocol on its own socket, with a stereo null sink
/// "testsink" and a null source "testsrc" as the defaults: PulseAudio itself, or PipeWire with its
/// PulseAudio service and session manager on a message bus of their own. Every process is killed
/// (and reaped) on destruction, and with the test process even when it crashes.
class PulseServer {
public:
    enum class Kind { pulseaudio, pipewire };

    explicit PulseServer(const TempDir& dir, Kind kind = Kind::pulseaudio);
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    /// True once the server answers on its socket; false when it could not be started in time.
    bool start();
    /// Kills the server at once (no clean shutdown) and reaps it; `start` starts it again.
    void kill();
    /// Stops and continues the process that serves the protocol: it accepts and does not answer.
    void pause();
    void resume();

    /// "unix:<socket>", for the client.
    std::string address() const;
    /// Why `start` failed, for the skip message.
    const std::string& problem() const { return problem_; }

    static bool installed(Kind kind = Kind::pulseaudio);
    static const char* name(Kind kind);
    Kind kind() const { return kind_; }

    /// What the server itself holds for a sink or source, read over a connection of its own.
    struct Levels {
        std::vector<double> channels; ///< fractions of 100 %
        bool muted = false;
    };
    std::optional<Levels> sink(const std::string& name) const;
    std::optional<Levels> source(const std::string& name) const;
    /// Sets a sink's channels directly; true on success.
    bool setSinkChannels(const std::string& name, const std::vector<double>& channels) const;
    /// Adds a stereo null sink, and makes it the default if asked; true on success.
    bool addSink(const std::string& name, bool makeDefault) const;
    /// The indices of the connected clients that call themselves `name`.
    std::vector<std::uint32_t> clients(const std::string& name) const;

private:
    bool startPulseAudio();
    bool startPipeWire();
    /// Waits, at most `seconds`, until the protocol socket answers; false when `pid` died first.
    bool waitForSocket(pid_t pid, double seconds);
    /// Waits until the server names our sink and source as its defaults, naming them itself when
    /// the session manager picked others.
    bool waitForDefaults();

    Kind kind_;
    std::string runtime_, home_, log_;
    pid_t pid_ = -1;             ///< the process serving the protocol
    std::vector<pid_t> helpers_; ///< PipeWire's daemon and session manager
    std::unique_ptr<TempDir> busDir_;
    std::unique_ptr<PrivateBus> bus_;
    std::string problem_;
};

/// For test names and failure messages.
inline void PrintTo(PulseServer::Kind kind, std::ostream* out) {
    *out << PulseServer::name(kind);
}

} // namespace sorrelwick::testing
