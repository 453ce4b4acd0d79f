// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace sorrelwick {

namespace {

// Function-local statics are built on first use, so logging from other statics' constructors finds
// them ready.
std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

Log::Sink& currentSink() {
    static Log::Sink sink;
    return sink;
}

// Read without the mutex and with relaxed order, so another thread may see a change of level
// slightly later.
std::atomic<Log::Level> threshold{Log::Level::info};

} // namespace

void Log::write(Level level, std::string_view message) {
    // Filtered before the line is built, so dropped levels cost no allocation.
    if (level < threshold.load(std::memory_order_relaxed)) return;
    std::string line;
    line.reserve(prefix.size() + message.size() + 1);
    line.append(prefix).append(message);
    // The lock covers both reading and calling the sink, so a ScopedSink cannot swap it mid-call;
    // a sink must therefore not log itself.
    std::lock_guard lock(sinkMutex());
    if (auto& sink = currentSink()) {
        sink(level, line);
        return;
    }
    // One write per line, so lines from several threads never interleave.
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void Log::setThreshold(Level level) {
    threshold.store(level, std::memory_order_relaxed);
}

Log::ScopedSink::ScopedSink(Sink sink) {
    std::lock_guard lock(sinkMutex());
    // Saves the current sink, which may come from an outer ScopedSink, so nested scopes unwind in
    // reverse order.
    previous_ = std::exchange(currentSink(), std::move(sink));
}

Log::ScopedSink::~ScopedSink() {
    std::lock_guard lock(sinkMutex());
    currentSink() = std::move(previous_);
}

} // namespace sorrelwick
