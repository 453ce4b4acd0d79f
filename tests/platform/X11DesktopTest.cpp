// SPDX-License-Identifier: GPL-3.0-or-later
#include "XServerFixture.h"
#include "actions/SystemActions.h"
#include "core/VirtualScheduler.h"
#include "platform/fake/FakeBackgroundQueue.h"
#include "platform/fake/FakeScriptRunner.h"
#include "platform/linux/desktop/LinuxProcessLauncher.h"
#include "platform/linux/desktop/LinuxWorkspace.h"
#include "platform/linux/input/LinuxEventPoster.h"
#include "platform/linux/x11/X11KeyLayout.h"
#include "platform/linux/x11/X11WindowAccess.h"
#include "platform/linux/x11/XTestKeySink.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace sorrelwick {
namespace {

using namespace sorrelwick::testing;

// The Linux adapters against a real X server and window manager, driven through SystemActions.
class X11ActionsTest : public XServerTest {
protected:
    // Gives up early when the base fixture skipped or failed. The objects are built in dependency
    // order: sink, desktop, layout, event poster, the three desktop adapters, then SystemActions,
    // which takes references to all of them.
    void SetUp() override {
        XServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        sink = XTestKeySink::open(displayName);
        ASSERT_TRUE(sink) << "the X server has no XTest";
        desktop = std::make_unique<DesktopActions>(DesktopEnvironment{DesktopEnvironment::Shell::other, true},
                                                   sink.get(), X11Desktop(displayName),
                                                   ShortcutsFolder(home.path() / "Shortcuts"));
        layout = X11KeyLayout::open(displayName);
        ASSERT_TRUE(layout) << "the X server has no XKB";
        events =
            std::make_unique<LinuxEventPoster>(scheduler, sink.get(), *desktop, MprisClient(), layout.get());
        processes = std::make_unique<LinuxProcessLauncher>(*desktop);
        workspace = std::make_unique<LinuxWorkspace>(*desktop);
        windows = std::make_unique<X11WindowAccess>(X11Desktop(displayName));
        actions = std::make_unique<SystemActions>(
            SystemActions::Ports{*events, *processes, *workspace, *windows, scripts, background, scheduler});
    }

    // Teardown runs in reverse order of construction, so nothing is destroyed while something
    // built later still refers to it.
    void TearDown() override {
        // Our connections go before the server does.
        actions.reset();
        windows.reset();
        workspace.reset();
        processes.reset();
        events.reset();
        desktop.reset();
        layout.reset();
        sink.reset();
        XServerTest::TearDown();
    }

    // Polls the outer frame until it matches exactly. The last frame seen goes into a non-fatal
    // failure, so the test reports the actual geometry and carries on.
    bool frameBecomes(Window w, XRectangle expected) {
        XRectangle last{};
        bool ok = waitUntil([&] {
            last = outerFrame(w);
            return last.x == expected.x && last.y == expected.y && last.width == expected.width &&
                   last.height == expected.height;
        });
        if (!ok)
            ADD_FAILURE() << "frame is " << last.x << "," << last.y << " " << last.width << "x" << last.height
                          << ", expected " << expected.x << "," << expected.y << " " << expected.width << "x"
                          << expected.height;
        return ok;
    }

    // Next key or button event of the window, within a bounded wait.
    std::optional<XEvent> nextInput(Window w) {
        // Each poll drains every pending event, so events for other windows or of other types are
        // consumed and dropped. 20 is the wait limit handed to waitUntil.
        XEvent e;
        bool got = waitUntil(
            [&] {
                while (XPending(display)) {
                    XNextEvent(display, &e);
                    if (e.xany.window == w && (e.type == KeyPress || e.type == KeyRelease ||
                                               e.type == ButtonPress || e.type == ButtonRelease))
                        return true;
                }
                return false;
            },
            20);
        return got ? std::optional(e) : std::nullopt;
    }

    // The next key press of the window that is not a modifier key, as the application reads it.
    std::optional<std::pair<KeySym, unsigned>> nextKeyPress(Window w) {
        // Modifier presses are skipped. XLookupString applies the event's state, so Shift plus the
        // a key reads as XK_A, as an application would see it.
        while (auto e = nextInput(w)) {
            if (e->type != KeyPress) continue;
            char text[8];
            KeySym sym = NoSymbol;
            XLookupString(&e->xkey, text, sizeof text, &sym, nullptr);
            if (!IsModifierKey(sym)) return std::pair{sym, e->xkey.state};
        }
        return std::nullopt;
    }

    // XQueryKeymap fills 32 bytes, one bit per keycode. Keycode 50 is byte 6, bit 2.
    bool keyHeld(unsigned keycode) {
        char keys[32];
        XQueryKeymap(display, keys);
        return keys[keycode / 8] & (1 << (keycode % 8));
    }

    VirtualScheduler scheduler;
    std::unique_ptr<XTestKeySink> sink;
    std::unique_ptr<X11KeyLayout> layout;
    std::unique_ptr<DesktopActions> desktop;
    std::unique_ptr<LinuxEventPoster> events;
    std::unique_ptr<LinuxProcessLauncher> processes;
    std::unique_ptr<LinuxWorkspace> workspace;
    std::unique_ptr<X11WindowAccess> windows;
    FakeScriptRunner scripts;
    FakeBackgroundQueue background;
    std::unique_ptr<SystemActions> actions;
};

TEST_F(X11ActionsTest, ScreensComeFromTheServerInBottomLeftCoordinates) {
    auto screens = workspace->screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].frame, Rect(0, 0, width, height));
    EXPECT_EQ(screens[0].visibleFrame, Rect(0, 0, width, height));
    EXPECT_EQ(workspace->mainScreen(), screens[0]);
}

TEST_F(X11ActionsTest, SnapMovesAndResizesTheFocusedWindowsFrame) {
    Window w = makeWindow(300, 200, 240, 160);
    ASSERT_EQ(workspace->frontmostApplication(), ::getpid());
    ASSERT_TRUE(actions->snap(SystemActions::Snap::left));
    // Left half of the screen: x 0, half the width, the full height.
    frameBecomes(w, {0, 0, width / 2, height});
    ASSERT_TRUE(actions->snap(SystemActions::Snap::right));
    frameBecomes(w, {width / 2, 0, width / 2, height});
    ASSERT_TRUE(actions->snap(SystemActions::Snap::fill));
    frameBecomes(w, {0, 0, width, height});
    // The decorations stay inside the frame: the client is smaller by the frame extents.
    auto ext = cardinals(w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    ASSERT_EQ(ext.size(), 4u);
    XWindowAttributes a{};
    EXPECT_TRUE(waitUntil([&] {
        XGetWindowAttributes(display, w, &a);
        return a.width == width - ext[0] - ext[1] && a.height == height - ext[2] - ext[3];
    })) << "client "
        << a.width << "x" << a.height;
}

TEST_F(X11ActionsTest, SnapStaysOutOfPanelsAndLeavesMaximizedState) {
    // A dock reserving 40 pixels at the top of the screen.
    Window dock = XCreateSimpleWindow(display, root, 0, 0, width, 40, 0, 0, 0);
    Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
    // The strut values are left, right, top and bottom; 40 at the top.
    long strut[4] = {0, 0, 40, 0};
    XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(strut), 4);
    XMapWindow(display, dock);
    XSync(display, False);
    ASSERT_TRUE(waitUntil([&] {
        auto area = cardinals(root, "_NET_WORKAREA", XA_CARDINAL);
        // _NET_WORKAREA is x, y, width, height, so y becomes 40 once the window manager honours
        // the strut.
        return area.size() >= 4 && area[1] == 40;
    })) << "openbox did not take the dock's strut";
    // In bottom-left coordinates a top panel shortens the visible height but keeps its origin at
    // 0.
    EXPECT_EQ(workspace->screens().at(0).visibleFrame, Rect(0, 0, width, height - 40));

    Window w = makeWindow(100, 100, 300, 200);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    // In EWMH the value 1 means add the listed states.
    e.xclient.data.l[0] = 1; // add
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    e.xclient.data.l[2] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    // EWMH state requests go to the root window with these masks so the window manager receives
    // them.
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(display, False);
    ASSERT_TRUE(waitUntil([&] { return cardinals(w, "_NET_WM_STATE", XA_ATOM).size() >= 2; }));

    ASSERT_TRUE(actions->snap(SystemActions::Snap::right));
    // Measured in X's top-left coordinates, the snapped frame starts at y 40, just below the dock.
    frameBecomes(w, {width / 2, 40, width / 2, height - 40});
    EXPECT_TRUE(cardinals(w, "_NET_WM_STATE", XA_ATOM).empty()) << "the window is still maximized";
    XDestroyWindow(display, dock);
}

TEST_F(X11ActionsTest, SnapWithoutAFocusedWindowIsFalse) {
    // No window has been made, so nothing has focus.
    EXPECT_EQ(workspace->frontmostApplication(), std::nullopt);
    EXPECT_FALSE(actions->snap(SystemActions::Snap::fill));
}

TEST_F(X11ActionsTest, KeysReachTheFocusedWindowWithExactlyTheirModifiers) {
    Window w = makeWindow(50, 50, 200, 100, KeyPressMask | KeyReleaseMask);
    // These are X keycodes, which are the kernel codes 42 (left Shift) and 30 (A) plus 8.
    const unsigned shiftL = 42 + 8, a = 30 + 8;
    actions->press(KeyCombo(0, KeyCombo::shiftFlag, "⇧A"));
    struct Expect {
        int type;
        unsigned keycode;
        bool shiftState;
    };
    // Shift's own press does not yet carry ShiftMask because the state reflects the time before
    // the event. Every later event carries it, including Shift's release.
    for (Expect x : {Expect{KeyPress, shiftL, false}, Expect{KeyPress, a, true}, Expect{KeyRelease, a, true},
                     Expect{KeyRelease, shiftL, true}}) {
        auto e = nextInput(w);
        ASSERT_TRUE(e) << "no key event arrived";
        EXPECT_EQ(e->type, x.type);
        EXPECT_EQ(e->xkey.keycode, x.keycode);
        EXPECT_EQ((e->xkey.state & ShiftMask) != 0, x.shiftState);
    }
    // Fn has no X key: it is skipped without upsetting the connection.
    actions->press(KeyCombo(63, 0, "fn"));
    actions->press(KeyCombo(0, 0, "A"));
    auto e = nextInput(w);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->xkey.keycode, a);
    // The plain press carries none of the four modifiers.
    EXPECT_EQ(e->xkey.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask), 0u);
}

TEST_F(X11ActionsTest, ShortcutsThatMeanACharacterFollowTheServersLayout) {
    auto setxkbmap = Spawn::findExecutable("setxkbmap");
    if (!setxkbmap) GTEST_SKIP() << "setxkbmap is needed (scripts/deps.sh installs it)";
    Window w = makeWindow(50, 50, 200, 100, KeyPressMask | KeyReleaseMask);
    const unsigned mods = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
    struct Expect {
        KeyCombo combo;
        KeySym sym;
        unsigned state;
    };
    // Each shortcut must arrive as the keysym of its character, whichever key the current layout
    // puts that character on.
    const Expect shortcuts[] = {
        {KeyCombo(6, KeyCombo::commandFlag, "Undo"), XK_z, ControlMask},
        {KeyCombo(6, KeyCombo::commandFlag | KeyCombo::shiftFlag, "Redo"), XK_Z, ControlMask | ShiftMask},
        {KeyCombo(24, KeyCombo::commandFlag, "Zoom in"), XK_plus, ControlMask},
        {KeyCombo(27, KeyCombo::commandFlag, "Zoom out"), XK_minus, ControlMask},
    };
    // French AZERTY has Z where US has W and + on the Shift level of =; German QWERTZ has Z where
    // US has Y, and + and - on keys of their own.
    for (const char* name : {"fr", "de", "us"}) {
        SCOPED_TRACE(name);
        auto r = Spawn::run({*setxkbmap, "-display", displayName, name}, 10, false);
        ASSERT_TRUE(r && r->exited && r->status == 0) << "setxkbmap failed";
        for (const auto& x : shortcuts) {
            actions->press(x.combo);
            auto got = nextKeyPress(w);
            ASSERT_TRUE(got) << x.combo.display << ": no key arrived";
            EXPECT_EQ(got->first, x.sym) << x.combo.display << " arrived as " << XKeysymToString(got->first);
            // Shift may be added to reach the character's level; nothing else may be.
            EXPECT_EQ(got->second & mods & ~ShiftMask, x.state & ~ShiftMask) << x.combo.display;
            // Redo's capital Z can only be reached with Shift, so Shift must be present.
            if (x.sym == XK_Z) {
                EXPECT_TRUE(got->second & ShiftMask);
            }
        }
    }
    // A combination the system does not press itself is the key at its place on the keyboard.
    auto r = Spawn::run({*setxkbmap, "-display", displayName, "fr"}, 10, false);
    ASSERT_TRUE(r && r->exited && r->status == 0);
    // Uses controlFlag rather than commandFlag, so it is not one of the character shortcuts above.
    // Under fr the key at that position types w.
    actions->press(KeyCombo(6, KeyCombo::controlFlag, "⌃Z"));
    auto got = nextKeyPress(w);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->first, XK_w) << XKeysymToString(got->first);
}

TEST_F(X11ActionsTest, HeldModifiersDoNotLeakIntoPostedKeys) {
    Window w = makeWindow(50, 50, 200, 100, KeyPressMask | KeyReleaseMask);
    const unsigned shiftL = 42 + 8;
    // The user holds Shift.
    XTestFakeKeyEvent(display, shiftL, True, CurrentTime);
    XSync(display, False);
    ASSERT_TRUE(keyHeld(shiftL));

    actions->press(KeyCombo(0, 0, "A"));
    auto plain = nextKeyPress(w);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->first, XK_a) << XKeysymToString(plain->first);
    EXPECT_EQ(plain->second & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask), 0u);
    // The flags replace the held modifiers, they are not added to them.
    actions->press(KeyCombo(48, KeyCombo::controlFlag, "Next tab"));
    auto tab = nextKeyPress(w);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->first, XK_Tab);
    // Exactly Control: the held Shift was not added.
    EXPECT_EQ(tab->second & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask), unsigned(ControlMask));

    XSync(display, False);
    // Needs the round trip so the keymap query sees the state left after the posted keys.
    EXPECT_TRUE(keyHeld(shiftL)) << "Shift must be held again after the posted keys";
    // And it still acts: the user's next key is shifted.
    XTestFakeKeyEvent(display, 30 + 8, True, CurrentTime);
    XTestFakeKeyEvent(display, 30 + 8, False, CurrentTime);
    XTestFakeKeyEvent(display, shiftL, False, CurrentTime);
    XSync(display, False);
    auto typed = nextKeyPress(w);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->first, XK_A);
}

TEST_F(X11ActionsTest, MiddleClickAtThePointer) {
    Window w = makeWindow(100, 100, 200, 150, ButtonPressMask | ButtonReleaseMask);
    // Puts the pointer 50,40 inside the window, where the click must land.
    XWarpPointer(display, None, w, 0, 0, 0, 0, 50, 40);
    XSync(display, False);
    actions->middleClick();
    auto press = nextInput(w);
    ASSERT_TRUE(press);
    EXPECT_EQ(press->type, ButtonPress);
    // Button 2 is the middle button.
    EXPECT_EQ(press->xbutton.button, 2u);
    EXPECT_EQ(press->xbutton.x, 50);
    EXPECT_EQ(press->xbutton.y, 40);
    auto release = nextInput(w);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->type, ButtonRelease);
}

TEST_F(X11ActionsTest, TheDesktopStepperSwitchesDesktops) {
    // Yields -1 when the property is missing, which never matches a desktop.
    auto current = [&] {
        auto v = cardinals(root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
        return v.empty() ? -1L : v[0];
    };
    auto count = cardinals(root, "_NET_NUMBER_OF_DESKTOPS", XA_CARDINAL);
    ASSERT_FALSE(count.empty());
    // At least two desktops are needed to step between.
    ASSERT_GE(count[0], 2);
    const KeyCombo right(124, KeyCombo::controlFlag, "Desktop right"),
        left(123, KeyCombo::controlFlag, "Desktop left");
    actions->press(right);
    EXPECT_TRUE(waitUntil([&] { return current() == 1; })) << current();
    actions->press(left);
    EXPECT_TRUE(waitUntil([&] { return current() == 0; })) << current();
    // At the first desktop a step left stays there.
    actions->press(left);
    actions->press(right);
    EXPECT_TRUE(waitUntil([&] { return current() == 1; })) << current();
}

TEST_F(X11ActionsTest, ShowDesktopToggles) {
    // Counts as showing only when the property exists and is nonzero.
    auto showing = [&] {
        auto v = cardinals(root, "_NET_SHOWING_DESKTOP", XA_CARDINAL);
        return !v.empty() && v[0] != 0;
    };
    ASSERT_FALSE(showing());
    actions->showDesktop();
    EXPECT_TRUE(waitUntil(showing));
    actions->showDesktop();
    EXPECT_TRUE(waitUntil([&] { return !showing(); }));
}

} // namespace
} // namespace sorrelwick
