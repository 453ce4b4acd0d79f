// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/bus/MutterIdleTime.h"

#include "platform/linux/bus/SdBusConnect.h"

#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdint>

namespace sorrelwick {

MutterIdleTime::MutterIdleTime(std::string busAddress, std::chrono::microseconds timeout,
                               QuietSpell::Clock clock)
    : busAddress_(std::move(busAddress)), timeout_(timeout),
      quiet_(QuietSpell::defaultSeconds, std::move(clock)) {}

MutterIdleTime::~MutterIdleTime() {
    disconnect();
}

void MutterIdleTime::disconnect() {
    // No flush: it would wait, unbounded, for a bus that never finished its greeting.
    if (bus_) bus_ = sd_bus_close_unref(bus_);
}

bool MutterIdleTime::connect() {
    if (bus_ && sd_bus_is_open(bus_) > 0) return true;
    disconnect();
    std::string address = busAddress_.empty() ? SdBusConnect::sessionAddress() : busAddress_;
    if (address.empty()) return false;
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) return false;
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
        sd_bus_set_method_call_timeout(bus, static_cast<std::uint64_t>(timeout_.count())) < 0 ||
        sd_bus_start(bus) < 0) {
        sd_bus_unref(bus);
        return false;
    }
    bus_ = bus;
    return true;
}

std::optional<double> MutterIdleTime::secondsSinceLastInput() {
    if (quiet_.quiet() || !connect()) return std::nullopt;
    struct Answer {
        bool done = false;
        bool timedOut = false;
        std::optional<double> seconds;
    } answer;
    auto onReply = [](sd_bus_message* reply, void* userdata, sd_bus_error*) -> int {
        auto* a = static_cast<Answer*>(userdata);
        a->done = true;
        // The library's own time-out arrives as this error.
        a->timedOut = sd_bus_message_is_method_error(reply, SD_BUS_ERROR_NO_REPLY) > 0;
        std::uint64_t ms = 0;
        if (!sd_bus_message_is_method_error(reply, nullptr) && sd_bus_message_read(reply, "t", &ms) >= 0)
            a->seconds = static_cast<double>(ms) / 1000.0;
        return 0;
    };
    sd_bus_message* call = nullptr;
    sd_bus_slot* slot = nullptr;
    const auto timeout = static_cast<std::uint64_t>(timeout_.count());
    int r = sd_bus_message_new_method_call(bus_, &call, "org.gnome.Mutter.IdleMonitor",
                                           "/org/gnome/Mutter/IdleMonitor/Core",
                                           "org.gnome.Mutter.IdleMonitor", "GetIdletime");
    // Asking must never start anything: the monitor is there when GNOME's compositor runs.
    if (r >= 0) r = sd_bus_message_set_auto_start(call, 0);
    if (r >= 0) r = sd_bus_call_async(bus_, &slot, call, onReply, &answer, timeout);
    sd_bus_message_unref(call);

    // Driven here rather than by sd_bus_call, whose wait for the bus's greeting has a fixed
    // time-out of its own far beyond ours: the greeting, the call and its reply share one deadline.
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    while (r >= 0 && !answer.done) {
        r = sd_bus_process(bus_, nullptr);
        if (r != 0) continue;
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        r = sd_bus_wait(bus_, static_cast<std::uint64_t>(left.count()));
    }
    // Dropping the slot forgets a call still unanswered.
    sd_bus_slot_unref(slot);
    if (answer.timedOut || (!answer.done && r >= 0)) quiet_.timedOut();
    if (!answer.done && (r < 0 || sd_bus_is_ready(bus_) <= 0)) disconnect();
    return answer.seconds;
}

} // namespace sorrelwick
