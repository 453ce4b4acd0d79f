// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EventFlags.h"
#include "platform/ModifierFlags.h"
#include "platform/linux/input/KeyboardModifiers.h"
#include "platform/linux/input/LinuxModifierFlags.h"
#include "platform/linux/x11/X11RawKeys.h"

#include "XServerFixture.h"

#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <initializer_list>
#include <linux/input-event-codes.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace sorrelwick {
namespace {

using Table = std::array<unsigned char, keyBitsSize>;

// Sets bit c % 8 of byte c / 8 for each listed code, the layout an evdev key-state bitmap uses:
// KEY_LEFTSHIFT (42) sets bit 2 of byte 5. Each code must be below 8 * keyBitsSize, because the
// index into t is not checked.
Table keysHeld(std::initializer_list<unsigned> codes) {
    // Zero-initialised, so every key not listed reads as released.
    Table t{};
    for (unsigned c : codes)
        t[c / 8] |= static_cast<unsigned char>(1u << (c % 8));
    return t;
}

/// A keyboard whose held keys the test sets; counts how often it was asked.
struct FakeKeyboard final : KeyStateDevice {
    // Shared between the test and every FakeKeyboard made from it, so the test can change keys or
    // errors after KeyboardModifiers has taken ownership of the device.
    struct State {
        Table keys{};
        // When nonzero, readKeys fails with the negated value, e.g. ENODEV gives -ENODEV, and
        // copies nothing.
        int error = 0;
        // Counts every readKeys call, the failing ones included.
        int reads = 0;
    };
    explicit FakeKeyboard(std::shared_ptr<State> s) : state(std::move(s)) {}
    // Copies the whole table into bits, so bits must be at least as long as Table.
    int readKeys(std::span<unsigned char> bits) override {
        ++state->reads;
        // Returns before the copy, so a failed read leaves bits as the caller passed them.
        if (state->error) return -state->error;
        std::copy(state->keys.begin(), state->keys.end(), bits.begin());
        return 0;
    }
    // A shared_ptr, so the same State outlives each FakeKeyboard that a rescan creates and
    // discards.
    std::shared_ptr<State> state;
};

// Left and right keys of a kind give the same flag, keys that are not modifiers give nothing, and
// a flag held twice is still one bit.
TEST(ModifierFlagsLinux, KeysMapToTheSettingsFlags) {
    struct Case {
        std::initializer_list<unsigned> keys;
        std::uint64_t flags;
    };
    const Case cases[] = {
        {{}, 0},
        {{KEY_LEFTSHIFT}, 0x20000},
        {{KEY_RIGHTSHIFT}, 0x20000},
        {{KEY_LEFTCTRL}, 0x40000},
        {{KEY_RIGHTCTRL}, 0x40000},
        {{KEY_LEFTALT}, 0x80000},
        {{KEY_RIGHTALT}, 0x80000},
        {{KEY_LEFTMETA}, 0x100000},
        {{KEY_RIGHTMETA}, 0x100000},
        {{KEY_FN}, 0x800000},
        {{KEY_LEFTSHIFT, KEY_RIGHTALT}, 0x20000 | 0x80000},
        {{KEY_A, KEY_CAPSLOCK, KEY_SPACE, KEY_COMPOSE}, 0},
        {{KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEY_A}, 0x20000},
    };
    for (const Case& c : cases) {
        const Table t = keysHeld(c.keys);
        // std::hex makes a failure print the expected flags in hex, the form the table uses.
        EXPECT_EQ(modifierFlagsFromKeys(t), c.flags) << std::hex << c.flags;
    }
    // The two flag sets must agree, so flags computed from keys can be compared against EventFlags
    // in the tests below.
    EXPECT_EQ(EventFlags::shift, ModifierFlags::shift);
    EXPECT_EQ(EventFlags::option, ModifierFlags::option);
}

// The X11 mask has no bit for Fn; Lock, Mod2 and Button1 are dropped, and ShiftMask | Mod1Mask
// gives 0x20000 | 0x80000 = 0xA0000.
TEST(ModifierFlagsLinux, X11MaskMapsWithoutFn) {
    struct Case {
        unsigned mask;
        std::uint64_t flags;
    };
    for (const Case& c : {Case{0, 0}, Case{ShiftMask, 0x20000}, Case{ControlMask, 0x40000},
                          Case{Mod1Mask, 0x80000}, Case{Mod4Mask, 0x100000},
                          Case{LockMask | Mod2Mask | Button1Mask, 0}, Case{ShiftMask | Mod1Mask, 0xA0000}})
        EXPECT_EQ(modifierFlagsFromX11Mask(c.mask), c.flags) << c.mask;
}

// Supplies the three callbacks KeyboardModifiers takes (find keyboards, ask the X server for its
// mask, read the clock) and counts how often the first two run.
struct Rig {
    // The keyboards a scan can find; one whose State has an error is left out of a scan, as if it
    // were unplugged.
    std::vector<std::shared_ptr<FakeKeyboard::State>> present;
    int scans = 0;
    // The X server's answer; empty stands for no X server.
    std::optional<unsigned> x11;
    int x11Asks = 0;
    // What the clock callback returns; tests move it forward by rescanInterval to allow a new
    // scan.
    double now = 100;

    // The lambdas capture this, so the Rig must outlive the returned KeyboardModifiers and must
    // not be moved or copied while it is in use.
    KeyboardModifiers make() {
        return KeyboardModifiers(
            [this] {
                ++scans;
                std::vector<std::unique_ptr<KeyStateDevice>> out;
                // Each scan wraps the same States in new FakeKeyboard objects, so held keys and
                // read counts carry over from one scan to the next.
                for (auto& s : present)
                    if (s->error == 0) out.push_back(std::make_unique<FakeKeyboard>(s));
                return out;
            },
            [this] {
                ++x11Asks;
                return x11;
            },
            [this] { return now; });
    }
};

// The flags are the OR of every keyboard's held modifiers: Fn on one and Alt on the other give
// 0x800000 | 0x80000; the J held alongside Fn adds nothing.
TEST(ModifierFlagsLinux, HeldModifiersOfEveryKeyboardCombine) {
    Rig rig;
    auto builtIn = std::make_shared<FakeKeyboard::State>();
    auto external = std::make_shared<FakeKeyboard::State>();
    rig.present = {builtIn, external};
    KeyboardModifiers modifiers = rig.make();

    // This first call makes the only scan; the two calls after it reuse the keyboards it found.
    EXPECT_EQ(modifiers.flags(), 0u);
    builtIn->keys = keysHeld({KEY_FN, KEY_J});
    external->keys = keysHeld({KEY_LEFTALT});
    EXPECT_EQ(modifiers.flags(), 0x800000u | 0x80000u);
    external->keys = {};
    EXPECT_EQ(modifiers.flags(), 0x800000u);
    // One read per keyboard per call; one scan for all of it; the X server is not asked.
    EXPECT_EQ(builtIn->reads, 3);
    // The scan count stays at 1 because keyboards were found and the clock never moved.
    EXPECT_EQ(rig.scans, 1);
    EXPECT_EQ(rig.x11Asks, 0);
}

TEST(ModifierFlagsLinux, KeyboardThatGoesIsDroppedAndOneThatComesIsFound) {
    Rig rig;
    auto first = std::make_shared<FakeKeyboard::State>();
    first->keys = keysHeld({KEY_LEFTSHIFT});
    rig.present = {first};
    KeyboardModifiers modifiers = rig.make();
    EXPECT_EQ(modifiers.flags(), 0x20000u);

    // The next read of this keyboard fails, and a scan will no longer list it.
    first->error = ENODEV;
    rig.x11 = ShiftMask | ControlMask;
    // With no keyboard readable, the X mask decides: ShiftMask | ControlMask gives 0x20000 |
    // 0x40000 = 0x60000.
    EXPECT_EQ(modifiers.flags(), 0x60000u) << "no keyboard read: the X server's mask answers";
    // The keyboard whose read failed has been dropped.
    EXPECT_EQ(modifiers.keyboardCount(), 0u);

    auto plugged = std::make_shared<FakeKeyboard::State>();
    plugged->keys = keysHeld({KEY_RIGHTMETA});
    rig.present.push_back(plugged);
    // With no keyboard left, the next call scans again at once, with no wait, and finds only the
    // plugged keyboard, because first still has its error.
    EXPECT_EQ(modifiers.flags(), 0x100000u) << "looked again after losing one";
    EXPECT_EQ(modifiers.keyboardCount(), 1u);

    // With keyboards at hand, a new one is only looked for now and then.
    auto late = std::make_shared<FakeKeyboard::State>();
    late->keys = keysHeld({KEY_LEFTCTRL});
    rig.present.push_back(late);
    // Saved so the next assertion can show that the call made no scan.
    const int scans = rig.scans;
    EXPECT_EQ(modifiers.flags(), 0x100000u);
    EXPECT_EQ(rig.scans, scans);
    // Once rescanInterval has passed, a scan finds late: Meta | Ctrl = 0x100000 | 0x40000 =
    // 0x140000.
    rig.now += KeyboardModifiers::rescanInterval;
    EXPECT_EQ(modifiers.flags(), 0x140000u);
}

// No keyboard and an empty X answer read as 0; the X server is asked exactly once for that call.
TEST(ModifierFlagsLinux, NothingReadableAndNoXServerReadsAsNothingHeld) {
    Rig rig;
    KeyboardModifiers modifiers = rig.make();
    EXPECT_EQ(modifiers.flags(), 0u);
    EXPECT_EQ(rig.x11Asks, 1);
}

using X11PointerMaskTest = testing::XServerTest;

// The fixture provides display and displayName; the test is skipped where the server lacks XTest,
// since XTest is how it presses keys.
TEST_F(X11PointerMaskTest, HeldKeysShowInTheMask) {
    int event, error, major, minor;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTest";
    X11PointerMask mask(displayName);
    // value_or(~0u) turns an empty answer into a failure, because ~0u has the Shift and Mod1 bits
    // set.
    ASSERT_EQ(mask.mask().value_or(~0u) & (ShiftMask | Mod1Mask), 0u);

    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode alt = XKeysymToKeycode(display, XK_Alt_L);
    // The keys are pressed through XTest, and XSync makes the server process the presses before
    // the mask is asked for.
    XTestFakeKeyEvent(display, shift, True, 0);
    XTestFakeKeyEvent(display, alt, True, 0);
    XSync(display, False);
    // The mask is read while the keys are held, and both keys are released before any assertion,
    // so a failed assertion cannot leave them held for later tests.
    const auto held = mask.mask();
    XTestFakeKeyEvent(display, alt, False, 0);
    XTestFakeKeyEvent(display, shift, False, 0);
    XSync(display, False);
    ASSERT_TRUE(held);
    EXPECT_EQ(modifierFlagsFromX11Mask(*held), 0x20000u | 0x80000u);
    // After the release the mask maps to 0; an empty answer would become ~0u and fail.
    EXPECT_EQ(modifierFlagsFromX11Mask(mask.mask().value_or(~0u)), 0u);
}

} // namespace
} // namespace sorrelwick

namespace sorrelwick {
namespace {

using X11RawKeysTest = testing::XServerTest;

/// Waits (generously: the machine may be loaded) until `done` holds.
template <class F>
bool eventually(F done) {
    // The deadline is measured on the steady clock, so changes to the wall clock cannot cut the
    // wait short or stretch it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        // Returns false on timeout so the caller's ASSERT reports the failure; it checks every 2
        // ms until then.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// X11RawKeys hears keys on its own, so every flag change is polled with eventually instead of
// being checked right after the press.
TEST_F(X11RawKeysTest, KeepsTheHeldModifiersAndTellsOfTypingKeysButNotOfModifiers) {
    int event, error, major, minor;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTest";
    // Incremented by the key callback while the test reads it; atomic so that both sides can use
    // it at the same time.
    std::atomic<int> typed{0};
    // XTest is how this test types; the running program passes over it.
    X11RawKeys keys(
        displayName, [&](double) { ++typed; }, nullptr);
    // flags() reflects key events only after start has succeeded.
    ASSERT_TRUE(keys.start());
    EXPECT_EQ(keys.flags(), 0u);

    // XSync flushes each fake event to the server before the test polls.
    auto press = [&](KeySym sym, bool down) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down ? True : False, 0);
        XSync(display, False);
    };
    press(XK_Shift_L, true);
    press(XK_Alt_L, true);
    ASSERT_TRUE(eventually([&] { return keys.flags() == (EventFlags::shift | EventFlags::option); }))
        << keys.flags();
    // Holding Shift and Alt alone has not run the callback.
    EXPECT_EQ(typed.load(), 0) << "modifiers alone are not typing";
    press(XK_Alt_L, false);
    ASSERT_TRUE(eventually([&] { return keys.flags() == EventFlags::shift; }));
    press(XK_a, true);
    press(XK_a, false);
    press(XK_Shift_L, false);
    ASSERT_TRUE(eventually([&] { return keys.flags() == 0; }));
    // The 'a' press ran the callback at least once.
    EXPECT_GE(typed.load(), 1);
    // The typing time is on CLOCK_MONOTONIC: no later than now and no more than 30 s before it.
    const double typedAt = keys.lastTypingKey();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    EXPECT_LE(typedAt, static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9);
    EXPECT_GT(typedAt, static_cast<double>(now.tv_sec) - 30.0) << "on the touchpad's clock";

    // Right Control alone maps to the control flag.
    press(XK_Control_R, true);
    ASSERT_TRUE(eventually([&] { return keys.flags() == EventFlags::control; }));
    keys.stop();
    // After stop, nothing is running and flags reads 0 even though Control is still held.
    EXPECT_FALSE(keys.running());
    EXPECT_EQ(keys.flags(), 0u) << "nothing is held once nothing is heard";
    // The release comes after stop, so it is not heard; it frees the key for later tests.
    press(XK_Control_R, false);
}

// A grab by another client must not hide typing keys or modifier changes from X11RawKeys.
TEST_F(X11RawKeysTest, TellsOfTypingWhileAnotherClientGrabsTheKeyboard) {
    int event, error, major, minor;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTest";
    std::atomic<int> typed{0};
    X11RawKeys keys(
        displayName, [&](double) { ++typed; }, nullptr);
    ASSERT_TRUE(keys.start());
    // The server here is Xvfb, so the XWayland check must be false.
    EXPECT_FALSE(keys.xwayland()) << "Xvfb";

    // Another client takes the keyboard, as a password prompt, a virtual machine or a remote-desktop
    // viewer does: the core keyboard, or the very device that types (here XTest's).
    Display* grabber = XOpenDisplay(displayName.c_str());
    ASSERT_NE(grabber, nullptr);
    // Asks for XInput 2.2 on this connection before XIQueryDevice and XIGrabDevice are used on it.
    int grabberMajor = 2, grabberMinor = 2;
    ASSERT_EQ(XIQueryVersion(grabber, &grabberMajor, &grabberMinor), Success);
    int typist = -1, count = 0;
    XIDeviceInfo* devices = XIQueryDevice(grabber, XIAllDevices, &count);
    // The slave keyboard whose name contains XTEST is the device that XTest presses come from.
    for (int i = 0; i < count; ++i)
        if (devices[i].use == XISlaveKeyboard &&
            std::string(devices[i].name).find("XTEST") != std::string::npos)
            typist = devices[i].deviceid;
    // The list is freed once its id has been copied; typist stays -1 if no device matched.
    XIFreeDeviceInfo(devices);
    ASSERT_GE(typist, 0);
    // An event mask that selects only key presses, passed to the device grab.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_KeyPress);
    XIEventMask mask{typist, sizeof bits, bits};

    auto press = [&](KeySym sym, bool down) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down ? True : False, 0);
        XSync(display, False);
    };
    // Each grab has a name for the trace, a take step that reports success, and a release step
    // that undoes it.
    struct Grab {
        const char* name;
        std::function<bool()> take;
        std::function<void()> release;
    };
    const Grab grabs[] = {
        {"the core keyboard",
         [&] {
             return XGrabKeyboard(grabber, DefaultRootWindow(grabber), False, GrabModeAsync, GrabModeAsync,
                                  CurrentTime) == GrabSuccess;
         },
         [&] { XUngrabKeyboard(grabber, CurrentTime); }},
        {"the typing device",
         [&] {
             return XIGrabDevice(grabber, typist, DefaultRootWindow(grabber), CurrentTime, None,
                                 XIGrabModeAsync, XIGrabModeAsync, False, &mask) == GrabSuccess;
         },
         [&] { XIUngrabDevice(grabber, typist, CurrentTime); }},
    };
    // The running number of typing keys pressed, across both grabs.
    int keysTyped = 0;
    for (const Grab& g : grabs) {
        // Labels every failure inside the loop with the grab that was active.
        SCOPED_TRACE(g.name);
        ASSERT_TRUE(g.take());
        // Syncs the grabbing connection so the grab is active before any key is pressed.
        XSync(grabber, False);
        press(XK_b, true);
        press(XK_b, false);
        ++keysTyped;
        // Shift comes after the letter: once it is held, the letter has been heard, once.
        press(XK_Shift_L, true);
        EXPECT_TRUE(eventually([&] { return keys.flags() == EventFlags::shift; })) << keys.flags();
        // Shift is pressed after b, so once Shift is seen the b press has already been counted.
        EXPECT_EQ(typed.load(), keysTyped) << "typing keys heard during the grab";
        press(XK_Shift_L, false);
        EXPECT_TRUE(eventually([&] { return keys.flags() == 0; }));
        // Released and synced before the next grab is taken, so the two grabs never overlap.
        g.release();
        XSync(grabber, False);
    }
    XCloseDisplay(grabber);
}

// Names starting with xwayland-keyboard or xwayland-pointer count as XWayland devices; ordinary
// keyboard names do not.
TEST(X11RawKeys, XWaylandIsKnownByItsDevicesNames) {
    EXPECT_TRUE(X11RawKeys::xwaylandDevice("xwayland-keyboard:13"));
    EXPECT_TRUE(X11RawKeys::xwaylandDevice("xwayland-pointer:14"));
    EXPECT_FALSE(X11RawKeys::xwaylandDevice("Virtual core keyboard"));
    EXPECT_FALSE(X11RawKeys::xwaylandDevice("AT Translated Set 2 keyboard"));
}

// The XTEST keyboard and the program's own key device are recognised as posted by programs; real
// keyboards and the core keyboard are not.
TEST(X11RawKeys, KeysPostedByProgramsArePassedOver) {
    EXPECT_TRUE(X11RawKeys::postedByPrograms("Virtual core XTEST keyboard"));
    EXPECT_TRUE(X11RawKeys::postedByPrograms("Sorrelwick keys"));
    EXPECT_FALSE(X11RawKeys::postedByPrograms("AT Translated Set 2 keyboard"));
    EXPECT_FALSE(X11RawKeys::postedByPrograms("Virtual core keyboard"));
}

// With no server on that display, start fails, nothing runs and flags reads 0.
TEST(X11RawKeys, WithoutAnXServerNothingStarts) {
    X11RawKeys keys(":97531");
    EXPECT_FALSE(keys.start());
    EXPECT_FALSE(keys.running());
    EXPECT_EQ(keys.flags(), 0u);
}

} // namespace
} // namespace sorrelwick

namespace sorrelwick {
namespace {

/// A keyboard that also says when it sent something, through a pipe the test writes to.
struct SignallingKeyboard final : KeyStateDevice {
    // Keys come from the shared State, but its error field is never consulted.
    std::shared_ptr<FakeKeyboard::State> state;
    // A pipe: the read end is the event descriptor, and send writes to the write end.
    int fds[2] = {-1, -1};
    explicit SignallingKeyboard(std::shared_ptr<FakeKeyboard::State> s) : state(std::move(s)) {
        // If the pipe cannot be made, both ends are set to -1, so eventFd reports -1.
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) fds[0] = fds[1] = -1;
    }
    // Closes both ends of the pipe.
    ~SignallingKeyboard() override {
        close(fds[0]);
        close(fds[1]);
    }
    int readKeys(std::span<unsigned char> bits) override {
        ++state->reads;
        std::copy(state->keys.begin(), state->keys.end(), bits.begin());
        return 0;
    }
    int eventFd() const override { return fds[0]; }
    // Reads until the pipe is empty; O_NONBLOCK makes the last read return -1 instead of blocking.
    void drain() override {
        char buf[16];
        while (read(fds[0], buf, sizeof buf) > 0) {
        }
    }
    // One byte makes the read end readable, which tells the watcher the keys changed; the write's
    // result is ignored.
    void send() const { [[maybe_unused]] auto n = write(fds[1], "k", 1); }
};

// After watch(), flags() answers from a stored value and rereads only when a keyboard signals, so
// repeated calls cost no reads.
TEST(ModifierFlagsLinux, WatchedKeyboardsKeepTheFlagsSoAFrameOnlyLoadsThem) {
    auto state = std::make_shared<FakeKeyboard::State>();
    SignallingKeyboard* keyboard = nullptr;
    int asks = 0;
    double now = 5;
    // The scan callback keeps a raw pointer to the keyboard it creates, which is valid while
    // modifiers owns it.
    KeyboardModifiers modifiers(
        [&] {
            std::vector<std::unique_ptr<KeyStateDevice>> out;
            auto k = std::make_unique<SignallingKeyboard>(state);
            keyboard = k.get();
            out.push_back(std::move(k));
            return out;
        },
        [&] {
            ++asks;
            return std::optional<unsigned>{};
        },
        [&] { return now; });
    state->keys = keysHeld({KEY_LEFTSHIFT});
    // Succeeds because the keyboard has a pipe to watch.
    ASSERT_TRUE(modifiers.watch());
    EXPECT_EQ(modifiers.flags(), EventFlags::shift);
    // The baseline is taken after watch and the first flags call; 100 more calls must not add to
    // it.
    const int reads = state->reads;
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(modifiers.flags(), EventFlags::shift);
    EXPECT_EQ(state->reads, reads) << "a frame's read asks no keyboard";

    state->keys = keysHeld({KEY_LEFTSHIFT, KEY_RIGHTALT});
    // Sets the new keys before signalling, so the reread that the signal causes sees Shift and
    // Alt; the loop then polls every 1 ms for up to 20 s.
    keyboard->send();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (modifiers.flags() != (EventFlags::shift | EventFlags::option) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(modifiers.flags(), EventFlags::shift | EventFlags::option);
    // While a keyboard is watched, the X server is never asked.
    EXPECT_EQ(asks, 0);
}

// FakeKeyboard overrides neither eventFd nor drain; with such keyboards, and with none at all,
// watch returns false and flags keeps reading the keyboards on every call.
TEST(ModifierFlagsLinux, KeyboardsWithoutEventsAreNotWatched) {
    Rig rig;
    rig.present = {std::make_shared<FakeKeyboard::State>()};
    KeyboardModifiers modifiers = rig.make();
    EXPECT_FALSE(modifiers.watch());
    rig.present[0]->keys = keysHeld({KEY_LEFTCTRL});
    EXPECT_EQ(modifiers.flags(), EventFlags::control) << "read when asked, as before";
    Rig none;
    KeyboardModifiers nothing = none.make();
    EXPECT_FALSE(nothing.watch());
}

} // namespace
} // namespace sorrelwick
