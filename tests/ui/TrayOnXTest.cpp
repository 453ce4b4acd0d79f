// The tray item in a real panel's tray (tint2, XEmbed) on a private X server: the icon shows in
// the panel and a click on it opens the menu window hanging from it.

// Qt first: the X11 headers define macros (Bool, None, Status) that Qt's headers cannot take.
#include "QtWait.h"
#include "ui/app/MenuBarLabel.h"

#include <QApplication>
#include <QLabel>
#include <QSystemTrayIcon>

#include "XServerFixture.h"

#include <X11/extensions/XTest.h>

#include <fstream>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace {

class TrayOnX : public XServerTest {
protected:
    void click(int x, int y) {
        XTestFakeMotionEvent(display, 0, x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    }
};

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
        QRect item;
        ASSERT_TRUE(processUntil(
            [&] {
                item = label.trayIcon()->geometry();
                return item.isValid() && item.width() > 0 && item.top() >= 0 && item.bottom() < 32;
            },
            10))
            << "the icon never docked";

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

        click(item.center().x(), item.center().y());
        ASSERT_TRUE(processUntil([&] { return label.menuWindow() && label.menuWindow()->isVisible(); }, 10))
            << "the click did not open the menu window";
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
