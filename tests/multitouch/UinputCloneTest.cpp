// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/UinputClone.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace sorrelwick::multitouch;

namespace {

/// A uinput pad standing in for real hardware, made from the capabilities of a recorded one.
struct StandInPad {
    // Owns both handles: dev describes the pad, and uinput is the kernel device made from it, left
    // null if creation fails.
    libevdev* dev = nullptr;
    libevdev_uinput* uinput = nullptr;

    // The bus, vendor, product, buttons and axis ranges copy a recorded pad, and only the slot
    // count varies between tests.
    explicit StandInPad(int slots) {
        dev = libevdev_new();
        libevdev_set_name(dev, "Stand-in Touchpad");
        libevdev_set_id_bustype(dev, 0x18);
        libevdev_set_id_vendor(dev, 0x4f3);
        libevdev_set_id_product(dev, 0x3187);
        libevdev_enable_property(dev, INPUT_PROP_POINTER);
        libevdev_enable_property(dev, INPUT_PROP_BUTTONPAD);
        for (unsigned key : {BTN_LEFT, BTN_TOUCH, BTN_TOOL_FINGER, BTN_TOOL_DOUBLETAP})
            libevdev_enable_event_code(dev, EV_KEY, key, nullptr);
        input_absinfo x{0, 0, 3209, 0, 0, 31};
        input_absinfo y{0, 0, 2097, 0, 0, 31};
        // Slots run from 0 to slots-1, so StandInPad(5) gives 5 slots.
        input_absinfo slot{0, 0, slots - 1, 0, 0, 0};
        input_absinfo id{0, 0, 65535, 0, 0, 0};
        libevdev_enable_event_code(dev, EV_ABS, ABS_X, &x);
        libevdev_enable_event_code(dev, EV_ABS, ABS_Y, &y);
        libevdev_enable_event_code(dev, EV_ABS, ABS_MT_SLOT, &slot);
        libevdev_enable_event_code(dev, EV_ABS, ABS_MT_POSITION_X, &x);
        libevdev_enable_event_code(dev, EV_ABS, ABS_MT_POSITION_Y, &y);
        libevdev_enable_event_code(dev, EV_ABS, ABS_MT_TRACKING_ID, &id);
        libevdev_enable_event_code(dev, EV_MSC, MSC_TIMESTAMP, nullptr);
        // In managed mode libevdev opens the uinput node itself. Tests check uinput for null
        // before using the pad.
        libevdev_uinput_create_from_device(dev, LIBEVDEV_UINPUT_OPEN_MANAGED, &uinput);
    }
    ~StandInPad() {
        // Destroys the kernel device before freeing the description it was built from.
        if (uinput) libevdev_uinput_destroy(uinput);
        libevdev_free(dev);
    }
};

/// An event node opened and read through libevdev.
struct Opened {
    // fd stays -1 and dev stays null if the node never opens within the retries.
    int fd = -1;
    libevdev* dev = nullptr;
    explicit Opened(const std::string& node) {
        // udev may still be setting the node's permissions up: a bounded wait for it to open.
        for (int i = 0; i < 200 && fd < 0; ++i) {
            // The node is opened non-blocking, so reading with libevdev_next_event stops when no
            // event is queued instead of blocking.
            fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) ::usleep(10000);
        }
        if (fd >= 0) libevdev_new_from_fd(fd, &dev);
    }
    ~Opened() {
        if (dev) libevdev_free(dev);
        if (fd >= 0) ::close(fd);
    }
};

TEST(UinputClone, CopiesThePadAndCarriesWholeFrames) {
    if (::access("/dev/uinput", W_OK) != 0) GTEST_SKIP() << "/dev/uinput cannot be written here";
    StandInPad pad(5);
    ASSERT_NE(pad.uinput, nullptr);
    Opened source(libevdev_uinput_get_devnode(pad.uinput));
    ASSERT_NE(source.dev, nullptr);

    int error = 0;
    // On failure create returns null and sets error to an errno value, which the assertion prints.
    auto clone = UinputClone::create(source.dev, error);
    ASSERT_NE(clone, nullptr) << std::strerror(error);
    Opened copy(clone->devnode());
    ASSERT_NE(copy.dev, nullptr);
    // The clone keeps the source's name with a suffix that isCloneName recognises.
    EXPECT_EQ(std::string(libevdev_get_name(copy.dev)), "Stand-in Touchpad (Sorrelwick)");
    EXPECT_TRUE(UinputClone::isCloneName(libevdev_get_name(copy.dev)));
    EXPECT_EQ(libevdev_get_id_bustype(copy.dev), 0x18);
    EXPECT_EQ(libevdev_get_id_vendor(copy.dev), 0x4f3);
    EXPECT_EQ(libevdev_get_id_product(copy.dev), 0x3187);
    EXPECT_TRUE(libevdev_has_property(copy.dev, INPUT_PROP_BUTTONPAD));
    // The slot count, resolution and maxima below must all be copied from the source pad.
    EXPECT_EQ(libevdev_get_num_slots(copy.dev), 5);
    for (unsigned code : {ABS_X, ABS_MT_POSITION_X, ABS_MT_POSITION_Y}) {
        ASSERT_NE(libevdev_get_abs_info(copy.dev, code), nullptr) << code;
        EXPECT_EQ(libevdev_get_abs_info(copy.dev, code)->resolution, 31) << code;
        EXPECT_EQ(libevdev_get_abs_info(copy.dev, code)->maximum,
                  libevdev_get_abs_info(source.dev, code)->maximum);
    }

    // One contact going down, ended by SYN_REPORT so the frame is complete. All six events,
    // SYN_REPORT included, must come back unchanged and in order.
    const std::vector<InputEvent> frame = {
        {0, EV_ABS, ABS_MT_TRACKING_ID, 5},  {0, EV_ABS, ABS_MT_POSITION_X, 1500},
        {0, EV_ABS, ABS_MT_POSITION_Y, 900}, {0, EV_KEY, BTN_TOUCH, 1},
        {0, EV_KEY, BTN_TOOL_FINGER, 1},     {0, EV_SYN, SYN_REPORT, 0}};
    clone->write(frame);
    std::vector<InputEvent> read;
    pollfd p{copy.fd, POLLIN, 0};
    // Each poll waits up to 2 s, and the inner loop drains all queued events. The loop ends when
    // all six are read or a poll times out.
    while (read.size() < frame.size() && ::poll(&p, 1, 2000) > 0) {
        input_event ev{};
        while (libevdev_next_event(copy.dev, LIBEVDEV_READ_FLAG_NORMAL, &ev) == LIBEVDEV_READ_STATUS_SUCCESS)
            read.push_back({0, ev.type, ev.code, ev.value});
    }
    ASSERT_EQ(read.size(), frame.size());
    for (std::size_t i = 0; i < frame.size(); ++i) {
        EXPECT_EQ(read[i].type, frame[i].type) << i;
        EXPECT_EQ(read[i].code, frame[i].code) << i;
        EXPECT_EQ(read[i].value, frame[i].value) << i;
    }
    // libevdev updated its state of the copy while reading, so it now shows the contact as down.
    EXPECT_TRUE(padState(copy.dev).touching());
}

TEST(UinputClone, SecondGrabOfAPadIsRefusedAsBusy) {
    if (::access("/dev/uinput", W_OK) != 0) GTEST_SKIP() << "/dev/uinput cannot be written here";
    StandInPad pad(2);
    ASSERT_NE(pad.uinput, nullptr);
    Opened first(libevdev_uinput_get_devnode(pad.uinput));
    Opened second(libevdev_uinput_get_devnode(pad.uinput));
    ASSERT_GE(first.fd, 0);
    ASSERT_GE(second.fd, 0);
    // grabDevice returns 0 or an errno. While the first descriptor holds the grab, the same node's
    // second descriptor must get EBUSY.
    EXPECT_EQ(grabDevice(first.fd), 0);
    EXPECT_EQ(grabDevice(second.fd), EBUSY);
    releaseDevice(first.fd);
    // Once the first grab is released, the second descriptor can take it.
    EXPECT_EQ(grabDevice(second.fd), 0);
}

TEST(UinputClone, CrashLiftsWhatTheCloneHeld) {
    if (::access("/dev/uinput", W_OK) != 0) GTEST_SKIP() << "/dev/uinput cannot be written here";
    // toParent carries the clone's node path, toChild tells the child when to abort, and keepAlive
    // controls how long the helper lives.
    int toParent[2], toChild[2], keepAlive[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(keepAlive), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child makes the pad and clone, puts a contact down, hands over the node path, then waits
    // for the parent's signal before aborting.
    if (child == 0) {
        StandInPad pad(2);
        // With no uinput device, the empty path fails every open attempt, so source.dev stays null
        // and the child exits with status 2.
        Opened source(pad.uinput ? libevdev_uinput_get_devnode(pad.uinput) : "");
        int error = 0;
        auto clone = source.dev ? UinputClone::create(source.dev, error) : nullptr;
        // If no clone was made, the child exits without writing a path, the parent reads an empty
        // name, and its assertion fails.
        if (!clone) ::_exit(2);
        clone->write(std::vector<InputEvent>{{0, EV_ABS, ABS_MT_TRACKING_ID, 3},
                                             {0, EV_ABS, ABS_MT_POSITION_X, 100},
                                             {0, EV_KEY, BTN_TOUCH, 1},
                                             {0, EV_SYN, SYN_REPORT, 0}});
        // A helper holding the clone's uinput file keeps the device alive past the crash, so the
        // test can still read what the crash wrote; it goes when the test closes the pipe.
        if (::fork() == 0) {
            ::close(keepAlive[1]);
            char end;
            // Blocks until every write end of keepAlive is closed. The child's end closes when it
            // aborts, and the parent closes its end at the end of the test.
            [[maybe_unused]] auto r = ::read(keepAlive[0], &end, 1);
            ::_exit(0);
        }
        // A newline ends the path so the parent knows where it stops.
        const std::string node = clone->devnode() + "\n";
        [[maybe_unused]] auto n = ::write(toParent[1], node.data(), node.size());
        char go;
        [[maybe_unused]] auto m = ::read(toChild[0], &go, 1);
        ::abort();
    }
    std::string node;
    char c;
    // Reads one byte at a time up to the newline. If the child died without writing, the read gets
    // end-of-file and node stays empty.
    while (::read(toParent[0], &c, 1) == 1 && c != '\n')
        node += c;
    ::close(keepAlive[0]);
    ASSERT_FALSE(node.empty()) << "the child made no clone";
    // The copy is opened before the child aborts, so the events written at the crash queue on this
    // descriptor.
    Opened copy(node);
    ASSERT_NE(copy.dev, nullptr);
    ASSERT_EQ(::write(toChild[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
    bool lifted = false, released = false;
    input_event ev{};
    // Drains everything queued on the non-blocking descriptor, looking for the contact's tracking
    // ID set to -1 and BTN_TOUCH set to 0.
    while (true) {
        const int rc = libevdev_next_event(copy.dev, LIBEVDEV_READ_FLAG_NORMAL, &ev);
        if (rc != LIBEVDEV_READ_STATUS_SUCCESS) break;
        lifted = lifted || (ev.type == EV_ABS && ev.code == ABS_MT_TRACKING_ID && ev.value == -1);
        released = released || (ev.type == EV_KEY && ev.code == BTN_TOUCH && ev.value == 0);
    }
    ::close(keepAlive[1]);
    EXPECT_TRUE(lifted);
    EXPECT_TRUE(released);
}

TEST(UinputClone, ClonesAreKnownByTheirName) {
    struct Case {
        const char* name;
        bool clone;
    };
    // The suffix counts only at the end of a name. The same text as a prefix, a plain name or an
    // empty name are all not clones.
    for (const Case& c : {Case{"ELAN0672:00 04F3:3187 Touchpad (Sorrelwick)", true},
                          Case{"ELAN0672:00 04F3:3187 Touchpad", false}, Case{"(Sorrelwick) Touchpad", false},
                          Case{"", false}})
        EXPECT_EQ(UinputClone::isCloneName(c.name), c.clone) << c.name;
}

TEST(UinputClone, MissingUinputIsReportedNotHidden) {
    libevdev* dev = libevdev_new();
    libevdev_set_name(dev, "Pad");
    int error = 0;
    // The third argument names the uinput node to open. A path that does not exist must give null
    // with ENOENT, not a silent failure.
    auto clone = UinputClone::create(dev, error, "/nonexistent/uinput");
    EXPECT_EQ(clone, nullptr);
    EXPECT_EQ(error, ENOENT);
    // The test frees the description it created after create returns.
    libevdev_free(dev);
}

} // namespace
