#pragma once

#include "TempDir.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace sorrelwick::testing {

/// A private PulseAudio server on its own socket, with a stereo null sink "testsink" and a null
/// source "testsrc" as the defaults. Killed (and reaped) on destruction.
class PulseServer {
public:
    explicit PulseServer(const TempDir& dir);
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    /// True once the server answers on its socket; false when it could not be started in time.
    bool start();
    /// Kills the server at once (no clean shutdown) and reaps it.
    void kill();
    void pause();
    void resume();

    /// "unix:<socket>", for the client.
    std::string address() const;
    /// Why `start` failed, for the skip message.
    const std::string& problem() const { return problem_; }

    static bool installed();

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

private:
    std::string runtime_, home_, log_;
    pid_t pid_ = -1;
    std::string problem_;
};

} // namespace sorrelwick::testing
