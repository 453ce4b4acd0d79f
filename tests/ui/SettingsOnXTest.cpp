// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window on a private X server with a window manager and the packaged panel along the
// bottom, on a small laptop's screen and at a larger scale: the window ends above the panel, offers
// no maximising that would do nothing, and every control of every tab can be scrolled into sight;
// and from the keyboard the server delivers, Tab goes from a zone to what it does and Esc closes.

// Qt first: the X11 headers define macros (Bool, None, Status) that Qt's headers cannot take.
#include "QtWait.h"
#include "actions/Permissions.h"
#include "core/VirtualScheduler.h"
#include "menu/MenuRig.h"
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "overlays/EyeBreak.h"
#include "platform/MemoryDefaultsStore.h"
#include "platform/fake/FakeBackgroundQueue.h"
#include "platform/fake/FakeIdleTime.h"
#include "platform/fake/FakeScreens.h"
#include "ui/app/Windows.h"
#include "ui/settings/ClickableWidget.h"
#include "ui/settings/GesturesPane.h"
#include "ui/settings/PadEditor.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/ShortcutNamePicker.h"
#include "ui/settings/ZoneInspector.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include "XServerFixture.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace {

// One screen to run on: its size in server pixels, the QT_SCALE_FACTOR value exported before Qt
// starts, and a name. Only "laptop" expects the full 780x640 view. The name, with '-' turned to
// '_', also names the test instance, and it names the saved picture.
struct ScreenSize {
    int width, height;
    const char* scale; // QT_SCALE_FACTOR
    const char* name;
};

/// Settings and services over fakes, installed as the shared ones, as the app's are.
struct Services {
    // The view gets the menu rig's permissions and keyboard and this struct's eye-break scheduler.
    // With no trackpad and the login item off, the General tab shows its not-found and off states.
    SettingsPorts ports() {
        SettingsPorts p;
        p.permissions = &menu.permissions;
        p.eye = &eye;
        p.keyboard = &menu.keyboard;
        p.trackpadFound = [] { return false; };
        p.loginItemEnabled = [] { return false; };
        return p;
    }

    // Members are built in declaration order, so the store and its shared scope exist before
    // prefs. Prefs, idle, scheduler, screens and windows all exist before eye, which takes each of
    // them. They are destroyed in the reverse order.
    MemoryDefaultsStore store;
    Shared<DefaultsStore>::Scope standardStore{store};
    NoPreferencesEffects effects;
    Preferences prefs{store, effects};
    Shared<Preferences>::Scope sharedPrefs{prefs};
    VirtualScheduler scheduler{0};
    FakeIdleTime idle{0.0};
    // The eye-break scheduler sees this fixed 1440x900 screen, whatever size the X server has.
    FakeScreens screens = FakeScreens::single(Rect(0, 0, 1440, 900));
    NoBreakWindows windows;
    EyeBreak eye{{prefs, idle, scheduler, screens, windows}};
    MenuServices menu;
    FakeBackgroundQueue listing;
    // For as long as this member lives, the shortcut name picker gets a listing that yields no
    // names, run on the fake queue.
    ShortcutNamePicker::ListingScope names{[] { return std::vector<std::string>(); }, &listing};
};

// screenSize() feeds the parameter's width and height to XServerTest, so each instance runs on a
// server of that size.
class SettingsOnX : public XServerTest, public ::testing::WithParamInterface<ScreenSize> {
protected:
    std::pair<int, int> screenSize() const override { return {GetParam().width, GetParam().height}; }

    /// The work area the window manager leaves beside the panel, in pixels.
    XRectangle workArea() {
        // _NET_WORKAREA holds x, y, width and height for each desktop, and only the first
        // desktop's four values are read. Until the window manager sets the property, fewer than
        // four values come back, and the whole screen stands in for the work area.
        const auto area = cardinals(root, "_NET_WORKAREA", XA_CARDINAL);
        if (area.size() < 4)
            return {0, 0, static_cast<unsigned short>(screenSize().first),
                    static_cast<unsigned short>(screenSize().second)};
        return {static_cast<short>(area[0]), static_cast<short>(area[1]),
                static_cast<unsigned short>(area[2]), static_cast<unsigned short>(area[3])};
    }

    // Turns an atom-list property into atom names, skipping any atom the server cannot name. Each
    // name is copied into a std::string before XFree releases the server's buffer.
    std::vector<std::string> atomNames(Window w, const char* property) {
        std::vector<std::string> names;
        for (long atom : cardinals(w, property, XA_ATOM)) {
            char* name = XGetAtomName(display, static_cast<Atom>(atom));
            if (name) names.emplace_back(name), XFree(name);
        }
        return names;
    }

    // Presses the modifiers in the order given, taps the key, then releases the modifiers in
    // reverse. XSync returns only once the server has handled every fake event, so the caller can
    // start waiting for Qt's reaction straight away.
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

    // Grabs the whole root window, panel and frame included, which a Qt grab of the widget would
    // not show. A failed grab is skipped silently, so a missing picture does not fail the test.
    void saveScreen(const std::string& file) {
        XSync(display, False);
        const auto [w, h] = screenSize();
        XImage* shot = XGetImage(display, root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                                 AllPlanes, ZPixmap);
        if (!shot) return;
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, static_cast<QRgb>(XGetPixel(shot, x, y)) | 0xff000000u);
        XDestroyImage(shot);
        QDir().mkpath(QStringLiteral(SORRELWICK_SNAPSHOT_DIR));
        image.save(QStringLiteral(SORRELWICK_SNAPSHOT_DIR "/") + QString::fromStdString(file));
    }
};

/// What a user operates: buttons, switches, pop-ups, sliders, fields, hand-drawn tiles and rows,
/// and labels with links.
std::vector<QWidget*> controls(QWidget& root) {
    std::vector<QWidget*> out;
    for (QWidget* w : root.findChildren<QWidget*>()) {
        // Widgets in another top-level window, such as an open pop-up, are skipped. So are widgets
        // hidden relative to the root and disabled ones, since none of these can be operated in
        // place.
        if (w->window() != root.window() || !w->isVisibleTo(&root) || !w->isEnabled()) continue;
        // Scroll bars belong to the scroll areas themselves, so only real sliders count.
        const bool slider = qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w);
        auto* label = qobject_cast<QLabel*>(w);
        // A label counts only when its links are reachable from the keyboard.
        const bool link = label && (label->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || slider ||
            qobject_cast<QLineEdit*>(w) || dynamic_cast<ClickableWidget*>(w) || link)
            out.push_back(w);
    }
    return out;
}

/// Scrolls every pane that holds `w` so that it shows, innermost first.
void scrollTo(QWidget& w) {
    // Walks outward from the widget's parent, so the inner areas scroll first and each outer area
    // then scrolls to where the inner one left the widget. An area counts only if its content
    // holds the widget. The margins are zero, so a control that fits exactly still passes.
    for (QWidget* p = w.parentWidget(); p; p = p->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(p);
            scroll && scroll->widget() && scroll->widget()->isAncestorOf(&w))
            scroll->ensureWidgetVisible(&w, 0, 0);
    // Lets the scrolled geometry settle before the caller measures it.
    QCoreApplication::processEvents();
}

} // namespace

TEST_P(SettingsOnX, FitsAboveThePanelAndScrollsEveryControlIntoSight) {
    // Without the panel there is no strip to stay above, so the test is skipped rather than
    // passing trivially.
    if (!startDefaultPanel()) GTEST_SKIP() << "tint2 is needed (scripts/deps.sh installs it)";
    // Qt reads the platform, DISPLAY and the scale factor when QApplication is built, so all three
    // are set first.
    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    ScopedEnv displayEnv("DISPLAY", displayName);
    ScopedEnv scale("QT_SCALE_FACTOR", GetParam().scale);
    int argc = 1;
    char name[] = "settings";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    {
        // Services, windows and the view live in this inner block, so all of them are destroyed
        // while the QApplication still exists.
        Services services;
        services.prefs.setEyeBreaks(true);
        SettingsView* view = nullptr;
        // The factory keeps the SettingsView it creates in `view`, so the test can reach the view
        // inside the window that Windows builds. The second factory gives a plain widget for the
        // other window.
        Windows windows([&] { return view = new SettingsView(services.ports(), services.prefs); },
                        [](std::function<void()>) { return new QWidget; }, {}, services.scheduler);
        windows.showSettings();
        QWidget& window = *windows.settings();
        ASSERT_TRUE(processUntil([&] { return window.isActiveWindow(); }, 20))
            << "the window never got focus";
        const Window client = static_cast<Window>(window.winId());
        // The window manager sets four frame extents only once it has framed the client. Until
        // then the outer frame cannot be measured.
        ASSERT_TRUE(processUntil(
            [&] { return cardinals(client, "_NET_FRAME_EXTENTS", XA_CARDINAL).size() == 4; }, 10));
        QCoreApplication::processEvents();

        // The whole frame, title bar included, inside the screen and above the panel.
        const XRectangle work = workArea();
        // This proves the panel holds its strip. Without it, the above-the-panel checks below
        // could pass on a bare screen.
        ASSERT_LT(work.height, screenSize().second) << "the panel keeps its strip of the screen";
        XRectangle frame{};
        // The frame is re-read until it fits, since the window manager may still move the window
        // after mapping it. The last reading stays in `frame` for the failure message.
        ASSERT_TRUE(processUntil(
            [&] {
                frame = outerFrame(client);
                return frame.y >= work.y && frame.y + frame.height <= work.y + work.height;
            },
            5))
            << "the frame " << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height
            << " is not within the work area's height " << work.y << "+" << work.height;
        EXPECT_GE(frame.x, work.x);
        EXPECT_LE(frame.x + frame.width, work.x + work.width);
        // Qt's coordinates are logical. At a scale of 1.25, a bottom edge at logical y 600 lies at
        // 600 × 1.25 = 750 server pixels, and the check below uses that product.
        const double ratio = window.devicePixelRatioF();
        // At 1366x768 and a scale of 1 the whole 640 fits above the panel. At 1.25 the logical
        // height is 768 / 1.25 = 614.4 before the panel, and on the 600-high netbook less still,
        // so the view must shrink. Width stays 780 in every case: 1024 and 1366 / 1.25 = 1092.8
        // both have room.
        if (std::string(GetParam().name) == "laptop") {
            EXPECT_EQ(view->size(), QSize(780, 640)) << "the whole window where the screen has room";
        } else {
            EXPECT_LT(view->QWidget::height(), 640) << "a smaller window where the screen has no room";
            EXPECT_EQ(view->QWidget::width(), 780);
        }
        // Maximising would change nothing: it is not offered (a window manager may still draw its
        // button, disabled).
        const auto allowed = atomNames(client, "_NET_WM_ALLOWED_ACTIONS");
        // The property must be present, or the absence checks below would pass without the window
        // manager having said anything.
        ASSERT_FALSE(allowed.empty());
        for (const char* action :
             {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
            EXPECT_EQ(std::count(allowed.begin(), allowed.end(), action), 0) << action;
        // For example "settings-on-laptop-125.png".
        saveScreen(std::string("settings-on-") + GetParam().name + ".png");

        // Every control of every tab (and of the zones with the most) can be scrolled into sight,
        // wholly, inside the window.
        const QRect inside = view->rect();
        // For each control, it requires three things: the control's rectangle lies wholly in the
        // view; its visible region is exactly its own rectangle, so no viewport clips it; and its
        // bottom edge lies above the work area's bottom in server pixels.
        const auto check = [&](const std::string& where) {
            for (QWidget* c : controls(*view)) {
                scrollTo(*c);
                const QRect at(c->mapTo(view, QPoint(0, 0)), c->size());
                const QRegion seen = c->visibleRegion();
                EXPECT_TRUE(inside.contains(at) && seen.contains(c->rect()) &&
                            seen.boundingRect() == c->rect())
                    << where << ": " << c->metaObject()->className() << " " << c->objectName().toStdString()
                    << " at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height()
                    << " shows " << seen.boundingRect().width() << "x" << seen.boundingRect().height();
                // And in pixels on the screen, above the panel.
                const QPoint global = c->mapToGlobal(QPoint(0, c->height()));
                EXPECT_LE(static_cast<int>(global.y() * ratio), work.y + work.height) << where;
            }
        };
        // Each tab is checked once. The Gestures tab is checked once for each of three selected
        // zones, because pressing a tile changes what the inspector shows.
        for (SettingsTab tab : SettingsTabs::allCases) {
            view->setTab(tab);
            QCoreApplication::processEvents();
            if (tab != SettingsTab::gestures) {
                check(std::string(SettingsTabs::title(tab)));
                continue;
            }
            // The pane is rebuilt when the tab changes, so it is fetched only after setTab.
            auto& pane = *dynamic_cast<GesturesPane*>(view->pane());
            for (PadZone zone : {PadZone::bottom(), PadZone::corner(Corner::topRight), PadZone::right()}) {
                pane.padEditor().tile(zone)->press();
                QCoreApplication::processEvents();
                check("Gestures, " + zone.name());
            }
        }

        // The keyboard, from the server: Tab from the chosen zone reaches what it does, Esc closes.
        view->setTab(SettingsTab::gestures);
        QCoreApplication::processEvents();
        auto& pane = *dynamic_cast<GesturesPane*>(view->pane());
        // The Tab key goes through the X server and the window manager, not through a posted Qt
        // event. Focus that lands on the editor or on any of its descendants counts, since the
        // editor may be a container.
        ZoneTile* tile = pane.padEditor().tile(PadZone::right());
        tile->setFocus(Qt::TabFocusReason);
        press(XK_Tab);
        QWidget& editor = *pane.inspector().findChild<QWidget*>(QStringLiteral("editor"));
        EXPECT_TRUE(processUntil([&] {
            QWidget* now = QApplication::focusWidget();
            return now == &editor || editor.isAncestorOf(now);
        })) << "Tab from the right edge's tile reaches its slide target";
        press(XK_Escape);
        // First Qt must hide the window; then the server must report it unmapped. A failed
        // XGetAttributes, meaning the window is already gone, also counts as closed.
        EXPECT_TRUE(processUntil([&] { return !window.isVisible(); })) << "Esc closes the window";
        EXPECT_TRUE(processUntil([&] {
            XWindowAttributes a{};
            return !XGetWindowAttributes(display, client, &a) || a.map_state != IsViewable;
        }));
    }
}

// GoogleTest instance names allow only letters, digits and underscores, so "laptop-125" becomes
// "laptop_125".
INSTANTIATE_TEST_SUITE_P(Screens, SettingsOnX,
                         ::testing::Values(ScreenSize{1366, 768, "1", "laptop"},
                                           ScreenSize{1366, 768, "1.25", "laptop-125"},
                                           ScreenSize{1024, 600, "1", "netbook"}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
