// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real input devices for tests that run under a real kernel (tests/vm/run-in-vm.sh): a touchpad made
// by evemu-device from a recording, keyboards made through uinput, and readers of event nodes.

#include "multitouch/FrameAssembler.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sorrelwick::kernel {

using multitouch::InputEvent;
using Clock = std::chrono::steady_clock;

/// Why this machine cannot run the test, empty when it can.
inline std::string missingKernelDevices() {
    if (::access("/dev/uinput", W_OK) != 0)
        return "/dev/uinput cannot be written: run this through tests/vm/run-in-vm.sh";
    return {};
}

/// Waits up to `seconds` for `done`, checking every few milliseconds.
inline bool waitFor(const std::function<bool()>& done, double seconds = 10) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline std::string slurp(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The event node whose device name is `name` (or ends with it when `suffix`), empty when none.
inline std::string nodeNamed(const std::string& name, bool suffix = false) {
    std::string found;
    DIR* dir = ::opendir("/sys/class/input");
    if (!dir) return found;
    while (dirent* e = ::readdir(dir)) {
        const std::string entry = e->d_name;
        if (entry.rfind("event", 0) != 0) continue;
        std::string n = slurp("/sys/class/input/" + entry + "/device/name");
        while (!n.empty() && n.back() == '\n')
            n.pop_back();
        const bool match =
            suffix ? n.size() >= name.size() && n.compare(n.size() - name.size(), name.size(), name) == 0
                   : n == name;
        if (match) found = "/dev/input/" + entry;
    }
    ::closedir(dir);
    return found;
}

/// A program started with its output in a pipe read on demand.
struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string output;

    Child(std::vector<std::string> argv, const std::vector<std::string>& env = {}) {
        int p[2];
        if (::pipe2(p, O_CLOEXEC) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::signal(SIGPIPE, SIG_DFL);
            ::dup2(p[1], 1);
            ::dup2(p[1], 2);
            for (const std::string& e : env)
                ::putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> args;
            for (std::string& a : argv)
                args.push_back(a.data());
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        ::close(p[1]);
        out = p[0];
        ::fcntl(out, F_SETFL, O_NONBLOCK);
    }
    ~Child() {
        stop(SIGKILL);
        if (out >= 0) ::close(out);
    }
    /// Reads what is there now.
    const std::string& read() {
        char buffer[4096];
        ssize_t n;
        while (out >= 0 && (n = ::read(out, buffer, sizeof buffer)) > 0)
            output.append(buffer, static_cast<std::size_t>(n));
        return output;
    }
    bool waitForOutput(const std::string& text, double seconds = 20) {
        return waitFor([&] { return read().find(text) != std::string::npos; }, seconds);
    }
    /// Signals it and waits for it: its exit status as waitpid gives it, -1 when not running.
    int stop(int signal = SIGTERM) {
        if (pid <= 0) return -1;
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        read();
        return status;
    }
};

/// A touchpad made by evemu-device from a recording's description: a real event node that events
/// are written into as the hardware would send them.
class EvemuPad {
public:
    explicit EvemuPad(const std::string& recording) : maker_({"evemu-device", recording}) {
        if (!maker_.waitForOutput("/dev/input/event")) return;
        const std::string& said = maker_.read();
        const auto at = said.find("/dev/input/event");
        node_ = said.substr(at, said.find_first_of("\n ", at) - at);
        waitFor([&] { return (fd_ = ::open(node_.c_str(), O_RDWR | O_CLOEXEC)) >= 0; }, 5);
    }
    ~EvemuPad() {
        if (fd_ >= 0) ::close(fd_);
    }
    const std::string& node() const { return node_; }
    bool ready() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    /// One frame's events, written at once.
    void write(const std::vector<InputEvent>& frame) {
        std::vector<input_event> raw;
        for (const InputEvent& e : frame) {
            input_event ev{};
            ev.type = e.type;
            ev.code = e.code;
            ev.value = e.value;
            raw.push_back(ev);
        }
        [[maybe_unused]] auto n = ::write(fd_, raw.data(), raw.size() * sizeof(input_event));
    }
    /// Plays `events` at the pace of their times; `afterFrame(i)` runs after the i-th frame.
    void play(const std::vector<InputEvent>& events,
              const std::function<void(std::size_t)>& afterFrame = {}) {
        if (events.empty()) return;
        auto start = Clock::now();
        const double first = events.front().time;
        std::vector<InputEvent> frame;
        std::size_t frames = 0;
        for (const InputEvent& e : events) {
            if (e.type == EV_SYN && e.code != SYN_REPORT) continue;
            frame.push_back(e);
            if (e.type != EV_SYN) continue;
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(e.time - first)));
            write(frame);
            frame.clear();
            const auto before = Clock::now();
            if (afterFrame) afterFrame(frames);
            start += Clock::now() - before; // waiting for the frame does not squeeze the rest
            ++frames;
        }
    }
    /// Unplugs it.
    void destroy() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        maker_.stop(SIGTERM);
    }

private:
    Child maker_;
    std::string node_;
    int fd_ = -1;
};

/// A keyboard made through uinput; built in (on the i8042 bus) unless told otherwise.
class UinputKeyboard {
public:
    explicit UinputKeyboard(const char* name = "AT Translated Set 2 keyboard", int bus = BUS_I8042) {
        dev_ = libevdev_new();
        libevdev_set_name(dev_, name);
        libevdev_set_id_bustype(dev_, bus);
        libevdev_set_id_vendor(dev_, 0x1);
        libevdev_set_id_product(dev_, 0x1);
        libevdev_enable_event_type(dev_, EV_KEY);
        for (unsigned key = KEY_ESC; key <= KEY_RIGHTMETA; ++key)
            libevdev_enable_event_code(dev_, EV_KEY, key, nullptr);
        libevdev_enable_event_code(dev_, EV_MSC, MSC_SCAN, nullptr);
        libevdev_uinput_create_from_device(dev_, LIBEVDEV_UINPUT_OPEN_MANAGED, &uinput_);
    }
    ~UinputKeyboard() {
        if (uinput_) libevdev_uinput_destroy(uinput_);
        libevdev_free(dev_);
    }
    bool ready() const { return uinput_ != nullptr; }
    std::string node() const { return uinput_ ? libevdev_uinput_get_devnode(uinput_) : ""; }
    void key(unsigned code, bool down) {
        libevdev_uinput_write_event(uinput_, EV_KEY, code, down ? 1 : 0);
        libevdev_uinput_write_event(uinput_, EV_SYN, SYN_REPORT, 0);
    }

private:
    libevdev* dev_ = nullptr;
    libevdev_uinput* uinput_ = nullptr;
};

/// Everything read from an event node, split into frames at SYN_REPORT.
class NodeReader {
public:
    explicit NodeReader(const std::string& node) {
        fd_ = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~NodeReader() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool open() const { return fd_ >= 0; }
    /// Reads what is waiting; false once the device is gone.
    bool poll() {
        input_event ev[64];
        ssize_t n;
        while ((n = ::read(fd_, ev, sizeof ev)) > 0) {
            for (ssize_t i = 0; i < n / static_cast<ssize_t>(sizeof(input_event)); ++i) {
                pending_.push_back({0, ev[i].type, ev[i].code, ev[i].value});
                if (ev[i].type == EV_SYN && ev[i].code == SYN_REPORT) {
                    frames.push_back(std::move(pending_));
                    pending_.clear();
                }
            }
        }
        return !(n < 0 && errno == ENODEV);
    }
    std::vector<std::vector<InputEvent>> frames;

private:
    int fd_ = -1;
    std::vector<InputEvent> pending_;
};

} // namespace sorrelwick::kernel
