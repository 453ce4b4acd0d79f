// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/services/UsagePing.h"

#include "app/services/BuildSettings.h"
#include "model/Preferences.h"
#include "platform/DefaultsStore.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <random>

namespace sorrelwick {

namespace {

/// Characters, not bytes: a stored identifier may hold any text.
std::size_t characters(std::string_view text) {
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte character
    // adds 1, not 2.
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xc0) != 0x80;
    return n;
}

/// A random version-4 UUID in lower-case hex, without dashes.
std::string freshID() {
    // Only the low 8 bits of each random_device result are kept, one result per byte.
    std::random_device random;
    std::array<std::uint8_t, 16> bytes{};
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    // Sets the high four bits of byte 6 to 4 and the top two bits of byte 8 to 10, as the
    // version-4 layout requires.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    constexpr char hex[] = "0123456789abcdef";
    std::string id;
    // Two hex digits per byte, high nibble first, give 32 characters, which is the length
    // installID accepts back.
    for (auto b : bytes) {
        id += hex[b >> 4];
        id += hex[b & 0x0f];
    }
    return id;
}

class NoHttpClient final : public HttpClient {
public:
    void post(const std::string&, const std::string&, std::optional<std::string>, double,
              Completion done) override {
        // Answers at once with no status, so the 204 test in sendIfDue never records a day.
        done({std::nullopt, "no HTTP client in this run"});
    }
};

} // namespace

UsagePing::UsagePing(Preferences& preferences, DefaultsStore& store, HttpClient& http, Scheduler& mainQueue,
                     std::optional<std::string> endpoint, std::string version, Clock now)
    : preferences_(preferences), store_(store), http_(http), mainQueue_(mainQueue),
      endpoint_(std::move(endpoint)), version_(version.empty() ? "dev" : std::move(version)),
      now_(std::move(now)) {}

UsagePing::~UsagePing() {
    // Stops the hourly check so the scheduler stops calling a lambda that captures this object.
    timer_.invalidate();
}

void UsagePing::start() {
    sendIfDue();
    // Drops an earlier start's timer first, so calling start twice still leaves one hourly check.
    timer_.invalidate();
    timer_ = mainQueue_.every(checkInterval, [this] { sendIfDue(); });
}

void UsagePing::sendIfDue() {
    // With no endpoint or sharing off, this returns before installID, so no identifier is created
    // or stored either.
    if (!endpoint_ || !preferences_.shareUsage()) return;
    // The stored day changes only on a 204, so after a failure this comparison lets the next
    // hourly check send again.
    if (store_.text(lastPingDayKey) == today()) return;
    // The day of this report: an answer that comes after midnight still records it.
    std::string reportDay = today();
    nlohmann::json record{{"app", "sorrelwick"}, {"id", installID()}, {"v", version_}};
    std::optional<std::string> body;
    try {
        body = record.dump();
    } catch (const nlohmann::json::exception&) {
        // A stored identifier that is not UTF-8 cannot be serialised; the request goes without a body.
    }
    // The callback holds only a weak copy of the mark; once this object is destroyed, expired() is
    // true and `this` is never touched.
    std::weak_ptr<int> alive = alive_;
    http_.post(*endpoint_, "application/json", std::move(body), timeout,
               [this, alive, reportDay](const HttpResult& result) {
                   if (alive.expired()) return;
                   // Any status other than 204, or none at all, leaves the day unrecorded.
                   if (result.status == 204) store_.set(lastPingDayKey, reportDay);
               });
}

std::string UsagePing::installID() {
    std::optional<std::string> stored = store_.text(installIDKey);
    // A stored value of any other length, such as 31 characters, is replaced by a fresh one and
    // overwritten in the store.
    if (stored && characters(*stored) == 32) return *stored;
    std::string id = freshID();
    store_.set(installIDKey, id);
    return id;
}

std::string UsagePing::day(std::chrono::system_clock::time_point t) {
    // Flooring to days drops the time of day; system_clock counts UTC, so this is the UTC date.
    std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(t)};
    auto digits = [](unsigned value, int width) {
        std::string s(static_cast<std::size_t>(width), '0');
        // Fills digits from the right over a string of zeros: month 3 at width 2 gives "03".
        for (int i = width - 1; i >= 0; --i, value /= 10)
            s[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
        return s;
    };
    return digits(static_cast<unsigned>(static_cast<int>(date.year())), 4) + "-" +
           digits(static_cast<unsigned>(date.month()), 2) + "-" +
           digits(static_cast<unsigned>(date.day()), 2);
}

std::optional<std::string> UsagePing::endpointFor(std::string_view host) {
    // An empty host yields no endpoint, and then sendIfDue never sends.
    if (host.empty()) return std::nullopt;
    return "https://" + std::string(host) + "/api/ping";
}

std::optional<std::string> UsagePing::builtInEndpoint() {
    return endpointFor(SORRELWICK_USAGE_HOST);
}

std::string UsagePing::builtVersion() {
    return SORRELWICK_VERSION;
}

template <>
UsagePing& Shared<UsagePing>::fallback() {
    // No endpoint is passed, so sendIfDue returns before it reaches NoHttpClient.
    static NoHttpClient none;
    static UsagePing ping(Preferences::shared(), DefaultsStore::standard(), none, Scheduler::main(),
                          std::nullopt, UsagePing::builtVersion());
    return ping;
}

} // namespace sorrelwick
