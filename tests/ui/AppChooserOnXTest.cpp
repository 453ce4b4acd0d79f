// SPDX-License-Identifier: GPL-3.0-or-later
// The app chooser on a private X server under a window manager, used as a person would: a click
// opens the list, the installed test application shows by its name with its icon on the screen,
// typing filters it, and Return stores its entry's path.

// Qt first: the X11 headers define macros (Bool, None, Status) that Qt's headers cannot take.
#include "AppsRig.h"
#include "QtWait.h"
#include "ui/settings/AppChooser.h"
#include "ui/settings/AppChooserDialog.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include "XServerFixture.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace {

class AppChooserOnX : public XServerTest {
protected:
    void click(const QPoint& at) {
        XTestFakeMotionEvent(display, 0, at.x(), at.y(), CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    }
    void press(KeySym key) {
        const KeyCode code = XKeysymToKeycode(display, key);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
    }
    void type(const char* text) {
        for (const char* c = text; *c; ++c)
            press(static_cast<KeySym>(*c));
    }
    /// How many of the screen's pixels in `area` are clearly red: the test icon's colour, also
    /// where a selected row tints it with the highlight.
    int redPixels(const QRect& area) {
        XImage* image = XGetImage(display, root, area.x(), area.y(), static_cast<unsigned>(area.width()),
                                  static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
        if (!image) return 0;
        int n = 0;
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x) {
                const QColor seen(static_cast<QRgb>(XGetPixel(image, x, y)));
                n += seen.red() > seen.green() + 80 && seen.red() > seen.blue() + 50;
            }
        XDestroyImage(image);
        return n;
    }
};

} // namespace

TEST_F(AppChooserOnX, ListsTheTestAppByNameWithItsIconFiltersByTypingAndStoresItsPath) {
    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    ScopedEnv displayEnv("DISPLAY", displayName);
    int argc = 1;
    char name[] = "chooser";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    {
        AppsRig apps;
        apps.icon(QStringLiteral("sorrelwick-test-notes"), QColor(220, 20, 60));
        const QString notes = apps.app(QStringLiteral("org.example.TestNotes"), QStringLiteral("Test Notes"),
                                       QStringLiteral("sorrelwick-test-notes"));
        for (const char* other : {"Archive Manager", "Calendar", "Terminal", "Text Editor", "Web Browser"})
            apps.app(QString::fromLatin1(other).remove(QLatin1Char(' ')), QString::fromLatin1(other));

        std::optional<std::string> path;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* chooser = new AppChooser(Binding<std::optional<std::string>>(
            [&] { return path; }, [&](std::optional<std::string> p) { path = std::move(p); }));
        layout->addWidget(chooser);
        window.resize(360, 120);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(processUntil([&] { return window.isActiveWindow(); }, 10))
            << "the window never got focus";

        const QPushButton& button = chooser->button();
        ASSERT_TRUE(
            processUntil([&] { return button.isVisible() && button.mapToGlobal(QPoint()) != QPoint(); }));
        click(button.mapToGlobal(button.rect().center()));
        ASSERT_TRUE(
            processUntil([&] { return chooser->dialog() && chooser->dialog()->isActiveWindow(); }, 10))
            << "the list did not open over the window";
        AppChooserDialog& dialog = *chooser->dialog();
        ASSERT_EQ(dialog.shownNames().size(), 6);

        // The server's keys go to the search: only the test application stays, chosen.
        type("notes");
        ASSERT_TRUE(processUntil([&] {
            return dialog.shownNames() == QStringList{QStringLiteral("Test Notes")};
        })) << dialog.shownNames().join('|').toStdString();
        EXPECT_EQ(dialog.searchField().text(), "notes");

        // On the screen: its row, with its icon's colour where the icon goes (nothing else there is red).
        QListView& list = dialog.list();
        const QModelIndex row = list.model()->index(0, 0);
        EXPECT_EQ(row.data().toString(), "Test Notes");
        const QRect rowRect(list.viewport()->mapToGlobal(list.visualRect(row).topLeft()),
                            list.visualRect(row).size());
        const QRect iconArea(rowRect.topLeft(), QSize(rowRect.height(), rowRect.height()));
        EXPECT_TRUE(processUntil([&] { return redPixels(iconArea) >= 16 * 16; }))
            << "the icon is not drawn beside the name";

        press(XK_Return);
        ASSERT_TRUE(processUntil([&] { return path.has_value(); }));
        EXPECT_EQ(*path, notes.toStdString());
        EXPECT_TRUE(processUntil([&] { return chooser->dialog() == nullptr; }));
        EXPECT_EQ(chooser->nameLabel().text(), "Test Notes");
        EXPECT_EQ(chooser->button().text(), "Change\u2026");
    }
}
