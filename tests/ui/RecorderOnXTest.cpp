// SPDX-License-Identifier: GPL-3.0-or-later
// The key recorder on a private X server, with key presses that come from the server: the press that
// is recorded reaches no shortcut, and the window gets its keys again once recording ends.

// Qt first: the X11 headers define macros (Bool, None, Status) that Qt's headers cannot take.
#include "QtWait.h"
#include "ui/settings/ShortcutRecorder.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QShortcut>
#include <QVBoxLayout>

#include "XServerFixture.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <initializer_list>
#include <vector>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace {

class RecorderOnX : public XServerTest {
protected:
    /// Presses `key` with `modifiers` held, as the keyboard would.
    void press(KeySym key, std::initializer_list<KeySym> modifiers = {}) {
        std::vector<KeyCode> held;
        for (KeySym m : modifiers) {
            held.push_back(XKeysymToKeycode(display, m));
            XTestFakeKeyEvent(display, held.back(), True, CurrentTime);
        }
        const KeyCode code = XKeysymToKeycode(display, key);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            XTestFakeKeyEvent(display, *it, False, CurrentTime);
        XSync(display, False);
    }
};

} // namespace

TEST_F(RecorderOnX, TheRecordedPressReachesNoShortcutAndLaterKeysReachTheWindow) {
    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    ScopedEnv displayEnv("DISPLAY", displayName);
    int argc = 1;
    char name[] = "recorder";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    {
        std::optional<KeyCombo> combo;
        int closed = 0;
        QMainWindow window;
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        auto* text = new QLineEdit;
        auto* recorder = new ShortcutRecorder(Binding<std::optional<KeyCombo>>(
            [&] { return combo; }, [&](std::optional<KeyCombo> c) { combo = c; }));
        layout->addWidget(text);
        layout->addWidget(recorder);
        window.setCentralWidget(content);
        QShortcut closeTab(QKeySequence(Qt::CTRL | Qt::Key_W), &window);
        QObject::connect(&closeTab, &QShortcut::activated, [&] { ++closed; });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(processUntil([&] { return window.isActiveWindow(); }, 10))
            << "the window never got focus";
        text->setFocus();

        press(XK_w, {XK_Control_L});
        ASSERT_TRUE(processUntil([&] { return closed == 1; })) << "the shortcut does not work at all";

        struct Case {
            KeySym key;
            std::initializer_list<KeySym> modifiers;
            KeyCombo recorded;
        };
        const Case cases[] = {
            {XK_w, {XK_Control_L}, KeyCombo(13, KeyCombo::controlFlag, "⌃W")},
            {XK_Escape, {XK_Shift_L}, KeyCombo(53, KeyCombo::shiftFlag, "⇧⎋")},
            {XK_t,
             {XK_Super_L, XK_Shift_L},
             KeyCombo(17, KeyCombo::shiftFlag | KeyCombo::commandFlag, "⇧⌘T")},
            {XK_F5, {XK_Alt_L}, KeyCombo(96, KeyCombo::optionFlag, "⌥F5")},
        };
        QString typed;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.recorded.display);
            recorder->start();
            press(c.key, c.modifiers);
            ASSERT_TRUE(processUntil([&] { return !recorder->recording(); }));
            EXPECT_EQ(combo, c.recorded);
            // Server events arrive in order: once this letter is typed, the recorded press has been
            // handled wherever it went.
            press(XK_x);
            typed += 'x';
            ASSERT_TRUE(processUntil([&] { return text->text() == typed; }));
            EXPECT_EQ(closed, 1);
        }

        // Escape alone cancels and keeps what was recorded.
        recorder->start();
        press(XK_Escape);
        ASSERT_TRUE(processUntil([&] { return !recorder->recording(); }));
        EXPECT_EQ(combo, cases[3].recorded);
        press(XK_w, {XK_Control_L});
        ASSERT_TRUE(processUntil([&] { return closed == 2; }));
    }
}
