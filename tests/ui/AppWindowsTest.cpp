// The settings and welcome window slots, the tray icon's drawing, the menu window's placement and
// the appearance palettes, offscreen.

#include "core/VirtualScheduler.h"
#include "ui/app/AppearancePalette.h"
#include "ui/app/MenuBarIcon.h"
#include "ui/app/MenuBarLabel.h"
#include "ui/app/Windows.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

using namespace sorrelwick;

namespace {

class WindowSlots : public ::testing::Test {
protected:
    QWidget* root(const char* text) {
        auto* label = new QLabel(QString::fromUtf8(text));
        label->setMinimumSize(200, 120);
        return label;
    }

    VirtualScheduler scheduler;
    int settingsBuilt = 0;
    int welcomeBuilt = 0;
    int welcomed = 0;
    std::function<void()> finish; // the welcome view's finishing button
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
    ASSERT_TRUE(first->close());
    // Still there until the queue turns.
    EXPECT_EQ(windows.settings(), first.data());
    scheduler.advance(0);
    EXPECT_EQ(windows.settings(), nullptr);
    EXPECT_TRUE(first.isNull()) << "the window and its view are released";

    windows.showSettings();
    EXPECT_NE(windows.settings(), nullptr);
    EXPECT_EQ(settingsBuilt, 2);
    EXPECT_EQ(windows.windowsForSnapshot()[0].first, "settings");
    EXPECT_EQ(windows.windowsForSnapshot()[0].second, windows.settings());
    EXPECT_EQ(windows.windowsForSnapshot()[1],
              std::make_pair(std::string("onboarding"), static_cast<QWidget*>(nullptr)));
}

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

TEST_F(WindowSlots, ClosingTheWelcomeWithItsCloseButtonDoesNotRecordIt) {
    windows.showOnboarding();
    windows.onboarding()->close();
    scheduler.advance(0);
    EXPECT_EQ(welcomed, 0);
    EXPECT_EQ(windows.onboarding(), nullptr);
    windows.showOnboarding();
    EXPECT_EQ(welcomeBuilt, 2);
}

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

    const QImage white = MenuBarIcon::image(Qt::white, 2).convertToFormat(QImage::Format_ARGB32);
    QDir().mkpath(QStringLiteral(SORRELWICK_SNAPSHOT_DIR));
    MenuBarIcon::image(Qt::black, 8)
        .save(QStringLiteral(SORRELWICK_SNAPSHOT_DIR "/tray-icon-light-panel.png"));
    EXPECT_EQ(white.size(), QSize(40, 28));
    EXPECT_EQ(qRed(white.pixel(9, 14)), 255);
    EXPECT_GT(qAlpha(white.pixel(9, 14)), 200);

    EXPECT_EQ(qRed(MenuBarIcon::icon(true).pixmap(20, 14).toImage().pixel(4, 7)), 255);
    EXPECT_EQ(qRed(MenuBarIcon::icon(false).pixmap(20, 14).toImage().pixel(4, 7)), 0);
}

struct Placement {
    const char* name;
    QRect item;
    QSize menu;
    QPoint expected;
};

void PrintTo(const Placement& p, std::ostream* os) {
    *os << p.name;
}

class MenuPlacement : public ::testing::TestWithParam<Placement> {};

// A 1000 × 700 screen with a 30-point panel at the top or bottom.
TEST_P(MenuPlacement, HangsFromTheItemInsideTheScreen) {
    const Placement& p = GetParam();
    const bool topPanel = p.item.top() < 350;
    const QRect available = topPanel ? QRect(0, 30, 1000, 670) : QRect(0, 0, 1000, 670);
    EXPECT_EQ(MenuBarLabel::placement(p.item, p.menu, available), p.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Panels, MenuPlacement,
    ::testing::Values(
        Placement{"TopPanelBelowTheItem", QRect(500, 5, 20, 20), QSize(300, 400), QPoint(360, 30)},
        Placement{"BottomPanelAboveTheItem", QRect(500, 675, 20, 20), QSize(300, 400), QPoint(360, 270)},
        Placement{"AtTheRightEdgeKeptOnScreen", QRect(975, 5, 20, 20), QSize(300, 400), QPoint(700, 30)},
        Placement{"AtTheLeftEdgeKeptOnScreen", QRect(2, 675, 20, 20), QSize(300, 400), QPoint(0, 270)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuBarLabelWithoutTray, TheMenuOpensAsAnOrdinaryWindowWithAFreshView) {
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
    label.showMenuWindow();
    EXPECT_EQ(built, 2);
    EXPECT_TRUE(first.isNull()) << "one menu window at a time";
    EXPECT_NE(label.menuWindow(), nullptr);
}

TEST(Appearance, LightAndDarkPalettesAndTheDesktopsOwn) {
    const QPalette before = QApplication::palette();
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
