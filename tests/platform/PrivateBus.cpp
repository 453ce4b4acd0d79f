// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateBus.h"

#include "ChildProcess.h"
#include "LinuxTestSupport.h"

#include <systemd/sd-bus.h>

#include <unistd.h>

namespace sorrelwick::testing {

namespace {
// The fixed path that both installed and start use to run the daemon.
constexpr const char* daemonPath = "/usr/bin/dbus-daemon";
} // namespace

PrivateBus::~PrivateBus() {
    stopChild(pid_);
}

// The daemon counts as installed when its path is executable by this process.
bool PrivateBus::installed() {
    return ::access(daemonPath, X_OK) == 0;
}

// The same socket path that the configuration's listen element names.
std::string PrivateBus::address() const {
    return "unix:path=" + (dir_.path() / "bus").string();
}

bool PrivateBus::start() {
    // Our own configuration: the distribution's session configuration may not be installed.
    auto config = dir_.write(
        "bus.conf", R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=)" + (dir_.path() / "bus").string() +
                        R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
    // --nofork keeps the daemon as the child itself; the environment holds only PATH and a HOME
    // inside the directory, and output goes to bus.log.
    pid_ = startChild({daemonPath, "--config-file=" + config.string(), "--nofork", "--nopidfile"},
                      {"PATH=/usr/bin:/bin", "HOME=" + dir_.path().string()},
                      (dir_.path() / "bus.log").string());
    // A negative pid means the daemon could not be launched.
    if (pid_ < 0) return false;
    // The socket file exists from bind(); connections succeed only after listen().
    return waitUntil([&] {
        // Each attempt uses a new connection that is freed afterwards, and counts as up only when
        // the GetId round trip succeeds.
        sd_bus* probe = nullptr;
        sd_bus_new(&probe);
        sd_bus_set_address(probe, address().c_str());
        sd_bus_set_bus_client(probe, 1);
        bool up = sd_bus_start(probe) >= 0 &&
                  sd_bus_call_method(probe, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", "GetId", nullptr, nullptr, "") >= 0;
        sd_bus_flush_close_unref(probe);
        return up;
    });
}

} // namespace sorrelwick::testing
