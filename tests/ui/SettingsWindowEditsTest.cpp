// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window over the real settings file: what a user does in it is what the next start
// reads.

#include "ui/settings/SettingsView.h"

#include "actions/Permissions.h"
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "platform/TempDir.h"
#include "platform/fake/FakeAccessibilityTrust.h"
#include "platform/fake/FakeBackgroundQueue.h"
#include "platform/fake/FakeHelpPageOpener.h"
#include "platform/linux/store/JsonFileDefaultsStore.h"
#include "platform/qt/QtScheduler.h"
#include "ui/menu/MenuStyle.h"
#include "ui/settings/ActionEditor.h"
#include "ui/settings/GesturesPane.h"
#include "ui/settings/PadEditor.h"
#include "ui/settings/SectionedPicker.h"
#include "ui/settings/ShortcutNamePicker.h"
#include "ui/settings/ZoneInspector.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string_view>

#include <sys/inotify.h>
#include <unistd.h>

using namespace sorrelwick;
using sorrelwick::testing::TempDir;

namespace {

// Runs pending events, then delivers deferred deletions from deleteLater, then runs events again
// so that anything posted by those deletions is handled too. Without the middle step, findChildren
// could still return editors that a redraw replaced.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

/// One run of the program as far as the settings go: the settings file as the user's store and
/// the settings read from it, both installed as the shared ones.
struct Session {
    // The store reports its problems through the callback into messages. Because messages is
    // declared first, it already exists when the store is built.
    explicit Session(const std::filesystem::path& file)
        : store(file, [this](const std::string& message) { messages.push_back(message); }) {}

    // Only the permissions port is filled in; the other members of SettingsPorts keep their
    // defaults.
    SettingsPorts ports() {
        SettingsPorts p;
        p.permissions = &permissions;
        return p;
    }

    std::vector<std::string> messages;
    JsonFileDefaultsStore store;
    // Installs the store as the shared DefaultsStore while the Session lives. It is declared after
    // store, so it is removed before the store is destroyed.
    Shared<DefaultsStore>::Scope standardStore{store};
    NoPreferencesEffects effects;
    Preferences prefs{store, effects};
    // Installed only after prefs is built from store and effects, which are declared above it as
    // member order requires.
    Shared<Preferences>::Scope sharedPrefs{prefs};
    FakeAccessibilityTrust trust;
    FakeHelpPageOpener opener;
    Permissions permissions{trust, opener};
};

/// The pop-ups' texts of the inspector's action editors, top to bottom.
std::vector<std::string> shownKinds(const ZoneInspector& inspector) {
    // Widgets named "editor" that are not ActionEditors are skipped, so the result holds one text
    // per action editor found.
    std::vector<std::string> kinds;
    for (QWidget* w : inspector.findChildren<QWidget*>(QStringLiteral("editor")))
        if (auto* editor = dynamic_cast<ActionEditor*>(w))
            kinds.push_back(editor->kindPicker().currentText().toStdString());
    return kinds;
}

/// The action editor of the inspector's section with that label.
ActionEditor* sectionEditor(const ZoneInspector& inspector, const QString& label) {
    // Matches the label text exactly, spacing and the multiplication sign included. It returns the
    // first match, or nullptr when no section matches or the matched section's editor is not an
    // ActionEditor.
    for (QWidget* section : inspector.findChildren<QWidget*>(QStringLiteral("section"))) {
        auto* name = section->findChild<QLabel*>(QStringLiteral("label"));
        if (name && name->text() == label)
            return dynamic_cast<ActionEditor*>(section->findChild<QWidget*>(QStringLiteral("editor")));
    }
    return nullptr;
}

} // namespace

// The whole session lives in the inner block, so its store and window are gone before a new store
// reads the file, as a next start would.
TEST(SettingsWindow, AShortcutNameGivenToACornerInTheWindowIsReadBackFromTheFile) {
    TempDir folder;
    const std::filesystem::path file = folder.path() / "Sorrelwick" / "settings.json";
    const QString name = QStringLiteral("Focus for 25 minutes");
    const PadZone corner = PadZone::corner(Corner::bottomLeft);
    GestureAction doubleTap;
    {
        Session session(file);
        // The double tap is saved now to show later that editing the triple tap leaves it alone.
        doubleTap = session.prefs.map().corner(Corner::bottomLeft, false);
        // The triple tap starts unset, so a set value read back later can only come from the edit.
        ASSERT_FALSE(session.prefs.map().corner(Corner::bottomLeft, true).isSet());
        // The name list is never read: a user may type a name the list does not hold.
        FakeBackgroundQueue listing;
        ShortcutNamePicker::ListingScope names([] { return std::vector<std::string>{"Other"}; }, &listing);

        // Held in a unique_ptr so the window can be destroyed at a chosen point while the session
        // still lives.
        auto view = std::make_unique<SettingsView>(session.ports(), session.prefs);
        view->show();
        settle();
        auto* pane = dynamic_cast<GesturesPane*>(view->pane());
        ASSERT_NE(pane, nullptr);

        ZoneTile* tile = pane->padEditor().tile(corner);
        ASSERT_NE(tile, nullptr);
        // A click at the tile's centre selects its zone, and the inspector follows the selection.
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        settle();
        ASSERT_EQ(view->selection(), corner);
        ASSERT_EQ(pane->inspector().zone(), corner);

        // The kind pop-up of the triple tap, walked down with the arrow key to the kind.
        ActionEditor* triple = sectionEditor(pane->inspector(), QStringLiteral("Triple-tap  (3\u00d7)"));
        ASSERT_NE(triple, nullptr);
        SectionedPicker& kinds = triple->kindPicker();
        QTest::mouseClick(&kinds, Qt::LeftButton, {}, kinds.rect().center());
        QAbstractItemView* list = kinds.view();
        ASSERT_TRUE(list->isVisible()) << "a click opens the pop-up";
        const int row = kinds.findText(menu::text(ActionKind(ActionKind::runShortcut).label()));
        ASSERT_GE(row, 0);
        // Presses are capped at the item count, so a row the arrow never reaches fails the assert
        // below instead of looping forever.
        for (int presses = 0; list->currentIndex().row() != row && presses < kinds.count(); ++presses)
            QTest::keyClick(list, Qt::Key_Down);
        ASSERT_EQ(list->currentIndex().row(), row);
        QTest::keyClick(list, Qt::Key_Return);
        settle();
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(kinds.currentIndex(), row);

        // The chosen kind brings its own editor widget; for running a shortcut that widget is a
        // ShortcutNamePicker.
        auto* picker = dynamic_cast<ShortcutNamePicker*>(triple->kindEditor());
        ASSERT_NE(picker, nullptr) << "the kind brings its name field";
        QLineEdit& field = picker->field();
        QTest::mouseClick(&field, Qt::LeftButton, {}, field.rect().center());
        // Types one key at a time, so each letter goes through the window's update path.
        QTest::keyClicks(&field, name);
        QTest::keyClick(&field, Qt::Key_Return);
        settle();
        EXPECT_EQ(field.text(), name) << "the redraws after each letter leave the typing alone";
        EXPECT_EQ(triple->kindPicker().currentIndex(), row);
        // The window is destroyed first, so any message produced while closing is caught by the
        // check below.
        view.reset();
        EXPECT_TRUE(session.messages.empty());
    }

    // A fresh store and Preferences with no effects read the file, as the next start would.
    JsonFileDefaultsStore store(file);
    NoPreferencesEffects effects;
    Preferences reread(store, effects);
    const GestureAction stored = reread.map().corner(Corner::bottomLeft, true);
    EXPECT_EQ(stored.kind, ActionKind::runShortcut);
    EXPECT_EQ(stored.shortcutName, name.toStdString());
    EXPECT_EQ(reread.map().corner(Corner::bottomLeft, false), doubleTap) << "the double tap is untouched";
}

TEST(SettingsWindow, APresetShowsInTheOpenInspectorAndIsReadBackFromTheFile) {
    TempDir folder;
    const std::filesystem::path file = folder.path() / "Sorrelwick" / "settings.json";
    // The expected map comes straight from the preset, and the file must match it whole.
    const GestureMap windows = GestureMap::Preset(GestureMap::Preset::windows).map();
    const PadZone corner = PadZone::corner(Corner::topLeft);
    {
        Session session(file);
        SettingsView view(session.ports(), session.prefs);
        view.show();
        settle();
        auto* pane = dynamic_cast<GesturesPane*>(view.pane());
        ASSERT_NE(pane, nullptr);
        ZoneTile* tile = pane->padEditor().tile(corner);
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        settle();
        // A QPointer turns null if the inspector is deleted, so the checks below can tell a kept
        // inspector from a rebuilt one.
        QPointer<ZoneInspector> inspector = &pane->inspector();
        ASSERT_EQ(inspector->zone(), corner);
        const auto label = [](ActionKind kind) { return std::string(kind.label()); };
        ASSERT_EQ(shownKinds(*inspector),
                  (std::vector{label(ActionKind::keyboardLight), label(ActionKind::none)}));

        // Every menu item with that text is triggered; the preset is only applied after its dialog
        // is confirmed.
        for (QAction* item : pane->presetsButton().menu()->actions())
            if (item->text() == QStringLiteral("Windows and desktops")) item->trigger();
        QMessageBox* box = pane->presetDialog();
        ASSERT_NE(box, nullptr);
        auto* use = box->findChild<QAbstractButton*>(QStringLiteral("use"));
        ASSERT_NE(use, nullptr);
        QTest::mouseClick(use, Qt::LeftButton);
        settle();

        // The inspector must survive applying the preset and show the new kinds in place.
        ASSERT_FALSE(inspector.isNull());
        EXPECT_EQ(&pane->inspector(), inspector.data()) << "the zone's inspector stays";
        EXPECT_EQ(shownKinds(*inspector),
                  (std::vector{label(ActionKind::missionControl), label(ActionKind::maximize)}));
    }

    JsonFileDefaultsStore store(file);
    NoPreferencesEffects effects;
    Preferences reread(store, effects);
    // The whole map is compared, so every zone must hold the preset's action, not only the
    // inspected one.
    EXPECT_EQ(reread.map(), windows);
}

TEST(SettingsWindow, TypingAWebsiteWritesTheFileAFewTimesAndQuitWritesTheLastKey) {
    TempDir folder;
    const std::filesystem::path file = folder.path() / "Sorrelwick" / "settings.json";
    const PadZone corner = PadZone::corner(Corner::bottomLeft);
    GestureMap withSite;
    withSite.setCorner(GestureAction(ActionKind::openURL), Corner::bottomLeft, false);
    // Not scoped: the session stays alive, and the reread below relies on flush having written the
    // file.
    Session session(file);
    // The corner's double tap is given the website kind first, so its editor is a plain line
    // field.
    session.prefs.setMap(withSite);
    QtScheduler scheduler;
    // With writes gathered on the Qt scheduler, each key need not replace the file at once; the
    // check below counts how often it does.
    session.store.gatherWritesOn(&scheduler);

    SettingsView view(session.ports(), session.prefs);
    view.show();
    settle();
    auto* pane = dynamic_cast<GesturesPane*>(view.pane());
    ASSERT_NE(pane, nullptr);
    ZoneTile* tile = pane->padEditor().tile(corner);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    settle();
    ActionEditor* doubleTap = sectionEditor(pane->inspector(), QStringLiteral("Double-tap  (2\u00d7)"));
    ASSERT_NE(doubleTap, nullptr);
    auto* website = dynamic_cast<QLineEdit*>(doubleTap->kindEditor());
    ASSERT_NE(website, nullptr);

    // Every replacement of the file is one write; read as they come, since the kernel merges a run
    // of equal events left unread.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(watch, file.parent_path().c_str(), IN_MOVED_TO);
    int writes = 0;
    const auto countWrites = [&] {
        // Aligned for the cast below. Each record is a header plus len name bytes; records with no
        // name are skipped.
        alignas(inotify_event) char buf[4096];
        for (ssize_t n; (n = ::read(watch, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + n;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                if (e->len && std::string_view(e->name) == "settings.json") ++writes;
                p += sizeof(inotify_event) + e->len;
            }
    };
    const QString typed = QStringLiteral("example.org/a-page-of-thirty-c");
    // Thirty keys, so an upper bound of eight writes lies well below one write per key.
    ASSERT_EQ(typed.size(), 30);
    QTest::mouseClick(website, Qt::LeftButton, {}, website->rect().center());
    for (QChar c : typed) {
        // The typed text is plain ASCII, so toLatin1 keeps every character.
        QTest::keyClick(website, c.toLatin1());
        // Waiting lets the event loop run, so the scheduler's timers can fire between keys as they
        // would for a person typing.
        QTest::qWait(20);
        countWrites();
    }
    // What quit does (on the menu's Quit, at the session's end and on SIGTERM) right after the
    // last key: written at once.
    session.store.flush();
    // Catches the write caused by the flush itself.
    countWrites();
    ::close(watch);
    // At least one write shows the watch works; at most eight shows the writes were gathered.
    EXPECT_GE(writes, 1);
    EXPECT_LE(writes, 8) << "a few writes for thirty keys, not thirty";

    JsonFileDefaultsStore reread(file);
    NoPreferencesEffects effects;
    Preferences again(reread, effects);
    // The URL read back is the whole text, so the last key reached the file through the flush.
    EXPECT_EQ(again.map().corner(Corner::bottomLeft, false).url, typed.toStdString());
}
