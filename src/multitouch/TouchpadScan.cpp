// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/TouchpadScan.h"

#include "core/Log.h"
#include "multitouch/EvdevFacts.h"
#include "multitouch/UinputClone.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <libevdev/libevdev.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace sorrelwick::multitouch {

namespace {

/// The device's record in udev's database, empty when udev keeps none.
std::string udevRecord(dev_t device) {
    // udev keeps the record of a character device under c<major>:<minor>.
    const std::string path =
        "/run/udev/data/c" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::ifstream in(path);
    if (!in) return {};
    // At most 16384 bytes are read; gcount then trims the string to what actually came, so a
    // shorter record leaves no trailing zeros.
    std::string record(16384, '\0');
    in.read(record.data(), static_cast<std::streamsize>(record.size()));
    record.resize(static_cast<std::size_t>(in.gcount()));
    return record;
}

} // namespace

std::vector<FoundTouchpad> scanTouchpads() {
    std::vector<FoundTouchpad> found;
    for (const std::string& node : eventNodes()) {
        struct stat st {};
        // Nodes that vanished or are not character devices are skipped.
        if (stat(node.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) continue;
        const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // told is shared by every scan in the process, so the permission warning appears at
            // most once however often pads are scanned.
            static std::atomic<bool> told{false};
            // Only permission errors on nodes that udev marks as touchpads are reported; any other
            // open failure is skipped silently.
            if ((errno == EACCES || errno == EPERM) && touchpadFromUdevRecord(udevRecord(st.st_rdev)) &&
                !told.exchange(true))
                Log::warning(
                    "touchpad module: the touchpad " + node +
                    " cannot be read by this user; add the user to the \"input\" group and log in again");
            continue;
        }
        libevdev* dev = nullptr;
        if (libevdev_new_from_fd(fd, &dev) == 0) {
            TouchpadFacts facts = evdevFacts(dev);
            // Our own clone of a grabbed pad carries what the pad forwards: never read it back.
            if (isTouchpad(facts) && !UinputClone::isCloneName(facts.name)) {
                // udev's integration answer is read only for pads that are kept.
                facts.integratedByUdev = integrationFromUdevRecord(udevRecord(st.st_rdev));
                found.push_back({node, std::move(facts)});
            }
            libevdev_free(dev);
        }
        // The node is closed on every path, so the scan leaves no descriptor open.
        close(fd);
    }
    return found;
}

} // namespace sorrelwick::multitouch
