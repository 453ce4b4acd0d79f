// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/desktop/LinuxAccessibilityTrust.h"

#include "platform/linux/display/SysfsFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#ifndef SORRELWICK_DATADIR
// Fallback data folder when the build defines none; defaultHelpPages tries it last.
#define SORRELWICK_DATADIR "/usr/local/share"
#endif

namespace sorrelwick {

namespace {

// Bit numbers in the "abs" capability bitmap. A touchpad must report either the multi-touch
// position pair or the plain X/Y pair.
constexpr unsigned absX = 0x00, absY = 0x01, absMtPositionX = 0x35, absMtPositionY = 0x36;
// Bit numbers in the "key" bitmap. A finger tool without a pen tool is what separates a touchpad
// from a pen tablet here.
constexpr unsigned btnToolPen = 0x140, btnToolFinger = 0x145;
// Bit in the "properties" bitmap. A device with this bit set is rejected by touchpads(), so it is
// not counted as a touchpad.
constexpr unsigned inputPropDirect = 0x01;

/// A sysfs capability bitmap: hex words of the kernel's long, most significant first.
class Bits {
public:
    // Each word read is inserted at the front, so the last word, the least significant, ends up at
    // index 0. For example, "3 10" gives {0x10, 0x3}. A missing file leaves no words, and every
    // has() is then false.
    explicit Bits(const std::optional<std::string>& text) {
        if (!text) return;
        std::istringstream in(*text);
        std::string word;
        while (in >> word)
            words_.insert(words_.begin(), std::strtoull(word.c_str(), nullptr, 16));
    }
    // Bit n is in word n / width at position n % width. With 64-bit longs, bit 0x145 (325) is word
    // 5, bit 5. A word past the end counts as clear.
    bool has(unsigned bit) const {
        // The kernel writes one word per long, so the width follows sizeof(long) and not the
        // 64-bit storage.
        constexpr unsigned width = sizeof(long) * 8;
        auto i = bit / width;
        return i < words_.size() && ((words_[i] >> (bit % width)) & 1u) != 0;
    }

private:
    std::vector<std::uint64_t> words_;
};

// Tests access by opening the path and closing it at once. O_NONBLOCK keeps the open from waiting
// on a device, and O_NOCTTY keeps a terminal from becoming the controlling one.
bool canOpen(const std::filesystem::path& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

} // namespace

LinuxAccessibilityTrust::LinuxAccessibilityTrust(std::filesystem::path sysRoot, std::filesystem::path devRoot,
                                                 std::vector<std::filesystem::path> helpPages)
    : sys_(std::move(sysRoot)), dev_(std::move(devRoot)), helpPages_(std::move(helpPages)) {}

// If the input class folder cannot be read, the iterator error goes into ec and the result is an
// empty list.
std::vector<std::string> LinuxAccessibilityTrust::touchpads() const {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(sys_ / "class" / "input", ec)) {
        auto name = entry.path().filename().string();
        // rfind at position 0 is a prefix test, so only "event*" entries are checked.
        if (name.rfind("event", 0) != 0) continue;
        auto caps = entry.path() / "device" / "capabilities";
        Bits key(sysfs::readText(caps / "key"));
        Bits abs(sysfs::readText(caps / "abs"));
        Bits props(sysfs::readText(entry.path() / "device" / "properties"));
        bool positions =
            (abs.has(absMtPositionX) && abs.has(absMtPositionY)) || (abs.has(absX) && abs.has(absY));
        if (key.has(btnToolFinger) && !key.has(btnToolPen) && !props.has(inputPropDirect) && positions)
            found.push_back(name);
    }
    // Directory order is not fixed, so the names are sorted to give a stable result. This is
    // string order, so "event10" comes before "event5".
    std::sort(found.begin(), found.end());
    return found;
}

// The prompt flag is ignored. uinput must open for writing, and then each touchpad must open
// read-only. all_of on an empty list is true, so with no touchpads only uinput decides.
bool LinuxAccessibilityTrust::isProcessTrusted(bool) {
    if (!canOpen(dev_ / "uinput", O_WRONLY)) return false;
    auto pads = touchpads();
    return std::all_of(pads.begin(), pads.end(),
                       [this](const std::string& pad) { return canOpen(dev_ / "input" / pad, O_RDONLY); });
}

std::optional<std::string> LinuxAccessibilityTrust::settingsLink() {
    for (const auto& page : helpPages_) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(page, ec)) return fileURL(std::filesystem::absolute(page, ec));
    }
    return std::nullopt;
}

std::vector<std::filesystem::path> LinuxAccessibilityTrust::defaultHelpPages() {
    const std::filesystem::path page = std::filesystem::path("sorrelwick") / "help" / "permissions.html";
    std::vector<std::filesystem::path> pages;
    std::error_code ec;
    // When /proc/self/exe cannot be read, only the installed copy is tried.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        pages.push_back(exe.parent_path() / "share" / page);
        // One folder up from the executable's folder, so /usr/bin/x leads to
        // /usr/share/sorrelwick/help/permissions.html.
        pages.push_back(exe.parent_path().parent_path() / "share" / page);
    }
    pages.push_back(std::filesystem::path(SORRELWICK_DATADIR) / page);
    return pages;
}

std::string LinuxAccessibilityTrust::fileURL(const std::filesystem::path& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path.string()) {
        bool plain = std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            // The high nibble is written first, then the low one, so 0xC3 becomes "%C3".
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

} // namespace sorrelwick
