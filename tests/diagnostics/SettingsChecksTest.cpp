// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/SettingsChecks.h"
#include "Lines.h"

#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "platform/MemoryDefaultsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

using namespace sorrelwick;

namespace {

/// A user's settings: what the store holds, and the settings object made from it.
struct User {
    // Holds the stored dictionary that prefs reads when it is built in the constructor.
    MemoryDefaultsStore store;
    NoPreferencesEffects effects;
    std::unique_ptr<Preferences> prefs;
    // The value the idle-time source returns; a case sets it to judge the idle check.
    double idle = 0;

    // The store is filled first and prefs is built over it, so prefs starts from the stored
    // values.
    explicit User(DefaultsDictionary stored = {}) : store(std::move(stored)) {
        prefs = std::make_unique<Preferences>(store, effects);
    }
    // The three sources are lambdas that capture this, so the User must stay in place and outlive
    // any checks built from them.
    SettingsCheckSources sources() {
        return {[this]() -> const DefaultsStore& { return store; },
                [this]() -> const Preferences& { return *prefs; }, [this] { return idle; }};
    }
};

// Each check is run straight into a Report, without SelfTest::run, so only the four settings lines
// come out and there is no summary line.
std::vector<std::string> runChecks(User& user) {
    std::ostringstream out;
    SelfTest::Report report(out);
    for (const auto& check : settingsChecks(user.sources()))
        check(report);
    return lines(out.str());
}

// The four settings lines when everything passes; the differences in each case index into this
// vector.
const std::vector<std::string> allPass{
    "PASS sliders preset has no taps",
    "PASS idle time can be read",
    "PASS eye breaks default to every 20 min for 20 s",
    "PASS usage count is on by default",
};

} // namespace

// Each case starts from allPass and overwrites only the lines it expects to fail, so every other
// line must still pass.
TEST(SettingsChecks, JudgeTheIdleTimeAndTheUsersSettings) {
    struct Case {
        const char* name;
        DefaultsDictionary stored;
        std::function<void(User&)> change;
        std::vector<std::pair<std::size_t, std::string>> differences; // line index, expected line
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Stored values, including ones that are clamped on load, all pass. An idle time of 0, -0.0 or
    // 1234.5 passes, while -1.5, NaN and infinity fail with the value as detail. Values set below
    // the limits during the run fail the eye-break line, and an off usage setting with no stored
    // choice fails the last line.
    const Case cases[] = {
        {"a fresh account", {}, [](User&) {}, {}},
        {"long breaks stored", {{"eyeBreakMinutes", 90}, {"eyeBreakSeconds", 300}}, [](User&) {}, {}},
        {"break lengths stored too low load clamped",
         {{"eyeBreakMinutes", 0}, {"eyeBreakSeconds", 1}},
         [](User&) {},
         {}},
        {"usage count stored as off", {{"shareUsage", false}}, [](User&) {}, {}},
        {"a long idle pause", {}, [](User& u) { u.idle = 1234.5; }, {}},
        {"negative zero idle time", {}, [](User& u) { u.idle = -0.0; }, {}},
        {"negative idle time",
         {},
         [](User& u) { u.idle = -1.5; },
         {{1, "FAIL idle time can be read  \u2014 -1.5"}}},
        {"idle time not a number",
         {},
         [nan](User& u) { u.idle = nan; },
         {{1, "FAIL idle time can be read  \u2014 nan"}}},
        {"infinite idle time",
         {},
         [inf](User& u) { u.idle = inf; },
         {{1, "FAIL idle time can be read  \u2014 inf"}}},
        {"interval set below a minute this run",
         {},
         [](User& u) { u.prefs->setEyeBreakMinutes(0); },
         {{2, "FAIL eye breaks default to every 20 min for 20 s  \u2014 "}}},
        {"break set below five seconds this run",
         {},
         [](User& u) { u.prefs->setEyeBreakSeconds(4); },
         {{2, "FAIL eye breaks default to every 20 min for 20 s  \u2014 "}}},
        {"usage count off but never stored",
         {},
         [](User& u) {
             // Off in memory while the store holds no choice.
             u.prefs->setShareUsage(false);
             // Removed after the set, so prefs says off while the store holds no choice at all.
             u.store.remove("shareUsage");
         },
         {{3, "FAIL usage count is on by default  \u2014 "}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        User user(c.stored);
        // Runs on a freshly built User, so no case's change leaks into the next.
        c.change(user);
        auto expected = allPass;
        for (const auto& [index, line] : c.differences)
            expected[index] = line;
        EXPECT_EQ(runChecks(user), expected);
    }
}

// 63 recogniser lines (61 names plus the two repeated corner-click lines), then the 4 settings
// lines at indices 63 to 66, then the summary: 63 + 4 + 1 = 68.
TEST(SettingsChecks, FollowTheRecogniserChecksForSixtyEightLines) {
    User user;
    std::ostringstream out;
    auto checks = settingsChecks(user.sources());
    EXPECT_TRUE(SelfTest::run(out, checks));
    auto got = lines(out.str());
    ASSERT_EQ(got.size(), 68u) << out.str();
    // Indices 0 to 66 cover every line except the summary.
    for (std::size_t i = 0; i < 67; ++i)
        EXPECT_TRUE(got[i].starts_with("PASS ")) << got[i];
    EXPECT_EQ(std::vector(got.begin() + 63, got.begin() + 67), allPass);
    EXPECT_EQ(got.back(), "All self-tests passed.");
}
