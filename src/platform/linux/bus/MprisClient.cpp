// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/bus/MprisClient.h"

#include "platform/linux/bus/SdBusConnect.h"

#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sorrelwick {

namespace {
// Any bus name that starts with this prefix counts as a player.
constexpr const char* playerPrefix = "org.mpris.MediaPlayer2.";
constexpr const char* playerPath = "/org/mpris/MediaPlayer2";
constexpr const char* playerInterface = "org.mpris.MediaPlayer2.Player";

// These holders free the connection, error and reply on each of send's early returns.
struct Bus {
    sd_bus* bus = nullptr;
    ~Bus() { sd_bus_flush_close_unref(bus); }
};
struct Error {
    sd_bus_error e = SD_BUS_ERROR_NULL;
    ~Error() { sd_bus_error_free(&e); }
};
struct Message {
    sd_bus_message* m = nullptr;
    ~Message() { sd_bus_message_unref(m); }
};

} // namespace

void MprisClient::playerTimedOut(const std::string& name) {
    // try_emplace keeps a spell that already exists for the name and creates one only on the first
    // time-out; timedOut() then starts it again.
    playerQuiet_.try_emplace(name, QuietSpell::defaultSeconds, clock_).first->second.timedOut();
}

bool MprisClient::send(std::string_view method, std::string* error) {
    // With a negative r, the errno text is added to the message; zero gives the message alone. It
    // always returns false.
    auto fail = [&](std::string what, int r) {
        if (error) *error = r < 0 ? what + ": " + std::strerror(-r) : what;
        return false;
    };
    if (busQuiet_.quiet()) return fail("the session bus does not answer", 0);
    // Players whose spell is over are removed so they are asked again; those still quiet stay in
    // the map and are skipped below.
    std::erase_if(playerQuiet_, [](const auto& entry) { return !entry.second.quiet(); });
    Bus b;
    int r = 0;
    // Each send opens its own connection, bounded by the same time-out as its calls.
    b.bus = SdBusConnect::open(address_.empty() ? SdBusConnect::sessionAddress() : address_,
                               std::chrono::microseconds(callTimeoutMicroseconds), &r);
    if (!b.bus) {
        if (SdBusConnect::isTimeout(r)) busQuiet_.timedOut();
        return fail("cannot reach the session bus", r);
    }

    Error err;
    Message reply;
    r = sd_bus_call_method(b.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "ListNames", &err.e, &reply.m, "");
    if (SdBusConnect::isTimeout(r)) busQuiet_.timedOut();
    if (r < 0) return fail("cannot list the bus names", r);
    std::vector<std::string> players;
    // ListNames answers with an array of strings.
    if (sd_bus_message_enter_container(reply.m, 'a', "s") < 0) return fail("unexpected bus reply", 0);
    const char* name = nullptr;
    bool any = false;
    while (sd_bus_message_read(reply.m, "s", &name) > 0) {
        if (std::strncmp(name, playerPrefix, std::strlen(playerPrefix)) != 0) continue;
        any = true;
        // `any` is set for quiet players too, so when every player is quiet the answer is "no
        // media player answers", not "none running".
        if (!playerQuiet_.count(name)) players.emplace_back(name);
    }
    if (!any) return fail("no media player is running", 0);

    std::vector<std::string> answering;
    std::string playing;
    for (const auto& p : players) {
        Error e;
        char* status = nullptr;
        // Only a time-out excludes a player; any other error still counts as an answer, just not
        // as playing.
        int s = sd_bus_get_property_string(b.bus, p.c_str(), playerPath, playerInterface, "PlaybackStatus",
                                           &e.e, &status);
        if (SdBusConnect::isTimeout(s)) {
            playerTimedOut(p);
            continue;
        }
        answering.push_back(p);
        bool isPlaying = s >= 0 && status && std::strcmp(status, "Playing") == 0;
        std::free(status);
        if (isPlaying) {
            playing = p;
            // The first player found playing ends the search, so later players are not asked.
            break;
        }
    }
    if (answering.empty()) return fail("no media player answers", 0);
    // Without a playing player, the first one that answered is chosen, in ListNames order.
    std::string chosen = playing.empty() ? answering.front() : playing;
    Error callErr;
    std::string m(method);
    r = sd_bus_call_method(b.bus, chosen.c_str(), playerPath, playerInterface, m.c_str(), &callErr.e, nullptr,
                           "");
    // A time-out on the command itself quiets the chosen player.
    if (SdBusConnect::isTimeout(r)) playerTimedOut(chosen);
    if (r < 0) return fail(chosen + " refused " + m, r);
    return true;
}

} // namespace sorrelwick
