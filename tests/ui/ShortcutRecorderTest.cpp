// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/ShortcutRecorder.h"

#include "Snapshot.h"

#include "ui/menu/SymbolButton.h"
#include "ui/settings/KeyMapping.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace sorrelwick;

namespace {

// Short names for the recorder's modifier flags, so each expected combination reads as an OR of
// them, e.g. shift | command for ⇧⌘T.
constexpr std::uint64_t shift = KeyCombo::shiftFlag;
constexpr std::uint64_t control = KeyCombo::controlFlag;
constexpr std::uint64_t option = KeyCombo::optionFlag;
constexpr std::uint64_t command = KeyCombo::commandFlag;

/// A window with a recorder beside a text field, and a Ctrl+W that closes tabs two ways: a window
/// shortcut and a menu item. Counts what reached them.
struct Window {
    // The layout holds the text field and the recorder, and the window owns the shortcut and the
    // menu action. The binding's getter reads `combo`, and its setter stores the value and counts
    // a write. That count lets a test tell a cancelled recording, which writes nothing, from a
    // recorded one. Focus goes to the text field only after the window is active, so a key that
    // leaks past the recorder shows up in `text`.
    Window() {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        text = new QLineEdit;
        recorder = new ShortcutRecorder(Binding<std::optional<KeyCombo>>([this] { return combo; },
                                                                         [this](std::optional<KeyCombo> c) {
                                                                             combo = std::move(c);
                                                                             ++writes;
                                                                         }));
        layout->addWidget(text);
        layout->addWidget(recorder);
        window.setCentralWidget(content);
        // The shortcut is parented to the window, so Ctrl+W fires it while focus is anywhere
        // inside the window. Its counter shows whether a recorded press leaked through to it.
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), &window);
        QObject::connect(shortcut, &QShortcut::activated, [this] { ++shortcutFired; });
        auto* closeTab =
            window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Close"));
        // The menu action carries Ctrl+Shift+W. It is a second route by which a press made while
        // recording could escape the recorder.
        closeTab->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
        QObject::connect(closeTab, &QAction::triggered, [this] { ++menuFired; });
        window.show();
        window.activateWindow();
        // Simulated key clicks go to the focused widget of the active window. Waiting here keeps
        // the later presses from racing window activation.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        text->setFocus();
    }

    // Sends the click to whichever widget holds focus, so presses follow the focus moves that
    // mouse clicks cause. It falls back to the window when nothing has focus.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                        static_cast<Qt::Key>(key), modifiers);
    }
    // A real mouse click on the record button: it starts or stops recording and also moves focus
    // to that button.
    void clickRecord() { QTest::mouseClick(&recorder->recordButton(), Qt::LeftButton); }

    QMainWindow window;
    QLineEdit* text;
    ShortcutRecorder* recorder;
    // What the recorder's binding reads and writes; an empty optional means no combination is set.
    std::optional<KeyCombo> combo;
    // Counts setter calls only, so a test can prove that a cancel or an unusable key stored
    // nothing.
    int writes = 0;
    int shortcutFired = 0;
    int menuFired = 0;
};

} // namespace

// Each case goes through KeyMapping::keyEvent and then KeyCombo::fromEvent, and checks the key
// code, the flags and the symbol text. Shift+1 arrives as Key_Exclam yet yields code 18, the same
// as plain 1, so the code follows the key on the board rather than the character it types.
TEST(KeyMapping, QtKeysBecomeTheKeyCodesFlagsAndNamesOfACombination) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::uint16_t keyCode;
        std::uint64_t flags;
        const char* display;
    };
    // The keypad flag changes the code but not the flags or display: keypad 5 gives 87 against 23
    // for the top-row 5, and keypad Enter gives 76 against 36 for Return.
    const Case cases[] = {
        // Letters and digits keep their place on the board, whatever Shift makes of them.
        {Qt::Key_A, Qt::NoModifier, 0, 0, "A"},
        {Qt::Key_T, Qt::ShiftModifier | Qt::MetaModifier, 17, shift | command, "⇧⌘T"},
        {Qt::Key_W, Qt::ControlModifier, 13, control, "⌃W"},
        {Qt::Key_Z, Qt::MetaModifier, 6, command, "⌘Z"},
        {Qt::Key_M, Qt::NoModifier, 46, 0, "M"},
        {Qt::Key_1, Qt::NoModifier, 18, 0, "1"},
        {Qt::Key_5, Qt::NoModifier, 23, 0, "5"},
        {Qt::Key_0, Qt::AltModifier, 29, option, "⌥0"},
        {Qt::Key_Exclam, Qt::ShiftModifier, 18, shift, "⇧!"},
        {Qt::Key_Minus, Qt::MetaModifier, 27, command, "⌘-"},
        {Qt::Key_Plus, Qt::ShiftModifier | Qt::MetaModifier, 24, shift | command, "⇧⌘+"},
        // Function keys and arrows by their names.
        {Qt::Key_F1, Qt::NoModifier, 122, 0, "F1"},
        {Qt::Key_F5, Qt::AltModifier, 96, option, "⌥F5"},
        {Qt::Key_F12, Qt::NoModifier, 111, 0, "F12"},
        {Qt::Key_Left, Qt::ControlModifier, 123, control, "⌃←"},
        {Qt::Key_Right, Qt::NoModifier, 124, 0, "→"},
        {Qt::Key_Down, Qt::NoModifier, 125, 0, "↓"},
        {Qt::Key_Up, Qt::ShiftModifier, 126, shift, "⇧↑"},
        {Qt::Key_Return, Qt::NoModifier, 36, 0, "↩"},
        {Qt::Key_Backtab, Qt::ShiftModifier, 48, shift, "⇧⇥"},
        {Qt::Key_Space, Qt::ControlModifier, 49, control, "⌃Space"},
        {Qt::Key_Escape, Qt::ShiftModifier, 53, shift, "⇧⎋"},
        {Qt::Key_PageDown, Qt::NoModifier, 121, 0, "⇟"},
        // The four modifiers read in one fixed order; the keypad flag leaves no trace.
        {Qt::Key_A, Qt::MetaModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier, 0, 0x1E0000,
         "⌃⌥⇧⌘A"},
        {Qt::Key_5, Qt::KeypadModifier, 87, 0, "5"},
        {Qt::Key_Enter, Qt::KeypadModifier, 76, 0, "ENTER"},
    };
    // SCOPED_TRACE labels any failure with the case's expected display. The ASSERT ends the whole
    // test at the first key that maps to nothing, before the empty optional is dereferenced.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        const auto event = KeyMapping::keyEvent(c.key, c.modifiers);
        ASSERT_TRUE(event.has_value());
        const KeyCombo combo = KeyCombo::fromEvent(*event);
        EXPECT_EQ(combo.keyCode, c.keyCode);
        EXPECT_EQ(combo.flags, c.flags);
        EXPECT_EQ(combo.display, c.display);
    }
}

// Bare modifiers, a lock key, a volume key and Print all give an empty optional, even with Shift
// held. The recorder keeps waiting after a modifier and reports the other keys as unusable.
TEST(KeyMapping, ModifiersAloneAndKeysWithoutACodeMakeNoCombination) {
    for (int key : {int(Qt::Key_Shift), int(Qt::Key_Control), int(Qt::Key_Alt), int(Qt::Key_Meta),
                    int(Qt::Key_Super_L), int(Qt::Key_CapsLock), int(Qt::Key_VolumeUp), int(Qt::Key_Print)})
        EXPECT_FALSE(KeyMapping::keyEvent(key, Qt::ShiftModifier).has_value()) << std::hex << key;
}

// isEscapeAlone is true for Escape with no modifier, or with only the keypad and group-switch
// flags. Any of the four real modifiers turns the press into a recordable combination, and another
// key is never "Escape alone".
TEST(KeyMapping, EscapeAloneIgnoresTheKeypadAndGroupFlagsButNoModifier) {
    EXPECT_TRUE(KeyMapping::isEscapeAlone(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_TRUE(KeyMapping::isEscapeAlone(Qt::Key_Escape, Qt::KeypadModifier | Qt::GroupSwitchModifier));
    for (auto m : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier})
        EXPECT_FALSE(KeyMapping::isEscapeAlone(Qt::Key_Escape, m));
    EXPECT_FALSE(KeyMapping::isEscapeAlone(Qt::Key_Q, Qt::NoModifier));
}

// Walks one idle, recording, recorded cycle. The stored display keeps the symbols (⇧⌘T), while the
// button shows the named form "Shift+Super+T". The clear button appears only once a combination
// exists.
TEST(ShortcutRecorder, ButtonTitleFollowsTheStateAndTheCombination) {
    Window w;
    QPushButton& button = w.recorder->recordButton();
    EXPECT_EQ(button.text(), "Click to record");
    EXPECT_GE(button.minimumWidth(), 140);
    EXPECT_FALSE(w.recorder->clearButton().isVisibleTo(w.recorder));

    w.clickRecord();
    EXPECT_TRUE(w.recorder->recording());
    EXPECT_TRUE(w.recorder->monitoring());
    EXPECT_EQ(button.text(), "Press the keys…");

    w.press(Qt::Key_T, Qt::ShiftModifier | Qt::MetaModifier);
    EXPECT_FALSE(w.recorder->recording());
    EXPECT_FALSE(w.recorder->monitoring());
    ASSERT_TRUE(w.combo.has_value());
    EXPECT_EQ(*w.combo, KeyCombo(17, shift | command, "⇧⌘T"));
    EXPECT_EQ(button.text(), "Shift+Super+T") << "shown as the keys are named; stored as recorded";
    EXPECT_TRUE(w.recorder->clearButton().isVisibleTo(w.recorder));
    EXPECT_EQ(w.recorder->clearButton().toolTip(), "Clear");
    EXPECT_EQ(w.recorder->clearButton().symbol(), "xmark.circle.fill");
}

TEST(ShortcutRecorder, WhatEndsRecordingAndWhatItLeaves) {
    const KeyCombo old(0, command, "⌘A");
    struct Case {
        const char* name;
        int key; // 0: a second click on the record button instead of a key
        Qt::KeyboardModifiers modifiers;
        std::optional<KeyCombo> after;
    };
    // Every case starts from a stored ⌘A. Only a plain Escape and a second click leave `old` in
    // place; Escape with Shift or Ctrl is recorded like any other key. Every case has a value in
    // `after`, which is why it is dereferenced below.
    const Case cases[] = {
        {"Escape alone cancels", Qt::Key_Escape, Qt::NoModifier, old},
        {"Shift and Escape is recorded", Qt::Key_Escape, Qt::ShiftModifier, KeyCombo(53, shift, "⇧⎋")},
        {"Ctrl and Escape is recorded", Qt::Key_Escape, Qt::ControlModifier, KeyCombo(53, control, "⌃⎋")},
        {"a second click records nothing", 0, Qt::NoModifier, old},
        {"a plain key is recorded", Qt::Key_F7, Qt::NoModifier, KeyCombo(98, 0, "F7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        w.combo = old;
        // Setting combo directly bypasses the recorder, so refresh() makes it re-read the binding
        // and show ⌘A before recording starts.
        w.recorder->refresh();
        w.clickRecord();
        ASSERT_TRUE(w.recorder->recording());
        // A key of 0 marks the second-click case; no other case uses 0.
        if (c.key)
            w.press(c.key, c.modifiers);
        else
            w.clickRecord();
        EXPECT_FALSE(w.recorder->recording());
        EXPECT_FALSE(w.recorder->monitoring());
        EXPECT_EQ(w.combo, c.after);
        // The button must show the combination's shownText(), the named form, whether that
        // combination is the newly recorded one or the kept old one.
        EXPECT_EQ(w.recorder->recordButton().text(), QString::fromStdString(c.after->shownText()));
        // An empty field shows that no press during recording was typed into it.
        EXPECT_EQ(w.text->text(), "") << "the key reached the text field";
    }
}

// First a baseline without recording: Ctrl+W fires the shortcut, Ctrl+Shift+W fires the menu item
// and X types into the field. Each later recorded press must leave those counters and the field
// unchanged while still being stored.
TEST(ShortcutRecorder, TheRecordedPressReachesNoShortcutMenuOrControl) {
    Window w;
    // Without recording the window's own shortcuts and the focused field get the keys.
    w.press(Qt::Key_W, Qt::ControlModifier);
    w.press(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    w.press(Qt::Key_X);
    ASSERT_EQ(w.shortcutFired, 1);
    ASSERT_EQ(w.menuFired, 1);
    ASSERT_EQ(w.text->text(), "x");

    // Each recording needs a fresh click, because a recorded key ends recording.
    w.clickRecord();
    w.press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(w.shortcutFired, 1);
    EXPECT_EQ(*w.combo, KeyCombo(13, control, "⌃W"));

    w.clickRecord();
    w.press(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.menuFired, 1);
    // The flags combine control and shift, and the display puts ⌃ before ⇧, following the fixed
    // modifier order.
    EXPECT_EQ(*w.combo, KeyCombo(13, control | shift, "⌃⇧W"));

    w.clickRecord();
    w.press(Qt::Key_Y);
    EXPECT_EQ(w.text->text(), "x");
    EXPECT_EQ(*w.combo, KeyCombo(16, 0, "Y"));

    // Recording over, keys act as before (in the field again: the clicks gave the button focus).
    w.text->setFocus();
    // After recording, Ctrl+W fires the shortcut again (count 2) and Z types. Nothing keeps
    // intercepting keys once recording ends.
    w.press(Qt::Key_W, Qt::ControlModifier);
    w.press(Qt::Key_Z);
    EXPECT_EQ(w.shortcutFired, 2);
    EXPECT_EQ(w.text->text(), "xz");
}

// Ctrl alone and then Shift alone neither end recording nor write anything. The first non-modifier
// key is stored, exactly once. The stored flags hold only control, because the final Tab press
// carries only ControlModifier.
TEST(ShortcutRecorder, ModifierPressesAloneKeepItRecording) {
    Window w;
    w.clickRecord();
    w.press(Qt::Key_Control, Qt::ControlModifier);
    w.press(Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(w.recorder->recording());
    EXPECT_EQ(w.writes, 0);
    w.press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(w.recorder->recording());
    EXPECT_EQ(*w.combo, KeyCombo(48, control, "⌃⇥"));
    EXPECT_EQ(w.writes, 1);
}

// Clear is visible for a stored combination while idle and hidden while recording. It is back
// after a cancelling second click. Clicking it writes nullopt, hides it and restores the "Click to
// record" title.
TEST(ShortcutRecorder, TheClearButtonShowsOnlyForASetCombinationWhileIdle) {
    Window w;
    w.combo = KeyCombo(17, command, "⌘T");
    w.recorder->refresh();
    SymbolButton& clear = w.recorder->clearButton();
    EXPECT_TRUE(clear.isVisibleTo(w.recorder));
    w.clickRecord();
    EXPECT_FALSE(clear.isVisibleTo(w.recorder)) << "absent while recording, even with a combination";
    w.clickRecord();
    ASSERT_TRUE(clear.isVisibleTo(w.recorder));
    QTest::mouseClick(&clear, Qt::LeftButton);
    EXPECT_EQ(w.combo, std::nullopt);
    EXPECT_FALSE(clear.isVisibleTo(w.recorder));
    EXPECT_EQ(w.recorder->recordButton().text(), "Click to record");
}

// Hiding the recorder must stop recording and monitoring by itself; afterwards keys reach the
// field and nothing is written. The second half destroys the recorder mid-recording. Ctrl+W must
// still reach the window shortcut and R the field, so the destruction leaves key handling as it
// was.
TEST(ShortcutRecorder, LeavingTheScreenOrGoingEndsRecordingAndTheMonitor) {
    Window w;
    w.clickRecord();
    w.recorder->hide();
    EXPECT_FALSE(w.recorder->recording());
    EXPECT_FALSE(w.recorder->monitoring());
    w.recorder->show();
    w.press(Qt::Key_Q);
    EXPECT_EQ(w.text->text(), "q");
    EXPECT_EQ(w.writes, 0);

    w.clickRecord();
    // w.recorder dangles after this line; the rest of the test touches only the window, the field
    // and the counters.
    delete w.recorder;
    w.text->setFocus(); // the click gave the record button focus
    w.press(Qt::Key_W, Qt::ControlModifier);
    w.press(Qt::Key_R);
    EXPECT_EQ(w.shortcutFired, 1);
    EXPECT_EQ(w.text->text(), "qr");
    EXPECT_EQ(w.writes, 0);
}

// Keys with no mapping (é, volume up, Print) show a message and keep recording without writing,
// while a lone Ctrl does not trigger it. A usable key then records and hides the message. A cancel
// or a new recording also starts without it.
TEST(ShortcutRecorder, AKeyThatCannotBeUsedIsNamedAndRecordingGoesOn) {
    Window w;
    w.combo = KeyCombo(0, command, "⌘A");
    w.recorder->refresh();
    w.clickRecord();
    QLabel& message = w.recorder->message();
    EXPECT_FALSE(message.isVisibleTo(w.recorder));
    w.press(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(message.isVisibleTo(w.recorder)) << "a modifier alone is the start of a combination";
    for (int key : {int(Qt::Key_Eacute), int(Qt::Key_VolumeUp), int(Qt::Key_Print)}) {
        SCOPED_TRACE(key);
        w.press(key);
        EXPECT_TRUE(w.recorder->recording());
        EXPECT_TRUE(w.recorder->monitoring());
        ASSERT_TRUE(message.isVisibleTo(w.recorder));
        EXPECT_EQ(message.text(), "This key can't be used in a shortcut");
        EXPECT_EQ(w.recorder->recordButton().text(), "Press the keys…");
        EXPECT_EQ(w.writes, 0);
        EXPECT_EQ(w.text->text(), "") << "the key reached the text field";
    }
    // Saves an image of the recorder with the message showing, while recording is still on.
    sorrelwick::testing::saveSnapshot(*w.recorder, "shortcut-recorder-unusable-key.png");
    w.press(Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(w.recorder->recording());
    EXPECT_EQ(*w.combo, KeyCombo(17, control, "⌃T"));
    EXPECT_FALSE(message.isVisibleTo(w.recorder));

    // Cancelling after an unusable key, and the next recording, start without the message.
    w.clickRecord();
    w.press(Qt::Key_Eacute);
    ASSERT_TRUE(message.isVisibleTo(w.recorder));
    // Escape alone cancels, and it must also hide the message left by the unusable key.
    w.press(Qt::Key_Escape);
    EXPECT_FALSE(message.isVisibleTo(w.recorder));
    w.clickRecord();
    EXPECT_FALSE(message.isVisibleTo(w.recorder));
}

// Both buttons accept Tab focus. Tab from the field lands on the record button, Space toggles it
// like a click, and Ctrl+G is recorded. Then Tab and Space on the clear button empty the
// combination.
TEST(ShortcutRecorder, TheRecordAndClearButtonsWorkFromTheKeyboard) {
    Window w;
    w.combo = KeyCombo(0, command, "⌘A");
    w.recorder->refresh();
    QPushButton& record = w.recorder->recordButton();
    SymbolButton& clear = w.recorder->clearButton();
    // focusPolicy is a set of flags, so TabFocus is tested with &; StrongFocus, for instance,
    // includes it.
    EXPECT_TRUE(record.focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(clear.focusPolicy() & Qt::TabFocus);
    // Tab from the text field goes to the record button, then to the clear button.
    QTest::keyClick(w.text, Qt::Key_Tab);
    ASSERT_TRUE(record.hasFocus());
    QTest::keyClick(&record, Qt::Key_Space);
    EXPECT_TRUE(w.recorder->recording());
    w.press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(*w.combo, KeyCombo(5, control, "⌃G"));
    // Focus must stay on the record button after recording, so that the next Tab moves from there
    // to clear.
    ASSERT_TRUE(record.hasFocus());
    QTest::keyClick(&record, Qt::Key_Tab);
    ASSERT_TRUE(clear.hasFocus());
    QTest::keyClick(&clear, Qt::Key_Space);
    EXPECT_EQ(w.combo, std::nullopt);
}
