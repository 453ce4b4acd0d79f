// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the application an action opens: the list of installed applications with its search
// and keys, "Other…" for any program, and what the chooser stores and shows.

#include "ui/settings/AppChooser.h"

#include "AppsRig.h"
#include "QtWait.h"
#include "Snapshot.h"
#include "ThemeSwitch.h"
#include "ui/settings/AppChooserDialog.h"

#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

using namespace sorrelwick;
using sorrelwick::testing::AppsRig;
using sorrelwick::testing::processUntil;
using sorrelwick::testing::saveSnapshot;

namespace {

QColor centre(const QIcon& icon) {
    const QImage image = icon.pixmap(24).toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

/// A chooser over a path the test holds, with the list of a rig's applications.
struct ChooserRig : AppsRig {
    // The locale is set before any entry is written, so the names' order and the dialog's English
    // texts do not depend on the machine running the tests. savedLocale and chooser are members,
    // built before this body runs: savedLocale therefore holds the default locale from before this
    // change, and the destructor puts it back.
    ChooserRig() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The entry names the theme icon "zed-red" before that icon is written on the next line;
        // it only has to exist by the time the list is opened.
        red = app(QStringLiteral("dev.zed.Zedit"), QStringLiteral("Zed Editor"), QStringLiteral("zed-red"));
        icon(QStringLiteral("zed-red"), Qt::red);
        // icon() with an empty name and a relative path writes the image there and returns its
        // path, so this entry's icon key is a file outside the icon theme.
        calculator = app(QStringLiteral("org.example.Calculator"), QStringLiteral("calculator"),
                         icon({}, Qt::blue, QStringLiteral("elsewhere/calculator.png")));
        // The name begins with an accented capital so the listing can show that accents and case
        // do not set it apart from "App …" in the sort.
        apple = app(QStringLiteral("org.example.Fruit"), QStringLiteral("\u00C4pfel"));
        // App 10 names a theme icon that does not exist, and App 9 names none; together they also
        // check numeric order, where 9 comes before 10.
        app10 = app(QStringLiteral("app10"), QStringLiteral("App 10"), QStringLiteral("no-such-icon"));
        app9 = app(QStringLiteral("app9"), QStringLiteral("App 9"));
        // NoDisplay=true marks an entry that the list must leave out and the search must never
        // find.
        app(QStringLiteral("org.example.Hidden"), QStringLiteral("Hidden"), {}, "NoDisplay=true\n");
    }
    ~ChooserRig() { QLocale::setDefault(savedLocale); }

    // Shows the chooser, clicks its button and waits until the dialog it creates is visible, then
    // returns that dialog for the test to drive.
    AppChooserDialog& open() {
        chooser.show();
        QTest::mouseClick(&chooser.button(), Qt::LeftButton);
        EXPECT_NE(chooser.dialog(), nullptr);
        EXPECT_TRUE(processUntil([this] { return chooser.dialog() && chooser.dialog()->isVisible(); }));
        return *chooser.dialog();
    }
    // processEvents alone does not run deleteLater outside an event loop, so deferred deletes are
    // sent on each of three rounds; after that a closed dialog is gone and chooser.dialog() reads
    // null.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    QLocale savedLocale;
    QString red, calculator, apple, app10, app9;
    std::optional<std::string> path;
    // Counts the binding's setter calls, so a test can tell that cancelling or a refusal stored
    // nothing, even when the path is left unchanged.
    int writes = 0;
    // The binding reads and writes path, which a test can set before open() to stand for an
    // earlier choice.
    AppChooser chooser{Binding<std::optional<std::string>>([this] { return path; },
                                                           [this](std::optional<std::string> p) {
                                                               path = std::move(p);
                                                               ++writes;
                                                           })};
};

} // namespace

// Of the six entries in ChooserRig, five are listed; the hidden one is left out.
TEST(AppChooserDialog, ListsTheInstalledAppsByNameWithTheirIconsInTheLanguagesOrder) {
    ChooserRig rig;
    AppChooserDialog& dialog = rig.open();
    EXPECT_EQ(dialog.windowTitle(), "Choose App");
    EXPECT_TRUE(dialog.isModal()) << "the settings window waits for the answer";
    // Accents and case do not set apart, numbers are read as numbers; hidden entries are left out.
    EXPECT_EQ(dialog.shownNames(),
              (QStringList{QStringLiteral("\u00C4pfel"), QStringLiteral("App 9"), QStringLiteral("App 10"),
                           QStringLiteral("calculator"), QStringLiteral("Zed Editor")}));
    // Rows follow the sorted order: 0 Äpfel, 1 App 9, 2 App 10, 3 calculator, 4 Zed Editor.
    const QAbstractItemModel& shown = *dialog.list().model();
    auto iconOf = [&](int row) { return shown.index(row, 0).data(Qt::DecorationRole).value<QIcon>(); };
    // centre() samples the middle pixel of a 24-pixel rendering, which is enough to tell the red
    // theme icon from the blue file icon.
    EXPECT_EQ(centre(iconOf(4)), QColor(Qt::red)) << "a theme icon by its name";
    EXPECT_EQ(centre(iconOf(3)), QColor(Qt::blue)) << "an icon file by its path";
    EXPECT_FALSE(iconOf(2).isNull()) << "an icon the theme lacks still takes its place";
    EXPECT_FALSE(iconOf(0).isNull()) << "so does an entry without one";
    // The tooltip holds the entry's path, which is the same value that app() returned when the
    // entry was written.
    EXPECT_EQ(shown.index(4, 0).data(Qt::ToolTipRole).toString(), rig.red);
    // Offscreen, the dialog may not become the active window, in which case no widget has focus;
    // the check accepts that case as well.
    EXPECT_TRUE(dialog.searchField().hasFocus() || !QApplication::focusWidget())
        << "typing starts a search at once";
    // Row 0 is current from the start, so Return picks the first listed application without any
    // other key.
    EXPECT_EQ(dialog.list().currentIndex().row(), 0);
    EXPECT_FALSE(dialog.emptyNote().isVisibleTo(&dialog));
    saveSnapshot(dialog, "app-chooser-dialog.png");
}

// The application palette is saved here and put back at the end, so the dark appearance does not
// carry over into later tests.
TEST(AppChooserDialog, FollowsTheDarkAppearance) {
    const QPalette original = QApplication::palette();
    AppearancePalette::apply(AppearanceMode::light);
    {
        ChooserRig rig;
        AppChooserDialog& dialog = rig.open();
        (void)dialog.grab(); // drawn once in the light appearance
        // "zzz" matches nothing, which makes the empty note visible; the appearance check then
        // covers that text too.
        QTest::keyClicks(&dialog.searchField(), QStringLiteral("zzz"));
        sorrelwick::testing::expectEveryTextFollowsTheDarkAppearance(dialog, {});
        dialog.searchField().clear();
        rig.settle();
        // The stand-in icon of an entry without one is drawn in the dark palette's text colour.
        const QImage placeholder =
            dialog.list().model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(24).toImage();
        int light = 0;
        for (int y = 0; y < placeholder.height(); ++y)
            for (int x = 0; x < placeholder.width(); ++x)
                light += placeholder.pixelColor(x, y).alpha() > 128 &&
                         placeholder.pixelColor(x, y).lightness() > 160;
        EXPECT_GT(light, 0);
        saveSnapshot(dialog, "app-chooser-dialog-dark.png");
    }
    QApplication::setPalette(original);
}

// The field gets focus so the typed keys and the arrow keys below reach it, as they would in a
// window that has focus.
TEST(AppChooserDialog, TypingFiltersByNameOrProgramAndReturnTakesTheChosenRow) {
    ChooserRig rig;
    AppChooserDialog& dialog = rig.open();
    QLineEdit& search = dialog.searchField();
    search.setFocus();
    struct Case {
        const char* typed;
        QStringList names;
    };
    // The end of an entry's id names the program; its vendor's part does not count.
    const Case cases[] = {
        {"app", {QStringLiteral("App 9"), QStringLiteral("App 10")}},
        {"CALC", {QStringLiteral("calculator")}},
        {"zedit", {QStringLiteral("Zed Editor")}},
        {"  zed ", {QStringLiteral("Zed Editor")}},
        {"hidden", {}},
        {"example", {}},
    };
    // Each case starts from an empty field. The Choose button is enabled only while something is
    // listed, and the "No app matches" note shows only when nothing is.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        search.clear();
        QTest::keyClicks(&search, QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog.shownNames(), c.names);
        EXPECT_EQ(dialog.chooseButton().isEnabled(), !c.names.isEmpty());
        EXPECT_EQ(dialog.emptyNote().isVisibleTo(&dialog), c.names.isEmpty());
        if (c.names.isEmpty()) {
            EXPECT_EQ(dialog.emptyNote().text(), "No app matches your search.");
        }
    }
    // Return with nothing listed chooses nothing.
    QTest::keyClick(&search, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());

    search.clear();
    QTest::keyClicks(&search, QStringLiteral("app"));
    // Typing "app" leaves App 9 and App 10, and the first of them becomes current.
    EXPECT_EQ(dialog.list().currentIndex().data().toString(), "App 9") << "the first match is chosen";
    // The arrows move in the list while the search keeps the keyboard.
    QTest::keyClick(&search, Qt::Key_Down);
    EXPECT_EQ(dialog.list().currentIndex().data().toString(), "App 10");
    EXPECT_TRUE(search.hasFocus() || !QApplication::focusWidget());
    // Return takes the current row, App 10, and writes its entry's path once through the binding.
    QTest::keyClick(&search, Qt::Key_Return);
    rig.settle();
    EXPECT_EQ(rig.path, rig.app10.toStdString());
    EXPECT_EQ(rig.writes, 1);
    EXPECT_EQ(rig.chooser.dialog(), nullptr) << "the list goes once answered";
    EXPECT_EQ(rig.chooser.nameLabel().text(), "App 10");
    EXPECT_EQ(rig.chooser.button().text(), "Change\u2026");
}

// The stored path starts as an executable, which a successful double click must replace and the
// later Escape must leave alone.
TEST(AppChooserDialog, KeysInTheListTypeIntoTheSearchAndEscapeChangesNothing) {
    ChooserRig rig;
    rig.path = "/usr/bin/gimp";
    AppChooserDialog& dialog = rig.open();
    dialog.list().setFocus();
    // End moves to the last row, Zed Editor, which shows that the list still handles its own
    // navigation keys.
    QTest::keyClick(&dialog.list(), Qt::Key_End);
    EXPECT_EQ(dialog.list().currentIndex().data().toString(), "Zed Editor") << "the list's own keys work";
    // A letter typed in the list goes to the search field; "c" leaves only calculator.
    QTest::keyClick(&dialog.list(), Qt::Key_C);
    EXPECT_EQ(dialog.searchField().text(), "c");
    EXPECT_EQ(dialog.shownNames(), QStringList{QStringLiteral("calculator")});
    // Backspace in the list also edits the search, which empties it and brings all five rows back.
    QTest::keyClick(&dialog.list(), Qt::Key_Backspace);
    EXPECT_EQ(dialog.searchField().text(), "");

    // A double click takes the row under the pointer.
    const QRect row = dialog.list().visualRect(dialog.list().model()->index(3, 0));
    // (QTest's double click is the second click of a pair.)
    QTest::mouseClick(dialog.list().viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_TRUE(dialog.isVisible()) << "one click only chooses the row";
    QTest::mouseDClick(dialog.list().viewport(), Qt::LeftButton, {}, row.center());
    rig.settle();
    EXPECT_EQ(rig.path, rig.calculator.toStdString());

    // The chooser makes a new dialog each time it is opened, since the earlier one was deleted by
    // settle().
    AppChooserDialog& again = rig.open();
    QTest::keyClick(&again.searchField(), Qt::Key_Escape);
    rig.settle();
    EXPECT_EQ(rig.chooser.dialog(), nullptr);
    EXPECT_EQ(rig.path, rig.calculator.toStdString());
    // The single write is the double click's; Escape wrote nothing.
    EXPECT_EQ(rig.writes, 1);
}

// Focus moves from the search to the list, then to Other…, then to the two dialog buttons, whose
// relative order is not fixed, so they are compared as a set.
TEST(AppChooserDialog, TabGoesFromTheSearchToTheListThenTheButtons) {
    ChooserRig rig;
    AppChooserDialog& dialog = rig.open();
    dialog.activateWindow();
    // The window must be active for keyboard focus to exist; otherwise focusWidget() would be
    // null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(QApplication::focusWidget(), &dialog.searchField()) << "the search has the keyboard first";
    std::vector<QString> order;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(order[0], "apps");
    EXPECT_EQ(order[1], "other");
    EXPECT_EQ(std::set<QString>(order.begin() + 2, order.end()),
              (std::set<QString>{QStringLiteral("choose"), QStringLiteral("cancel")}));
    // Space on a focused button works as a click: Cancel closes the list.
    while (QApplication::focusWidget()->objectName() != QLatin1String("cancel"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Space activates the focused Cancel button, which closes the dialog without calling the
    // setter.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    rig.settle();
    EXPECT_EQ(rig.chooser.dialog(), nullptr);
    EXPECT_EQ(rig.writes, 0);
}

TEST(AppChooserDialog, OtherRunsTheFilePanelFromHomeAndItsFileIsCheckedLikeAnyOther) {
    ChooserRig rig;
    // write() with true marks the file executable; notes.txt is written without that flag.
    const QString tool = rig.write(QStringLiteral("bin/tool"), "#!/bin/sh\n", true);
    const QString text = rig.write(QStringLiteral("notes.txt"), "buy milk\n");
    std::vector<QString> folders;
    std::optional<QString> answer;
    // While the scope lives, the file panel is replaced by this function: it records the folder
    // each call starts in and returns answer, where nullopt stands for a cancelled panel.
    AppChooserDialog::PanelScope panel([&](QWidget*, const QString& folder) {
        folders.push_back(folder);
        return answer;
    });
    AppChooserDialog& dialog = rig.open();
    EXPECT_EQ(dialog.otherButton().text(), "Other\u2026");
    // First call: answer is still empty, so this is a cancelled panel.
    dialog.otherButton().click();
    EXPECT_TRUE(dialog.isVisible()) << "a cancelled panel leaves the list open";
    EXPECT_EQ(rig.writes, 0);

    // A plain text file is refused. Because the dialog is gone afterwards, the next try opens a
    // new one.
    answer = text;
    dialog.otherButton().click();
    rig.settle();
    EXPECT_FALSE(rig.path.has_value());
    EXPECT_TRUE(rig.chooser.message().isVisibleTo(&rig.chooser));
    EXPECT_TRUE(rig.chooser.message().text().contains(QStringLiteral("\u201Cnotes.txt\u201D isn't an app")));

    answer = tool;
    // Third call: the executable is stored, the refusal message goes away, and the label shows the
    // file name.
    rig.open().otherButton().click();
    rig.settle();
    EXPECT_EQ(rig.path, tool.toStdString());
    EXPECT_FALSE(rig.chooser.message().isVisibleTo(&rig.chooser));
    EXPECT_EQ(rig.chooser.nameLabel().text(), "tool");
    // All three panel calls started in the home folder.
    EXPECT_EQ(folders, std::vector<QString>(3, QDir::homePath()));
}

// An AppsRig with no entries written gives the dialog an empty list, which it is built over
// directly rather than through a chooser.
TEST(AppChooserDialog, WithNoAppsInstalledItPointsToOther) {
    AppsRig rig;
    AppChooserDialog dialog({});
    dialog.show();
    EXPECT_TRUE(dialog.shownNames().isEmpty());
    EXPECT_TRUE(dialog.emptyNote().isVisibleTo(&dialog));
    EXPECT_EQ(dialog.emptyNote().text(), "No apps found. Use Other\u2026 to choose a program.");
    EXPECT_FALSE(dialog.chooseButton().isEnabled());
    // Choose stays disabled while Other… stays enabled, since picking a program file is then the
    // only way left.
    EXPECT_TRUE(dialog.otherButton().isEnabled());
}

// Each key is resolved on its own: a theme name with or without a ".png" suffix, or an absolute
// file path. A missing file, an unknown name and an empty key all give a null icon.
TEST(AppChooserDialog, IconKeysAreFoundAsTheIconThemeSpecificationLooksForThem) {
    AppsRig rig;
    rig.icon(QStringLiteral("sorrelwick-green"), Qt::green);
    const QString file = rig.icon({}, Qt::blue, QStringLiteral("elsewhere/blue.png"));
    struct Case {
        QString key;
        // An invalid colour here means the key must give a null icon; any other colour is expected
        // at the icon's centre.
        QColor colour; // invalid: no icon
    };
    for (const Case& c :
         {Case{QStringLiteral("sorrelwick-green"), Qt::green},
          Case{QStringLiteral("sorrelwick-green.png"), Qt::green}, Case{file, Qt::blue},
          Case{rig.dir.filePath(QStringLiteral("elsewhere/gone.png")), QColor()},
          Case{QStringLiteral("sorrelwick-no-such-icon"), QColor()}, Case{QString(), QColor()}}) {
        SCOPED_TRACE(c.key.toStdString());
        const QIcon icon = AppChooserDialog::icon(c.key);
        EXPECT_EQ(icon.isNull(), !c.colour.isValid());
        if (c.colour.isValid()) {
            EXPECT_EQ(centre(icon), c.colour);
        }
    }
}

// The entry is hidden and has a German name, yet once stored the chooser still shows its default
// Name and its red icon, drawn at 22 × 22.
TEST(AppChooser, TheRowShowsTheEntrysOwnNameAndIconElseTheFileName) {
    AppsRig rig;
    rig.icon(QStringLiteral("sorrelwick-red"), Qt::red);
    const QString entry = rig.app(QStringLiteral("org.example.Notes"), QStringLiteral("Notes"),
                                  QStringLiteral("sorrelwick-red"), "Name[de]=Notizen\nNoDisplay=true\n");
    std::optional<std::string> path = entry.toStdString();
    AppChooser chooser(Binding<std::optional<std::string>>([&] { return path; }, [](auto) {}));
    EXPECT_EQ(chooser.nameLabel().text(), "Notes");
    EXPECT_EQ(chooser.iconLabel().size(), QSize(22, 22));
    const QImage shown = chooser.iconLabel().pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
    // An executable has no entry: the file's own icon, never none.
    EXPECT_FALSE(AppChooser::appIcon(QStringLiteral("/bin/sh")).isNull());

    // Without a readable entry, the name comes from the file: the last part of a path (a trailing
    // slash ignored) minus its last suffix. "archive.tar.gz" thus gives "archive.tar", and a
    // leading dot is kept, so ".runner.sh" gives ".runner".
    const std::pair<const char*, const char*> names[] = {
        {"/usr/share/applications/org.gnome.Calculator.desktop", "org.gnome.Calculator"}, // not there
        {"/usr/bin/gimp", "gimp"},
        {"/opt/My Tools/run.sh", "run"},
        {"/Applications/Calculator.app/", "Calculator"},
        {"/opt/tools/archive.tar.gz", "archive.tar"},
        {"/home/me/.local/bin/.runner", ".runner"},
        {"/home/me/.local/bin/.runner.sh", ".runner"},
    };
    for (const auto& [file, name] : names)
        EXPECT_EQ(AppChooser::appName(QString::fromUtf8(file)), QString::fromUtf8(name)) << file;
}

// Each case gets a new chooser over a stored /usr/bin/gimp. take() and the static refusal() must
// agree on which files are kept.
TEST(AppChooser, OnlyAnApplicationsEntryOrAnExecutableIsStoredAnythingElseIsRefusedWithAMessage) {
    AppsRig rig;
    // A folder whose name ends in .desktop, so that only the name and not the content could make
    // it look like an entry.
    QDir(rig.dir.path()).mkdir(QStringLiteral("Tools.desktop"));
    const QByteArray notes = "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\n";
    struct Case {
        QString path;
        bool stored;
        const char* says; // part of the message when refused
    };
    // script.sh is written without the executable flag. Renamed.desktop lacks the [Desktop Entry]
    // group. Site.desktop has Type=Link, not Application.
    const Case cases[] = {
        {rig.write(QStringLiteral("Notes.desktop"), notes), true, nullptr},
        {rig.write(QStringLiteral("tool"), "#!/bin/sh\n", true), true, nullptr},
        {rig.write(QStringLiteral("notes.txt"), "buy milk\n"), false, "\u201Cnotes.txt\u201D isn't an app"},
        {rig.write(QStringLiteral("script.sh"), "#!/bin/sh\n"), false, "isn't an app"},
        {rig.write(QStringLiteral("Site.desktop"), "[Desktop Entry]\nType=Link\nURL=https://example.com\n"),
         false, "\u201CSite.desktop\u201D isn't an app"},
        {rig.write(QStringLiteral("Renamed.desktop"), "just some text\nType=Application\n"), false,
         "isn't an app"},
        {rig.dir.filePath(QStringLiteral("Tools.desktop")), false, "isn't an app"},
        {rig.dir.filePath(QStringLiteral("gone")), false, "\u201Cgone\u201D can't be found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        std::optional<std::string> path = "/usr/bin/gimp";
        int writes = 0;
        AppChooser chooser(Binding<std::optional<std::string>>([&] { return path; },
                                                               [&](std::optional<std::string> p) {
                                                                   path = p;
                                                                   ++writes;
                                                               }));
        chooser.take(c.path);
        EXPECT_EQ(AppChooser::refusal(c.path).has_value(), !c.stored);
        if (c.stored) {
            EXPECT_EQ(path, c.path.toStdString());
            EXPECT_FALSE(chooser.message().isVisibleTo(&chooser));
            continue;
        }
        // On refusal the old path stays, the setter is never called, and the label keeps naming
        // the earlier choice.
        EXPECT_EQ(path, "/usr/bin/gimp") << "the refused file is not stored";
        EXPECT_EQ(writes, 0);
        EXPECT_EQ(chooser.nameLabel().text(), "gimp");
        ASSERT_TRUE(chooser.message().isVisibleTo(&chooser));
        EXPECT_TRUE(chooser.message().text().contains(QString::fromUtf8(c.says)))
            << chooser.message().text().toStdString();
        // A snapshot is saved only for the notes.txt refusal; the width is set so the message
        // wraps as it would in the settings window.
        if (&c == &cases[2]) {
            chooser.resize(320, chooser.sizeHint().height());
            saveSnapshot(chooser, "app-chooser-refused.png");
        }

        // Choosing an application next takes the message away.
        chooser.take(cases[0].path);
        EXPECT_EQ(path, cases[0].path.toStdString());
        EXPECT_FALSE(chooser.message().isVisibleTo(&chooser));
    }
}

TEST(AppChooserDialog, TheFilePanelListsFoldersEntriesAndExecutablesOnly) {
    AppsRig rig;
    const QFile::Permissions plain = QFile::ReadOwner | QFile::WriteOwner;
    for (const char* name : {"Notes.desktop", "notes.txt", "run.sh"})
        QFile(rig.write(QStringLiteral("panel/") + QLatin1String(name), "#!/bin/sh\n")).setPermissions(plain);
    rig.write(QStringLiteral("panel/tool"), "#!/bin/sh\n", true);
    QDir().mkpath(rig.dir.filePath(QStringLiteral("panel/more")));
    const QString folder = rig.dir.filePath(QStringLiteral("panel"));

    // fileDialog() returns a new panel with no parent, so unique_ptr deletes it.
    const std::unique_ptr<QFileDialog> dialog(AppChooserDialog::fileDialog(nullptr, folder));
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(folder).absolutePath());
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Choose");
    QAbstractProxyModel* shown = dialog->proxyModel();
    ASSERT_NE(shown, nullptr);
    auto* files = qobject_cast<QFileSystemModel*>(shown->sourceModel());
    ASSERT_NE(files, nullptr);
    std::set<std::string> listed;
    // QFileSystemModel fills its rows in the background, so the listing is read again until at
    // least three names appear.
    ASSERT_TRUE(processUntil([&] {
        const QModelIndex at = shown->mapFromSource(files->index(folder));
        listed.clear();
        for (int row = 0; row < shown->rowCount(at); ++row)
            listed.insert(shown->index(row, 0, at).data().toString().toStdString());
        return listed.size() >= 3;
    }));
    // notes.txt and run.sh are filtered out as neither entries nor executables; the folder "more"
    // stays so the user can browse.
    EXPECT_EQ(listed, (std::set<std::string>{"Notes.desktop", "more", "tool"}));
}
