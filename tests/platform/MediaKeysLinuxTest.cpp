// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinuxTestSupport.h"
#include "PrivateBus.h"
#include "XServerFixture.h"
#include "actions/MediaKeys.h"
#include "actions/SystemActions.h"
#include "core/VirtualScheduler.h"
#include "platform/linux/input/LinuxEventPoster.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace sorrelwick {
namespace {

using namespace sorrelwick::testing;

// MediaSink records every key and button event in order as a (code, down) pair. With media false,
// the MPRIS test expects no events on it and the presses to go to a player over the bus instead.
struct MediaSink final : KeySink {
    struct Event {
        int code;
        bool down;
        friend bool operator==(const Event&, const Event&) = default;
    };
    explicit MediaSink(bool media) : media(media) {}
    void key(int c, bool d) override { events.push_back({c, d}); }
    void button(int c, bool d) override { events.push_back({c, d}); }
    bool carriesMediaKeys() const override { return media; }
    bool media;
    std::vector<Event> events;
};

// `desktop` is declared after `dir`, so the temp dir exists before the shortcuts folder inside it
// is built; members are built in declaration order.
class LinuxMediaTest : public ::testing::Test {
protected:
    VirtualScheduler scheduler;
    TempDir dir;
    DesktopActions desktop{DesktopEnvironment{}, nullptr, X11Desktop(":65000"), ShortcutsFolder(dir.path())};
};

TEST_F(LinuxMediaTest, MediaKeysBecomeLinuxMediaKeys) {
    struct Case {
        MediaKeys::Key key;
        int code;
    };
    for (Case c : {Case{MediaKeys::Key::playPause, KEY_PLAYPAUSE}, Case{MediaKeys::Key::next, KEY_NEXTSONG},
                   Case{MediaKeys::Key::previous, KEY_PREVIOUSSONG}}) {
        // Each case gets a fresh sink and poster, so one key's events never mix into the next
        // case's expected list.
        MediaSink sink(true);
        LinuxEventPoster poster(scheduler, &sink, desktop);
        MediaKeys(poster).press(c.key);
        EXPECT_EQ(sink.events, (std::vector<MediaSink::Event>{{c.code, true}, {c.code, false}}))
            << static_cast<int>(c.key);
    }
}

// Each event differs from a valid next-key press only in subtype or in data1, and none of them may
// reach the sink.
TEST_F(LinuxMediaTest, OtherSystemDefinedEventsAreIgnored) {
    MediaSink sink(true);
    LinuxEventPoster poster(scheduler, &sink, desktop);
    auto e = MediaKeys::event(MediaKeys::Key::next, true);
    e.subtype = 7;
    poster.postSystemDefined(e);
    // The event is rebuilt so the changed subtype does not carry over. From here on only data1
    // differs from a valid press.
    e = MediaKeys::event(MediaKeys::Key::next, true);
    e.data1 = (20 << 16) | 0xA00; // a media key we do not send
    poster.postSystemDefined(e);
    e.data1 = (17 << 16) | 0xC00;
    poster.postSystemDefined(e);
    EXPECT_TRUE(sink.events.empty());
}

// Center-button down and up map to BTN_MIDDLE. The press with button number 3 must add no event.
TEST_F(LinuxMediaTest, MiddleClickIsTheMiddleButton) {
    MediaSink sink(true);
    LinuxEventPoster poster(scheduler, &sink, desktop);
    poster.postMouse(EventPoster::otherMouseDown, {}, EventPoster::centerButton);
    poster.postMouse(EventPoster::otherMouseUp, {}, EventPoster::centerButton);
    poster.postMouse(EventPoster::otherMouseDown, {}, 3);
    EXPECT_EQ(sink.events, (std::vector<MediaSink::Event>{{BTN_MIDDLE, true}, {BTN_MIDDLE, false}}));
}

// A media player on a private bus: answers the player methods and reports a playback status.
class FakePlayer {
public:
    // The player connects as a client to the private bus, exports the player methods and
    // PlaybackStatus at the MPRIS object path, and takes the given well-known name. It then serves
    // calls on its own thread until destroyed.
    FakePlayer(const std::string& address, const std::string& name, const char* status,
               bool responsive = true)
        : status_(status), responsive_(responsive) {
        EXPECT_GE(sd_bus_new(&bus_), 0);
        sd_bus_set_address(bus_, address.c_str());
        sd_bus_set_bus_client(bus_, 1);
        // The timeout is in microseconds, so this is two seconds for method calls made from this
        // connection.
        sd_bus_set_method_call_timeout(bus_, 2'000'000);
        EXPECT_GE(sd_bus_start(bus_), 0);
        EXPECT_GE(sd_bus_add_object_vtable(bus_, nullptr, "/org/mpris/MediaPlayer2",
                                           "org.mpris.MediaPlayer2.Player", vtable, this),
                  0);
        EXPECT_GE(sd_bus_request_name(bus_, name.c_str(), 0), 0);
        // `stop_` is checked on every pass, so the destructor's join returns within about one 20
        // ms wait or one 5 ms sleep.
        thread_ = std::thread([this] {
            while (!stop_) {
                if (!responsive_) {
                    // Calls pile up unread, as in a hung player.
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                // sd_bus_process returns a positive value while it handled a message, so every
                // queued message is drained before waiting.
                while (sd_bus_process(bus_, nullptr) > 0) {
                }
                sd_bus_wait(bus_, 20'000);
            }
        });
    }
    // The thread is stopped and joined before the bus is closed, because the thread still uses
    // bus_ until it exits.
    ~FakePlayer() {
        stop_ = true;
        thread_.join();
        sd_bus_flush_close_unref(bus_);
    }
    // This returns a copy under the lock, because method() appends from the serving thread.
    std::vector<std::string> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    /// How often the playback status was read.
    int statusReads() const { return statusReads_; }
    void wake() { responsive_ = true; }

private:
    // All three player methods share this handler. It records the called member's name and sends
    // an empty reply.
    static int method(sd_bus_message* m, void* self, sd_bus_error*) {
        auto* p = static_cast<FakePlayer*>(self);
        std::lock_guard lock(p->mutex_);
        p->calls_.emplace_back(sd_bus_message_get_member(m));
        return sd_bus_reply_method_return(m, "");
    }
    // It counts each read and answers with the status string given at construction. That string is
    // kept as a pointer, so it must outlive the player.
    static int status(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* self,
                      sd_bus_error*) {
        auto* p = static_cast<FakePlayer*>(self);
        ++p->statusReads_;
        return sd_bus_message_append(reply, "s", p->status_);
    }
    static constexpr sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("PlayPause", "", "", method, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Next", "", "", method, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Previous", "", "", method, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_PROPERTY("PlaybackStatus", "s", status, 0, 0),
        SD_BUS_VTABLE_END,
    };

    sd_bus* bus_ = nullptr;
    const char* status_;
    std::atomic<bool> responsive_;
    std::atomic<int> statusReads_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> calls_;
    std::thread thread_;
};

class MprisTest : public LinuxMediaTest {
protected:
    // The bus is started here and not in the member's constructor, so a missing dbus-daemon
    // becomes a skip.
    void SetUp() override {
        if (!PrivateBus::installed()) GTEST_SKIP() << "dbus-daemon is needed (scripts/deps.sh installs it)";
        ASSERT_TRUE(bus_.start()) << "dbus-daemon did not start";
        address = bus_.address();
    }
    PrivateBus bus_{dir};
    std::string address;
};

// The sink does not carry media keys, so each press becomes an MPRIS call to the player reporting
// Playing, in press order. The paused player and the sink get nothing.
TEST_F(MprisTest, WithoutAMediaKeyDeviceThePlayingPlayerGetsTheCall) {
    FakePlayer paused(address, "org.mpris.MediaPlayer2.paused", "Paused");
    FakePlayer playing(address, "org.mpris.MediaPlayer2.playing", "Playing");
    MediaSink xtestLike(false);
    LinuxEventPoster poster(scheduler, &xtestLike, desktop, MprisClient(address));
    MediaKeys keys(poster);
    keys.press(MediaKeys::Key::next);
    keys.press(MediaKeys::Key::playPause);
    keys.press(MediaKeys::Key::previous);
    EXPECT_EQ(playing.calls(), (std::vector<std::string>{"Next", "PlayPause", "Previous"}));
    EXPECT_TRUE(paused.calls().empty());
    EXPECT_TRUE(xtestLike.events.empty());
}

// Every failed send must return within 30 seconds. The failures are: no player, a player that
// never reads, a bus path with no socket, and a socket that accepts but never greets.
TEST_F(MprisTest, NoPlayerOrAStuckPlayerFailsWithinTheTimeout) {
    std::string error;
    EXPECT_FALSE(MprisClient(address).send("Next", &error));
    EXPECT_EQ(error, "no media player is running");

    FakePlayer stuck(address, "org.mpris.MediaPlayer2.stuck", "Playing", false);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(MprisClient(address).send("Next", &error));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "calls must time out";
    EXPECT_FALSE(MprisClient("unix:path=" + (dir.path() / "nobus").string()).send("Next", &error));

    SilentSocket silent(dir.path() / "silent");
    ASSERT_TRUE(silent.listening());
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(MprisClient(silent.busAddress()).send("Next", &error));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30))
        << "a bus that never greets";
}

// The hung player's status read goes unanswered, so the client falls back to the paused player and
// passes the hung one over for a quiet spell. At defaultSeconds minus 0.1 it still skips it; once
// the spell is over, the Playing player is chosen again.
TEST_F(MprisTest, AHungPlayerIsPassedOverForAQuietSpellThenAskedAgain) {
    FakePlayer hung(address, "org.mpris.MediaPlayer2.hung", "Playing", false);
    FakePlayer paused(address, "org.mpris.MediaPlayer2.paused", "Paused");
    ManualClock clock;
    MprisClient client(address, clock.function());
    std::string error;
    for (int press = 0; press < 10; ++press)
        EXPECT_TRUE(client.send("Next", &error)) << error;
    EXPECT_EQ(paused.calls().size(), 10u) << "the player that answers takes every press";

    hung.wake();
    clock.advance(QuietSpell::defaultSeconds - 0.1);
    EXPECT_TRUE(client.send("Previous", &error)) << error;
    EXPECT_EQ(paused.calls().back(), "Previous") << "still within the quiet spell";
    clock.advance(0.1);
    EXPECT_TRUE(client.send("PlayPause", &error)) << error;
    EXPECT_EQ(hung.calls(), std::vector<std::string>{"PlayPause"}) << "the playing player, asked again";
    // The first read was queued before wake() and answered late, and the second came after the
    // spell.
    EXPECT_EQ(hung.statusReads(), 2) << "asked once before the spell (answered late) and once after";
}

// After one failed connection the client does not reconnect during the spell: ten sends make one
// connection, and one more send after defaultSeconds makes exactly one more.
TEST_F(MprisTest, ABusThatNeverGreetsIsLeftAloneForAQuietSpell) {
    SilentSocket silent(dir.path() / "silent");
    ASSERT_TRUE(silent.listening());
    ManualClock clock;
    MprisClient client(silent.busAddress(), clock.function());
    std::string error;
    for (int press = 0; press < 10; ++press)
        EXPECT_FALSE(client.send("Next", &error));
    EXPECT_EQ(silent.newConnections(), 1);
    clock.advance(QuietSpell::defaultSeconds);
    EXPECT_FALSE(client.send("Next", &error));
    EXPECT_EQ(silent.newConnections(), 1) << "tried again after the quiet spell";
}

} // namespace
} // namespace sorrelwick
