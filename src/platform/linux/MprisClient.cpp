/*
 * Sends one MPRIS player command per call over D-Bus. It opens a fresh bus connection, lists every
 * bus name, keeps those under the MPRIS player prefix, and prefers the first reporting
 * PlaybackStatus Playing, otherwise the first listed. It then calls the named method with no
 * arguments. The small holders below release the connection, error and reply on every return path.
 */
#include "platform/linux/MprisClient.h"

#include <systemd/sd-bus.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace sorrelwick {

namespace {
constexpr const char* playerPrefix = "org.mpris.MediaPlayer2.";
constexpr const char* playerPath = "/org/mpris/MediaPlayer2";
constexpr const char* playerInterface = "org.mpris.MediaPlayer2.Player";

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

// An empty address means the user's session bus; otherwise a client connection is built step by
// step, and a failing step unrefs the half-made bus and returns its negative errno.
int openBus(const std::string& address, sd_bus** out) {
    if (address.empty()) return sd_bus_open_user(out);
    sd_bus* bus = nullptr;
    int r = sd_bus_new(&bus);
    if (r < 0) return r;
    if ((r = sd_bus_set_address(bus, address.c_str())) < 0 || (r = sd_bus_set_bus_client(bus, 1)) < 0 ||
        (r = sd_bus_start(bus)) < 0) {
        sd_bus_unref(bus);
        return r;
    }
    *out = bus;
    return 0;
}
} // namespace

bool MprisClient::send(std::string_view method, std::string* error) const {
    // Negative sd-bus results are errnos, shown with strerror(-r); r of 0 marks a failure without
    // one, reported as the bare text. error may be null.
    auto fail = [&](std::string what, int r) {
        if (error) *error = r < 0 ? what + ": " + std::strerror(-r) : what;
        return false;
    };
    Bus b;
    int r = openBus(address_, &b.bus);
    if (r < 0) return fail("cannot reach the session bus", r);
    // Every method call and property read below uses this timeout.
    sd_bus_set_method_call_timeout(b.bus, callTimeoutMicroseconds);

    Error err;
    Message reply;
    r = sd_bus_call_method(b.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "ListNames", &err.e, &reply.m, "");
    if (r < 0) return fail("cannot list the bus names", r);
    std::vector<std::string> players;
    // ListNames answers an array of strings; the loop reads until the array ends.
    if (sd_bus_message_enter_container(reply.m, 'a', "s") < 0) return fail("unexpected bus reply", 0);
    const char* name = nullptr;
    while (sd_bus_message_read(reply.m, "s", &name) > 0)
        if (std::strncmp(name, playerPrefix, std::strlen(playerPrefix)) == 0) players.emplace_back(name);
    if (players.empty()) return fail("no media player is running", 0);

    // The fallback when no player is playing or every status query fails.
    std::string chosen = players.front();
    for (const auto& p : players) {
        Error e;
        char* status = nullptr;
        // A player whose status cannot be read is skipped, not treated as an error.
        if (sd_bus_get_property_string(b.bus, p.c_str(), playerPath, playerInterface, "PlaybackStatus", &e.e,
                                       &status) >= 0) {
            // sd-bus allocates status with malloc, so it is freed here whether or not it matches.
            bool playing = status && std::strcmp(status, "Playing") == 0;
            std::free(status);
            if (playing) {
                chosen = p;
                break;
            }
        }
    }
    Error callErr;
    std::string m(method);
    r = sd_bus_call_method(b.bus, chosen.c_str(), playerPath, playerInterface, m.c_str(), &callErr.e, nullptr,
                           "");
    // The message names both the chosen player and the refused method.
    if (r < 0) return fail(chosen + " refused " + m, r);
    return true;
}

} // namespace sorrelwick
