// SPDX-License-Identifier: GPL-3.0-or-later
// The tray item in a real panel's tray (tint2, XEmbed) on a private X server: the icon shows in
// the panel and a click on it opens the menu window hanging from it.

// Qt first: the X11 headers define macros (Bool, None, Status) that Qt's headers cannot take.
#include "QtWait.h"
#include "platform/linux/x11/X11TrayColors.h"
#include "platform/qt/QtScheduler.h"
#include "ui/app/MenuBarIcon.h"
#include "ui/app/MenuBarLabel.h"
#include "ui/app/MenuWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QStyle>
#include <QSystemTrayIcon>

#include "XServerFixture.h"

#include <X11/extensions/XTest.h>

#include <fstream>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace {

class TrayOnX : public XServerTest {
protected:
    void click(int x, int y, unsigned button = 1) {
        XTestFakeMotionEvent(display, 0, x, y, CurrentTime);
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XSync(display, False);
    }

    /// The screen's pixels in `area`.
    QImage shot(const QRect& area) {
        QImage out(area.size(), QImage::Format_RGB32);
        XImage* image = XGetImage(display, root, area.x(), area.y(), static_cast<unsigned>(area.width()),
                                  static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
        if (!image) return {};
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                out.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xff000000u);
        XDestroyImage(image);
        return out;
    }

    /// Pixels of the icon's slot that stand out from the panel around it (3:1 or more), and that
    /// panel colour: the median of a ring just outside the slot.
    std::pair<int, QColor> standingOut(const QRect& item) {
        const QRect ring = item.adjusted(-3, -3, 3, 3).intersected(QRect(0, 0, width, height));
        const QImage picture = shot(ring);
        std::vector<QColor> around;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (!item.contains(ring.topLeft() + QPoint(x, y))) around.push_back(picture.pixelColor(x, y));
        if (around.empty()) return {0, {}};
        std::nth_element(around.begin(), around.begin() + static_cast<std::ptrdiff_t>(around.size() / 2),
                         around.end(),
                         [](const QColor& a, const QColor& b) { return a.lightness() < b.lightness(); });
        const QColor ground = around[around.size() / 2];
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (item.contains(ring.topLeft() + QPoint(x, y)) &&
                    MenuBarIcon::contrast(picture.pixelColor(x, y), ground) >= 3.0)
                    ++count;
        return {count, ground};
    }

    /// Waits until the icon has docked in a 32-pixel panel along the top or the bottom and the
    /// panel has done laying it out; its place on the screen, or an empty rectangle. The tray
    /// first reports the slot it embeds the icon in, then moves and resizes it: a click made in
    /// between can land on no window at all.
    QRect docked(MenuBarLabel& label, bool bottom = false) {
        QRect item, last;
        QElapsedTimer still;
        const bool in = processUntil(
            [&] {
                item = label.trayIcon()->geometry();
                const bool inPanel =
                    item.isValid() && item.width() > 0 &&
                    (bottom ? item.top() >= height - 32 : item.top() >= 0 && item.bottom() < 32);
                if (!inPanel || item != last) {
                    last = item;
                    still.start();
                    return false;
                }
                return still.elapsed() >= 500;
            },
            10);
        return in ? item : QRect();
    }

    /// Clicks the icon until the menu window shows. A loaded machine may still be mapping the
    /// docked icon when the first click comes; each try waits long enough that a late answer to
    /// the one before is seen first.
    bool clickOpens(MenuBarLabel& label, const QRect& item, unsigned button = 1) {
        const auto shown = [&] { return label.menuWindow() && label.menuWindow()->isVisible(); };
        for (int attempt = 0; attempt < 4; ++attempt) {
            click(item.center().x(), item.center().y(), button);
            if (processUntil(shown, 4)) return true;
        }
        return false;
    }

    std::unique_ptr<QApplication> app() {
        static int argc = 1;
        static char name[] = "tray";
        static char* argv[] = {name, nullptr};
        return std::make_unique<QApplication>(argc, argv);
    }
};

/// A menu view that grows and shrinks as the menu's pages do.
QWidget* growingMenu() {
    auto* view = new QLabel(QStringLiteral("menu"));
    view->setObjectName(QStringLiteral("menu"));
    view->setFixedSize(240, 160);
    return view;
}

} // namespace

TEST_F(TrayOnX, TheIconSitsInThePanelAndAClickOpensTheMenuWindowBelowIt) {
    if (!startPanel()) GTEST_SKIP() << "tint2 is needed (scripts/deps.sh installs it)";

    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    ScopedEnv displayEnv("DISPLAY", displayName);
    int argc = 1;
    char name[] = "tray";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    {
        MenuBarLabel label([] {
            auto* view = new QLabel(QStringLiteral("menu"));
            view->setFixedSize(240, 160);
            return view;
        });
        ASSERT_TRUE(label.install());
        ASSERT_TRUE(label.inTray());

        // Docked: the tray reports where the icon sits, inside the 32-pixel panel at the top.
        const QRect item = docked(label);
        ASSERT_TRUE(item.isValid()) << "the icon never docked";

        // The drawn shapes show there: dark pixels on the light panel.
        int dark = 0;
        processUntil(
            [&] {
                auto shot = std::unique_ptr<XImage, int (*)(XImage*)>(
                    XGetImage(display, root, item.x(), item.y(), static_cast<unsigned>(item.width()),
                              static_cast<unsigned>(item.height()), AllPlanes, ZPixmap),
                    +[](XImage* i) { return XDestroyImage(i); });
                dark = 0;
                for (int y = 0; shot && y < item.height(); ++y)
                    for (int x = 0; x < item.width(); ++x)
                        dark += (XGetPixel(shot.get(), x, y) & 0xff) < 0x60;
                return dark > 20;
            },
            5);
        EXPECT_GT(dark, 20) << "no icon drawn in the tray slot";

        ASSERT_TRUE(clickOpens(label, item)) << "the click did not open the menu window";
        QWidget* menu = label.menuWindow();
        EXPECT_TRUE(menu->windowFlags().testFlag(Qt::FramelessWindowHint));
        // Hanging from the item: just below the panel, centred on the icon where the screen allows.
        ASSERT_TRUE(processUntil([&] { return menu->geometry().top() > item.bottom(); }, 5));
        EXPECT_LE(menu->geometry().top(), item.bottom() + 40);
        EXPECT_NEAR(menu->geometry().center().x(),
                    std::clamp(item.center().x(), menu->width() / 2, width - menu->width() / 2), 3);
    }
}

TEST_F(TrayOnX, APanelStartedAfterTheProgramStillGetsTheIcon) {
    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    ScopedEnv displayEnv("DISPLAY", displayName);
    int argc = 1;
    char name[] = "tray";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    {
        MenuBarLabel label([] { return new QLabel(QStringLiteral("menu")); });
        if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "a tray is already there";
        EXPECT_FALSE(label.install());
        EXPECT_FALSE(label.inTray());
        ASSERT_NE(label.trayIcon(), nullptr) << "made all the same, to dock when a tray comes";
        if (!startPanel()) GTEST_SKIP() << "tint2 is needed (scripts/deps.sh installs it)";
        EXPECT_TRUE(processUntil(
            [&] {
                const QRect item = label.trayIcon()->geometry();
                return label.inTray() && item.isValid() && item.width() > 0 && item.bottom() < 32;
            },
            10))
            << "the icon never docked in the late panel";
    }
}

TEST_F(TrayOnX, TheIconStandsOutOnTint2sDefaultDarkPanelAndOnALightOne) {
    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    ScopedEnv displayEnv("DISPLAY", displayName);
    struct Case {
        const char* name;
        bool dark;
    };
    for (const Case& c : {Case{"tint2's default panel", true}, Case{"a light panel", false}}) {
        SCOPED_TRACE(c.name);
        if (c.dark ? !startDefaultPanel() : !startPanel("#eeeeee")) GTEST_SKIP() << "tint2 is needed";
        auto application = app();
        // The desktop's palette says nothing of the panel: it is light here, whatever the panel.
        QApplication::setPalette(QApplication::style()->standardPalette());
        auto colors = X11TrayColors::open(displayName);
        ASSERT_NE(colors, nullptr);
        QtScheduler scheduler;
        MenuBarLabel label(growingMenu);
        label.setTrayColors(colors.get(), scheduler);
        label.install();
        const QRect item = docked(label, c.dark);
        ASSERT_TRUE(item.isValid()) << "the icon never docked";
        // The panel paints itself and the icon is tinted for it a moment after docking.
        std::pair<int, QColor> seen;
        EXPECT_TRUE(processUntil(
            [&] {
                seen = standingOut(item);
                return seen.first > 30 && (seen.second.lightness() < 128) == c.dark &&
                       (label.iconColor().lightness() > 128) == c.dark;
            },
            10))
            << seen.first << " pixels stand out from the panel's " << seen.second.name().toStdString()
            << "; the icon is " << label.iconColor().name().toStdString();
        stopPanel();
    }
}

// The tray's windows say when to look: a panel that comes back in another colour (a new tray
// manager, a new place for the icon) is followed by no timer, only by what it reports.
TEST_F(TrayOnX, APanelThatComesBackInAnotherColourRetintsTheIcon) {
    if (!startPanel("#eeeeee")) GTEST_SKIP() << "tint2 is needed (scripts/deps.sh installs it)";
    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    ScopedEnv displayEnv("DISPLAY", displayName);
    auto application = app();
    QApplication::setPalette(QApplication::style()->standardPalette());
    auto colors = X11TrayColors::open(displayName);
    ASSERT_NE(colors, nullptr);
    QtScheduler scheduler;
    MenuBarLabel label(growingMenu);
    label.setTrayColors(colors.get(), scheduler);
    label.install();
    ASSERT_TRUE(docked(label).isValid());
    ASSERT_TRUE(processUntil([&] { return label.iconColor().lightness() < 128; }, 10))
        << "dark on the light panel: " << label.iconColor().name().toStdString();

    stopPanel();
    ASSERT_TRUE(startPanel("#202020"));
    const QRect item = docked(label);
    ASSERT_TRUE(item.isValid()) << "docked again in the new panel";
    std::pair<int, QColor> seen;
    EXPECT_TRUE(processUntil(
        [&] {
            seen = standingOut(item);
            return label.iconColor().lightness() > 128 && seen.first > 30 && seen.second.lightness() < 128;
        },
        10))
        << "the icon is " << label.iconColor().name().toStdString() << "; " << seen.first
        << " pixels stand out from the panel's " << seen.second.name().toStdString();
}

namespace {

/// A tray of the test's own, so that it decides when and where the icon goes: it owns the tray
/// selection, embeds the icon it is asked to dock into a slot window of its choosing, and moves it
/// as it likes, with no word to anyone else.
class OwnTray {
public:
    OwnTray(Display* d, Window root) : d_(d), root_(root) {
        manager_ = XCreateSimpleWindow(d_, root_, -10, -10, 1, 1, 0, 0, 0);
        const Atom selection = XInternAtom(d_, "_NET_SYSTEM_TRAY_S0", False);
        XSetSelectionOwner(d_, selection, manager_, CurrentTime);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = root_;
        e.xclient.message_type = XInternAtom(d_, "MANAGER", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = CurrentTime;
        e.xclient.data.l[1] = static_cast<long>(selection);
        e.xclient.data.l[2] = static_cast<long>(manager_);
        XSendEvent(d_, root_, False, StructureNotifyMask, &e);
        XSync(d_, False);
    }

    /// An unmanaged window in one colour.
    Window area(Window parent, int x, int y, int w, int h, unsigned long colour) {
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = colour;
        Window win =
            XCreateWindow(d_, parent, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
        XMapRaised(d_, win);
        XSync(d_, False);
        return win;
    }

    /// The window a dock request has named; none yet.
    Window requested() {
        XEvent e;
        const Atom opcode = XInternAtom(d_, "_NET_SYSTEM_TRAY_OPCODE", False);
        while (XCheckTypedWindowEvent(d_, manager_, ClientMessage, &e))
            if (e.xclient.message_type == opcode && e.xclient.data.l[1] == 0)
                icon_ = static_cast<Window>(e.xclient.data.l[2]);
        return icon_;
    }

    /// Puts the icon into `slot` and tells it so, as XEmbed has it.
    void embed(Window slot) {
        XReparentWindow(d_, icon_, slot, 0, 0);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = icon_;
        e.xclient.message_type = XInternAtom(d_, "_XEMBED", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = CurrentTime;
        e.xclient.data.l[1] = 0; // XEMBED_EMBEDDED_NOTIFY
        e.xclient.data.l[3] = static_cast<long>(slot);
        XSendEvent(d_, icon_, False, NoEventMask, &e);
        XMapWindow(d_, icon_);
        XSync(d_, False);
    }

private:
    Display* d_;
    Window root_;
    Window manager_ = 0;
    Window icon_ = 0;
};

} // namespace

// What the tray does with the icon is all the icon goes by: moved over another colour, or put into
// another panel, long after it docked, it is tinted for its new place, though the tray said
// nothing else.
TEST_F(TrayOnX, AnIconTheTrayMovesOrPutsIntoAnotherPanelIsTintedForItsNewPlace) {
    OwnTray tray(display, root);
    const unsigned long light = 0xeeeeee, dark = 0x202020;
    // A dark panel along the top with a light left half; another dark one along the bottom.
    const Window top = tray.area(root, 0, 0, width, 32, dark);
    tray.area(top, 0, 0, width / 2, 32, light);
    const Window slot = tray.area(top, 700, 5, 22, 22, dark);
    const Window bottom = tray.area(root, 0, height - 32, width, 32, dark);
    const Window otherSlot = tray.area(bottom, 300, 5, 22, 22, dark);

    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    ScopedEnv displayEnv("DISPLAY", displayName);
    auto application = app();
    // The palette's guess would be a dark icon.
    QApplication::setPalette(QApplication::style()->standardPalette());
    auto colors = X11TrayColors::open(displayName);
    ASSERT_NE(colors, nullptr);
    QtScheduler scheduler;
    MenuBarLabel label(growingMenu);
    label.setTrayColors(colors.get(), scheduler);
    label.install();
    ASSERT_TRUE(processUntil([&] { return tray.requested() != 0; }, 10)) << "no dock request";

    const auto tintedFor = [&](bool darkPanel, const QPoint& at) {
        return processUntil(
            [&] {
                const QRect item = label.trayIcon()->geometry();
                return item.topLeft() == at && (label.iconColor().lightness() > 128) == darkPanel;
            },
            10);
    };
    // Each change below comes once the reads after the one before are over: only the tray's own
    // report of it can lead to a look at the panel.
    const auto settled = [&] { return processUntil([&] { return !label.readingTray(); }, 20); };
    tray.embed(slot);
    EXPECT_TRUE(tintedFor(true, QPoint(700, 5)))
        << "light on the dark panel: the icon is " << label.iconColor().name().toStdString();
    ASSERT_TRUE(settled());

    XMoveWindow(display, slot, 100, 5); // laid out again, over the light half
    XSync(display, False);
    EXPECT_TRUE(tintedFor(false, QPoint(100, 5)))
        << "dark on the light half: the icon is " << label.iconColor().name().toStdString();
    ASSERT_TRUE(settled());

    tray.embed(otherSlot);
    EXPECT_TRUE(tintedFor(true, QPoint(300, height - 27)))
        << "light on the dark bottom panel: the icon is " << label.iconColor().name().toStdString();
}

TEST_F(TrayOnX, TheTraysColourHintWinsAndAChangeOfItRetintsTheIcon) {
    if (!startPanel("#202020")) GTEST_SKIP() << "tint2 is needed (scripts/deps.sh installs it)";
    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    ScopedEnv displayEnv("DISPLAY", displayName);
    auto application = app();
    auto colors = X11TrayColors::open(displayName);
    ASSERT_NE(colors, nullptr);
    QtScheduler scheduler;
    MenuBarLabel label(growingMenu);
    label.setTrayColors(colors.get(), scheduler);
    label.install();
    ASSERT_TRUE(docked(label).isValid());
    ASSERT_TRUE(processUntil([&] { return label.iconColor() == QColor(Qt::white); }, 10))
        << "light on the dark panel: " << label.iconColor().name().toStdString();

    // The tray asks for orange, as a panel with a colour hint does.
    const Window manager = XGetSelectionOwner(display, XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False));
    ASSERT_NE(manager, static_cast<Window>(None));
    long hint[12] = {0xffff, 0x9999, 0x0000, 0xffff, 0, 0, 0xffff, 0xffff, 0, 0, 0xffff, 0};
    XChangeProperty(display, manager, XInternAtom(display, "_NET_SYSTEM_TRAY_COLORS", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(hint), 12);
    XSync(display, False);
    EXPECT_TRUE(processUntil([&] { return label.iconColor() == QColor(0xff, 0x99, 0x00); }, 10))
        << label.iconColor().name().toStdString();
}

// A frameless pop-up casts no shadow without a compositor: the menu window then draws its own
// edge; with one it leaves that to the compositor. Asked each time it opens.
TEST_F(TrayOnX, WithoutACompositorTheMenuWindowDrawsAnEdgeAndWithOneItDoesNot) {
    if (!startPanel()) GTEST_SKIP() << "tint2 is needed (scripts/deps.sh installs it)";
    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    ScopedEnv displayEnv("DISPLAY", displayName);
    auto application = app();
    MenuBarLabel label(growingMenu);
    label.install();
    const QRect item = docked(label);
    ASSERT_TRUE(item.isValid());

    // The contrast between the window's outermost column and the one just inside, on screen.
    const auto edgeContrast = [&](const QRect& g) {
        const QImage picture = shot(g);
        const int y = picture.height() / 2;
        return MenuBarIcon::contrast(picture.pixelColor(0, y), picture.pixelColor(3, y));
    };
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "with a compositor" : "without one");
        if (composited && !startCompositor()) GTEST_SKIP() << "picom is needed (scripts/deps.sh installs it)";
        ASSERT_TRUE(clickOpens(label, item));
        auto* window = dynamic_cast<MenuWindow*>(label.menuWindow());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->hasEdge(), !composited);
        double contrast = 0;
        EXPECT_TRUE(processUntil(
            [&] {
                contrast = edgeContrast(window->geometry());
                return composited ? contrast < 1.05 : contrast > 1.5;
            },
            5))
            << "edge to inside " << contrast;
        label.hideMenu();
        ASSERT_TRUE(processUntil([&] { return !label.menuWindow(); }, 5));
    }
}

TEST_F(TrayOnX, ARightClickOpensTheSameMenuWindow) {
    if (!startPanel()) GTEST_SKIP() << "tint2 is needed (scripts/deps.sh installs it)";
    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    ScopedEnv displayEnv("DISPLAY", displayName);
    auto application = app();
    MenuBarLabel label(growingMenu);
    label.install();
    const QRect item = docked(label);
    ASSERT_TRUE(item.isValid());
    ASSERT_TRUE(clickOpens(label, item, 3)) << "the right click did not open the menu window";
    EXPECT_NE(label.menuWindow()->findChild<QLabel*>(QStringLiteral("menu")), nullptr);
    EXPECT_TRUE(label.menuWindow()->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(TrayOnX, OnABottomPanelTheMenuKeepsItsBottomEdgeAboveTheIconAsItGrowsAndShrinks) {
    if (!startPanel("#dddddd", true)) GTEST_SKIP() << "tint2 is needed (scripts/deps.sh installs it)";
    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    ScopedEnv displayEnv("DISPLAY", displayName);
    auto application = app();
    MenuBarLabel label(growingMenu);
    label.install();
    const QRect item = docked(label, true);
    ASSERT_TRUE(item.isValid()) << "docked in the bottom panel";
    ASSERT_TRUE(clickOpens(label, item));
    auto* window = dynamic_cast<MenuWindow*>(label.menuWindow());
    ASSERT_NE(window, nullptr);
    auto* view = window->findChild<QLabel*>(QStringLiteral("menu"));
    ASSERT_NE(view, nullptr);
    const int edges = window->hasEdge() ? 2 : 0; // no compositor here: the window draws its edge

    // Its first page, a taller one (a second page with more lines), and back.
    for (int viewHeight : {160, 520, 160}) {
        view->setFixedSize(240, viewHeight);
        EXPECT_TRUE(processUntil(
            [&] {
                const QRect g = window->geometry();
                return g.height() == viewHeight + edges && g.bottom() < item.top() &&
                       g.bottom() >= item.top() - 12;
            },
            5))
            << viewHeight << ": at " << window->geometry().y() << "+" << window->geometry().height()
            << ", the icon at " << item.top();
        const QRect g = window->geometry();
        EXPECT_TRUE(QRect(0, 0, width, height - 32).contains(g)) << "inside the screen, off the panel";
    }
}
