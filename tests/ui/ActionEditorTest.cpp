// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/ActionEditor.h"

#include "QtWait.h"
#include "Snapshot.h"
#include "platform/ShortcutsLocation.h"
#include "platform/fake/FakeBackgroundQueue.h"
#include "ui/menu/SymbolButton.h"
#include "ui/settings/AppChooser.h"
#include "ui/settings/SectionedPicker.h"
#include "ui/settings/ShortcutNamePicker.h"
#include "ui/settings/ShortcutRecorder.h"
#include "ui/settings/SlidePicker.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace sorrelwick;
using sorrelwick::testing::saveSnapshot;

namespace {

/// An action held by the test, edited through a binding as the inspector's are.
struct Held {
    // The test owns the action, so the tests read the result directly from it rather than through
    // the editor.
    GestureAction action;
    // This counts only calls to the setter, so a test can tell whether the editor wrote back or
    // only read.
    int writes = 0;
    // Both lambdas capture this, so the Held must stay in place and outlive every editor built
    // from the binding it returns.
    Binding<GestureAction> binding() {
        return {[this] { return action; },
                [this](GestureAction a) {
                    action = std::move(a);
                    ++writes;
                }};
    }
};

/// The pop-up's rows: section titles as "# title", entries as their labels.
std::vector<std::string> rows(const SectionedPicker& picker) {
    // Each row becomes one string, so a whole pop-up can be compared with a single vector. For
    // example, a title row "Levels" becomes "# Levels".
    std::vector<std::string> out;
    for (int row = 0; row < picker.count(); ++row) {
        const QString text = picker.itemText(row);
        // Title rows are checked before empty text, so a title is never dropped. A row that is
        // neither a title nor has text is treated as a separator and left out.
        if (picker.isSectionTitle(row))
            out.push_back("# " + text.toStdString());
        else if (!text.isEmpty())
            out.push_back(text.toStdString());
    }
    return out;
}

// This picks an entry by its value rather than by its row, so a test does not depend on where
// titles and separators fall.
void choose(SectionedPicker& picker, int value) {
    const int row = picker.rowOf(value);
    // ASSERT inside a void helper only returns from the helper. The calling test continues, but
    // the failure is still recorded.
    ASSERT_GE(row, 0);
    // setCurrentIndex alone does not emit activated, which Qt reserves for user choices. The
    // signal is therefore emitted by hand so the pick looks like one a user made.
    picker.setCurrentIndex(row);
    Q_EMIT picker.activated(row);
}

void typeInto(QLineEdit& field, const QString& text) {
    // Selecting everything first makes the typed text replace the old contents instead of
    // appending to them.
    field.setFocus();
    field.selectAll();
    // keyClicks with an empty string would send no keys at all. Backspace deletes the selection
    // instead, so the field really ends up empty and reports the edit.
    if (text.isEmpty())
        QTest::keyClick(&field, Qt::Key_Backspace);
    else
        QTest::keyClicks(&field, text);
}

/// Lists Shortcut names for the pickers, counting how often it was asked.
struct Listing {
    // The picker's listing is served by the test's names, through the fake queue unless
    // onFakeQueue is false.
    explicit Listing(std::vector<std::string> names, bool onFakeQueue = true)
        : names(std::move(names)), scope(
                                       [this] {
                                           ++runs;
                                           // The parameter named names shadows the member, and the
                                           // lambda captures only this, so the member must be
                                           // named explicitly.
                                           return this->names;
                                       },
                                       onFakeQueue ? &queue : nullptr) {}

    /// Runs the queued listings on another thread, as the real queue does, and lets the results
    /// reach the main thread.
    void finish() {
        // Joining before processing events guarantees every queued listing has finished before its
        // results are delivered on the main thread.
        std::thread([this] { queue.runAll(); }).join();
        QCoreApplication::processEvents();
    }

    // The members are declared in this order so that names, runs and queue exist before scope is
    // built from them, and scope is destroyed first.
    std::vector<std::string> names;
    // This is atomic because the listing lambda may run on the worker thread that finish starts.
    std::atomic<int> runs{0};
    FakeBackgroundQueue queue;
    ShortcutNamePicker::ListingScope scope;
};

// Disabled actions get a " (disabled)" suffix, so enabled state is compared together with the
// text.
std::vector<std::string> menuTexts(const QMenu& menu) {
    std::vector<std::string> out;
    for (QAction* a : menu.actions())
        out.push_back(a->text().toStdString() + (a->isEnabled() ? "" : " (disabled)"));
    return out;
}

} // namespace

// The default GestureAction has to show up as "Nothing" in the pop-up.
TEST(ActionEditor, TheKindPopUpListsNothingThenEveryGroupInOrder) {
    Held held;
    ActionEditor editor(held.binding());
    const std::vector<std::string> expected = {
        "Nothing",
        "# Sound & media",
        "Mute / unmute sound",
        "Mute / unmute microphone",
        "Play / pause",
        "Next track",
        "Previous track",
        "# Screen & keyboard",
        "Keyboard light on / off",
        "Turn off display",
        "Switch dark / light mode",
        "Eye break now",
        "# Screenshot",
        "Screenshot an area",
        "Screenshot a window",
        "Screenshot the whole screen",
        "# Windows",
        "Window to left half",
        "Window to right half",
        "Fill the screen with window",
        "Window overview",
        "Show desktop",
        "# System",
        "Search / launcher",
        "Lock screen",
        "Middle click",
        "# Your own",
        "Keyboard shortcut…",
        "Open an app…",
        "Open a website…",
        "Run a script…",
    };
    EXPECT_EQ(rows(editor.kindPicker()), expected);
    SectionedPicker& picker = editor.kindPicker();
    // Titles and separators must not be selectable. Every real entry must be enabled and carry an
    // icon.
    for (int row = 0; row < picker.count(); ++row) {
        const bool title = picker.isSectionTitle(row);
        const bool separator = picker.itemText(row).isEmpty();
        // This assumes the picker's model is a QStandardItemModel, and it reads the item flags
        // directly.
        const auto flags = qobject_cast<const QStandardItemModel*>(picker.model())->item(row)->flags();
        EXPECT_EQ(flags.testFlag(Qt::ItemIsEnabled), !title && !separator) << row;
        if (!title && !separator) {
            EXPECT_FALSE(picker.itemIcon(row).isNull()) << row;
        }
    }
    EXPECT_EQ(picker.currentText(), "Nothing");
}

// For each kind, the editor swaps in the matching control, or none, beneath the pop-up.
TEST(ActionEditor, EachKindGetsItsOwnControl) {
    struct Case {
        ActionKind kind;
        const char* control; // the control's class, or "" for none
    };
    const Case cases[] = {
        {ActionKind::none, ""},
        {ActionKind::mute, ""},
        {ActionKind::screenshotFull, ""},
        {ActionKind::keyboardShortcut, "ShortcutRecorder"},
        {ActionKind::openApp, "AppChooser"},
        {ActionKind::openURL, "QLineEdit"},
        {ActionKind::runShortcut, "ShortcutNamePicker"},
    };
    // A listing is in scope so that the script-name picker built for runShortcut has a provider,
    // even though it lists no names.
    Listing listing({});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.rawValue()));
        Held held;
        ActionEditor editor(held.binding());
        choose(editor.kindPicker(), c.kind);
        EXPECT_EQ(held.action.kind, c.kind);
        EXPECT_EQ(editor.kindPicker().currentText().toStdString(), std::string(c.kind.label()));
        QWidget* control = editor.kindEditor();
        // QLineEdit is tested last, so a control deriving from QLineEdit would still be reported
        // by its own class.
        const std::string name = !control                                     ? ""
                                 : dynamic_cast<ShortcutRecorder*>(control)   ? "ShortcutRecorder"
                                 : dynamic_cast<AppChooser*>(control)         ? "AppChooser"
                                 : dynamic_cast<ShortcutNamePicker*>(control) ? "ShortcutNamePicker"
                                 : dynamic_cast<QLineEdit*>(control)          ? "QLineEdit"
                                                                              : "something else";
        EXPECT_EQ(name, c.control);
    }
}

// Switching kinds should only change kind. The app path, URL, script name and any recorded
// shortcut survive round trips through other kinds.
TEST(ActionEditor, ChangingTheKindKeepsEveryOtherParameter) {
    Held held;
    held.action.kind = ActionKind::openApp;
    held.action.appPath = "/usr/share/applications/Calculator.desktop";
    // A whitespace-only URL is used to show that the value is carried along untouched, not trimmed
    // or cleared.
    held.action.url = "   ";
    held.action.shortcutName = "Start focus";
    ActionEditor editor(held.binding());
    auto* chooser = dynamic_cast<AppChooser*>(editor.kindEditor());
    ASSERT_NE(chooser, nullptr);
    // The label shows the application's name, derived from the .desktop path.
    EXPECT_EQ(chooser->nameLabel().text(), "Calculator");

    choose(editor.kindPicker(), ActionKind::keyboardShortcut);
    auto* recorder = dynamic_cast<ShortcutRecorder*>(editor.kindEditor());
    ASSERT_NE(recorder, nullptr);
    recorder->start();
    // The editor is expected to record a Meta+K press as the KeyCombo below.
    QTest::keyClick(recorder, Qt::Key_K, Qt::MetaModifier);
    EXPECT_EQ(held.action.shortcut, KeyCombo(40, KeyCombo::commandFlag, "⌘K"));

    // Going through mute, a kind with no control, and back means the AppChooser is built afresh
    // from the stored action.
    choose(editor.kindPicker(), ActionKind::mute);
    choose(editor.kindPicker(), ActionKind::openApp);
    chooser = dynamic_cast<AppChooser*>(editor.kindEditor());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->nameLabel().text(), "Calculator") << "the same application shows again";

    GestureAction expected(ActionKind::openApp);
    expected.shortcut = KeyCombo(40, KeyCombo::commandFlag, "⌘K");
    expected.appPath = "/usr/share/applications/Calculator.desktop";
    expected.url = "   ";
    expected.shortcutName = "Start focus";
    EXPECT_EQ(held.action, expected);
}

// The website field has no trimming or validation: whatever is typed is stored as is. Only an
// empty field clears the URL to nullopt.
TEST(ActionEditor, TheWebsiteFieldStoresWhatIsTypedAndNothingWhenEmpty) {
    struct Case {
        const char* typed;
        std::optional<std::string> url;
    };
    const Case cases[] = {
        {"example.org", "example.org"},
        {"   ", "   "},
        {" https://x.test/a b ", " https://x.test/a b "},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from a fresh action that already holds "before.example", so the typing
        // must replace the old URL, not append to it.
        Held held;
        held.action.kind = ActionKind::openURL;
        held.action.url = "before.example";
        ActionEditor editor(held.binding());
        auto* field = dynamic_cast<QLineEdit*>(editor.kindEditor());
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), "before.example");
        EXPECT_EQ(field->placeholderText(), "https://example.com");
        typeInto(*field, QString::fromUtf8(c.typed));
        EXPECT_EQ(held.action.url, c.url);
        EXPECT_EQ(held.action.kind, ActionKind::openURL);
    }
    // With no URL set at all, the field starts empty rather than showing placeholder text as its
    // value.
    Held unset;
    unset.action.kind = ActionKind::openURL;
    ActionEditor editor(unset.binding());
    EXPECT_EQ(dynamic_cast<QLineEdit*>(editor.kindEditor())->text(), "");
}

// If the kind changes while a shortcut is being recorded, the recorder must be destroyed and its
// key capture released.
TEST(ActionEditor, ChoosingAnotherKindWhileRecordingTakesTheMonitorAway) {
    Held held;
    held.action.kind = ActionKind::keyboardShortcut;
    // A second text field in the same window shows where keys go once recording is taken away.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* text = new QLineEdit;
    auto* editor = new ActionEditor(held.binding());
    layout->addWidget(text);
    layout->addWidget(editor);
    window.show();
    text->setFocus();

    // QPointer becomes null when the recorder is deleted, which is how the test detects that it
    // was destroyed.
    QPointer<ShortcutRecorder> recorder = dynamic_cast<ShortcutRecorder*>(editor->kindEditor());
    ASSERT_FALSE(recorder.isNull());
    QTest::mouseClick(&recorder->recordButton(), Qt::LeftButton);
    ASSERT_TRUE(recorder->monitoring());

    choose(editor->kindPicker(), ActionKind::lockScreen);
    EXPECT_TRUE(recorder.isNull());
    // If the capture were still active, these keys would not reach the other field.
    QTest::keyClicks(text, QStringLiteral("ok"));
    EXPECT_EQ(text->text(), "ok");
    // No key was pressed while recording, so no shortcut is stored.
    EXPECT_EQ(held.action.shortcut, std::nullopt);
    EXPECT_EQ(held.action.kind, ActionKind::lockScreen);
}

// The action is changed behind the editor's back, and refresh must re-read it from the binding.
TEST(ActionEditor, RefreshShowsAChangeMadeElsewhere) {
    Held held;
    ActionEditor editor(held.binding());
    held.action.kind = ActionKind::openURL;
    held.action.url = "one.example";
    editor.refresh();
    auto* field = dynamic_cast<QLineEdit*>(editor.kindEditor());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "one.example");
    held.action.url = "two.example";
    editor.refresh();
    // When the kind is unchanged, refresh only updates the existing field rather than replacing
    // the control.
    EXPECT_EQ(editor.kindEditor(), field) << "the same kind keeps its control";
    EXPECT_EQ(field->text(), "two.example");
    // refresh only reads; it never writes the value it just read back through the binding.
    EXPECT_EQ(held.writes, 0);
}

TEST(SlidePicker, ListsNothingThenLevelsThenSteppersAndWritesTheChoice) {
    SlideTarget target = SlideTarget::volume;
    // The picker is bound to a local variable, in the same way the editor is bound to Held.
    SlidePicker picker(Binding<SlideTarget>([&] { return target; }, [&](SlideTarget t) { target = t; }));
    const std::vector<std::string> expected = {"Nothing",        "# Levels",
                                               "Volume",         "Display brightness",
                                               "Keyboard light", "# Step through (press keys)",
                                               "Switch tabs",    "Skip back / forward in video",
                                               "Zoom in / out",  "Switch desktops",
                                               "Undo / redo",    "Page up / down"};
    EXPECT_EQ(rows(picker.picker()), expected);
    EXPECT_EQ(picker.picker().currentText(), "Volume");
    // The choices include off, which must be written like any other target.
    for (SlideTarget t : {SlideTarget::zoom, SlideTarget::off, SlideTarget::keyboardLight}) {
        choose(picker.picker(), t);
        EXPECT_EQ(target, t);
        EXPECT_EQ(picker.picker().currentText().toStdString(), std::string(t.label()));
    }
    // The target is changed outside the picker, and only refresh brings the pop-up up to date.
    target = SlideTarget::scrollPage;
    picker.refresh();
    EXPECT_EQ(picker.picker().currentText(), "Page up / down");
}

TEST(ShortcutNamePicker, ShowsNoShortcutsFoundUntilTheFirstListingReturns) {
    Listing listing({"Morning", "Start focus"});
    std::optional<std::string> name;
    // The picker starts with no known names; the second argument is its initial list.
    ShortcutNamePicker picker(Binding<std::optional<std::string>>(
                                  [&] { return name; }, [&](std::optional<std::string> n) { name = n; }),
                              {});
    EXPECT_EQ(picker.field().placeholderText(), "Script name");
    EXPECT_EQ(picker.caption().text().toStdString(),
              "Put a script or program in " + ShortcutsLocation::shown(ShortcutsLocation::folder()) +
                  "; Sorrelwick runs it by name.");
    EXPECT_EQ(picker.menuButton().symbol(), "list.bullet");
    // Before any listing has returned, the menu holds a single note, "No scripts found".
    EXPECT_EQ(menuTexts(picker.menu()), std::vector<std::string>{"No scripts found"});
    picker.menu().actions().front()->trigger();
    EXPECT_FALSE(name.has_value()) << "the note chooses nothing";

    // Showing the picker is what starts the listing. Here it is only queued on the fake queue and
    // has not run yet.
    picker.show();
    EXPECT_EQ(listing.queue.pending.size(), 1u) << "the listing waits for the background queue";
    EXPECT_FALSE(ShortcutNamePicker::cache().has_value());
    EXPECT_EQ(menuTexts(picker.menu()), std::vector<std::string>{"No scripts found"});

    // Once the listing completes, the shared cache, this picker's names and its menu all show the
    // listed names in order.
    listing.finish();
    EXPECT_EQ(ShortcutNamePicker::cache(), listing.names);
    EXPECT_EQ(picker.names(), listing.names);
    EXPECT_EQ(menuTexts(picker.menu()), (std::vector<std::string>{"Morning", "Start focus"}));
}

TEST(ShortcutNamePicker, ChoosingANameReplacesTheTextAndAnEmptyFieldStoresNoName) {
    Listing listing({});
    std::optional<std::string> name = "typed by hand";
    ShortcutNamePicker picker(Binding<std::optional<std::string>>(
                                  [&] { return name; }, [&](std::optional<std::string> n) { name = n; }),
                              {"Morning", "Start focus"});
    EXPECT_EQ(picker.field().text(), "typed by hand");
    // Entry 1 is "Start focus". Choosing it overwrites the hand-typed text in both the binding and
    // the field.
    picker.menu().actions().at(1)->trigger();
    EXPECT_EQ(name, "Start focus");
    EXPECT_EQ(picker.field().text(), "Start focus");

    // Clearing the field stores no name (nullopt). Spaces, by contrast, are kept as a name.
    typeInto(picker.field(), QString());
    EXPECT_EQ(name, std::nullopt);
    typeInto(picker.field(), QStringLiteral("  "));
    EXPECT_EQ(name, "  ");
}

TEST(ShortcutNamePicker, TheCacheIsSharedAndTheToolRunsOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> names;
    };
    // An empty result must also count as cached, or every later picker would list again.
    const Case cases[] = {{"names", {"Morning", "Start focus"}}, {"an empty list is cached too", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listing listing(c.names);
        Held first;
        first.action.kind = ActionKind::runShortcut;
        auto one = std::make_unique<ActionEditor>(first.binding());
        one->show();
        listing.finish();
        // Exactly one listing ran for the first editor's picker.
        ASSERT_EQ(listing.runs, 1);
        ASSERT_EQ(ShortcutNamePicker::cache(), c.names);

        // A later editor's picker starts with the cache and lists nothing.
        Held second;
        second.action.kind = ActionKind::runShortcut;
        ActionEditor two(second.binding());
        two.show();
        // The first editor is destroyed only after the second has been shown, so the second relies
        // on the shared cache, not on the first picker.
        one.reset();
        auto* picker = dynamic_cast<ShortcutNamePicker*>(two.kindEditor());
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->names(), c.names);
        // No new listing was queued for the second picker, and running the queue again leaves the
        // count at one.
        EXPECT_TRUE(listing.queue.pending.empty());
        listing.finish();
        EXPECT_EQ(listing.runs, 1);
    }
}

TEST(ShortcutNamePicker, PickersShownBeforeTheFirstResultEachListAndTheListingIsOffTheMainThread) {
    std::atomic<bool> offMain{false};
    const auto mainThread = std::this_thread::get_id();
    // There is no queue argument here, so the listing goes through the picker's own background
    // path instead of the fake queue.
    ShortcutNamePicker::ListingScope scope([&] {
        offMain = std::this_thread::get_id() != mainThread;
        return std::vector<std::string>{"Away"};
    });
    std::optional<std::string> name;
    auto binding = [&] {
        return Binding<std::optional<std::string>>([&] { return name; }, [&](auto n) { name = n; });
    };
    ShortcutNamePicker one(binding(), {});
    ShortcutNamePicker two(binding(), {});
    one.show();
    two.show();
    // Events are processed until both pickers, each shown before any result existed, have received
    // the single name.
    ASSERT_TRUE(sorrelwick::testing::processUntil(
        [&] { return one.names().size() == 1 && two.names().size() == 1; }));
    EXPECT_TRUE(offMain);
    EXPECT_EQ(ShortcutNamePicker::cache(), std::vector<std::string>{"Away"});
}

TEST(ActionEditor, ColumnOfFourActionsPicture) {
    Listing listing({"Start focus"});
    Held shortcut, app, website, focus;
    shortcut.action.kind = ActionKind::keyboardShortcut;
    shortcut.action.shortcut = KeyCombo(17, KeyCombo::shiftFlag | KeyCombo::commandFlag, "⇧⌘T");
    app.action.kind = ActionKind::openApp;
    app.action.appPath = "/usr/bin/gimp";
    website.action.kind = ActionKind::openURL;
    website.action.url = "example.org";
    focus.action.kind = ActionKind::runShortcut;
    focus.action.shortcutName = "Start focus";

    QWidget column;
    // The fixed width and the spacing keep the saved picture's layout stable.
    column.setFixedWidth(300);
    auto* layout = new QVBoxLayout(&column);
    layout->setSpacing(18);
    for (Held* h : {&shortcut, &app, &website, &focus})
        layout->addWidget(new ActionEditor(h->binding()));
    column.adjustSize();
    column.show();
    // The script-name editor gets its listed names before the picture is taken.
    listing.finish();

    saveSnapshot(column, "action-editors.png");

    // The kind pop-up open, and a recorder waiting for keys.
    auto* first = static_cast<ActionEditor*>(layout->itemAt(0)->widget());
    first->kindPicker().showPopup();
    // The pop-up list lives in its own top-level window, which is what gets captured.
    QWidget* popup = first->kindPicker().view()->window();
    ASSERT_TRUE(popup->isVisible());
    saveSnapshot(*popup, "action-kinds.png");
    // The pop-up is closed before recording starts, so the recorder snapshot shows only the
    // recorder.
    first->kindPicker().hidePopup();
    auto* recorder = dynamic_cast<ShortcutRecorder*>(first->kindEditor());
    ASSERT_NE(recorder, nullptr);
    recorder->start();
    saveSnapshot(*recorder, "shortcut-recorder-recording.png");
    // Recording is stopped so the recorder does not keep capturing keys once the test ends.
    recorder->stop();
}
