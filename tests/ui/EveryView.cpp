// SPDX-License-Identifier: GPL-3.0-or-later
#include "EveryView.h"

#include "AppsRig.h"
#include "engine/VrekController.h"
#include "overlays/HUDController.h"
#include "overlays/HUDModel.h"
#include "platform/qt/QtScreens.h"
#include "ui/menu/GestureCheatSheet.h"
#include "ui/menu/MenuView.h"
#include "ui/menu/OnboardingView.h"
#include "ui/overlays/BreakWindow.h"
#include "ui/overlays/HUDPanel.h"
#include "ui/overlays/HUDView.h"
#include "ui/settings/ActionEditor.h"
#include "ui/settings/AppChooserDialog.h"
#include "ui/settings/GeneralPane.h"
#include "ui/settings/GesturesPane.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SlidePicker.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace sorrelwick::testing {

// Three rounds let events posted while handling earlier ones be delivered, and widgets queued for
// deletion be destroyed, before a view is measured or the next one is built.
void settleViews() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Fills every slot of a map from one action per kind, taking them in turn from `first` onward.
// Each kind that needs a parameter gets one, so its texts are drawn the way a configured map draws
// them.
GestureMap everyKind(std::size_t first) {
    GestureMap m;
    std::vector<GestureAction> actions;
    for (ActionKind kind : ActionKind::allCases()) {
        GestureAction a(kind);
        if (kind == ActionKind::keyboardShortcut) a.shortcut = KeyCombo(17, 0xC0000, "\u2303\u2325T");
        if (kind == ActionKind::openApp) a.appPath = "/usr/share/applications/org.gnome.Calculator.desktop";
        if (kind == ActionKind::openURL) a.url = "example.org";
        if (kind == ActionKind::runShortcut) a.shortcutName = "Morning";
        actions.push_back(a);
    }
    std::size_t next = first;
    // The modulo wraps the turn, so any number of slots works with any number of kinds; starting
    // at 16 instead of 0 moves each kind to other slots, e.g. swipeLeft gets actions[16 % n] for n
    // kinds.
    auto take = [&] { return actions[next++ % actions.size()]; };
    m.swipeLeft = take();
    m.swipeRight = take();
    m.bottomDoubleTap = take();
    m.threeFingerTap = take();
    for (Corner c : Corner::allCases()) {
        // Each corner gets two actions, one per value of the last argument.
        m.setCorner(take(), c, false);
        m.setCorner(take(), c, true);
    }
    for (PadEdge e : PadEdge::allCases())
        m.setSwipeIn(take(), e);
    return m;
}

void everyView(ViewRig& rig, const VisitView& show) {
    // Starting with permission and touchpad both missing makes the first views show their
    // ungranted states.
    rig.services.trust.trusted = false;
    rig.services.trackpadFound = false;
    // Showing and settling before the callback lets each view be laid out and painted before it is
    // measured.
    const auto visit = [&show](QWidget& view, const QString& state) {
        view.show();
        settleViews();
        show(view, state);
    };

    // The menu window: its controls with both warnings, and its gestures page over a map that
    // uses every kind of action.
    {
        MenuView menu(MenuView::Services{&rig.prefs, &rig.store, &rig.eye, rig.services.ports()},
                      std::nullopt);
        menu.setObjectName(QStringLiteral("menu"));
        visit(menu, QStringLiteral("menu, nothing granted"));
        for (std::size_t first : {0, 16}) {
            // The map is set before the view is built, so its gestures page is built over that
            // map.
            rig.prefs.setMap(everyKind(first));
            MenuView gestures(MenuView::Services{&rig.prefs, &rig.store, &rig.eye, rig.services.ports()},
                              MenuPage::gestures);
            gestures.setObjectName(QStringLiteral("menu-gestures"));
            visit(gestures, QStringLiteral("menu, gestures page"));
        }
        // Back to the default map, so the cheat sheet and the views after it start from the
        // default.
        rig.prefs.setMap(GestureMap());
        GestureCheatSheet sheet(rig.prefs);
        sheet.setObjectName(QStringLiteral("cheat sheet"));
        visit(sheet, QStringLiteral("cheat sheet, default map"));
    }

    // The welcome window, before and after the permission is granted.
    for (bool granted : {false, true}) {
        // The permission check returns the loop's fixed value, so each welcome view shows a single
        // state.
        OnboardingView welcome([] {}, rig.prefs, rig.scheduler, [granted] { return granted; });
        welcome.setObjectName(QStringLiteral("welcome"));
        visit(welcome, granted ? QStringLiteral("welcome, granted") : QStringLiteral("welcome"));
    }

    // The settings window: every tab, every zone of the Gestures tab over the default map and
    // over one with every kind, and both of its question boxes.
    for (const GestureMap& map : {GestureMap(), everyKind(0), everyKind(16)}) {
        rig.prefs.setMap(map);
        for (PadZone zone : PadZone::all()) {
            // Each view lives only for one pass of the loop, so it is destroyed before the next is
            // built.
            SettingsView view(rig.ports(), rig.prefs, SettingsTab::gestures, zone);
            view.setObjectName(QStringLiteral("settings"));
            visit(view, QStringLiteral("settings, zone ") + QString::fromStdString(zone.name()));
        }
    }
    for (SettingsTab tab : SettingsTabs::allCases) {
        SettingsView view(rig.ports(), rig.prefs, tab);
        view.setObjectName(QStringLiteral("settings"));
        visit(view, QStringLiteral("settings, tab ") +
                        QString::fromUtf8(SettingsTabs::title(tab).data(),
                                          static_cast<qsizetype>(SettingsTabs::title(tab).size())));
        if (auto* general = dynamic_cast<GeneralPane*>(view.pane())) {
            // The click opens the reset question; settling first makes it exist before
            // `resetDialog` is read. Rejecting it leaves the preferences unchanged.
            general->findChild<QPushButton*>(QStringLiteral("resetGestures"))->click();
            settleViews();
            ASSERT_NE(general->resetDialog(), nullptr);
            visit(*general->resetDialog(), QStringLiteral("reset question"));
            general->resetDialog()->reject();
        }
        if (auto* gestures = dynamic_cast<GesturesPane*>(view.pane())) {
            QList<QAction*> presets = gestures->presetsButton().menu()->actions();
            ASSERT_FALSE(presets.isEmpty());
            // The last preset's action is triggered to raise the preset question, which is
            // rejected so no preset is applied.
            presets.back()->trigger();
            settleViews();
            ASSERT_NE(gestures->presetDialog(), nullptr);
            visit(*gestures->presetDialog(), QStringLiteral("preset question"));
            gestures->presetDialog()->reject();
        }
        // Settling after each tab lets the dismissed questions be deleted before the next view is
        // built.
        settleViews();
    }
    // The General tab with the touchpad found and the permission granted: its rows' states.
    {
        rig.services.trust.trusted = true;
        rig.services.trackpadFound = true;
        SettingsView view(rig.ports(), rig.prefs, SettingsTab::general);
        view.setObjectName(QStringLiteral("settings"));
        visit(view, QStringLiteral("settings, General, all well"));
        // Both states go back to false so anything visited later sees the ungranted state again.
        rig.services.trust.trusted = false;
        rig.services.trackpadFound = false;
    }

    // An action editor for every kind, with its parameter set and unset, and a slide picker.
    for (ActionKind kind : ActionKind::allCases()) {
        for (bool withParameter : {false, true}) {
            GestureAction action(kind);
            if (withParameter) {
                // All four parameters are set at once, whatever the kind being edited.
                action.shortcut = KeyCombo(49, 0x100000, "\u2318Space");
                action.appPath = "/usr/share/applications/org.gnome.Calculator.desktop";
                action.url = "example.org";
                action.shortcutName = "Morning";
            }
            // The getter always returns the same action and the setter drops whatever it is given,
            // so nothing the editor does changes the action it shows.
            ActionEditor editor(Binding<GestureAction>([action] { return action; }, [](GestureAction) {}));
            editor.setObjectName(QStringLiteral("editor"));
            visit(editor, QStringLiteral("editor ") +
                              QString::fromUtf8(kind.rawValue().data(),
                                                static_cast<qsizetype>(kind.rawValue().size())));
        }
    }
    SlidePicker slide(
        Binding<SlideTarget>([] { return SlideTarget(SlideTarget::volume); }, [](SlideTarget) {}));
    visit(slide, QStringLiteral("slide picker"));

    // The list of applications to open, with some installed and with none.
    {
        // The installed applications and the test icon theme last only for this block; the rig
        // restores Qt's theme when it ends.
        AppsRig apps;
        apps.app(QStringLiteral("org.example.Notes"), QStringLiteral("Notes"));
        AppChooserDialog list(apps.apps.list());
        visit(list, QStringLiteral("app list"));
        // An empty list shows the dialog's state with no applications.
        AppChooserDialog none({});
        visit(none, QStringLiteral("app list, none installed"));
    }

    // The level display: each level and the messages the orchestrator sends on its own.
    for (const HUDKind& kind : {HUDKind::level(EdgeControl::volume, 0.5f, false, false, true),
                                HUDKind::level(EdgeControl::volume, 0.5f, true, true, true),
                                HUDKind::level(EdgeControl::brightness, 0.5f, false, false, false),
                                HUDKind::level(EdgeControl::keyboard, 0.5f, false, false, false),
                                HUDKind::media(std::string(VrekController::warningSymbol),
                                               std::string(VrekController::needsAccessibilityText), ""),
                                HUDKind::media(std::string(VrekController::warningSymbol),
                                               std::string(VrekController::unfinishedText), "")}) {
        // On its panel, whose dark backdrop is what its texts are read against.
        QtScreens screens;
        HUDPanel panel;
        HUDController controller{panel, screens, rig.scheduler};
        // The panel is attached to the controller's model before `show`, so what the controller
        // sets appears on the panel.
        panel.attach(controller.model());
        controller.show(kind);
        panel.view().refresh();
        panel.window().setObjectName(QStringLiteral("hud"));
        visit(panel.window(), QStringLiteral("level display"));
        panel.window().hide();
    }

    // An eye break's window.
    {
        // An empty image gives the window no picture to dim, so it is drawn dimmed only.
        BreakWindow window(rig.eye, QRect(0, 0, 800, 600), true, QImage());
        window.setObjectName(QStringLiteral("break"));
        visit(window, QStringLiteral("eye break"));
    }
}

} // namespace sorrelwick::testing
