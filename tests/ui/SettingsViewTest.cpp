// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window's shell and its Feel, Eye care and General tabs, offscreen, over fakes.

#include "ui/settings/SettingsView.h"

#include "CountingStore.h"
#include "Snapshot.h"
#include "ThemeSwitch.h"
#include "actions/KeyboardBacklight.h"
#include "actions/Permissions.h"
#include "core/VirtualScheduler.h"
#include "menu/MenuRig.h"
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "overlays/BreakWindowSurface.h"
#include "overlays/EyeBreak.h"
#include "platform/MemoryDefaultsStore.h"
#include "platform/fake/FakeAccessibilityTrust.h"
#include "platform/fake/FakeHelpPageOpener.h"
#include "platform/fake/FakeIdleTime.h"
#include "platform/fake/FakeKeyboardLightClient.h"
#include "platform/fake/FakeScreens.h"
#include "ui/app/Windows.h"
#include "ui/menu/SegmentButton.h"
#include "ui/menu/SwitchButton.h"
#include "ui/settings/EyeCarePane.h"
#include "ui/settings/FeelPane.h"
#include "ui/settings/GeneralPane.h"
#include "ui/settings/GesturesPane.h"
#include "ui/settings/SettingsForm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

using namespace sorrelwick;
using sorrelwick::testing::CountingStore;
using sorrelwick::testing::MenuServices;
using sorrelwick::testing::NoBreakWindows;
using sorrelwick::testing::saveSnapshot;

namespace {

/// The settings' side effects, as far as the panes can show them.
struct RigEffects final : PreferencesEffects {
    // Records each appearance applied and counts usage sends, so tests can see what a pane's
    // change set off. restartEyeBreaks goes to the restart hook when one is set. The keyboard
    // light is ignored.
    void applyAppearance(AppearanceMode mode) override { applied.push_back(mode); }
    void keepKeyboardLightOn(bool) override {}
    void restartEyeBreaks() override {
        if (restart) restart();
    }
    void sendUsageIfDue() override { ++usageSends; }

    // Stays empty until SettingsRig's constructor sets it; until then a restart does nothing.
    std::function<void()> restart;
    std::vector<AppearanceMode> applied;
    int usageSends = 0;
};

// processEvents alone does not run deleteLater deletions outside an event loop. The explicit
// DeferredDelete delivery makes old panes really go, which the QPointer checks rely on. The second
// pass handles whatever the deletions posted.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

/// A settings view over fakes: the shared settings are this rig's, so the panes edit them too.
struct SettingsRig {
    SettingsRig() {
        // The lambda captures this and reaches eye only when called, so wiring it before the rest
        // of the construction is complete is harmless.
        effects.restart = [this] { eye.restart(); };
    }

    // Each callback reads the rig's fields at call time, so a test may change loginEnabled,
    // trackpadName or services.trackpadFound after opening, and the next read sees the change.
    // makerDomain is copied here, so usageHost must be set before open.
    SettingsPorts ports() {
        SettingsPorts p;
        p.permissions = &services.permissions;
        p.eye = &eye;
        p.keyboard = &services.keyboard;
        p.trackpadFound = [this] { return services.trackpadFound; };
        p.trackpadName = [this] { return trackpadName; };
        p.startTrackpad = [this] { ++services.trackpadStarts; };
        p.loginItemEnabled = [this] { return loginEnabled; };
        p.setLoginItem = [this](bool on) { loginSets.push_back(on); };
        p.showWelcome = [this] { ++welcomes; };
        p.openURL = [this](const std::string& url) { opened.push_back(url); };
        p.makerDomain = usageHost;
        // When stubbed, the Gestures tab is a bare widget. The selection Binding handed to it is
        // kept, so a test can read or set the chosen zone and count how often the tab was built.
        if (stubGestures)
            p.gesturesPane = [this](Preferences& shown, Binding<PadZone> selection) {
                EXPECT_EQ(&shown, &prefs) << "the Gestures tab works on the shared settings";
                handed.emplace(std::move(selection));
                ++gesturesBuilt;
                return new QWidget;
            };
        return p;
    }

    // Each call replaces any previous view. The header shows `header` if given, and the rig's
    // shared settings otherwise. Showing the view and settling lets the layout finish before
    // geometry is asserted.
    SettingsView& open(SettingsTab tab = SettingsTab::gestures, PadZone selection = PadZone::right(),
                       Preferences* header = nullptr) {
        view = std::make_unique<SettingsView>(ports(), header ? *header : prefs, tab, selection);
        view->show();
        settle();
        return *view;
    }

    // Throws instead of returning null, so a missing name fails the test with that name rather
    // than crashing on a dereference.
    template <class T = QWidget>
    T& child(const char* name) {
        auto* w = view->findChild<T*>(QString::fromLatin1(name));
        if (!w) throw std::runtime_error(std::string("no child ") + name);
        return *w;
    }
    // Searches only the current pane. Pane widgets are rebuilt on each tab change, so a reference
    // taken here goes stale after pickTab.
    template <class T = QWidget>
    T& inPane(const char* name) {
        auto* w = view->pane()->findChild<T*>(QString::fromLatin1(name));
        if (!w) throw std::runtime_error(std::string("no child in the pane ") + name);
        return *w;
    }
    // Visible relative to the view, so the answer does not depend on the top-level window being
    // mapped.
    bool shown(const char* name) { return child(name).isVisibleTo(view.get()); }
    void pickTab(SettingsTab tab) {
        // Clicks the segment as a user would, going through the picker rather than setTab.
        child<form::Segmented>("tabPicker").segment(static_cast<int>(tab))->click();
        settle();
    }
    QColor dotColor() { return child("stateDot").palette().color(QPalette::WindowText); }

    // Declaration order is construction order: store, effects and scheduler come before prefs and
    // eye, which use them. The view is declared last, so it is destroyed first, before the
    // services it points to.
    CountingStore store;
    Shared<DefaultsStore>::Scope standardStore{
        store}; // the user's store, for anything reaching past the settings
    RigEffects effects;
    std::string usageHost = "usage.example.net";
    Preferences prefs{store, effects};
    Shared<Preferences>::Scope sharedPrefs{prefs};
    VirtualScheduler scheduler{0};
    FakeIdleTime idle{0.0};
    FakeScreens screens = FakeScreens::single(Rect(0, 0, 1440, 900));
    NoBreakWindows windows;
    EyeBreak eye{{prefs, idle, scheduler, screens, windows}};
    MenuServices services; // the keyboard light, the Accessibility trust and the trackpad flag
    bool loginEnabled = false;
    std::string trackpadName = "Test touchpad";
    std::vector<bool> loginSets;
    int welcomes = 0;
    std::vector<std::string> opened;
    bool stubGestures = true;
    std::optional<Binding<PadZone>> handed;
    int gesturesBuilt = 0;
    std::unique_ptr<SettingsView> view;
};

// Simulates the application regaining activation, the only moment the view re-reads the
// permission. Emitting Inactive first makes the Active signal a real change.
void becomeActive() {
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    settle();
}

QStringList items(const QComboBox& box) {
    QStringList list;
    for (int i = 0; i < box.count(); ++i)
        list << box.itemText(i);
    return list;
}

} // namespace

// ---- The shell ----

TEST(SettingsView, BannerShowsOnlyWithoutAccessibilityAndTheWindowKeepsItsSize) {
    struct Case {
        bool granted;
        const char* picture;
    };
    // Index 0 holds the granted case, index 1 the case with the banner.
    int paneHeight[2] = {};
    for (const Case c : {Case{true, nullptr}, Case{false, "settings-banner.png"}}) {
        SettingsRig rig;
        rig.services.trust.trusted = c.granted;
        SettingsView& view = rig.open();
        EXPECT_EQ(view.size(), QSize(780, 640));
        EXPECT_EQ(rig.shown("accessBanner"), !c.granted) << c.granted;
        EXPECT_EQ(view.accessibility(), c.granted);
        // Qt's geometry().bottom() is y + height − 1, so a widget directly underneath starts at
        // bottom() + 1.
        const int headerBottom = rig.child("header").geometry().bottom();
        if (c.granted)
            EXPECT_EQ(rig.child("divider").y(), headerBottom + 1)
                << "the divider sits right under the header";
        else {
            EXPECT_EQ(rig.child("accessBanner").y(), headerBottom + 1);
            EXPECT_EQ(rig.child("accessBanner").findChild<QLabel*>(QStringLiteral("text"))->text(),
                      "Shortcuts, screenshots, window moves and media keys need input access.");
        }
        // The window keeps 780x640, so the banner's height has to come out of the pane area.
        paneHeight[c.granted ? 0 : 1] = rig.child("paneArea").height();
        if (c.picture) saveSnapshot(view, c.picture);
    }
    EXPECT_LT(paneHeight[1], paneHeight[0]) << "the pane gives the banner its height";
}

TEST(SettingsView, BannerFollowsThePermissionOnlyWhenTheApplicationBecomesActive) {
    SettingsRig rig;
    rig.services.trust.trusted = false;
    rig.open();
    ASSERT_TRUE(rig.shown("accessBanner"));

    // "Allow…" asks the system and changes nothing here.
    rig.child<QPushButton>("allow").click();
    settle();
    EXPECT_EQ(rig.services.opener.opened.size(), 1u);
    rig.services.trust.trusted = true;
    EXPECT_TRUE(rig.shown("accessBanner")) << "not re-read before the application becomes active";

    becomeActive();
    EXPECT_FALSE(rig.shown("accessBanner"));

    rig.services.trust.trusted = false; // revoked while the window is open
    // A tab change rebuilds the pane but leaves the banner alone.
    rig.pickTab(SettingsTab::feel);
    EXPECT_FALSE(rig.shown("accessBanner")) << "shown again only at the next activation";
    becomeActive();
    EXPECT_TRUE(rig.shown("accessBanner"));
    EXPECT_EQ(rig.view->size(), QSize(780, 640));
}

TEST(SettingsView, HeaderFollowsTheMasterSwitchWhoeverChangesIt) {
    struct Case {
        const char* how;
        bool fromMenu; // the menu window's switch: the setting changed elsewhere
    };
    // The same checks follow either a click on the header's switch or a direct change to the
    // shared settings, as another window would make.
    for (const Case c : {Case{"the header's switch", false}, Case{"the menu window", true}}) {
        SettingsRig rig;
        rig.open();
        auto& master = rig.child<SwitchButton>("master");
        EXPECT_TRUE(master.isChecked());
        EXPECT_EQ(rig.child<QLabel>("stateText").text(), "On");
        EXPECT_EQ(master.toolTip(), "Pause Sorrelwick");
        EXPECT_EQ(rig.dotColor(), form::green());

        if (c.fromMenu)
            rig.prefs.setEnabled(false);
        else
            master.click();
        settle();
        EXPECT_FALSE(rig.prefs.enabled()) << c.how;
        EXPECT_FALSE(master.isChecked()) << c.how;
        EXPECT_EQ(rig.child<QLabel>("stateText").text(), "Paused") << c.how;
        EXPECT_EQ(master.toolTip(), "Turn Sorrelwick on") << c.how;
        EXPECT_NE(rig.dotColor(), form::green()) << c.how;
        // rgb() drops the alpha, so only the colours themselves are compared.
        EXPECT_EQ(rig.dotColor().rgb(),
                  rig.child<QLabel>("stateText").palette().color(QPalette::WindowText).rgb())
            << "the dot takes the secondary colour";
    }
}

// The header is given other settings, which start Paused. A pane switch must change only the
// shared settings, and the header's master switch must change only the given ones. The shared
// settings stay enabled, as they started.
TEST(SettingsView, HeaderShowsTheGivenSettingsWhileThePanesEditTheSharedOnes) {
    SettingsRig rig;
    MemoryDefaultsStore otherStore;
    NoPreferencesEffects none;
    Preferences other(otherStore, none);
    other.setEnabled(false);
    rig.open(SettingsTab::feel, PadZone::right(), &other);
    EXPECT_EQ(rig.child<QLabel>("stateText").text(), "Paused");
    rig.inPane<SwitchButton>("reverse").click();
    EXPECT_TRUE(rig.prefs.reverse());
    EXPECT_FALSE(other.reverse());
    rig.child<SwitchButton>("master").click();
    EXPECT_TRUE(other.enabled());
    EXPECT_TRUE(rig.prefs.enabled());
}

TEST(SettingsView, TabPickerShowsEachTabsPaneBuiltAfresh) {
    struct Case {
        SettingsTab tab;
        const char* title;
        bool (*isPane)(QWidget*);
    };
    const Case cases[] = {
        {SettingsTab::feel, "Feel", [](QWidget* w) { return dynamic_cast<FeelPane*>(w) != nullptr; }},
        {SettingsTab::eyes, "Eye care", [](QWidget* w) { return dynamic_cast<EyeCarePane*>(w) != nullptr; }},
        {SettingsTab::general, "General",
         [](QWidget* w) { return dynamic_cast<GeneralPane*>(w) != nullptr; }},
        {SettingsTab::gestures, "Gestures",
         [](QWidget* w) { return dynamic_cast<GesturesPane*>(w) != nullptr; }},
    };
    SettingsRig rig;
    // Uses the real Gestures pane so that its type can be checked.
    rig.stubGestures = false;
    rig.open();
    auto& picker = rig.child<form::Segmented>("tabPicker");
    EXPECT_EQ(picker.width(), 350);
    ASSERT_EQ(picker.count(), 4);
    EXPECT_TRUE(cases[3].isPane(rig.view->pane())) << "the window opens on Gestures";
    for (const Case& c : cases) {
        // QPointer turns null once the old pane is deleted, which settle's DeferredDelete delivery
        // makes happen.
        QPointer<QWidget> before = rig.view->pane();
        rig.pickTab(c.tab);
        EXPECT_EQ(picker.segment(static_cast<int>(c.tab))->text(), c.title);
        EXPECT_EQ(picker.current(), static_cast<int>(c.tab));
        EXPECT_EQ(rig.view->tab(), c.tab);
        EXPECT_TRUE(c.isPane(rig.view->pane())) << c.title;
        EXPECT_TRUE(before.isNull()) << "the old pane is gone: " << c.title;
        EXPECT_TRUE(rig.view->pane()->isVisibleTo(rig.view.get()));
        QPointer<QWidget> shown = rig.view->pane();
        // Clicking the tab already shown must not rebuild its pane.
        rig.pickTab(c.tab);
        EXPECT_EQ(rig.view->pane(), shown.data())
            << "picking the shown tab again keeps its pane: " << c.title;
        EXPECT_EQ(picker.current(), static_cast<int>(c.tab));
    }
}

TEST(SettingsView, SelectedZoneSurvivesVisitingAnotherTab) {
    SettingsRig rig;
    rig.open(SettingsTab::gestures, PadZone::corner(Corner::bottomLeft));
    ASSERT_TRUE(rig.handed);
    EXPECT_EQ(rig.handed->get(), PadZone::corner(Corner::bottomLeft));

    // Sets the zone through the handed Binding, as the stubbed pane's user would.
    rig.handed->set(PadZone::swipeIn(PadEdge::top)); // the user picks another zone
    for (SettingsTab away : {SettingsTab::feel, SettingsTab::eyes, SettingsTab::general}) {
        rig.pickTab(away);
        rig.pickTab(SettingsTab::gestures);
        EXPECT_EQ(rig.handed->get(), PadZone::swipeIn(PadEdge::top)) << SettingsTabs::title(away);
    }
    // The count is one build at open plus one for each of the three returns to Gestures: 1 + 3 =
    // 4.
    EXPECT_EQ(rig.gesturesBuilt, 4);
    EXPECT_EQ(rig.view->selection(), PadZone::swipeIn(PadEdge::top));
}

TEST(SettingsView, NoRedrawReadsTheSettingsStore) {
    SettingsRig rig;
    rig.open();
    // Reads made while opening are left out. After that, no tab switch, settings change or repaint
    // may add a single read.
    rig.store.reads = 0;
    for (SettingsTab tab : SettingsTabs::allCases) {
        rig.pickTab(tab);
        rig.prefs.setEnabled(!rig.prefs.enabled());
        rig.prefs.setEyeBreaks(!rig.prefs.eyeBreaks());
        rig.prefs.setSensitivity(1.5);
        settle();
        rig.view->repaint();
    }
    EXPECT_EQ(rig.store.reads, 0);
}

TEST(SettingsView, TheSettingsWindowTakesTheViewsSizeAndTitle) {
    SettingsRig rig;
    VirtualScheduler scheduler;
    // The view factory builds on the rig's shared settings; the other window is a bare widget.
    Windows windows([&] { return new SettingsView(rig.ports(), rig.prefs); },
                    [](std::function<void()>) { return new QWidget; }, {}, scheduler);
    windows.showSettings();
    QWidget* window = windows.settings();
    ASSERT_NE(window, nullptr);
    settle();
    EXPECT_EQ(window->contentsRect().size(), QSize(780, 640));
    EXPECT_EQ(window->windowTitle(), "Sorrelwick Settings");
    rig.services.trust.trusted = true;
    becomeActive();
    // Granting access removes the banner, yet the window's contents stay 780x640.
    EXPECT_EQ(window->contentsRect().size(), QSize(780, 640)) << "the banner going leaves the size";
}

TEST(SettingsView, PicturesOfTheFormTabs) {
    struct Case {
        SettingsTab tab;
        const char* file;
    };
    for (const Case c :
         {Case{SettingsTab::feel, "settings-feel.png"}, Case{SettingsTab::eyes, "settings-eyecare.png"},
          Case{SettingsTab::general, "settings-general.png"}}) {
        SettingsRig rig;
        // With trust granted no banner shows, and with eye breaks on the Eye care tab shows its
        // full form.
        rig.services.trust.trusted = true;
        rig.prefs.setEyeBreaks(true);
        saveSnapshot(rig.open(c.tab), c.file);
    }
}

// ---- Feel ----

TEST(FeelPane, ControlsShowAndEditTheSettings) {
    SettingsRig rig;
    rig.prefs.setEdgeWidth(0.05);
    rig.prefs.setSensitivity(1.0);
    rig.open(SettingsTab::feel);
    auto& speed = rig.inPane<QSlider>("speed");
    auto& width = rig.inPane<QSlider>("edgeWidth");
    // Speed moves freely between 0.4 and 2.5; edge width stops on hundredths from 0.03 to 0.15.
    EXPECT_EQ(speed.minimum() / double(FeelPane::speedScale), 0.4);
    EXPECT_EQ(speed.maximum() / double(FeelPane::speedScale), 2.5);
    EXPECT_EQ(width.minimum(), 3);
    EXPECT_EQ(width.maximum(), 15);
    EXPECT_EQ(width.value(), 5);
    EXPECT_EQ(speed.value(), 1000);
    speed.setValue(1234);
    EXPECT_DOUBLE_EQ(rig.prefs.sensitivity(), 1.234);
    width.setValue(7);
    EXPECT_DOUBLE_EQ(rig.prefs.edgeWidth(), 0.07);

    // Pairs a switch's object name with its getter through a member-function pointer, so each
    // click can be shown to flip exactly that one setting.
    struct Toggle {
        const char* name;
        bool (Preferences::*get)() const;
    };
    for (const Toggle t :
         {Toggle{"preciseSliding", &Preferences::preciseSliding}, Toggle{"reverse", &Preferences::reverse},
          Toggle{"freezeCursor", &Preferences::freezeCursor}, Toggle{"showHUD", &Preferences::showHUD},
          Toggle{"edgeGlow", &Preferences::edgeGlow}}) {
        auto& sw = rig.inPane<SwitchButton>(t.name);
        const bool before = (rig.prefs.*t.get)();
        EXPECT_EQ(sw.isChecked(), before) << t.name;
        sw.click();
        EXPECT_EQ((rig.prefs.*t.get)(), !before) << t.name;
    }

    auto& area = rig.inPane<QComboBox>("activeArea");
    EXPECT_EQ(items(area), QStringList({"Whole height", "Bottom 3/4", "Bottom half", "Bottom quarter"}));
    // activated is emitted directly, as a user's pick would emit it. setCurrentIndex does not emit
    // activated. Index 2 is "Bottom half" and index 1 is "Fn".
    area.activated(2);
    EXPECT_EQ(rig.prefs.activeArea(), ActiveArea::half);
    auto& modifier = rig.inPane<QComboBox>("requiredModifier");
    EXPECT_EQ(items(modifier), QStringList({"Nothing", "Fn", "Alt"}));
    modifier.activated(1);
    EXPECT_EQ(rig.prefs.requiredModifier(), RequiredModifier::fn);
    auto& haptics = rig.inPane<form::Segmented>("haptics");
    // The segments follow HapticStrength's index order: segment 3 is strong, and off is segment 0.
    EXPECT_EQ(haptics.current(), static_cast<int>(HapticStrength(HapticStrength::medium).index()));
    haptics.segment(3)->click();
    EXPECT_EQ(rig.prefs.haptics(), HapticStrength::strong);

    // A change made elsewhere shows at once; a stored value off the range is shown at the end and kept.
    rig.prefs.setSensitivity(9.0);
    rig.prefs.setHaptics(HapticStrength::off);
    settle();
    EXPECT_EQ(speed.value(), 2500);
    EXPECT_EQ(rig.prefs.sensitivity(), 9.0);
    EXPECT_EQ(haptics.current(), 0);
}

// ---- Eye care ----

TEST(EyeCarePane, StoredValuesOffTheListGetOneExtraOptionAfterIt) {
    struct Case {
        const char* combo;
        std::int64_t stored;
        int count;
        const char* last;
        int selected;
    };
    // The listed intervals are 10, 15, 20, 30, 45, 60 and 90 minutes, seven in all. An unlisted 25
    // is appended as the eighth and selected at index 7, while a listed 20 is selected at index 2.
    // The lengths list six values; an unlisted 45 s or 600 s becomes a seventh at index 6, while a
    // listed 300 s is selected at index 5.
    const Case cases[] = {
        {"breakEvery", 25, 8, "25 minutes", 7},  {"breakEvery", 20, 7, "90 minutes", 2},
        {"breakLength", 45, 7, "45 seconds", 6}, {"breakLength", 600, 7, "10 minutes", 6},
        {"breakLength", 300, 6, "5 minutes", 5},
    };
    for (const Case& c : cases) {
        SettingsRig rig;
        rig.prefs.setEyeBreaks(true);
        if (std::string_view(c.combo) == "breakEvery")
            rig.prefs.setEyeBreakMinutes(c.stored);
        else
            rig.prefs.setEyeBreakSeconds(c.stored);
        rig.open(SettingsTab::eyes);
        auto& box = rig.inPane<QComboBox>(c.combo);
        EXPECT_EQ(box.count(), c.count) << c.combo << " " << c.stored;
        EXPECT_EQ(box.itemText(box.count() - 1), c.last) << c.combo << " " << c.stored;
        EXPECT_EQ(box.currentIndex(), c.selected) << c.combo << " " << c.stored;
    }

    // Choosing a listed interval drops the extra option.
    SettingsRig rig;
    rig.prefs.setEyeBreaks(true);
    rig.prefs.setEyeBreakMinutes(25);
    rig.open(SettingsTab::eyes);
    auto& every = rig.inPane<QComboBox>("breakEvery");
    EXPECT_EQ(items(every), QStringList({"10 minutes", "15 minutes", "20 minutes", "30 minutes", "45 minutes",
                                         "60 minutes", "90 minutes", "25 minutes"}));
    // Picking "20 minutes" rebuilds the list without the appended 25, back to seven items.
    every.activated(2);
    settle();
    EXPECT_EQ(rig.prefs.eyeBreakMinutes(), 20);
    EXPECT_EQ(every.count(), 7);
    EXPECT_EQ(every.currentText(), "20 minutes");
    auto& length = rig.inPane<QComboBox>("breakLength");
    EXPECT_EQ(items(length),
              QStringList({"10 seconds", "20 seconds", "30 seconds", "1 minute", "2 minutes", "5 minutes"}));
}

TEST(EyeCarePane, LengthText) {
    // Under 60 seconds the text counts seconds. From 60 on it counts whole minutes, so 60 gives "1
    // minute" and 120 gives "2 minutes".
    const std::pair<std::int64_t, const char*> cases[] = {
        {10, "10 seconds"}, {45, "45 seconds"}, {59, "59 seconds"}, {60, "1 minute"},
        {90, "1 minutes"},  {120, "2 minutes"}, {300, "5 minutes"}, {600, "10 minutes"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(EyeCarePane::length(seconds), text) << seconds;
}

TEST(EyeCarePane, NextBreakTextFollowsTheCountedScreenTime) {
    struct Case {
        double worked; // of a 20-minute interval
        const char* text;
    };
    // The text follows the time left, 1200 − worked. Over 60 seconds it rounds up to whole
    // minutes: 90 and 61 seconds left both give 2. At 60 seconds or less it says less than a
    // minute. 720 seconds left gives 12.
    const Case cases[] = {
        {1200 - 90, "in 2 minutes"},
        {1200 - 61, "in 2 minutes"},
        {1200 - 60, "in less than a minute"},
        {1200 - 1, "in less than a minute"},
        {0, "in 20 minutes"},
        {1200 - 720, "in 12 minutes"},
    };
    SettingsRig rig;
    rig.prefs.setEyeBreaks(true);
    rig.prefs.setEyeBreakMinutes(20);
    rig.open(SettingsTab::eyes);
    rig.eye.start();
    auto& next = rig.inPane<QLabel>("nextBreak");
    for (const Case& c : cases) {
        // Each case starts its count from zero, so the advances do not add up across cases.
        rig.eye.restart();
        rig.scheduler.advance(c.worked); // active every second, so each tick counts
        settle();
        // Confirms the count matches before the text is judged against it.
        ASSERT_EQ(rig.eye.worked(), c.worked);
        EXPECT_EQ(next.text(), c.text) << c.worked;
    }
    // The first argument says whether breaks are on and the second gives the seconds left. With
    // breaks off the text is "Off" whatever remains.
    EXPECT_EQ(EyeCarePane::nextBreak(true, 0), "in less than a minute");
    EXPECT_EQ(EyeCarePane::nextBreak(false, 600), "Off");
}

TEST(EyeCarePane, ChangingTheIntervalStartsTheCountAfresh) {
    SettingsRig rig;
    rig.prefs.setEyeBreaks(true);
    rig.prefs.setEyeBreakMinutes(20);
    rig.eye.start();
    rig.scheduler.advance(15 * 60);
    rig.open(SettingsTab::eyes);
    auto& next = rig.inPane<QLabel>("nextBreak");
    // 15 of 20 minutes are worked, so 5 remain.
    EXPECT_EQ(next.text(), "in 5 minutes");
    // The new interval's count starts afresh and shows the full 10 minutes rather than 10 − 15.
    // This relies on the rig's restartEyeBreaks reaching eye.restart.
    rig.inPane<QComboBox>("breakEvery").activated(0); // 10 minutes
    settle();
    EXPECT_EQ(rig.prefs.eyeBreakMinutes(), 10);
    EXPECT_EQ(next.text(), "in 10 minutes");
}

TEST(EyeCarePane, WithBreaksOffTheWhenSectionIsDimmedYetABreakCanStart) {
    SettingsRig rig;
    rig.prefs.setEyeBreaks(false);
    rig.open(SettingsTab::eyes);
    EXPECT_FALSE(rig.inPane("breakEvery").isEnabled());
    EXPECT_FALSE(rig.inPane("breakLength").isEnabled());
    EXPECT_FALSE(rig.inPane("nextBreak").isEnabled());
    EXPECT_EQ(rig.inPane<QLabel>("nextBreak").text(), "Off");

    // Breaks being off dims only the scheduling controls; an immediate break still starts, lasting
    // the stored length.
    rig.inPane<QPushButton>("takeBreak").click();
    EXPECT_TRUE(rig.eye.isOnBreak());
    EXPECT_EQ(rig.eye.remaining(), rig.prefs.eyeBreakSeconds()) << "a break of the stored length";

    rig.inPane<SwitchButton>("eyeBreaks").click();
    settle();
    EXPECT_TRUE(rig.prefs.eyeBreaks());
    EXPECT_TRUE(rig.inPane("breakEvery").isEnabled());
}

// ---- General ----

TEST(GeneralPane, ResetAsksFirstAndOnlyResetRestoresTheGestures) {
    struct Case {
        const char* answer;
        bool resets;
    };
    // The same setup runs for both answers. The dialog's buttons are found by object name, so
    // "cancel" and "reset" must match those names.
    for (const Case c : {Case{"cancel", false}, Case{"reset", true}}) {
        SettingsRig rig;
        rig.prefs.setReverse(true);
        rig.prefs.setSensitivity(2.0);
        GestureMap changed = rig.prefs.map();
        changed.swipeLeft = GestureAction();
        rig.prefs.setMap(changed);
        rig.prefs.setShowHUD(false);
        rig.open(SettingsTab::general);
        auto* pane = dynamic_cast<GeneralPane*>(rig.view->pane());
        ASSERT_NE(pane, nullptr);
        // No dialog is pending before the click, and none after an answer.
        EXPECT_FALSE(pane->confirmReset());
        rig.inPane<QPushButton>("resetGestures").click();
        settle();
        EXPECT_TRUE(pane->confirmReset());
        QMessageBox* box = pane->resetDialog();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowTitle(), "Reset all gestures?");
        EXPECT_EQ(box->text(), "Reset all gestures to how Sorrelwick started?");
        auto* button = box->findChild<QAbstractButton*>(QString::fromLatin1(c.answer));
        ASSERT_NE(button, nullptr) << c.answer;
        if (c.resets) {
            EXPECT_EQ(button->text(), "Reset");
            EXPECT_EQ(box->buttonRole(button), QMessageBox::DestructiveRole);
        }
        EXPECT_TRUE(rig.prefs.reverse()) << "nothing changes before the answer";
        button->click();
        settle();
        EXPECT_FALSE(pane->confirmReset()) << c.answer;
        EXPECT_EQ(rig.prefs.reverse(), !c.resets) << c.answer;
        EXPECT_EQ(rig.prefs.sensitivity(), c.resets ? 1.0 : 2.0) << c.answer;
        // Only the gesture settings are restored: reverse, sensitivity and the gesture map.
        // showHUD keeps its false.
        EXPECT_EQ(rig.prefs.map() == GestureMap(), c.resets) << c.answer;
        EXPECT_FALSE(rig.prefs.showHUD()) << "not a gesture setting";
        if (c.resets) {
            // The Feel pane is built afresh, so it must show the restored defaults: reverse off
            // and speed at 1.0 × 1000.
            rig.pickTab(SettingsTab::feel);
            EXPECT_FALSE(rig.inPane<SwitchButton>("reverse").isChecked());
            EXPECT_EQ(rig.inPane<QSlider>("speed").value(), 1000);
        }
    }
}

TEST(GeneralPane, KeyboardLightSectionOnlyWithAKeyboardLight) {
    for (const bool present : {true, false}) {
        SettingsRig rig;
        rig.services.light.present = present;
        rig.open(SettingsTab::general);
        EXPECT_EQ(rig.inPane("keyboardLight").isVisibleTo(rig.view.get()), present) << present;
        if (present) {
            rig.inPane<SwitchButton>("keepKeyboardLightOn").click();
            EXPECT_TRUE(rig.prefs.keepKeyboardLightOn());
        } else {
            // Straight from the first section to Privacy.
            EXPECT_LT(rig.inPane("openAtLogin").mapTo(rig.view.get(), QPoint()).y(),
                      rig.inPane("privacy").mapTo(rig.view.get(), QPoint()).y());
        }
    }
}

TEST(GeneralPane, ShowWelcomeAgainOpensTheWelcomeWindow) {
    SettingsRig rig;
    rig.open(SettingsTab::general);
    rig.inPane<QPushButton>("showWelcome").click();
    EXPECT_EQ(rig.welcomes, 1);
    EXPECT_EQ(rig.inPane<QPushButton>("showWelcome").text(), "Show Welcome Again");
}

TEST(GeneralPane, StatusRowsShowTheirStateBesideTheirFixAndOnlyLookAgainReadsAgain) {
    SettingsRig rig;
    rig.services.trackpadFound = false;
    rig.services.trust.trusted = false;
    rig.trackpadName = "ELAN0501:00 04F3:3060 Touchpad";
    rig.open(SettingsTab::general);
    // Each status row has a "text" label. It then has either a "fix" button or an "ok" mark,
    // depending on its state.
    auto fix = [&](const char* row) {
        return rig.inPane(row).findChild<QPushButton*>(QStringLiteral("fix"));
    };
    auto state = [&](const char* row) {
        auto* text = rig.inPane(row).findChild<QLabel*>(QStringLiteral("text"));
        return text ? text->text() : QStringLiteral("(none)");
    };
    auto ok = [&](const char* row) { return rig.inPane(row).findChild<QWidget*>(QStringLiteral("ok")); };
    // What is missing is said beside the button that mends it.
    ASSERT_NE(fix("trackpadStatus"), nullptr);
    EXPECT_EQ(fix("trackpadStatus")->text(), "Look again");
    EXPECT_EQ(state("trackpadStatus"), "Not found");
    ASSERT_NE(fix("accessibilityStatus"), nullptr);
    EXPECT_EQ(fix("accessibilityStatus")->text(), "Allow\u2026");
    EXPECT_EQ(state("accessibilityStatus"), "Missing");
    EXPECT_TRUE(rig.inPane("accessibilityStatus")
                    .findChild<QLabel*>(QStringLiteral("text"))
                    ->isVisibleTo(rig.view.get()));

    // Still no touchpad: the row keeps offering to look again.
    fix("trackpadStatus")->click();
    settle();
    EXPECT_EQ(rig.services.trackpadStarts, 1);
    ASSERT_NE(fix("trackpadStatus"), nullptr);
    rig.services.trackpadFound = true;
    fix("trackpadStatus")->click();
    settle();
    EXPECT_EQ(rig.services.trackpadStarts, 2);
    ASSERT_NE(ok("trackpadStatus"), nullptr);
    EXPECT_EQ(fix("trackpadStatus"), nullptr);
    EXPECT_EQ(state("trackpadStatus"), "Found: ELAN0501:00 04F3:3060 Touchpad");

    rig.services.trust.trusted = true;
    // "Allow…" only opens the system's page, and the row keeps its fix button. The state is read
    // again only when the pane is rebuilt by leaving the tab and coming back.
    fix("accessibilityStatus")->click();
    settle();
    EXPECT_EQ(rig.services.opener.opened.size(), 1u);
    EXPECT_NE(fix("accessibilityStatus"), nullptr) << "the state is not read again";
    rig.pickTab(SettingsTab::feel);
    rig.pickTab(SettingsTab::general);
    ASSERT_NE(ok("accessibilityStatus"), nullptr);
    EXPECT_EQ(state("accessibilityStatus"), "Granted");
}

TEST(GeneralPane, ATouchpadWithoutANameIsFoundAndALongNameKeepsToTheForm) {
    // An empty name and a 120-character name are both tried.
    for (const std::string& name : {std::string(), std::string(120, 'x')}) {
        SettingsRig rig;
        rig.trackpadName = name;
        rig.open(SettingsTab::general);
        auto* text = rig.inPane("trackpadStatus").findChild<QLabel*>(QStringLiteral("text"));
        ASSERT_NE(text, nullptr);
        if (name.empty()) {
            EXPECT_EQ(text->text(), "Found");
            continue;
        }
        // A long name is cut with an ellipsis, kept whole in the tooltip, and the row must not
        // reach past the view's right edge.
        EXPECT_TRUE(text->text().endsWith(QChar(0x2026))) << text->text().toStdString();
        EXPECT_EQ(text->toolTip(), QStringLiteral("Found: ") + QString::fromStdString(name));
        EXPECT_LE(rig.inPane("trackpadStatus")
                      .mapTo(rig.view.get(), QPoint(rig.inPane("trackpadStatus").width(), 0))
                      .x(),
                  rig.view->rect().width());
    }
}

TEST(GeneralPane, OpenAtLoginShowsTheServiceAndEveryChangeReachesIt) {
    SettingsRig rig;
    rig.loginEnabled = true;
    rig.open(SettingsTab::general);
    auto& login = rig.inPane<SwitchButton>("openAtLogin");
    EXPECT_TRUE(login.isChecked());
    EXPECT_TRUE(rig.loginSets.empty()) << "showing the state is no change";

    login.click();
    // The rig's login state stays true after the click, which is how the refusal is simulated.
    EXPECT_EQ(rig.loginSets, std::vector<bool>({false}));
    // The service refused: the switch keeps the user's position until the tab is shown again,
    // and that reading, being a change, is handed back to the service.
    EXPECT_FALSE(login.isChecked());
    rig.pickTab(SettingsTab::eyes);
    rig.pickTab(SettingsTab::general);
    EXPECT_TRUE(rig.inPane<SwitchButton>("openAtLogin").isChecked());
    auto* pane = dynamic_cast<GeneralPane*>(rig.view->pane());
    ASSERT_NE(pane, nullptr);
    rig.loginEnabled = false;
    // The service now reads off while the switch shows on. refresh passes that reading back as a
    // second false.
    pane->refresh();
    EXPECT_EQ(rig.loginSets, std::vector<bool>({false, false}));
}

TEST(GeneralPane, AppearancePrivacyVersionAndWebsite) {
    SettingsRig rig;
    rig.open(SettingsTab::general);
    auto& look = rig.inPane<form::Segmented>("appearance");
    ASSERT_EQ(look.count(), 3);
    EXPECT_EQ(look.segment(2)->text(), "Dark");
    look.segment(2)->click();
    EXPECT_EQ(rig.prefs.appearance(), AppearanceMode::dark);
    EXPECT_EQ(rig.effects.applied, std::vector<AppearanceMode>({AppearanceMode::dark}));
    auto& share = rig.inPane<SwitchButton>("shareUsage");
    share.click();
    EXPECT_FALSE(rig.prefs.shareUsage());
    // Turning sharing off sends nothing. Turning it back on sends once, through the effects.
    EXPECT_EQ(rig.effects.usageSends, 0);
    share.click();
    EXPECT_TRUE(rig.prefs.shareUsage());
    EXPECT_EQ(rig.effects.usageSends, 1) << "turning it on sends the count when due";

    const QString caption = rig.inPane("privacy").findChild<QLabel*>(QStringLiteral("caption"))->text();
    EXPECT_EQ(caption, GeneralPane::privacyCaption("usage.example.net"));
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Once a day Sorrelwick tells usage.example.net \u201C")));
    EXPECT_TRUE(caption.contains(QStringLiteral("made on this computer,")));
    EXPECT_TRUE(caption.endsWith(QStringLiteral("Nothing about you, your files or your gestures is sent.")));

    EXPECT_FALSE(rig.inPane<QLabel>("version").text().isEmpty());
    auto& site = rig.inPane<QLabel>("website");
    EXPECT_FALSE(site.text().contains(QStringLiteral("://</a>")));
    site.linkActivated(QStringLiteral("ignored"));
    ASSERT_EQ(rig.opened.size(), 1u);
    EXPECT_EQ(rig.opened[0].rfind("https://", 0), 0u) << rig.opened[0];

    // An empty version string is shown as "dev".
    EXPECT_EQ(GeneralPane::version(""), "dev");
    EXPECT_EQ(GeneralPane::version("1.2.0"), "1.2.0");
}

TEST(GeneralPane, ABuildWithoutAUsageServerSaysNothingIsSentAndKeepsTheSwitchOff) {
    SettingsRig rig;
    // The host is cleared before open, because ports() copies it then.
    rig.usageHost.clear();
    ASSERT_TRUE(rig.prefs.shareUsage()) << "on by default";
    rig.open(SettingsTab::general);
    auto& share = rig.inPane<SwitchButton>("shareUsage");
    EXPECT_FALSE(share.isEnabled());
    EXPECT_FALSE(share.isChecked()) << "nothing is sent, whatever the setting holds";
    // The switch is disabled, so the click changes nothing, neither the switch nor the number of
    // sends.
    QTest::mouseClick(&share, Qt::LeftButton);
    settle();
    EXPECT_FALSE(share.isChecked());
    EXPECT_EQ(rig.effects.usageSends, 0);
    const QString caption = rig.inPane("privacy").findChild<QLabel*>(QStringLiteral("caption"))->text();
    EXPECT_EQ(caption, GeneralPane::privacyCaption(""));
    EXPECT_TRUE(caption.contains(QStringLiteral("sends nothing")));
    EXPECT_FALSE(caption.contains(QStringLiteral("example"))) << "no server is named";
}

TEST(SettingsView, EveryTextOfEveryTabFollowsAnAppearanceSwitchAtOnce) {
    const QPalette original = QApplication::palette();
    for (SettingsTab tab : SettingsTabs::allCases) {
        SCOPED_TRACE(SettingsTabs::title(tab));
        // Each tab starts in the light appearance and is built afresh under it, then the helper
        // checks each text against the dark appearance.
        AppearancePalette::apply(AppearanceMode::light);
        SettingsRig rig;
        rig.open(tab);
        sorrelwick::testing::expectEveryTextFollowsTheDarkAppearance(
            *rig.view, {form::green().rgb(), form::orange().rgb(), form::teal().rgb()});
        if (tab == SettingsTab::general) saveSnapshot(*rig.view, "settings-general-dark.png");
    }
    // Restores the palette, so later tests do not inherit the dark appearance.
    QApplication::setPalette(original);
}

TEST(SettingsView, TheChosenSegmentStandsOutInTheLightAndTheDarkAppearance) {
    const QPalette original = QApplication::palette();
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        AppearancePalette::apply(mode);
        // The picker is built after its palette is applied, so it starts in that appearance.
        form::Segmented picker(
            {QStringLiteral("Gestures"), QStringLiteral("Feel"), QStringLiteral("Eye care")});
        picker.setFixedWidth(350);
        picker.setCurrent(1);
        // Away from the pointer, which would tint the segment under it.
        picker.move(300, 300);
        picker.show();
        QCoreApplication::processEvents();
        QImage shot(picker.size(), QImage::Format_RGB32);
        picker.render(&shot);
        // Beside the titles, near each segment's left end: the fills.
        auto fill = [&](int i) {
            QWidget* s = picker.segment(i);
            return shot.pixelColor(s->x() + 6, s->y() + s->height() / 2);
        };
        const std::string name(mode.label());
        // The chosen segment's fill must stand apart from both neighbours by a contrast of at
        // least 2.5. The chosen text must stand apart from the chosen fill by at least 3.0.
        EXPECT_GE(MenuBarIcon::contrast(fill(1), fill(0)), 2.5) << name;
        EXPECT_GE(MenuBarIcon::contrast(fill(1), fill(2)), 2.5) << name;
        EXPECT_GE(MenuBarIcon::contrast(SegmentButton::chosenText(QApplication::palette()),
                                        SegmentButton::chosenFill(QApplication::palette())),
                  3.0)
            << name;
    }
    QApplication::setPalette(original);
}
