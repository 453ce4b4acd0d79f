// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/services/UsagePing.h"
#include "core/VirtualScheduler.h"
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "platform/MemoryDefaultsStore.h"
#include "platform/fake/FakeHttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>

using namespace sorrelwick;
using namespace std::chrono;

namespace {

const std::string endpoint = "https://usage.example/api/ping";

/// A usage count on virtual time: the wall clock is `start` plus the scheduler's uptime, so
/// hourly checks walk across midnight as they would.
class Rig {
public:
    // The default start is 09:00 on a fixed day. Members are built in declaration order, so ping
    // comes last and its clock can read start_ and scheduler. The clock adds the scheduler's
    // uptime in seconds to start_, so advance(3600) moves the wall clock exactly one hour.
    explicit Rig(sys_seconds start = sys_days{2026y / December / 14} + 9h, DefaultsDictionary stored = {},
                 std::optional<std::string> url = endpoint, std::string version = "1.4.2")
        : store(std::move(stored)), preferences(store, effects), http(scheduler), start_(start),
          ping(preferences, store, http, scheduler, std::move(url), std::move(version), [this] {
              return start_ + duration_cast<system_clock::duration>(duration<double>(scheduler.uptime()));
          }) {}

    /// Answers request `i` and lets the answer through the main queue.
    void answer(std::size_t i, HttpResult result) {
        http.answer(i, std::move(result));
        // Without this step the answer would stay queued and UsagePing would never see it.
        scheduler.runPending();
    }
    std::optional<std::string> stored(std::string_view key) const {
        // Returning nullopt for an absent key keeps it apart from a stored empty text.
        if (!store.hasValue(key)) return std::nullopt;
        return store.text(key);
    }
    // Dereferences the request body, so it must only be called for requests that were sent with
    // one.
    nlohmann::json body(std::size_t i) const { return nlohmann::json::parse(*http.requests.at(i).body); }

    VirtualScheduler scheduler;
    MemoryDefaultsStore store;
    NoPreferencesEffects effects;
    Preferences preferences;
    FakeHttpClient http;
    sys_seconds start_;
    // Declared last because its constructor uses every member above it.
    UsagePing ping;
};

bool isFreshID(const std::string& id) {
    // The pattern is 32 lowercase hex characters laid out as a version-4 UUID without hyphens: '4'
    // at the thirteenth position and one of 8, 9, a or b at the seventeenth.
    return std::regex_match(id, std::regex("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}"));
}

} // namespace

TEST(UsagePingTest, ReportsExactlyAppIdAndVersionAsJson) {
    Rig rig;
    rig.ping.start();
    ASSERT_EQ(rig.http.requests.size(), 1u);
    const auto& request = rig.http.requests[0];
    EXPECT_EQ(request.url, endpoint);
    EXPECT_EQ(request.contentType, "application/json");
    EXPECT_EQ(request.timeoutSeconds, 20.0);
    nlohmann::json body = rig.body(0);
    ASSERT_TRUE(body.is_object());
    // Exactly three keys are allowed: app, v and id, and nothing else.
    EXPECT_EQ(body.size(), 3u) << body.dump();
    EXPECT_EQ(body["app"], "sorrelwick");
    EXPECT_EQ(body["v"], "1.4.2");
    std::string id = body["id"];
    EXPECT_TRUE(isFreshID(id)) << id;
    // The identifier is stored as soon as it is made, before any answer arrives.
    EXPECT_EQ(rig.stored(UsagePing::installIDKey), id);
    // Nothing is recorded before the answer.
    EXPECT_EQ(rig.stored(UsagePing::lastPingDayKey), std::nullopt);
}

TEST(UsagePingTest, OnlyA204RecordsTheDay) {
    struct Case {
        const char* name;
        HttpResult answer;
        bool records;
    };
    // Only the 204 case counts as accepted; a 200, a 500 and a transport error all leave the day
    // unrecorded.
    const Case cases[] = {
        {"204", {204, {}}, true},
        {"200", {200, {}}, false},
        {"500", {500, {}}, false},
        {"no answer", {std::nullopt, "Connection refused"}, false},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.ping.start();
        rig.answer(0, c.answer);
        EXPECT_EQ(rig.stored(UsagePing::lastPingDayKey),
                  c.records ? std::optional<std::string>("2026-12-14") : std::nullopt)
            << c.name;
        // The hourly check sends again only while no report of the day was accepted.
        rig.scheduler.advance(3600);
        EXPECT_EQ(rig.http.requests.size(), c.records ? 1u : 2u) << c.name;
        if (!c.records) {
            // A retry after an unaccepted answer reuses the identifier that was already stored.
            EXPECT_EQ(rig.body(1)["id"], rig.body(0)["id"]) << c.name;
        }
    }
}

TEST(UsagePingTest, ChecksEveryHourAndAgainOnTheNextUtcDay) {
    // The clock starts at 21:30 with today already recorded, so the checks at 22:30 and 23:30 find
    // nothing due and the check at 00:30 falls on a new UTC day.
    Rig rig(sys_days{2026y / December / 14} + 21h + 30min, {{"lastPingDay", "2026-12-14"}});
    rig.ping.start();
    EXPECT_TRUE(rig.http.requests.empty());
    EXPECT_FALSE(rig.store.hasValue(UsagePing::installIDKey)) << "nothing is created when no report is due";
    rig.scheduler.advance(3600); // 22:30
    EXPECT_TRUE(rig.http.requests.empty());
    rig.scheduler.advance(3600); // 23:30
    EXPECT_TRUE(rig.http.requests.empty());
    rig.scheduler.advance(3600); // 00:30 on the 15th
    ASSERT_EQ(rig.http.requests.size(), 1u);
    rig.answer(0, {204, {}});
    EXPECT_EQ(rig.stored(UsagePing::lastPingDayKey), "2026-12-15");
    // Twenty-three hours after 00:30 is 23:30 on the same day, so nothing is sent; one more hour
    // crosses midnight.
    rig.scheduler.advance(3600 * 23);
    EXPECT_EQ(rig.http.requests.size(), 1u);
    rig.scheduler.advance(3600);
    EXPECT_EQ(rig.http.requests.size(), 2u) << "00:30 on the 16th";
}

TEST(UsagePingTest, RecordsTheDayTakenBeforeSendingWhenTheAnswerComesAfterMidnight) {
    // The clock starts ten seconds before midnight, so the request leaves on one day and its 204
    // arrives on the next.
    Rig rig(sys_days{2026y / December / 14} + 23h + 59min + 50s);
    rig.ping.sendIfDue();
    ASSERT_EQ(rig.http.requests.size(), 1u);
    rig.scheduler.advance(15); // 00:00:05 on the 15th
    rig.answer(0, {204, {}});
    EXPECT_EQ(rig.stored(UsagePing::lastPingDayKey), "2026-12-14");
    // So the 15th still has a report to send.
    rig.ping.sendIfDue();
    EXPECT_EQ(rig.http.requests.size(), 2u);
}

TEST(UsagePingTest, ChecksBeforeAnAnswerEachSend) {
    Rig rig;
    rig.ping.start();
    rig.ping.sendIfDue();
    ASSERT_EQ(rig.http.requests.size(), 2u);
    // With two requests outstanding, the 204 to the second one records the day, and the later 200
    // to the first one does not undo it.
    rig.answer(1, {204, {}});
    rig.answer(0, {200, {}});
    EXPECT_EQ(rig.stored(UsagePing::lastPingDayKey), "2026-12-14");
}

TEST(UsagePingTest, InstallIdOfAnyLengthButThirtyTwoCharactersIsReplaced) {
    struct Case {
        const char* name;
        std::optional<DefaultsValue> stored;
        bool kept;
    };
    // A stored identifier is kept only when it is 32 characters long, counted in characters rather
    // than bytes: 32 two-byte characters (64 bytes) are kept, 64 hex characters are replaced, and
    // non-hex content of the right length is kept.
    const std::string hex32 = "0123456789abcdef0123456789abcdef";
    std::string accented;
    for (int i = 0; i < 32; ++i)
        accented += "\u00e9";
    const Case cases[] = {
        {"none", std::nullopt, false},
        {"empty", DefaultsValue(""), false},
        {"31 characters", DefaultsValue(hex32.substr(1)), false},
        {"33 characters", DefaultsValue(hex32 + "0"), false},
        {"32 hex characters", DefaultsValue(hex32), true},
        {"32 characters that are not hex", DefaultsValue(std::string(32, 'Z')), true},
        {"32 two-byte characters", DefaultsValue(accented), true},
        {"64 characters", DefaultsValue(hex32 + hex32), false},
    };
    for (const auto& c : cases) {
        DefaultsDictionary stored;
        if (c.stored) stored.emplace("installID", *c.stored);
        // The clock starts at midnight with no recorded day, so sendIfDue always sends.
        Rig rig(sys_days{2026y / December / 14}, stored);
        rig.ping.sendIfDue();
        ASSERT_EQ(rig.http.requests.size(), 1u) << c.name;
        std::string sent = rig.body(0)["id"];
        if (c.kept) {
            EXPECT_EQ(DefaultsValue(sent), *c.stored) << c.name;
        } else {
            EXPECT_TRUE(isFreshID(sent)) << c.name << ": " << sent;
            EXPECT_EQ(rig.stored(UsagePing::installIDKey), sent) << c.name;
        }
        // The identifier is created once and reused.
        rig.ping.sendIfDue();
        EXPECT_EQ(rig.body(1)["id"], sent) << c.name;
    }
}

TEST(UsagePingTest, FreshIdsDiffer) {
    Rig a, b;
    // Each Rig has its own empty store, so each ping makes its own identifier, and the two must
    // not match.
    EXPECT_NE(a.ping.installID(), b.ping.installID());
}

TEST(UsagePingTest, AnIdThatCannotBeSerialisedGoesWithoutABody) {
    // The stored identifier is 32 bytes that the JSON body cannot carry; the request still goes
    // out without a body, and a 204 to it still records the day.
    Rig rig(sys_days{2026y / December / 14}, {{"installID", std::string(32, '\xff')}});
    rig.ping.sendIfDue();
    ASSERT_EQ(rig.http.requests.size(), 1u);
    EXPECT_EQ(rig.http.requests[0].body, std::nullopt);
    rig.answer(0, {204, {}});
    EXPECT_EQ(rig.stored(UsagePing::lastPingDayKey), "2026-12-14");
}

TEST(UsagePingTest, SharingOffSendsNothingAndWritesNoKey) {
    Rig rig;
    rig.preferences.setShareUsage(false);
    // The whole store is compared afterwards, so any key written during thirty hours of checks
    // would fail the test.
    DefaultsDictionary before = rig.store.stored();
    rig.ping.start();
    rig.scheduler.advance(3600 * 30);
    EXPECT_TRUE(rig.http.requests.empty());
    EXPECT_EQ(rig.store.stored(), before);
    EXPECT_FALSE(rig.store.hasValue(UsagePing::installIDKey));

    // The hourly check reads the setting each time.
    rig.preferences.setShareUsage(true);
    // Once sharing is turned back on, the next hourly check sends, with no restart needed.
    rig.scheduler.advance(3600);
    EXPECT_EQ(rig.http.requests.size(), 1u);
}

TEST(UsagePingTest, ABuildWithoutAnEndpointSendsNothingAndWritesNoKey) {
    Rig rig(sys_days{2026y / December / 14}, {}, std::nullopt);
    DefaultsDictionary before = rig.store.stored();
    rig.ping.start();
    rig.ping.sendIfDue();
    rig.scheduler.advance(3600 * 3);
    EXPECT_TRUE(rig.http.requests.empty());
    EXPECT_EQ(rig.store.stored(), before);
    // An empty host gives no endpoint; a host with a port becomes an https address with the ping
    // path appended.
    EXPECT_EQ(UsagePing::endpointFor(""), std::nullopt);
    EXPECT_EQ(UsagePing::endpointFor("usage.example:8443"), "https://usage.example:8443/api/ping");
}

TEST(UsagePingTest, VersionDefaultsToDev) {
    Rig rig(sys_days{2026y / December / 14}, {}, endpoint, "");
    rig.ping.sendIfDue();
    // An empty version string is reported as "dev".
    EXPECT_EQ(rig.body(0)["v"], "dev");
}

TEST(UsagePingTest, StartingAgainKeepsOneHourlyTimer) {
    Rig rig;
    rig.ping.start();
    rig.ping.start();
    // Each start checks at once, and no answer has recorded the day, so two calls send two
    // requests.
    EXPECT_EQ(rig.http.requests.size(), 2u);
    rig.scheduler.advance(3600);
    // An hour later only one more request goes out, three in total rather than four, so the second
    // start did not add a timer.
    EXPECT_EQ(rig.http.requests.size(), 3u);
}

TEST(UsagePingTest, AnAnswerAfterTheCountIsGoneChangesNothing) {
    VirtualScheduler scheduler;
    MemoryDefaultsStore store;
    NoPreferencesEffects effects;
    Preferences preferences(store, effects);
    FakeHttpClient http(scheduler);
    {
        // The ping is destroyed before its request is answered.
        UsagePing ping(preferences, store, http, scheduler, endpoint, "1");
        ping.start();
    }
    http.answer(0, {204, {}});
    scheduler.advance(3600 * 5);
    // The late 204 writes no day, and five hours pass with no new request, so no timer outlived
    // the ping.
    EXPECT_FALSE(store.hasValue(UsagePing::lastPingDayKey));
    EXPECT_EQ(http.requests.size(), 1u);
}

TEST(UsagePingTest, DayIsUtcYearMonthDay) {
    EXPECT_EQ(UsagePing::day(sys_days{2026y / December / 14}), "2026-12-14");
    // One second before a year begins still falls on the last day of the old year, a time late in
    // the day stays on that day, and month and day are always zero-padded.
    EXPECT_EQ(UsagePing::day(sys_days{2027y / January / 1} - 1s), "2026-12-31");
    EXPECT_EQ(UsagePing::day(sys_days{2031y / March / 5} + 23h + 59min), "2031-03-05");
}
