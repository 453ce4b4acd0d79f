// SPDX-License-Identifier: GPL-3.0-or-later
// Every view, in every state the tests build it in, read for the words it shows: none of them may
// send a Linux user to a place, program or key that only another platform has. And the key
// combinations a user recorded, shown the way Linux keyboards and programs name them.

#include "EveryView.h"
#include "PaintedTexts.h"
#include "Snapshot.h"
#include "actions/Permissions.h"
#include "core/VirtualScheduler.h"
#include "engine/VrekController.h"
#include "menu/MenuRig.h"
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "overlays/EyeBreak.h"
#include "overlays/HUDModel.h"
#include "platform/MemoryDefaultsStore.h"
#include "platform/ShortcutsLocation.h"
#include "platform/TempDir.h"
#include "platform/fake/FakeBackgroundQueue.h"
#include "platform/fake/FakeIdleTime.h"
#include "platform/fake/FakeScreens.h"
#include "platform/linux/desktop/ShortcutsFolder.h"
#include "platform/linux/store/JsonFileDefaultsStore.h"
#include "ui/menu/GestureCheatSheet.h"
#include "ui/menu/MenuView.h"
#include "ui/menu/OnboardingView.h"
#include "ui/overlays/BreakWindow.h"
#include "ui/overlays/HUDView.h"
#include "ui/settings/ActionEditor.h"
#include "ui/settings/GeneralPane.h"
#include "ui/settings/GesturesPane.h"
#include "ui/settings/KeyMapping.h"
#include "ui/settings/SectionedPicker.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/ShortcutNamePicker.h"
#include "ui/settings/ShortcutRecorder.h"
#include "ui/settings/SlidePicker.h"
#include "ui/settings/SummaryRow.h"
#include "ui/settings/ZoneInspector.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTextItem>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace {

// Wraps settleViews() so every test here waits the same way before reading what a view shows.
void settle() {
    settleViews();
}

/// One text a view shows, with where it was found.
struct Shown {
    // The widget's class and object name plus the property the text came from; it is used only in
    // failure messages.
    QString where;
    QString text;
};

// Records each action's text and tooltip under `where`, then recurses into submenus with the same
// prefix, so nested items are read at any depth. Empty texts are kept here and dropped later by
// Sweep::read.
void addMenu(std::vector<Shown>& out, const QString& where, const QList<QAction*>& actions) {
    for (QAction* a : actions) {
        out.push_back({where + QStringLiteral(" item"), a->text()});
        out.push_back({where + QStringLiteral(" item tooltip"), a->toolTip()});
        if (a->menu()) addMenu(out, where, a->menu()->actions());
    }
}

/// Every text `root` and its descendants hold for the user to read or hear, shown at the moment
/// or not: titles, labels, buttons, tooltips, placeholders, pop-up and menu items, accessible
/// names and descriptions; and what they paint.
std::vector<Shown> shownTexts(QWidget& root) {
    // Visits root first, then every descendant that findChildren returns, recursively. Each widget
    // gives the properties every QWidget has, then kind-specific ones through qobject_cast, which
    // yields null for other kinds. Finally root is rendered into a TextCatcher, to catch text
    // drawn directly while painting that no property reveals.
    std::vector<Shown> out;
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* w : widgets) {
        // For example, a QLabel without an object name is labelled "QLabel (unnamed)".
        const QString where = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                              (w->objectName().isEmpty() ? QStringLiteral("(unnamed)") : w->objectName());
        out.push_back({where + QStringLiteral(" title"), w->windowTitle()});
        out.push_back({where + QStringLiteral(" tooltip"), w->toolTip()});
        out.push_back({where + QStringLiteral(" status tip"), w->statusTip()});
        out.push_back({where + QStringLiteral(" what's this"), w->whatsThis()});
        out.push_back({where + QStringLiteral(" accessible name"), w->accessibleName()});
        out.push_back({where + QStringLiteral(" accessible description"), w->accessibleDescription()});
        if (auto* l = qobject_cast<QLabel*>(w)) out.push_back({where, l->text()});
        if (auto* b = qobject_cast<QAbstractButton*>(w)) out.push_back({where, b->text()});
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            out.push_back({where, e->text()});
            out.push_back({where + QStringLiteral(" placeholder"), e->placeholderText()});
        }
        // Combo box items and their tooltips are read from the box, whether or not its popup is
        // open.
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) {
                out.push_back({where + QStringLiteral(" item"), c->itemText(i)});
                out.push_back(
                    {where + QStringLiteral(" item tooltip"), c->itemData(i, Qt::ToolTipRole).toString()});
            }
        if (auto* g = qobject_cast<QGroupBox*>(w)) out.push_back({where, g->title()});
        if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i) {
                out.push_back({where + QStringLiteral(" tab"), t->tabText(i)});
                out.push_back({where + QStringLiteral(" tab tooltip"), t->tabToolTip(i)});
            }
        // Reads both the main text and the informative text of a message box.
        if (auto* m = qobject_cast<QMessageBox*>(w)) {
            out.push_back({where, m->text()});
            out.push_back({where + QStringLiteral(" informative"), m->informativeText()});
        }
        // Actions attached to the widget, with their submenus, are read through addMenu even when
        // no menu is open.
        addMenu(out, where, w->actions());
    }
    TextCatcher catcher;
    // Painting into the catcher collects the strings drawn as text. Painted texts are labelled
    // only with root's object name, since the catcher does not tell which child drew them.
    root.render(&catcher);
    for (const QString& painted : catcher.texts())
        out.push_back({QStringLiteral("painted in ") + root.objectName(), painted});
    return out;
}

/// The names and symbols of the other platform, its word for the touchpad among them; Shift's
/// arrow ⇧ is never used as an arrow here.
QStringList foreignWords(const QString& text) {
    // Static, so the pattern is compiled once for all calls. The \b anchors keep Machine, Docked
    // and Options from matching, while macOS, Globe and the symbol class match anywhere.
    // "trackpad" matches with either capital.
    static const QRegularExpression words(
        QStringLiteral("\\bMac\\b|macOS|menu bar|System Settings|Mission Control|Spotlight|\\bDock\\b|"
                       "\\bOption\\b|Globe|Shortcuts app|[Tt]rackpad|[\u2318\u2325\u2303\u21E7]"));
    QStringList found;
    // globalMatch yields every match in order, so one text can report several words; for example,
    // "⇧⌥" gives two entries.
    for (auto it = words.globalMatch(text); it.hasNext();)
        found.push_back(it.next().captured());
    return found;
}

/// Collects what each view shows and fails on the first foreign word in it.
struct Sweep {
    // Skips empty texts and keeps every other text in `all` for later presence checks. Each text
    // that holds a foreign word adds a failure naming the view state, the widget and the full
    // text. `views` counts calls, not widgets.
    void read(QWidget& root, const QString& state) {
        const std::vector<Shown> texts = shownTexts(root);
        for (const Shown& s : texts) {
            if (s.text.isEmpty()) continue;
            all.insert(s.text);
            const QStringList found = foreignWords(s.text);
            EXPECT_TRUE(found.isEmpty()) << state.toStdString() << ": " << s.where.toStdString()
                                         << " shows \"" << s.text.toStdString() << "\"";
        }
        ++views;
    }
    // Exact match against every text seen across all views.
    bool saw(const QString& text) const { return all.contains(text); }
    // Substring match, for texts that embed a path or another varying part.
    bool sawContaining(const QString& part) const {
        for (const QString& t : all)
            if (t.contains(part)) return true;
        return false;
    }

    // std::set drops duplicates, so a text shown by many views is stored once.
    std::set<QString> all;
    int views = 0;
};

} // namespace

// Checks the tools before trusting the sweep. The catcher must see a label's painted words, joined
// in case they arrive in pieces. foreignWords must find symbols and phrases while letting
// near-misses such as "Options" and "Docked" pass.
TEST(ShownTexts, TheCatcherReadsPaintedText) {
    QLabel label(QStringLiteral("Painted words"));
    label.show();
    settle();
    TextCatcher catcher;
    label.render(&catcher);
    EXPECT_TRUE(catcher.texts().join(QString()).contains(QStringLiteral("Painted")))
        << catcher.texts().join('|').toStdString();
    EXPECT_EQ(foreignWords(QStringLiteral("Hold \u21E7\u2325 to open Mission Control from the menu bar")),
              (QStringList{QStringLiteral("\u21E7"), QStringLiteral("\u2325"),
                           QStringLiteral("Mission Control"), QStringLiteral("menu bar")}));
    EXPECT_TRUE(
        foreignWords(QStringLiteral("Machine, Docked, Options, Shortcuts folder, Shift+Alt, touchpad"))
            .isEmpty());
    EXPECT_EQ(foreignWords(QStringLiteral("No trackpad found. Trackpad")),
              (QStringList{QStringLiteral("trackpad"), QStringLiteral("Trackpad")}));
}

// everyView calls the callback once for each view in each state it builds. The floor of 60 views
// and the expected texts guard against a sweep that passes only because it read little.
TEST(ShownTexts, NoViewNamesAnotherPlatformsPlacesProgramsOrKeys) {
    ViewRig rig;
    Sweep sweep;

    everyView(rig, [&sweep](QWidget& view, const QString& state) { sweep.read(view, state); });

    // The sweep saw the views it is about, in the words they now use.
    EXPECT_GE(sweep.views, 60);
    // Exact texts that some view must have shown. They prove the sweep reached the current wording
    // for input access, modifiers, the touchpad and apps.
    for (const char* text : {"Sorrelwick lives in the tray.",
                             "Screenshots and media keys need input access",
                             "Shortcuts, screenshots, window moves and media keys need input access.",
                             "Open Input Access Help",
                             "Allow input access",
                             "Input access is on",
                             "Input access",
                             "Hold Shift+Alt while sliding for small steps.",
                             "Without this, hold Shift+Alt while sliding for small steps.",
                             "Tip: hold Shift+Alt while sliding for small steps.",
                             "Window overview",
                             "Search / launcher",
                             "Ctrl+Alt+T",
                             "Super+Space",
                             "Alt",
                             "Allow input access to use this",
                             "No touchpad found",
                             "Click any part of the touchpad to choose what it does.",
                             "The edges of your touchpad are now controls.",
                             "Touchpad",
                             "Not found",
                             "Missing",
                             "Run a script\u2026",
                             "Three-finger tap",
                             "Notes",
                             "Other\u2026",
                             "No apps found. Use Other\u2026 to choose a program."})
        EXPECT_TRUE(sweep.saw(QString::fromUtf8(text))) << text;
    // These parts sit inside longer texts that also hold a varying piece, such as a path, so only
    // a substring can be checked.
    for (const char* part :
         {"desktop's touchpad settings", "desktop's keyboard settings", "/Sorrelwick/Shortcuts; "})
        EXPECT_TRUE(sweep.sawContaining(QString::fromUtf8(part))) << part;
}

// The picker's binding always reads nullopt and ignores writes; only the caption matters here. The
// caption must name the default folder in its shown form.
TEST(ShownTexts, TheShortcutsCaptionNamesTheFolderShortcutsRunFrom) {
    ViewRig rig;
    ShortcutNamePicker picker(
        Binding<std::optional<std::string>>([] { return std::nullopt; }, [](std::optional<std::string>) {}),
        {});
    const std::string folder = ShortcutsFolder::defaultFolder().string();
    const std::string shown = ShortcutsLocation::shown(ShortcutsFolder::defaultFolder());
    EXPECT_EQ(picker.caption().text().toStdString(),
              "Put a script or program in " + shown + "; Sorrelwick runs it by name.");
    // What it names is where the Shortcuts are run from, home written as "~".
    const char* home = std::getenv("HOME");
    // rfind at position 0 is a starts-with test. Appending "/" keeps a HOME of /home/ann from
    // matching /home/anna. For example, HOME=/home/ann and a folder of /home/ann/.config/... are
    // shown as ~/.config/...
    if (home && folder.rfind(std::string(home) + "/", 0) == 0)
        EXPECT_EQ(shown, "~" + folder.substr(std::string(home).size()));
    else
        EXPECT_EQ(shown, folder);
}

// setenv changes the whole process, so HOME is saved and then restored, or unset if it had no
// value. The loop uses only EXPECT, so a failing case does not return before the restore.
TEST(ShownTexts, HomeIsWrittenAsATildeOnlyAtTheStartOfAPath) {
    const char* saved = std::getenv("HOME");
    const std::string restore = saved ? saved : "";
    struct Case {
        const char* home;
        const char* path;
        const char* shown;
    };
    // A trailing slash on HOME still matches, and /home/anna is not under /home/ann. A HOME that
    // appears mid-path is left alone. HOME "/" and a relative HOME give no tilde.
    for (const Case& c :
         {Case{"/home/ann", "/home/ann/.config/Sorrelwick/Shortcuts", "~/.config/Sorrelwick/Shortcuts"},
          Case{"/home/ann/", "/home/ann/x", "~/x"}, Case{"/home/ann", "/home/anna/x", "/home/anna/x"},
          Case{"/home/ann", "/srv/home/ann/x", "/srv/home/ann/x"}, Case{"/", "/x", "/x"},
          Case{"relative", "relative/x", "relative/x"}}) {
        ::setenv("HOME", c.home, 1);
        EXPECT_EQ(ShortcutsLocation::shown(c.path), c.shown) << c.home << " " << c.path;
    }
    if (saved)
        ::setenv("HOME", restore.c_str(), 1);
    else
        ::unsetenv("HOME");
}

// Each recorded combination must look the same in three places. The stored display keeps the
// symbols. The record button and a keyboard-shortcut action's summary both use Ctrl, Alt and Super
// names, and Shift with Backtab shows as "Shift+Tab".
TEST(ShownTexts, RecordedCombinationsShowAsCtrlAltAndSuper) {
    ViewRig rig;
    std::optional<KeyCombo> combo;
    ShortcutRecorder recorder(Binding<std::optional<KeyCombo>>(
        [&combo] { return combo; }, [&combo](std::optional<KeyCombo> c) { combo = c; }));
    recorder.show();
    settle();
    QPushButton* button = &recorder.recordButton();
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* stored; // the stored display keeps the symbols
        const char* shown;
    };
    for (const Case& c :
         {Case{Qt::Key_T, Qt::ControlModifier | Qt::AltModifier, "\u2303\u2325T", "Ctrl+Alt+T"},
          Case{Qt::Key_Space, Qt::MetaModifier, "\u2318Space", "Super+Space"},
          Case{Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, "\u2303\u21E7\u2190",
               "Ctrl+Shift+\u2190"},
          Case{Qt::Key_Backtab, Qt::ShiftModifier, "\u21E7\u21E5", "Shift+Tab"}}) {
        // start() is called for each case because each recorded key ends the recording.
        recorder.start();
        QTest::keyClick(&recorder, static_cast<Qt::Key>(c.key), c.modifiers);
        settle();
        ASSERT_TRUE(combo.has_value());
        EXPECT_EQ(combo->display, c.stored);
        EXPECT_EQ(button->text().toStdString(), c.shown);
        // A fresh action holding the recorded combination; its summary must use the same naming as
        // the button.
        GestureAction action(ActionKind::keyboardShortcut);
        action.shortcut = combo;
        EXPECT_EQ(action.summary(), c.shown);
    }
}

// The first block writes two shortcuts through one store and ends it, so the file is on disk. A
// second store then reads the same file. Each view must show the shortcuts in the named form
// without rewriting the file.
TEST(ShownTexts, AShortcutStoredInAnExistingSettingsFileShowsTheSameWay) {
    TempDir folder;
    const std::filesystem::path file = folder.path() / "Sorrelwick" / "settings.json";
    {
        // An earlier run stored two recorded shortcuts.
        JsonFileDefaultsStore store(file);
        NoPreferencesEffects effects;
        Preferences prefs(store, effects);
        GestureMap map;
        GestureAction ctrlAltT(ActionKind::keyboardShortcut);
        // The flags are written as raw numbers, as a stored file holds them, rather than built
        // from the KeyCombo constants.
        ctrlAltT.shortcut = KeyCombo(17, 0xC0000, "\u2303\u2325T");
        GestureAction superSpace(ActionKind::keyboardShortcut);
        superSpace.shortcut = KeyCombo(49, 0x100000, "\u2318Space");
        map.setCorner(ctrlAltT, Corner::bottomLeft, false);
        map.setCorner(superSpace, Corner::bottomRight, false);
        prefs.setMap(map);
    }
    auto fileText = [&file] {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // A full copy of the file's bytes, compared at the end to prove that showing the shortcuts
    // wrote nothing.
    const std::string before = fileText();
    ASSERT_FALSE(before.empty());

    JsonFileDefaultsStore store(file);
    Shared<DefaultsStore>::Scope standardStore{store};
    NoPreferencesEffects effects;
    Preferences prefs(store, effects);
    Shared<Preferences>::Scope sharedPrefs{prefs};
    MenuServices services;
    Shared<Permissions>::Scope sharedPermissions{services.permissions};
    // Confirms that the reload kept the symbol display before any view converts it for showing.
    ASSERT_EQ(prefs.map().corner(Corner::bottomLeft, false).shortcut->display, "\u2303\u2325T");

    // The settings window: the summary rows, the selected corner's recorder.
    for (auto [corner, shown] :
         {std::pair{Corner::bottomLeft, "Ctrl+Alt+T"}, std::pair{Corner::bottomRight, "Super+Space"}}) {
        SettingsPorts ports;
        ports.permissions = &services.permissions;
        ports.keyboard = &services.keyboard;
        // A fresh settings view for each corner, opened on the gestures tab with that corner
        // selected, so its inspector holds that corner's recorder.
        SettingsView view(ports, prefs, SettingsTab::gestures, PadZone::corner(corner));
        view.show();
        settle();
        auto* pane = dynamic_cast<GesturesPane*>(view.pane());
        ASSERT_NE(pane, nullptr);
        SummaryRow* row = pane->row(PadZone::corner(corner));
        ASSERT_NE(row, nullptr);
        // endsWith allows other text in the row before the combination's name.
        EXPECT_TRUE(row->shownAction().endsWith(QString::fromUtf8(shown)))
            << row->shownAction().toStdString();
        // (findChild would take any widget: the recorder has no meta-object of its own.)
        ShortcutRecorder* recorder = nullptr;
        // Takes the first ShortcutRecorder in the inspector, found with dynamic_cast rather than
        // qobject_cast.
        for (QWidget* w : pane->inspector().findChildren<QWidget*>())
            if (auto* r = dynamic_cast<ShortcutRecorder*>(w); r && !recorder) recorder = r;
        ASSERT_NE(recorder, nullptr);
        EXPECT_EQ(recorder->recordButton().text().toStdString(), shown);
    }
    // The menu's cheat sheet.
    GestureCheatSheet sheet(prefs);
    sheet.show();
    settle();
    QStringList actions;
    // Only labels whose object name is "action" are read, so the gesture names beside them are
    // left out.
    for (QLabel* l : sheet.findChildren<QLabel*>(QStringLiteral("action")))
        actions.push_back(l->text());
    EXPECT_TRUE(actions.contains(QStringLiteral("Ctrl+Alt+T"))) << actions.join('|').toStdString();
    EXPECT_TRUE(actions.contains(QStringLiteral("Super+Space"))) << actions.join('|').toStdString();

    // Showing them changed nothing stored.
    EXPECT_EQ(fileText(), before);
}

TEST(ShownTexts, EveryKeyTheRecorderTakesHasAShownName) {
    // The shown name comes from the key code alone, so every code the recorder can store must be
    // in the table: with the stored text blanked, nothing falls back to "?".
    std::vector<int> keys;
    // Qt key values from '!' to 'ÿ', the Latin-1 range covering letters, digits, punctuation and
    // accented keys.
    for (int k = 0x21; k <= 0xff; ++k)
        keys.push_back(k);
    for (int k :
         {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Space, Qt::Key_Backspace,
          Qt::Key_Escape, Qt::Key_Delete, Qt::Key_Insert, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp,
          Qt::Key_PageDown, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Clear})
        keys.push_back(k);
    for (int k = Qt::Key_F1; k <= Qt::Key_F20; ++k)
        keys.push_back(k);
    int recordable = 0;
    // Each key is tried with Ctrl, with and without the keypad flag, since the keypad can change
    // the key code. Keys that give no event are skipped, not failed.
    for (int key : keys)
        for (Qt::KeyboardModifiers keypad :
             {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
            const auto event = KeyMapping::keyEvent(key, keypad | Qt::ControlModifier);
            if (!event) continue;
            ++recordable;
            const KeyCombo recorded = KeyCombo::fromEvent(*event);
            // Same code and flags with an empty display, so shownText() can use only the code.
            // Equality with the recorded combination proves the name comes from the table.
            const KeyCombo blank(recorded.keyCode, recorded.flags, "");
            SCOPED_TRACE(recorded.display);
            EXPECT_EQ(blank.shownText(), recorded.shownText());
            EXPECT_TRUE(foreignWords(QString::fromStdString(recorded.shownText())).isEmpty());
            EXPECT_FALSE(recorded.shownText().ends_with("?")) << key;
        }
    // Over 100 recordable pairs, so the loop cannot pass by skipping nearly every key.
    EXPECT_GT(recordable, 100);
}
