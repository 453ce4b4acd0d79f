// SPDX-License-Identifier: GPL-3.0-or-later
// The overlays' real windows on a private X server with a compositor: where they land, that
// clicks pass through them and that they never take the focus.

// Qt first: the X11 headers define macros (Bool, None, Status) that Qt's headers cannot take.
#include "QtWait.h"
#include "overlays/EdgeGlow.h"
#include "overlays/EyeBreak.h"
#include "overlays/HUDController.h"
#include "platform/qt/QtScheduler.h"
#include "platform/qt/QtScreens.h"
#include "ui/overlays/BreakWindow.h"
#include "ui/overlays/GlowWindow.h"
#include "ui/overlays/HUDPanel.h"
#include "ui/overlays/Symbols.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include "XServerFixture.h"

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace {

struct Pixel {
    int r, g, b;
    int luma() const { return (r * 3 + g * 6 + b) / 10; }
    bool bluish() const { return b > r + 40 && b > 150; }
};

class OverlaysOnX : public XServerTest {
protected:
    Pixel at(XImage* image, int x, int y) {
        const unsigned long p = XGetPixel(image, x, y);
        return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                static_cast<int>(p & 0xff)};
    }

    std::unique_ptr<XImage, int (*)(XImage*)> screenshot() {
        XSync(display, False);
        return {XGetImage(display, root, 0, 0, width, height, AllPlanes, ZPixmap),
                +[](XImage* i) { return XDestroyImage(i); }};
    }

    Window focused() {
        Window w = 0;
        int revert = 0;
        XGetInputFocus(display, &w, &revert);
        return w;
    }
    long active() {
        auto a = cardinals(root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return a.empty() ? 0 : a[0];
    }

    /// Clicks at a point of the screen; true when `window` got the press.
    bool clickReaches(Window window, int x, int y) {
        XEvent e;
        while (XCheckWindowEvent(display, window, ButtonPressMask, &e)) {
        }
        XTestFakeMotionEvent(display, 0, x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
        bool got = false;
        waitUntil([&] {
            while (XCheckWindowEvent(display, window, ButtonPressMask, &e))
                got = got || (e.xbutton.x_root == x && e.xbutton.y_root == y);
            return got;
        });
        return got;
    }
};

} // namespace

TEST_F(OverlaysOnX, TheLevelHUDAndTheGlowLandWherePlacedLetClicksThroughAndTakeNoFocus) {
    const bool composited = startCompositor();
    if (!composited) std::fprintf(stderr, "picom did not start: checking without translucency\n");

    // A white window under everything, managed and focused, that hears clicks.
    const Window below = makeWindow(480, 80, 520, 600, ButtonPressMask);
    const Window focusBefore = focused();
    const long activeBefore = active();
    ASSERT_EQ(static_cast<Window>(activeBefore), below);

    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    ScopedEnv displayEnv("DISPLAY", displayName);
    int argc = 1;
    char name[] = "overlays";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    Symbols::loadFont();
    {
        QtScheduler scheduler;
        QtScreens screens;
        ASSERT_EQ(screens.screens().size(), 1u);
        ASSERT_EQ(screens.screens()[0].visibleFrame, Rect(0, 0, width, height))
            << "no panels on this desktop";

        HUDPanel panel;
        HUDController hud(panel, screens, scheduler);
        panel.attach(hud.model());
        GlowWindow glowWindow;
        EdgeGlow glow(glowWindow, screens, scheduler);

        // The HUD alone first: without a compositor the glow's clear parts would hide it.
        hud.show(HUDKind::level(EdgeControl::volume, 0.5f, false, false, true), 60);
        ASSERT_TRUE(processUntil([&] { return !panel.fading(); }));

        // The meter: 64 x 240, 28 from the right edge, centred vertically: x 908...971, y 230...469.
        const int row = 300, column = 920;
        auto dark = [](Pixel p) { return p.luma() < 110; };
        int left = -1, right = -1, top = -1, bottom = -1;
        std::array<int, 4> previous{};
        ASSERT_TRUE(processUntil([&] {
            auto shot = screenshot();
            left = right = top = bottom = -1;
            for (int x = 850; x < width; ++x)
                if (dark(at(shot.get(), x, row))) right = x, left = left < 0 ? x : left;
            for (int y = 150; y < 550; ++y)
                if (dark(at(shot.get(), column, y))) bottom = y, top = top < 0 ? y : top;
            // Settled once two pictures in a row agree.
            const std::array<int, 4> now{left, right, top, bottom};
            const bool settled = left >= 0 && top >= 0 && now == previous;
            previous = now;
            return settled;
        })) << "the HUD never showed";
        EXPECT_NEAR(left, 908, 2);
        EXPECT_NEAR(right, 971, 2);
        EXPECT_NEAR(top, 231, 3);
        EXPECT_NEAR(bottom, 469, 3);

        glow.track(PadEdge::right, 0.15f, EdgeGlow::volume);
        ASSERT_TRUE(processUntil([&] { return !glowWindow.animating(); }));
        const int finger = height - static_cast<int>(0.15 * height);
        ASSERT_TRUE(processUntil([&] {
            auto shot = screenshot();
            return at(shot.get(), width - 3, finger).bluish() &&
                   (!composited || at(shot.get(), width - 3, 150).luma() > 240);
        })) << "the glow never showed";

        auto shot = screenshot();
        if (shot->bits_per_pixel == 32) {
            const QImage picture(reinterpret_cast<const uchar*>(shot->data), width, height,
                                 shot->bytes_per_line, QImage::Format_RGB32);
            QDir().mkpath(QStringLiteral(SORRELWICK_SNAPSHOT_DIR));
            picture.save(QStringLiteral(SORRELWICK_SNAPSHOT_DIR "/x11-root.png"));
        }
        // The glow: the bright line 2 inside the right edge at the finger's height (15 % up).
        EXPECT_TRUE(at(shot.get(), width - 3, finger).bluish());
        EXPECT_TRUE(at(shot.get(), width - 40, finger).bluish()) << "the soft glow around it";
        if (composited) {
            const Pixel body = at(shot.get(), column, row);
            EXPECT_GT(body.luma(), 35) << "the white window shows a little through the panel";
            EXPECT_GT(at(shot.get(), 909, 231).luma(), 200) << "rounded corners let the window through";
            const Pixel away = at(shot.get(), width - 3, 150);
            EXPECT_GT(away.luma(), 240) << "the glow's window is clear away from the finger";
        }

        EXPECT_TRUE(clickReaches(below, 940, 300)) << "a click on the HUD reaches the window below";
        EXPECT_TRUE(clickReaches(below, width - 3, finger)) << "a click on the glow reaches the window below";
        QCoreApplication::processEvents();
        EXPECT_EQ(focused(), focusBefore) << "the overlays never take the focus";
        EXPECT_EQ(active(), activeBefore);
        EXPECT_EQ(QApplication::activeWindow(), nullptr);
    }
    QCoreApplication::processEvents();
}

// Compositors commonly draw shadows (picom with its shadows on): a window as wide as the glow's
// band would cast a grey line along the whole screen edge, and the level display's rectangle a
// grey frame around its rounded card.
TEST_F(OverlaysOnX, WithPicomsShadowsOnNothingGreyShowsBesideTheGlowOrAroundTheHUD) {
    if (!startCompositor(true)) GTEST_SKIP() << "picom is needed (scripts/deps.sh installs it)";
    // White under everything: a shadow would show on it as grey.
    makeWindow(0, 0, width, height);

    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    ScopedEnv displayEnv("DISPLAY", displayName);
    int argc = 1;
    char name[] = "overlays";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    Symbols::loadFont();
    {
        QtScheduler scheduler;
        QtScreens screens;
        HUDPanel panel;
        HUDController hud(panel, screens, scheduler);
        panel.attach(hud.model());
        GlowWindow glowWindow;
        EdgeGlow glow(glowWindow, screens, scheduler);

        // The meter on the left (x 28...91, y 230...469) and the glow on the right edge: its
        // window is the 110 pixels along it, lit only around the finger, halfway up.
        hud.show(HUDKind::level(EdgeControl::volume, 0.5f, false, false, false), 60);
        glow.track(PadEdge::right, 0.5f, EdgeGlow::volume);
        ASSERT_TRUE(processUntil([&] { return !glowWindow.animating() && !panel.fading(); }));
        const auto glowId = static_cast<Window>(glowWindow.window().winId());
        const auto hudId = static_cast<Window>(panel.window().winId());
        for (Window w : {glowId, hudId}) {
            EXPECT_EQ(cardinals(w, "_COMPTON_SHADOW", XA_CARDINAL), std::vector<long>{0});
            const auto types = cardinals(w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
            ASSERT_FALSE(types.empty());
            EXPECT_EQ(static_cast<Atom>(types[0]), XInternAtom(display, "_NET_WM_WINDOW_TYPE_DND", False));
        }

        // Grey pixels (a shadow) in a band of the screen.
        auto grey = [&](XImage* shot, int x0, int y0, int x1, int y1) {
            int count = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    count += at(shot, x, y).luma() < 235;
            return count;
        };
        const int glowLeft = width - 110;
        const bool shown = processUntil([&] {
            auto shot = screenshot();
            return at(shot.get(), width - 3, height / 2).bluish() &&
                   at(shot.get(), 38, 350).luma() < 110; // the meter's dark card
        });
        auto shot = screenshot();
        if (shot->bits_per_pixel == 32) {
            const QImage picture(reinterpret_cast<const uchar*>(shot->data), width, height,
                                 shot->bytes_per_line, QImage::Format_RGB32);
            QDir().mkpath(QStringLiteral(SORRELWICK_SNAPSHOT_DIR));
            picture.save(QStringLiteral(SORRELWICK_SNAPSHOT_DIR "/x11-shadows.png"));
        }
        ASSERT_TRUE(shown) << "the overlays never showed";
        // Beside the glow's window, all along the edge; and in it, away from the light.
        EXPECT_EQ(grey(shot.get(), glowLeft - 40, 40, glowLeft, height - 40), 0)
            << "a shadow beside the glow";
        EXPECT_EQ(grey(shot.get(), glowLeft, 40, width, 150), 0) << "a shadow under the glow's clear part";
        // Around the meter's card, and in its see-through corners.
        EXPECT_EQ(grey(shot.get(), 3, 200, 27, 500), 0) << "a shadow left of the HUD";
        EXPECT_EQ(grey(shot.get(), 93, 200, 140, 500), 0) << "a shadow right of the HUD";
        EXPECT_EQ(grey(shot.get(), 28, 195, 92, 229), 0) << "a shadow above the HUD";
        EXPECT_EQ(grey(shot.get(), 28, 471, 92, 505), 0) << "a shadow below the HUD";
        EXPECT_GT(at(shot.get(), 29, 231).luma(), 200) << "the card's corner lets the white through";
        glow.hideNow();
    }
    QCoreApplication::processEvents();
}

// The overlays float in one layer, where the window raised last would be on top: the glow must stay
// under the level display, and both under an eye break, whatever order they come in.
TEST_F(OverlaysOnX, TheGlowStaysUnderTheHUDAndBothUnderAnEyeBreak) {
    startCompositor(); // with or without one, the order is the same
    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    ScopedEnv displayEnv("DISPLAY", displayName);
    int argc = 1;
    char name[] = "overlays";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    Symbols::loadFont();
    {
        QtScheduler scheduler;
        QtScreens screens;
        HUDPanel panel;
        HUDController hud(panel, screens, scheduler);
        panel.attach(hud.model());
        GlowWindow glowWindow;
        EdgeGlow glow(glowWindow, screens, scheduler);

        // Bottom to top, the positions of the three windows among the root's children.
        auto order = [&](Window glowId, Window hudId, Window breakId) {
            XSync(display, False);
            Window rootBack = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            std::vector<Window> stack;
            if (XQueryTree(display, root, &rootBack, &parent, &children, &count)) {
                stack.assign(children, children + count);
                XFree(children);
            }
            auto at = [&](Window w) {
                const auto it = std::find(stack.begin(), stack.end(), w);
                return it == stack.end() ? -1 : static_cast<int>(it - stack.begin());
            };
            return std::array<int, 3>{at(glowId), at(hudId), at(breakId)};
        };
        const HUDKind level = HUDKind::level(EdgeControl::volume, 0.5f, false, false, true);

        hud.show(level, 60);
        glow.track(PadEdge::right, 0.5f, EdgeGlow::volume); // raised after the HUD
        const auto glowId = static_cast<Window>(glowWindow.window().winId());
        const auto hudId = static_cast<Window>(panel.window().winId());
        ASSERT_TRUE(processUntil([&] { return !glowWindow.animating() && !panel.fading(); }));
        auto first = order(glowId, hudId, 0);
        ASSERT_GE(first[0], 0);
        EXPECT_LT(first[0], first[1]) << "the glow under the HUD";

        hud.hide(); // so that the next request brings the panel in front again
        ASSERT_TRUE(processUntil([&] { return !panel.window().isVisible(); }));
        BreakWindow eyeBreak(EyeBreak::shared(), QRect(0, 0, width, height), false, QImage());
        eyeBreak.show(false);
        const auto breakId = static_cast<Window>(eyeBreak.winId());
        EXPECT_EQ(cardinals(breakId, "_COMPTON_SHADOW", XA_CARDINAL), std::vector<long>{0})
            << "a screen-sized window would shade the next screen's edge";
        hud.show(HUDKind::media("playpause.fill", "Play / Pause", ""), 60); // shown during the break
        glow.pulse(GlowSpot::edge(PadEdge::bottom), EdgeGlow::media, 0.5f);
        ASSERT_TRUE(processUntil([&] { return !panel.fading(); }));
        const auto during = order(glowId, hudId, breakId);
        ASSERT_GE(during[0], 0);
        EXPECT_LT(during[0], during[1]) << "the glow under the HUD";
        EXPECT_LT(during[1], during[2]) << "the HUD under the break";
        eyeBreak.orderOut();
        glow.hideNow();
    }
    QCoreApplication::processEvents();
}
