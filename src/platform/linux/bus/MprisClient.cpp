#include "platform/linux/bus/MprisClient.h"

#include "platform/linux/bus/SdBusConnect.h"

#include <systemd/sd-bus.h>

#include <chrono>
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

} // namespace

bool MprisClient::send(std::string_view method, std::string* error) const {
    auto fail = [&](std::string what, int r) {
        if (error) *error = r < 0 ? what + ": " + std::strerror(-r) : what;
        return false;
    };
    Bus b;
    int r = 0;
    b.bus = SdBusConnect::open(address_.empty() ? SdBusConnect::sessionAddress() : address_,
                               std::chrono::microseconds(callTimeoutMicroseconds), &r);
    if (!b.bus) return fail("cannot reach the session bus", r);

    Error err;
    Message reply;
    r = sd_bus_call_method(b.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "ListNames", &err.e, &reply.m, "");
    if (r < 0) return fail("cannot list the bus names", r);
    std::vector<std::string> players;
    if (sd_bus_message_enter_container(reply.m, 'a', "s") < 0) return fail("unexpected bus reply", 0);
    const char* name = nullptr;
    while (sd_bus_message_read(reply.m, "s", &name) > 0)
        if (std::strncmp(name, playerPrefix, std::strlen(playerPrefix)) == 0) players.emplace_back(name);
    if (players.empty()) return fail("no media player is running", 0);

    std::string chosen = players.front();
    for (const auto& p : players) {
        Error e;
        char* status = nullptr;
        if (sd_bus_get_property_string(b.bus, p.c_str(), playerPath, playerInterface, "PlaybackStatus", &e.e,
                                       &status) >= 0) {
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
    if (r < 0) return fail(chosen + " refused " + m, r);
    return true;
}

} // namespace sorrelwick
