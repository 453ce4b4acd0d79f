// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/menu/MenuView.h"
#include "ThemeSwitch.h"

#include "Snapshot.h"
#include "core/VirtualScheduler.h"
#include "menu/MenuRig.h"
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "overlays/BreakWindowSurface.h"
#include "overlays/EyeBreak.h"
#include "platform/MemoryDefaultsStore.h"
#include "platform/fake/FakeIdleTime.h"
#include "platform/fake/FakeScreens.h"
#include "ui/menu/GestureCheatSheet.h"
#include "ui/menu/LevelRow.h"
#include "ui/menu/SwitchButton.h"
#include "ui/menu/SymbolButton.h"
#include "ui/overlays/SymbolLabel.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace sorrelwick;
using sorrelwick::testing::MenuServices;
using sorrelwick::testing::NoBreakWindows;
using sorrelwick::testing::saveSnapshot;

namespace {

/// A menu view over fakes: its own settings and store, an eye-break scheduler on virtual time.
struct MenuRig {
    // The optional page goes straight to MenuView; left empty, the page comes from the stored
    // "menuPage" choice, as PageFollowsTheStoredChoiceUnlessForced checks.
    explicit MenuRig(std::optional<MenuPage> forcePage = std::nullopt) : forcePage(forcePage) {}

    // The view is built on first use, so a test can change services, trust or store values on the
    // rig before the view reads them; every later call returns the same view.
    MenuView& view() {
        if (!view_) {
            // The services hand out pointers to this rig's own prefs, store and eye-break members,
            // so the view must not outlive the rig; view_ is declared last and so is destroyed
            // first.
            view_ = std::make_unique<MenuView>(MenuView::Services{&prefs, &store, &eye, services.ports()},
                                               forcePage);
            view_->show(); // refreshes the model
            settle();
        }
        return *view_;
    }
    // Tests call this after a click or a model change and before reading visibility, text or
    // geometry: pending events are delivered first, then adjustSize lays the window out at its
    // size hint. It dereferences view_, so it is only used once view() has run.
    void settle() {
        QCoreApplication::processEvents();
        view_->adjustSize();
    }
    // Looks a widget up by object name anywhere under the view, building the view if needed; a
    // missing or wrongly typed widget throws with its name instead of handing back a null
    // reference.
    template <class T = QWidget>
    T& child(const char* name) {
        auto* w = view().findChild<T*>(QString::fromLatin1(name));
        if (!w) throw std::runtime_error(std::string("no child ") + name);
        return *w;
    }
    // Searches inside the first widget named parent, so names repeated in every row, such as
    // "percent", "slider" or "symbol", resolve to that row's own widget.
    template <class T = QWidget>
    T& child(const char* parent, const char* name) {
        auto* w = child(parent).findChild<T*>(QString::fromLatin1(name));
        if (!w) throw std::runtime_error(std::string("no child ") + parent + "/" + name);
        return *w;
    }
    // isVisibleTo asks whether the widget would show if the view were visible, so hidden pages and
    // hidden warnings read false without waiting for the window to be mapped.
    bool shown(const char* name) { return child(name).isVisibleTo(&view()); }
    bool shown(const char* parent, const char* name) { return child(parent, name).isVisibleTo(&view()); }
    QString text(const char* parent, const char* name) { return child<QLabel>(parent, name).text(); }

    // Members are built in declaration order: prefs needs store and effects above it, and eye
    // needs prefs, idle, scheduler, screens and windows, so reordering these lines would hand
    // uninitialised objects to constructors.
    std::optional<MenuPage> forcePage;
    MenuServices services;
    VirtualScheduler scheduler{0};
    MemoryDefaultsStore store;
    NoPreferencesEffects effects;
    Preferences prefs{store, effects};
    FakeIdleTime idle{0.0};
    // One 1440 by 900 screen for the eye-break scheduler to count time against.
    FakeScreens screens = FakeScreens::single(Rect(0, 0, 1440, 900));
    NoBreakWindows windows;
    EyeBreak eye{{prefs, idle, scheduler, screens, windows}};
    std::unique_ptr<MenuView> view_;
};

} // namespace

TEST(MenuView, WarningsShowOnlyForWhatIsMissingTrackpadFirst) {
    struct Case {
        bool trackpad;
        bool accessibility;
        const char* picture;
    };
    // Each of the four trackpad and access combinations; only the all-found and all-missing views
    // are saved as pictures.
    const Case cases[] = {{true, true, "menu.png"},
                          {false, false, "menu-warnings.png"},
                          {false, true, nullptr},
                          {true, false, nullptr}};
    for (const Case& c : cases) {
        MenuRig rig;
        rig.services.trackpadFound = c.trackpad;
        rig.services.trust.trusted = c.accessibility;
        rig.view();
        // The divider and the warnings box appear together whenever at least one warning does,
        // e.g. trackpad found but access missing gives true.
        const bool any = !(c.trackpad && c.accessibility);
        EXPECT_EQ(rig.shown("warningsDivider"), any) << c.trackpad << c.accessibility;
        EXPECT_EQ(rig.shown("warnings"), any);
        EXPECT_EQ(rig.shown("warnings", "trackpadWarning"), !c.trackpad);
        EXPECT_EQ(rig.shown("warnings", "accessibilityWarning"), !c.accessibility);
        if (!c.trackpad && !c.accessibility) {
            // Both warnings sit in the same "warnings" box, so comparing their y positions checks
            // that the touchpad warning comes first.
            EXPECT_LT(rig.child("trackpadWarning").y(), rig.child("accessibilityWarning").y());
            EXPECT_EQ(rig.text("trackpadWarning", "text"), "No touchpad found");
            EXPECT_EQ(rig.text("accessibilityWarning", "text"),
                      "Screenshots and media keys need input access");
        }
        if (c.picture) saveSnapshot(rig.view(), c.picture);
    }
}

TEST(MenuView, LookAgainAndGrantAccessActThenTheWarningGoesAtTheNextRefresh) {
    MenuRig rig;
    rig.services.trackpadFound = false;
    rig.view();
    // The fake is flipped before the click so the restart that "lookAgain" triggers finds a
    // touchpad; the counter then shows exactly one restart.
    rig.services.trackpadFound = true;
    rig.child<QPushButton>("lookAgain").click();
    rig.settle();
    EXPECT_EQ(rig.services.trackpadStarts, 1);
    EXPECT_FALSE(rig.shown("warnings", "trackpadWarning"));

    rig.child<QPushButton>("grantAccess").click();
    EXPECT_EQ(rig.services.opener.opened.size(), 1u);
    // Trust is granted only after the button's click; the warning stays until the hide and show
    // below, because showing is what refreshes the model.
    rig.services.trust.trusted = true;
    EXPECT_TRUE(rig.shown("warnings")) << "the menu does not poll the permission";
    rig.view().hide();
    rig.view().show();
    rig.settle();
    EXPECT_FALSE(rig.shown("warnings"));
    EXPECT_FALSE(rig.shown("warningsDivider"));
}

TEST(MenuView, LevelsChangedElsewhereShowWhenTheWindowIsNextShown) {
    MenuRig rig;
    rig.view();
    // The starting levels come from the MenuServices fakes: volume 50 % and keyboard light 30 %.
    EXPECT_EQ(rig.text("volume", "percent"), "50");
    EXPECT_EQ(rig.text("keyboard", "percent"), "30");
    // A gesture moves the levels while the menu stays open.
    rig.services.setOutput(0.8f, false);
    rig.services.light.levels[7] = 0.9f;
    rig.prefs.setEdgeGlow(false); // a settings change redraws, but re-reads no level
    rig.settle();
    EXPECT_EQ(rig.text("volume", "percent"), "50");
    EXPECT_EQ(rig.text("keyboard", "percent"), "30");
    rig.view().hide();
    rig.view().show();
    rig.settle();
    EXPECT_EQ(rig.text("volume", "percent"), "80");
    EXPECT_EQ(rig.text("keyboard", "percent"), "90");
    // A level of 0.8 puts the slider at eight tenths of its scale, the same value the percent
    // label shows as 80.
    EXPECT_EQ(rig.child<QSlider>("volume", "slider").value(), LevelRow::sliderScale * 8 / 10);
}

TEST(MenuView, PageFollowsTheStoredChoiceUnlessForced) {
    struct Case {
        const char* stored; // nullptr: nothing stored
        std::optional<MenuPage> force;
        bool showsGestures;
        bool controlsSelected;
    };
    // The picker always shows the stored choice, while the page shown follows the forced page when
    // there is one: forced gestures with "controls" stored shows the cheat sheet but keeps the
    // controls segment checked. An unknown stored value such as "pages" falls back to controls, as
    // nothing stored does.
    const Case cases[] = {
        {nullptr, std::nullopt, false, true},           {"gestures", std::nullopt, true, false},
        {"controls", MenuPage::gestures, true, true},   {"pages", std::nullopt, false, true},
        {"gestures", MenuPage::controls, false, false},
    };
    for (const Case& c : cases) {
        MenuRig rig(c.force);
        if (c.stored) rig.store.set("menuPage", c.stored);
        rig.view();
        const char* what = c.stored ? c.stored : "(none)";
        EXPECT_EQ(rig.shown("cheatSheet"), c.showsGestures) << what;
        EXPECT_EQ(rig.shown("controls"), !c.showsGestures) << what;
        EXPECT_EQ(rig.child<QPushButton>("controlsSegment").isChecked(), c.controlsSelected) << what;
        EXPECT_EQ(rig.child<QPushButton>("gesturesSegment").isChecked(), !c.controlsSelected) << what;
        if (c.force == MenuPage::gestures) saveSnapshot(rig.view(), "menu-gestures.png");
    }
}

// Clicking a segment saves the choice under "menuPage" even in a menu forced to one page; the
// forced menu keeps showing its page whatever is clicked.
TEST(MenuView, ThePickerWritesMenuPage) {
    MenuRig rig;
    rig.child<QPushButton>("gesturesSegment").click();
    rig.settle();
    EXPECT_EQ(rig.store.object("menuPage")->stringValue(), "gestures");
    EXPECT_TRUE(rig.shown("cheatSheet"));
    rig.child<QPushButton>("controlsSegment").click();
    EXPECT_EQ(rig.store.object("menuPage")->stringValue(), "controls");

    MenuRig forced(MenuPage::gestures);
    forced.child<QPushButton>("gesturesSegment").click();
    forced.settle();
    EXPECT_EQ(forced.store.object("menuPage")->stringValue(), "gestures");
    forced.child<QPushButton>("controlsSegment").click();
    forced.settle();
    EXPECT_TRUE(forced.shown("cheatSheet")) << "the forced page stays";
}

TEST(MenuView, LevelRowsShowTheirLevelsOrWhyNot) {
    MenuRig rig;
    // Levels are rounded to the nearest percent, not cut off: 0.995 gives 99.5 and shows "100",
    // 0.004 gives 0.4 and shows "0".
    rig.services.setOutput(0.995f, false);
    rig.services.light.levels[7] = 0.004f;
    // With no displays the brightness row swaps its slider for the "unavailable" label.
    rig.services.displays.displays.clear();
    rig.view();
    EXPECT_EQ(rig.text("volume", "percent"), "100");
    EXPECT_EQ(rig.text("keyboard", "percent"), "0");
    EXPECT_EQ(rig.child<SymbolButton>("volume", "symbol").symbol(), "speaker.wave.2.fill");
    EXPECT_EQ(rig.child<SymbolButton>("brightness", "symbol").symbol(), "sun.max.fill");
    EXPECT_EQ(rig.child<SymbolButton>("keyboard", "symbol").symbol(), "light.max");
    EXPECT_FALSE(rig.shown("brightness", "slider"));
    EXPECT_TRUE(rig.shown("brightness", "unavailable"));
    EXPECT_EQ(rig.text("brightness", "unavailable"), "No built-in display");

    // Only the volume symbol acts on a click.
    EXPECT_TRUE(rig.child<SymbolButton>("volume", "symbol").isEnabled());
    EXPECT_FALSE(rig.child<SymbolButton>("brightness", "symbol").isEnabled());
    EXPECT_FALSE(rig.child<SymbolButton>("keyboard", "symbol").isEnabled());

    // With no output and no keyboard light those two rows explain why, while brightness, which
    // still has its display, shows its default of 70 %.
    MenuRig none;
    none.services.audio.output.reset();
    none.services.light.present = false;
    none.view();
    EXPECT_EQ(none.text("volume", "unavailable"), "No adjustable output");
    EXPECT_EQ(none.text("keyboard", "unavailable"), "No keyboard light");
    EXPECT_TRUE(none.shown("brightness", "slider"));
    EXPECT_EQ(none.text("brightness", "percent"), "70");
    saveSnapshot(none.view(), "menu-unavailable.png");
}

TEST(MenuView, VolumeWhileMuted) {
    MenuRig rig;
    // Muted at a stored level of 0.6: the slider and the label show 0, and merely showing must not
    // write anything back.
    rig.services.setOutput(0.6f, true);
    rig.view();
    auto& slider = rig.child<QSlider>("volume", "slider");
    EXPECT_EQ(rig.child<SymbolButton>("volume", "symbol").symbol(), "speaker.slash.fill");
    EXPECT_EQ(slider.value(), 0) << "muted shows 0 whatever the stored level";
    EXPECT_EQ(rig.text("volume", "percent"), "0");
    EXPECT_EQ(rig.services.audio.writes().size(), 0u) << "showing a level writes nothing";

    {
        // Moving the knob away from 0 with signals blocked makes the next setValue(0) a real
        // change that emits; without it, setting 0 on a slider already at 0 would emit nothing and
        // the test would prove nothing.
        const QSignalBlocker quiet(slider); // the knob grabbed away from 0 without a change yet
        slider.setValue(LevelRow::sliderScale / 2);
    }
    slider.setValue(0);
    rig.settle();
    EXPECT_EQ(rig.services.mute(), 1.0f) << "a level of exactly 0 keeps the output muted";
    EXPECT_TRUE(rig.view().model().muted());

    // A quarter of the scale unmutes, shows "25" and switches the symbol back to the sound wave.
    slider.setValue(LevelRow::sliderScale / 4);
    rig.settle();
    EXPECT_EQ(rig.services.mute(), 0.0f);
    EXPECT_EQ(rig.child<SymbolButton>("volume", "symbol").symbol(), "speaker.wave.2.fill");
    EXPECT_EQ(rig.text("volume", "percent"), "25");

    // The volume symbol is the only symbol that acts, and a click on it mutes again.
    rig.child<SymbolButton>("volume", "symbol").click();
    rig.settle();
    EXPECT_EQ(rig.services.mute(), 1.0f);
    EXPECT_EQ(rig.child<SymbolButton>("volume", "symbol").symbol(), "speaker.slash.fill");
}

TEST(MenuView, SwitchesWriteTheSettings) {
    MenuRig rig;
    auto& master = rig.child<SwitchButton>("master");
    EXPECT_TRUE(master.isChecked());
    EXPECT_EQ(master.toolTip(), "Edge gestures are on");
    // The master switch writes the enabled setting and rewords its tooltip to match.
    master.click();
    rig.settle();
    EXPECT_FALSE(rig.prefs.enabled());
    EXPECT_EQ(master.toolTip(), "Edge gestures are paused");

    EXPECT_EQ(rig.child<SymbolLabel>("edgeLight", "symbol").symbol(), "light.beacon.max.fill");
    rig.child<SwitchButton>("edgeGlow").click();
    rig.settle();
    EXPECT_FALSE(rig.prefs.edgeGlow());
    EXPECT_EQ(rig.child<SymbolLabel>("edgeLight", "symbol").symbol(), "light.beacon.min");
    EXPECT_EQ(rig.child("edgeLight").toolTip(), "A soft light on the screen edge while a gesture runs");

    // A setting changed outside the menu also moves the switch, without reopening the window.
    rig.prefs.setEdgeGlow(true); // a change from elsewhere shows too
    rig.settle();
    EXPECT_TRUE(rig.child<SwitchButton>("edgeGlow").isChecked());
}

TEST(MenuView, EyeBreakCaptionFollowsTheCountedScreenTime) {
    struct Case {
        int secondsLeft;
        const char* caption;
    };
    // With a 3 minute interval (180 s) the caption rounds the time left up to whole minutes and
    // never shows less than 1: 0 and 60 s show 1 min, 61 and 120 s show 2 min.
    const Case cases[] = {{0, "Next in 1 min \u00B7 every 3 min"},
                          {60, "Next in 1 min \u00B7 every 3 min"},
                          {61, "Next in 2 min \u00B7 every 3 min"},
                          {120, "Next in 2 min \u00B7 every 3 min"}};
    for (const Case& c : cases) {
        MenuRig rig;
        rig.view();
        EXPECT_EQ(rig.text("eyeBreak", "caption"), "Off");
        // The interval is set before the switch is clicked and eye.start() runs after it, so the
        // scheduler counts from a full 180 s; advancing by 180 minus the case's seconds leaves
        // exactly those seconds, which the ASSERT confirms before the caption is read.
        rig.prefs.setEyeBreakMinutes(3);
        rig.child<SwitchButton>("eyeBreak", "eyeBreaks").click();
        ASSERT_TRUE(rig.prefs.eyeBreaks());
        rig.eye.start();
        rig.scheduler.advance(180 - c.secondsLeft);
        ASSERT_EQ(rig.eye.secondsUntilNext(), c.secondsLeft);
        rig.settle();
        EXPECT_EQ(rig.text("eyeBreak", "caption"), c.caption) << c.secondsLeft;
    }
}

TEST(MenuView, BreakNowStartsABreakEvenWhenBreaksAreOff) {
    MenuRig rig;
    // Breaks are off by default, yet "breakNow" still starts one lasting the configured
    // eyeBreakSeconds; end() closes it before the rig is torn down.
    ASSERT_FALSE(rig.prefs.eyeBreaks());
    rig.child<QAbstractButton>("eyeBreak", "breakNow").click();
    EXPECT_TRUE(rig.eye.isOnBreak());
    EXPECT_EQ(rig.eye.remaining(), rig.prefs.eyeBreakSeconds());
    rig.eye.end();
}

TEST(MenuView, SettingsAndQuitAreAnnouncedAndTheMenuStays) {
    MenuRig rig;
    int settings = 0, quits = 0;
    // The view emits these signals and leaves acting on them to its owner; pressing Settings
    // leaves the window open.
    rig.view().settingsRequested.connect([&] { ++settings; });
    rig.view().quitRequested.connect([&] { ++quits; });
    auto& settingsButton = rig.child<QPushButton>("settings");
    auto& quitButton = rig.child<QPushButton>("quit");
    EXPECT_EQ(settingsButton.text(), "Settings\u2026");
    EXPECT_EQ(settingsButton.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(quitButton.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    settingsButton.click();
    EXPECT_EQ(settings, 1);
    EXPECT_TRUE(rig.view().isVisible());
    // The cheat sheet's "changeGestures" button sends the same settings request, raising the count
    // to 2.
    rig.child<QPushButton>("cheatSheet", "changeGestures").click();
    EXPECT_EQ(settings, 2);
    quitButton.click();
    EXPECT_EQ(quits, 1);
}

TEST(MenuView, TheKeysPressSettingsAndQuit) {
    struct Case {
        Qt::Key key;
        const char* pressed; // nullptr: neither
    };
    const Case cases[] = {{Qt::Key_Comma, "settings"}, {Qt::Key_Q, "quit"}, {Qt::Key_W, nullptr}};
    for (const Case& c : cases) {
        MenuRig rig;
        // Key equivalents are only delivered to the active window, so each case waits until the
        // view is active before pressing Ctrl with the key; Ctrl+W matches no button and leaves
        // both up.
        rig.view().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.view()));
        QTest::keyClick(&rig.view(), c.key, Qt::ControlModifier);
        // A key equivalent presses its button at once; the click follows when the press is shown.
        for (const char* button : {"settings", "quit"})
            EXPECT_EQ(rig.child<QPushButton>(button).isDown(),
                      c.pressed && std::string_view(c.pressed) == button)
                << c.key << " " << button;
    }
}

TEST(MenuView, LayoutNumbers) {
    MenuRig rig;
    // The window is 290 wide with a 14 inset all round; QRect::right() is inclusive, so the master
    // switch ends at 290 - 14 - 1 = 275.
    EXPECT_EQ(rig.view().width(), 290);
    // An inset of 14 all round.
    EXPECT_EQ(rig.child("volume").mapTo(&rig.view(), QPoint(0, 0)).x(), 14);
    EXPECT_GE(rig.child("master").y(), 14);
    EXPECT_EQ(rig.child("master").geometry().right(), 290 - 14 - 1);
    EXPECT_EQ(rig.child("controls").width(), 290 - 2 * 14);
    // The level rows are 8 apart; the edge-light row comes 12 below them.
    const QRect v = rig.child("volume").geometry(), b = rig.child("brightness").geometry();
    // top - bottom - 1 is the free space between two rows, since QRect's bottom is its last pixel
    // row.
    EXPECT_EQ(b.top() - v.bottom() - 1, 8);
    const QRect k = rig.child("keyboard").geometry(), e = rig.child("edgeLight").geometry();
    EXPECT_EQ(e.top() - k.bottom() - 1, 12);
    EXPECT_EQ(rig.child<QLabel>("volume", "percent").width(), 26);
    // The level's digits are all one width, so the number does not jitter while a slider moves.
    const QFontMetrics digits(rig.child<QLabel>("volume", "percent").font());
    for (char d = '1'; d <= '9'; ++d)
        EXPECT_EQ(digits.horizontalAdvance(QChar(d)), digits.horizontalAdvance(QChar('0'))) << d;
    // The widest level text, "100", must fit in the 26 pixel label so the number never clips.
    EXPECT_LE(digits.horizontalAdvance(QStringLiteral("100")), 26);
}

TEST(MenuView, EveryTextOnBothPagesFollowsAnAppearanceSwitchAtOnce) {
    const QPalette original = QApplication::palette();
    for (MenuPage page : {MenuPage::controls, MenuPage::gestures}) {
        // Each view is built under the light palette and then checked by the helper, which
        // switches to dark; the application palette is restored afterwards so later tests see the
        // palette they started with.
        AppearancePalette::apply(AppearanceMode::light);
        MenuRig rig(page);
        sorrelwick::testing::expectEveryTextFollowsTheDarkAppearance(rig.view(), {QColor(255, 149, 0).rgb()});
    }
    QApplication::setPalette(original);
}

TEST(MenuView, TabReachesEveryControlOnBothPagesAndTheArrowsPickThePage) {
    MenuRig rig;
    // Both warnings are forced on so that "lookAgain" and "grantAccess" exist and must be
    // reachable by Tab.
    rig.services.trust.trusted = false;
    rig.services.trackpadFound = false;
    MenuView& view = rig.view();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    for (MenuPage page : {MenuPage::controls, MenuPage::gestures}) {
        SCOPED_TRACE(std::string(page.rawValue()));
        QPushButton& chosen =
            rig.child<QPushButton>(page == MenuPage::controls ? "controlsSegment" : "gesturesSegment");
        QPushButton& other =
            rig.child<QPushButton>(page == MenuPage::controls ? "gesturesSegment" : "controlsSegment");
        if (!chosen.isChecked()) {
            chosen.click();
            rig.settle();
        }
        // Tab from the master switch round the whole window.
        rig.child("master").setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> order;
        // The walk stops when focus comes back to where it started, and after at most 60 stops so
        // a chain that never closes cannot loop forever.
        for (QWidget* w = QApplication::focusWidget(); w && order.size() < 60;) {
            order.push_back(w);
            QTest::keyClick(w, Qt::Key_Tab);
            w = QApplication::focusWidget();
            if (w == order.front()) break;
        }
        const auto reached = [&](QWidget& w) {
            return std::find(order.begin(), order.end(), &w) != order.end();
        };
        EXPECT_TRUE(reached(chosen)) << "the page picker";
        // Only the checked segment takes Tab focus, so the picker is one stop whichever page is
        // shown.
        EXPECT_FALSE(reached(other)) << "one stop for the two pages";
        std::vector<QWidget*> controls{&rig.child("lookAgain"), &rig.child("grantAccess"),
                                       &rig.child("settings"), &rig.child("quit")};
        if (page == MenuPage::controls) {
            for (const char* row : {"volume", "brightness", "keyboard"})
                controls.push_back(&rig.child<QSlider>(row, "slider"));
            controls.push_back(&rig.child("volume", "symbol")); // mutes
            controls.push_back(&rig.child("edgeGlow"));
            controls.push_back(&rig.child("eyeBreak", "breakNow"));
            controls.push_back(&rig.child("eyeBreak", "eyeBreaks"));
        } else {
            controls.push_back(&rig.child("cheatSheet", "changeGestures"));
        }
        for (QWidget* w : controls)
            EXPECT_TRUE(reached(*w)) << "Tab never reaches " << w->objectName().toStdString();
        // The brightness symbol is disabled, as LevelRowsShowTheirLevelsOrWhyNot shows, and must
        // not take a Tab stop.
        EXPECT_FALSE(reached(rig.child("brightness", "symbol"))) << "a symbol that does nothing is no stop";
    }

    // The arrows on the picker switch the page, and the focus goes with the choice.
    QPushButton& gestures = rig.child<QPushButton>("gesturesSegment");
    QPushButton& controls = rig.child<QPushButton>("controlsSegment");
    gestures.setFocus(Qt::TabFocusReason);
    // Left on the gestures segment picks controls, moves the focus to it and hands it the Tab
    // stop, so exactly one segment keeps TabFocus.
    QTest::keyClick(&gestures, Qt::Key_Left);
    rig.settle();
    EXPECT_TRUE(controls.hasFocus());
    EXPECT_EQ(rig.view().page(), MenuPage::controls);
    EXPECT_TRUE(rig.shown("controls"));
    EXPECT_TRUE(controls.focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(gestures.focusPolicy() & Qt::TabFocus);
}

TEST(MenuView, TheLevelSlidersMoveByVisibleStepsFromTheKeyboard) {
    MenuRig rig;
    QSlider& slider = rig.child<QSlider>("volume", "slider");
    slider.setFocus(Qt::TabFocusReason);
    // The volume starts at the fake's default; the keys below change it by 5 % per arrow, 1 % with
    // Shift and 20 % per page key.
    const float start = *rig.services.volume.volume();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double change;
    };
    for (const Case& c :
         {Case{Qt::Key_Right, Qt::NoModifier, 0.05}, Case{Qt::Key_Left, Qt::NoModifier, -0.05},
          Case{Qt::Key_Up, Qt::ShiftModifier, 0.01}, Case{Qt::Key_PageUp, Qt::NoModifier, 0.2},
          Case{Qt::Key_PageDown, Qt::NoModifier, -0.2}}) {
        const float before = *rig.services.volume.volume();
        QTest::keyClick(&slider, c.key, c.modifiers);
        EXPECT_NEAR(*rig.services.volume.volume() - before, c.change, 1e-3) << c.key << " " << c.modifiers;
    }
    // The steps cancel out except Shift+Up: +0.05 - 0.05 + 0.01 + 0.2 - 0.2 leaves the volume 0.01
    // above where it started.
    EXPECT_NEAR(*rig.services.volume.volume(), start + 0.01, 1e-3);
}
