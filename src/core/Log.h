// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string_view>

namespace sorrelwick {

/// The one path for what the program tells the user outside its windows. Every line goes out as
/// "Sorrelwick: " + message; by default to standard error. Safe to call from any thread.
class Log {
public:
    enum class Level { debug, info, warning, error };
    static constexpr std::string_view prefix = "Sorrelwick: ";

    /// Receives each whole line (prefix included, no line break) at or above the threshold.
    using Sink = std::function<void(Level, std::string_view line)>;

    static void write(Level level, std::string_view message);
    static void debug(std::string_view message) { write(Level::debug, message); }
    static void info(std::string_view message) { write(Level::info, message); }
    static void warning(std::string_view message) { write(Level::warning, message); }
    static void error(std::string_view message) { write(Level::error, message); }

    /// Lines below this level are dropped; info by default.
    static void setThreshold(Level level);

    /// Routes lines to `sink` while alive, then restores the sink before it.
    class ScopedSink {
    public:
        explicit ScopedSink(Sink sink);
        ~ScopedSink();
        ScopedSink(const ScopedSink&) = delete;
        ScopedSink& operator=(const ScopedSink&) = delete;

    private:
        Sink previous_;
    };
};

} // namespace sorrelwick
