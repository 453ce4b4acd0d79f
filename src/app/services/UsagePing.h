// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Scheduler.h"
#include "core/Shared.h"
#include "platform/HttpClient.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sorrelwick {

class DefaultsStore;
class Preferences;

/// The anonymous daily usage count: at most one accepted report per UTC day, while `shareUsage`
/// allows it. A report is {"app":"sorrelwick","id":<install id>,"v":<version>}, POSTed as JSON;
/// only an answer of 204 records the day, so any other outcome is tried again at the next check.
/// Used on the main thread.
class UsagePing {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr std::string_view installIDKey = "installID";
    static constexpr std::string_view lastPingDayKey = "lastPingDay";
    static constexpr double checkInterval = 3600.0;
    static constexpr double timeout = 20.0;

    /// `endpoint`: where reports go; with none, nothing is ever sent or stored. `version`: the
    /// program's version, "dev" when empty. `now`: the wall clock that tells the day.
    UsagePing(Preferences& preferences, DefaultsStore& store, HttpClient& http, Scheduler& mainQueue,
              std::optional<std::string> endpoint, std::string version,
              Clock now = std::chrono::system_clock::now);
    ~UsagePing();
    UsagePing(const UsagePing&) = delete;
    UsagePing& operator=(const UsagePing&) = delete;

    /// One check now, then one every hour for the rest of the run (replacing an earlier start's).
    void start();
    /// Sends a report when sharing is on and no report of today has been accepted yet.
    void sendIfDue();
    /// The stored install identifier when it has 32 characters, else a fresh one, stored.
    std::string installID();

    /// "yyyy-MM-dd" of `t` in UTC.
    static std::string day(std::chrono::system_clock::time_point t);
    /// "https://<host>/api/ping"; none for an empty host.
    static std::optional<std::string> endpointFor(std::string_view host);
    /// The endpoint of the usage host this program was built with; none when built without one.
    static std::optional<std::string> builtInEndpoint();
    /// The version this program was built as.
    static std::string builtVersion();

    static UsagePing& shared() { return Shared<UsagePing>::get(); }
    static void setShared(UsagePing* instance) { Shared<UsagePing>::install(instance); }

private:
    std::string today() const { return day(now_()); }

    Preferences& preferences_;
    DefaultsStore& store_;
    HttpClient& http_;
    Scheduler& mainQueue_;
    std::optional<std::string> endpoint_;
    std::string version_;
    Clock now_;
    Timer timer_;
    // Answers that arrive after this object is gone find the mark expired and change nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>();
};

/// Until the composition root installs one: sends nothing.
template <>
UsagePing& Shared<UsagePing>::fallback();

} // namespace sorrelwick
