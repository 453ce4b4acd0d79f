// SPDX-License-Identifier: GPL-3.0-or-later
// The settings and welcome window slots, the tray icon's drawing, the menu window's placement and
// the appearance palettes, offscreen.

#include "core/VirtualScheduler.h"
#include "platform/linux/x11/X11TrayColors.h"
#include "ui/app/AppearancePalette.h"
#include "ui/app/MenuBarIcon.h"
#include "ui/app/MenuBarLabel.h"
#include "ui/app/MenuWindow.h"
#include "ui/app/Windows.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

using namespace sorrelwick;

namespace {

class WindowSlots : public ::testing::Test {
protected:
    // The view is a label with a minimum size of 200 × 120, the size the settings window is later
    // expected to take.
    QWidget* root(const char* text) {
        auto* label = new QLabel(QString::fromUtf8(text));
        label->setMinimumSize(200, 120);
        return label;
    }

    VirtualScheduler scheduler;
    int settingsBuilt = 0;
    int welcomeBuilt = 0;
    int welcomed = 0;
    // The welcome builder stores the completion callback here, so a test can press the finishing
    // button without building a real welcome view.
    std::function<void()> finish; // the welcome view's finishing button
    // Windows takes the settings builder, the welcome builder (which receives its done callback),
    // the action to run once the welcome is finished, and the scheduler on which it queues the
    // cleanup after a close.
    Windows windows{[this] {
                        ++settingsBuilt;
                        return root("settings");
                    },
                    [this](std::function<void()> onDone) {
                        ++welcomeBuilt;
                        finish = std::move(onDone);
                        return root("welcome");
                    },
                    [this] { ++welcomed; }, scheduler};
};

} // namespace

// A second showSettings restores the existing minimised window rather than building another, so
// the builder runs once.
TEST_F(WindowSlots, SettingsTwiceGivesOneWindowBroughtForward) {
    windows.showSettings();
    QWidget* first = windows.settings();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Sorrelwick Settings"));
    EXPECT_TRUE(first->isWindow());
    EXPECT_FALSE(first->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(first->minimumSize(), first->maximumSize()) << "sized by its view, not resizable";
    EXPECT_EQ(first->size(), QSize(200, 120));

    first->showMinimized();
    windows.showSettings();
    EXPECT_EQ(windows.settings(), first);
    EXPECT_EQ(settingsBuilt, 1);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isMinimized());
}

TEST_F(WindowSlots, ClosingDropsTheWindowOnTheNextTurnAndReopeningBuildsAFreshOne) {
    windows.showSettings();
    QPointer<QWidget> first = windows.settings();
    // close() reports that the window accepted closing; its release waits for the scheduler.
    ASSERT_TRUE(first->close());
    // Still there until the queue turns.
    EXPECT_EQ(windows.settings(), first.data());
    // advance(0) runs work queued for the next turn with no time passing, and that is when the
    // closed window is deleted.
    scheduler.advance(0);
    EXPECT_EQ(windows.settings(), nullptr);
    EXPECT_TRUE(first.isNull()) << "the window and its view are released";

    windows.showSettings();
    EXPECT_NE(windows.settings(), nullptr);
    EXPECT_EQ(settingsBuilt, 2);
    // The snapshot list has settings first and onboarding second, with a null widget for a slot
    // that is empty.
    EXPECT_EQ(windows.windowsForSnapshot()[0].first, "settings");
    EXPECT_EQ(windows.windowsForSnapshot()[0].second, windows.settings());
    EXPECT_EQ(windows.windowsForSnapshot()[1],
              std::make_pair(std::string("onboarding"), static_cast<QWidget*>(nullptr)));
}

// Reopening between close and cleanup keeps the same window: the queued cleanup then leaves it
// alone rather than deleting a visible window.
TEST_F(WindowSlots, AWindowOpenedAgainBeforeTheCleanupStays) {
    windows.showSettings();
    QPointer<QWidget> first = windows.settings();
    first->close();
    windows.showSettings();
    scheduler.advance(0);
    EXPECT_EQ(windows.settings(), first.data());
    EXPECT_TRUE(first && first->isVisible());
    EXPECT_EQ(settingsBuilt, 1);
}

// The done callback records the welcome once and hides the window at once; it is deleted only on
// the next turn.
TEST_F(WindowSlots, FinishingTheWelcomeRecordsItAndClosesTheWindow) {
    windows.showOnboarding();
    QPointer<QWidget> window = windows.onboarding();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome to Sorrelwick"));
    ASSERT_TRUE(finish);
    finish();
    EXPECT_EQ(welcomed, 1);
    EXPECT_FALSE(window->isVisible());
    scheduler.advance(0);
    EXPECT_EQ(windows.onboarding(), nullptr);
    EXPECT_TRUE(window.isNull());
}

// A plain close is not a finish, so nothing is recorded, and the next showOnboarding builds a new
// view (the builder's second run).
TEST_F(WindowSlots, ClosingTheWelcomeWithItsCloseButtonDoesNotRecordIt) {
    windows.showOnboarding();
    windows.onboarding()->close();
    scheduler.advance(0);
    EXPECT_EQ(welcomed, 0);
    EXPECT_EQ(windows.onboarding(), nullptr);
    windows.showOnboarding();
    EXPECT_EQ(welcomeBuilt, 2);
}

// The done callback outlives its Windows, which was destroyed at the end of the block; calling it
// afterwards does not run the finishing action.
TEST_F(WindowSlots, AFinishingButtonPressedAfterTheWindowsAreGoneDoesNothing) {
    std::function<void()> late;
    int count = 0;
    {
        Windows shortLived([] { return new QWidget; },
                           [&](std::function<void()> onDone) {
                               late = std::move(onDone);
                               return new QWidget;
                           },
                           [&] { ++count; }, scheduler);
        shortLived.showOnboarding();
    }
    late();
    EXPECT_EQ(count, 0);
}

// At scale 1 the drawing is 20 × 14; the probes find opaque outline sides and top, two opaque bars
// at x 4 and 15, a transparent middle and a transparent rounded corner.
TEST(MenuBarIconDrawing, TheOutlineAndTwoBarsInThePanelsColour) {
    const QImage black = MenuBarIcon::image(Qt::black, 1).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(black.size(), QSize(20, 14));
    auto alpha = [&](const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)); };
    EXPECT_GT(alpha(black, 1, 7), 150) << "left side of the outline";
    EXPECT_GT(alpha(black, 18, 7), 150) << "right side of the outline";
    EXPECT_GT(alpha(black, 10, 1), 150) << "top of the outline";
    EXPECT_GT(alpha(black, 4, 7), 200) << "left bar";
    EXPECT_GT(alpha(black, 15, 7), 200) << "right bar";
    EXPECT_EQ(alpha(black, 10, 7), 0) << "the pad's middle is empty";
    EXPECT_EQ(alpha(black, 7, 7), 0) << "between the left bar and the middle";
    EXPECT_EQ(alpha(black, 0, 0), 0) << "the rounded corner";
    EXPECT_EQ(qRed(black.pixel(4, 7)), 0);

    // Scale 2 doubles every coordinate, so the left bar's probe at (4, 7) becomes (9, 14) in a 40
    // × 28 image.
    const QImage white = MenuBarIcon::image(Qt::white, 2).convertToFormat(QImage::Format_ARGB32);
    QDir().mkpath(QStringLiteral(SORRELWICK_SNAPSHOT_DIR));
    // An 8× drawing on black is saved only as a picture to look at; nothing checks it.
    MenuBarIcon::image(Qt::black, 8)
        .save(QStringLiteral(SORRELWICK_SNAPSHOT_DIR "/tray-icon-light-panel.png"));
    EXPECT_EQ(white.size(), QSize(40, 28));
    EXPECT_EQ(qRed(white.pixel(9, 14)), 255);
    EXPECT_GT(qAlpha(white.pixel(9, 14)), 200);

    // The bool overload draws the bar with red 255 for true and red 0 for false.
    EXPECT_EQ(qRed(MenuBarIcon::icon(true).pixmap(20, 14).toImage().pixel(4, 7)), 255);
    EXPECT_EQ(qRed(MenuBarIcon::icon(false).pixmap(20, 14).toImage().pixel(4, 7)), 0);
    // StatusNotifier hosts get the symbolic icon's name beside the drawing.
    EXPECT_EQ(MenuBarIcon::icon(QColor(Qt::white)).name(), QStringLiteral("sorrelwick-tray-symbolic"));
    // The colour overload draws in that colour and also names the symbolic theme icon.
    EXPECT_EQ(qRed(MenuBarIcon::icon(QColor(0xff, 0x99, 0x00)).pixmap(40, 28).toImage().pixel(9, 14)), 0xff);
}

// The tray's hint is used if it stands out on the panel's background; otherwise the background
// alone picks dark or white, and with neither known the palette's window lightness decides. Dark
// is drawn as 0x1d1d1f, not pure black.
TEST(MenuBarIconTint, TheTraysHintThenItsBackgroundThenThePalette) {
    const Color black{0, 0, 0}, white{1, 1, 1}, light{0.87, 0.87, 0.87}, orange{1, 0.6, 0}, navy{0, 0, 0.3};
    QPalette lightPalette, darkPalette;
    lightPalette.setColor(QPalette::Window, QColor(0xec, 0xec, 0xec));
    darkPalette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2d));
    const QColor drawnWhite(Qt::white), drawnBlack(0x1d, 0x1d, 0x1f);
    struct Case {
        const char* what;
        TrayColorHint hint;
        const QPalette& palette;
        QColor expected;
    };
    const Case cases[] = {
        {"nothing known, light desktop", {}, lightPalette, drawnBlack},
        {"nothing known, dark desktop", {}, darkPalette, drawnWhite},
        {"a black panel on a light desktop", {std::nullopt, black}, lightPalette, drawnWhite},
        {"a light panel on a dark desktop", {std::nullopt, light}, darkPalette, drawnBlack},
        {"a navy panel", {std::nullopt, navy}, lightPalette, drawnWhite},
        {"the tray's hint", {orange, black}, lightPalette, QColor(0xff, 0x99, 0x00)},
        {"the hint alone", {white, std::nullopt}, lightPalette, drawnWhite},
        {"a hint lost on its own panel", {white, light}, darkPalette, drawnBlack},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuBarIcon::tint(c.hint, c.palette).name(), c.expected.name()) << c.what;
    // The expected values fit the ratio (L1 + 0.05) / (L2 + 0.05) over relative luminance: white
    // against black gives 1.05 / 0.05 = 21, and 0x777777 against white about 4.48.
    EXPECT_NEAR(MenuBarIcon::contrast(Qt::white, Qt::black), 21.0, 1e-9);

    // The hint as trays write it: 16-bit channels, foreground first.
    const long hint[12] = {0xffff, 0x9999, 0, 0xffff, 0, 0, 0xffff, 0xffff, 0, 0, 0xffff, 0};
    // The first three values are scaled by 65535: 0xffff gives 1, 0x9999 gives 0.6 and 0 gives 0,
    // which makes orange with alpha 1. A count of 2 is too short for a colour.
    EXPECT_EQ(X11TrayColors::foregroundOf(hint, 12), (Color{1, 0.6, 0, 1}));
    EXPECT_EQ(X11TrayColors::foregroundOf(hint, 2), std::nullopt);
    const long wild[3] = {-5, 70000, 0x8000};
    // Out-of-range values are clamped: −5 becomes 0 and 70000 becomes 1, while 0x8000 scales to
    // about 0.5.
    EXPECT_EQ(X11TrayColors::foregroundOf(wild, 3), (Color{0, 1, 0x8000 / 65535.0, 1}));
    EXPECT_NEAR(MenuBarIcon::contrast(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
}

// The context click only opens, and a second one leaves the built menu as it is. Trigger toggles.
// The double click's second activation and a middle click leave an open menu open.
TEST(MenuBarLabelClicks, TheLeftButtonTogglesTheMenuTheRightOneAndADoubleClickOpenIt) {
    int built = 0;
    MenuBarLabel label([&] {
        ++built;
        return new QLabel(QStringLiteral("menu"));
    });
    auto open = [&] { return label.menuWindow() && label.menuWindow()->isVisible(); };
    label.activated(QSystemTrayIcon::Context);
    EXPECT_TRUE(open()) << "the context click opens the menu";
    label.activated(QSystemTrayIcon::Context);
    EXPECT_TRUE(open());
    EXPECT_EQ(built, 1) << "an open menu is left as it is";
    label.activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(open());
    label.activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(open());
    label.activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(open()) << "the second click of a double click keeps it open";
    label.activated(QSystemTrayIcon::MiddleClick);
    EXPECT_TRUE(open());
}

// Each height (160, nearly the work area, then 100) must resize the window to fit its view, and
// its frame must stay inside the screen's available area.
TEST(MenuBarLabelWithoutTray, TheOrdinaryMenuWindowStaysOnTheScreenAsItGrows) {
    QLabel* view = nullptr;
    MenuBarLabel label([&] {
        view = new QLabel(QStringLiteral("menu"));
        view->setFixedSize(240, 160);
        return view;
    });
    label.showMenuWindow();
    QWidget* window = label.menuWindow();
    ASSERT_NE(window, nullptr);
    const QRect available = window->screen()->availableGeometry();
    for (int h : {160, available.height() - 20, 100}) {
        view->setFixedSize(240, h);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->height(), h);
        EXPECT_TRUE(available.contains(window->frameGeometry())) << h;
    }
}

// Without a compositor a frameless pop-up casts no shadow: its own edge keeps it apart from a
// window of the same colour behind it, in either palette.
TEST(MenuWindowEdge, AnEdgedWindowDrawsAOnePixelEdgeAroundItsContentInBothPalettes) {
    // For each palette, the window grows by 1 pixel on every side when the edge is on: 100 × 60
    // becomes 102 × 62, and the view moves to (1, 1).
    for (const auto& [name, palette] :
         {std::pair{"light", AppearancePalette::light()}, std::pair{"dark", AppearancePalette::dark()}}) {
        SCOPED_TRACE(name);
        auto* view = new QLabel(QStringLiteral("menu"));
        view->setFixedSize(100, 60);
        view->setAutoFillBackground(true);
        MenuWindow window(view, true);
        window.setPalette(palette);
        window.adjustSize();
        EXPECT_EQ(window.size(), QSize(100, 60)) << "no edge: the content fills the window";
        window.setEdge(true);
        window.adjustSize();
        ASSERT_EQ(window.size(), QSize(102, 62));
        EXPECT_EQ(view->pos(), QPoint(1, 1));

        const QImage picture = window.grab().toImage();
        const QColor edge = MenuWindow::edgeColor(palette), ground = palette.color(QPalette::Window);
        // The probes are on the top, right, bottom and left edge rows of the 102 × 62 picture; (1,
        // 30) is the first content pixel inside.
        for (const QPoint at : {QPoint(0, 0), QPoint(50, 0), QPoint(101, 30), QPoint(50, 61), QPoint(0, 61)})
            EXPECT_EQ(picture.pixelColor(at), edge) << at.x() << "," << at.y();
        EXPECT_EQ(picture.pixelColor(1, 30), ground) << "the content starts inside the edge";
        // Apart from the window's colour, and from one the same as it behind.
        EXPECT_GE(MenuBarIcon::contrast(edge, ground), 1.8) << edge.name().toStdString();
    }
}

struct Placement {
    const char* name;
    QRect item;
    QSize menu;
    QPoint expected;
};

// gtest uses this overload to print a parameter by its case name instead of its raw bytes.
void PrintTo(const Placement& p, std::ostream* os) {
    *os << p.name;
}

class MenuPlacement : public ::testing::TestWithParam<Placement> {};

// A 1000 × 700 screen with a 30-point panel at the top or bottom.
TEST_P(MenuPlacement, HangsFromTheItemInsideTheScreen) {
    // The panel is at the top when the item's top is in the upper half. The work area leaves out
    // the 30-point strip, except in the two cases that use the whole 1000 × 700 screen.
    const Placement& p = GetParam();
    const bool topPanel = p.item.top() < 350;
    QRect available = topPanel ? QRect(0, 30, 1000, 670) : QRect(0, 0, 1000, 670);
    if (std::string(p.name) == "BottomPanelLeftInTheWorkArea" ||
        std::string(p.name) == "TallerThanTheRoomStaysOnScreen")
        available = QRect(0, 0, 1000, 700);
    EXPECT_EQ(MenuBarLabel::placement(p.item, p.menu, available), p.expected);
}

// Horizontally the menu is centred under the item and then kept on screen. For example, 500 + 20 /
// 2 − 300 / 2 = 360; at x 975 the same sum gives 835, which is clamped to 1000 − 300 = 700; at x 2
// it would be negative, so it becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Panels, MenuPlacement,
    ::testing::Values(
        Placement{"TopPanelBelowTheItem", QRect(500, 5, 20, 20), QSize(300, 400), QPoint(360, 30)},
        Placement{"BottomPanelAboveTheItem", QRect(500, 675, 20, 20), QSize(300, 400), QPoint(360, 270)},
        Placement{"AtTheRightEdgeKeptOnScreen", QRect(975, 5, 20, 20), QSize(300, 400), QPoint(700, 30)},
        Placement{"AtTheLeftEdgeKeptOnScreen", QRect(2, 675, 20, 20), QSize(300, 400), QPoint(0, 270)},
        // A work area that leaves the panel in: the icon's edge still bounds the window.
        Placement{"BottomPanelLeftInTheWorkArea", QRect(500, 675, 20, 20), QSize(300, 400), QPoint(360, 271)},
        Placement{"TallerThanTheRoomStaysOnScreen", QRect(500, 675, 20, 20), QSize(300, 690),
                  QPoint(360, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuBarLabelWithoutTray, TheMenuOpensAsAnOrdinaryWindowWithAFreshView) {
    // The offscreen platform has no tray, so install() fails and the menu falls back to a framed
    // ordinary window.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "offscreen has no tray";
    int built = 0;
    MenuBarLabel label([&] {
        ++built;
        return new QPushButton(QStringLiteral("Quit"));
    });
    EXPECT_FALSE(label.install());
    EXPECT_FALSE(label.inTray());
    label.showMenu();
    QPointer<QWidget> first = label.menuWindow();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(first->windowType(), Qt::Window);
    // Showing the menu again builds a new view (the builder's second run) and deletes the previous
    // window, so only one exists.
    label.showMenuWindow();
    EXPECT_EQ(built, 2);
    EXPECT_TRUE(first.isNull()) << "one menu window at a time";
    EXPECT_NE(label.menuWindow(), nullptr);
}

TEST(Appearance, LightAndDarkPalettesAndTheDesktopsOwn) {
    const QPalette before = QApplication::palette();
    // The palette is remembered before any change, so that choosing system afterwards can restore
    // it; the checks compare against the palette read just before.
    AppearancePalette::rememberSystemPalette();
    AppearancePalette::apply(AppearanceMode::dark);
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 80);
    EXPECT_GT(QApplication::palette().color(QPalette::WindowText).lightness(), 200);
    AppearancePalette::apply(AppearanceMode::light);
    EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 200);
    EXPECT_LT(QApplication::palette().color(QPalette::WindowText).lightness(), 60);
    AppearancePalette::apply(AppearanceMode::system);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), before.color(QPalette::Window));
    EXPECT_EQ(QApplication::palette().color(QPalette::Text), before.color(QPalette::Text));
}
