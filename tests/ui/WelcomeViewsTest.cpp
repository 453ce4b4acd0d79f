// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThemeSwitch.h"
#include "ui/app/Windows.h"
#include "ui/menu/GestureCheatSheet.h"
#include "ui/menu/OnboardingView.h"
#include "ui/menu/TrackpadMap.h"

#include "Snapshot.h"
#include "actions/Permissions.h"
#include "core/VirtualScheduler.h"
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "platform/MemoryDefaultsStore.h"
#include "platform/fake/FakeAccessibilityTrust.h"
#include "platform/fake/FakeHelpPageOpener.h"
#include "ui/overlays/SymbolLabel.h"
#include "ui/overlays/Symbols.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace sorrelwick;
using sorrelwick::testing::saveSnapshot;

namespace {

// Members are built in declaration order, so store and effects exist before prefs takes them by
// reference; prefs must stay the last member.
struct Settings {
    MemoryDefaultsStore store;
    NoPreferencesEffects effects;
    Preferences prefs{store, effects};
};

// Looks a descendant up by object name and throws on a miss, so a renamed or missing widget fails
// the test with its name in the message. T defaults to QWidget for callers that only need geometry
// or visibility.
template <class T = QWidget>
T& child(QWidget& parent, const QString& name) {
    auto* w = parent.findChild<T*>(name);
    if (!w) throw std::runtime_error("no child " + name.toStdString());
    return *w;
}

// Builds a map with every slide edge off, every single action default-constructed and both tap
// lists cleared, which drives the cheat sheet into its empty state.
GestureMap nothingSet() {
    GestureMap m;
    m.right = m.left = m.top = SlideTarget::off;
    m.swipeLeft = m.swipeRight = m.bottomDoubleTap = m.threeFingerTap = GestureAction();
    m.doubleTap.clear();
    m.tripleTap.clear();
    return m;
}

/// The cheat sheet rows' ids, in the order they stand on the page.
QStringList rowIds(GestureCheatSheet& sheet) {
    QStringList ids;
    QWidget& list = child(sheet, QStringLiteral("list"));
    QList<QWidget*> rows;
    // Only direct children of "list" that are widgets count as rows; qobject_cast drops non-widget
    // children such as the layout.
    for (QObject* o : list.children())
        if (auto* w = qobject_cast<QWidget*>(o)) rows.push_back(w);
    // children() follows creation order, not placement, so the rows are sorted by y to read top to
    // bottom. This needs a laid-out sheet, since before layout every row can sit at y 0.
    std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    for (QWidget* w : rows)
        ids.push_back(w->objectName());
    return ids;
}

} // namespace

// The default map yields the nine rows below in page order, the mute row's texts, the fine-step
// hint, and a list short enough not to scroll.
TEST(GestureCheatSheet, DefaultMapShowsNineRowsAndTheHint) {
    Settings s;
    GestureCheatSheet sheet(s.prefs);
    // 262 is the sheet width every cheat-sheet test uses, so the elision and fit checks compare
    // against 262.
    sheet.setFixedWidth(262);
    sheet.show();
    // Runs the pending layout so that geometry and visibility are final before they are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(rowIds(sheet), (QStringList{"s-right", "s-left", "s-top", "b-l", "b-r", "b-2", "c2-topLeft",
                                          "c2-topRight", "c3-topRight"}));
    QWidget& mute = child(sheet, QStringLiteral("c2-topRight"));
    EXPECT_EQ(child<QLabel>(mute, QStringLiteral("action")).text(), "Mute");
    EXPECT_EQ(child<QLabel>(mute, QStringLiteral("where")).text(), "Top-right corner \u00B7 2\u00D7 tap");
    // isVisibleTo(&sheet) checks visibility relative to the sheet, so the answer does not depend
    // on whether the test window is mapped.
    EXPECT_TRUE(child(sheet, QStringLiteral("hint")).isVisibleTo(&sheet));
    EXPECT_EQ(child<QLabel>(sheet, QStringLiteral("hint")).text(),
              "Hold Shift+Alt while sliding for small steps.");
    EXPECT_FALSE(child(sheet, QStringLiteral("empty")).isVisibleTo(&sheet));
    // Nine rows fit: the list takes only the height it needs and does not scroll.
    auto& scroll = child<QScrollArea>(sheet, QStringLiteral("scroll"));
    // 420 is the cap on the scroll area's height, tested in the next case; nine rows stay below
    // it.
    EXPECT_LT(scroll.height(), 420);
    // Below the cap the scroll area takes exactly the list's preferred height, so no empty band or
    // scroll range is left.
    EXPECT_EQ(scroll.height(), child(sheet, QStringLiteral("list")).sizeHint().height());
    saveSnapshot(sheet, "cheat-sheet.png");
}

TEST(GestureCheatSheet, FollowsTheMapAndStopsGrowingAt420) {
    Settings s;
    GestureCheatSheet sheet(s.prefs);
    sheet.setFixedWidth(262);
    sheet.show();

    // Height with the default map, recorded before the map changes, as the reference for the
    // shrink check.
    const int fullHeight = sheet.height();
    // The sheet listens to the preferences, so setMap alone, without rebuilding the sheet, must
    // switch it to the empty state once events run.
    s.prefs.setMap(nothingSet());
    QCoreApplication::processEvents();
    EXPECT_LT(sheet.height(), fullHeight / 3) << "the page shrinks to what it shows";
    EXPECT_TRUE(child(sheet, QStringLiteral("empty")).isVisibleTo(&sheet));
    EXPECT_EQ(child<QLabel>(sheet, QStringLiteral("empty")).text(), "No gestures are switched on.");
    EXPECT_FALSE(child(sheet, QStringLiteral("scroll")).isVisibleTo(&sheet));
    EXPECT_FALSE(child(sheet, QStringLiteral("hint")).isVisibleTo(&sheet));
    // Even with nothing switched on, the button to change gestures stays on the page.
    EXPECT_TRUE(child(sheet, QStringLiteral("changeGestures")).isVisibleTo(&sheet));
    saveSnapshot(sheet, "cheat-sheet-empty.png");

    // Starts from a default-constructed map and then turns on every gesture kind, to push the list
    // past the 420 cap.
    GestureMap all;
    all.threeFingerTap = GestureAction(ActionKind::middleClick);
    for (Corner c : Corner::allCases()) {
        // false and true choose the double-tap and triple-tap action of each corner, so every
        // corner adds two rows.
        all.setCorner(GestureAction(ActionKind::mute), c, false);
        all.setCorner(GestureAction(ActionKind::lockScreen), c, true);
    }
    for (PadEdge e : PadEdge::allCases())
        all.setSwipeIn(GestureAction(ActionKind::showDesktop), e);
    // Right and top are stepper targets and left is off, which is why the fine-step hint must stay
    // hidden below.
    all.right = SlideTarget::browserTabs;
    all.left = SlideTarget::off;
    all.top = SlideTarget::zoom;
    s.prefs.setMap(all);
    QCoreApplication::processEvents();
    // 18 rows: one three-finger tap, two taps on each of four corners (8), four swipe-in edges
    // (4), the right and top slides (2), and the three bottom-edge rows that the default map
    // already carries.
    EXPECT_EQ(rowIds(sheet).size(), 18);
    EXPECT_FALSE(child(sheet, QStringLiteral("hint")).isVisibleTo(&sheet)) << "steppers only";
    auto& scroll = child<QScrollArea>(sheet, QStringLiteral("scroll"));
    // Once the list is taller than 420, the scroll area stops at 420 and the remainder becomes
    // scroll range.
    EXPECT_EQ(scroll.height(), 420);
    EXPECT_GT(child(sheet, QStringLiteral("list")).sizeHint().height(), 420);
    EXPECT_GT(scroll.verticalScrollBar()->maximum(), 0);
}

// Each case gives one row a text far too long for 262 pixels and checks that the row clips it with
// a trailing ellipsis on one line, while every other row keeps its whole text.
TEST(GestureCheatSheet, ALongLineEndsInAnEllipsisWithinTheSheet) {
    // set edits the map, row and label name the widget under test, and full is the text the label
    // would show if it were not elided.
    struct Case {
        const char* what;
        std::function<void(GestureMap&)> set;
        const char* row;
        const char* label;
        QString full;
    };
    const QString name = QStringLiteral("Resize every window on the second display to half and tile them "
                                        "by application");
    const QString app = QStringLiteral("A Very Long Application Name That Keeps Going And Going");
    const std::vector<Case> cases = {
        {"a named shortcut",
         [&](GestureMap& m) {
             GestureAction a(ActionKind::runShortcut);
             a.shortcutName = name.toStdString();
             m.threeFingerTap = a;
         },
         "3f", "action", QStringLiteral("\u201C") + name + QStringLiteral("\u201D")},
        {"an application",
         [&](GestureMap& m) {
             GestureAction a(ActionKind::openApp);
             a.appPath = "/usr/share/applications/" + app.toStdString() + ".desktop";
             m.swipeLeft = a;
         },
         "b-l", "action", QStringLiteral("Open ") + app},
    };
    // A fresh Settings for each case keeps one case's edit out of the next.
    for (const Case& c : cases) {
        Settings s;
        // The map is edited before the sheet is built, so the sheet starts from the long text and
        // does not rely on change tracking.
        GestureMap map = s.prefs.map();
        c.set(map);
        s.prefs.setMap(map);
        GestureCheatSheet sheet(s.prefs);
        sheet.setFixedWidth(262);
        sheet.show();
        QCoreApplication::processEvents();
        QWidget& row = child(sheet, QString::fromLatin1(c.row));
        auto& label = child<QLabel>(row, QString::fromLatin1(c.label));
        // The row's right edge, mapped into sheet coordinates, must not pass the 262-pixel width.
        EXPECT_LE(row.mapTo(&sheet, QPoint(row.width(), 0)).x(), 262) << c.what << ": the row stays inside";
        EXPECT_LE(label.mapTo(&sheet, QPoint(label.width(), 0)).x(), 262) << c.what;
        EXPECT_TRUE(label.text().endsWith(QChar(0x2026))) << c.what << ": " << label.text().toStdString();
        // chopped(1) drops the ellipsis; what remains must be a prefix of the full text, so
        // elision cuts the end and not the middle.
        EXPECT_TRUE(c.full.startsWith(label.text().chopped(1))) << c.what;
        // The elided text must really fit: its measured advance is no wider than the label's
        // content rectangle.
        EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), label.contentsRect().width())
            << c.what;
        // A label exactly one font line high shows that the long text was elided, not wrapped onto
        // a second line.
        EXPECT_EQ(label.height(), label.fontMetrics().height()) << c.what << ": one line";
        // The short lines keep their whole text.
        EXPECT_EQ(child<QLabel>(child(sheet, QStringLiteral("c2-topRight")), QStringLiteral("action")).text(),
                  "Mute");
        // Every other row is checked too, so elision is tied to text length and not applied to
        // every label.
        for (const QString& id : rowIds(sheet)) {
            if (id == QLatin1String(c.row)) continue;
            for (QLabel* l : child(sheet, id).findChildren<QLabel*>())
                EXPECT_FALSE(l->text().endsWith(QChar(0x2026))) << c.what << ": " << l->text().toStdString();
        }
        // Only the shortcut case saves a picture, so both cases don't write the same file name.
        if (std::string_view(c.row) == "3f") saveSnapshot(sheet, "cheat-sheet-long-line.png");
    }
}

// Each case changes one preference and checks, in order, the name, rectangle and colour of every
// zone on a 320 × 200 drawing. Examples: the half active area moves the side edges to the lower
// 100 pixels; edge width 0.2 widens the sides to 64 and the top and bottom to 50, and the corners
// to 64 wide; an off slide edge loses its zone; the master switch off leaves none.
TEST(TrackpadMap, ZoneRectanglesInTheDrawing) {
    // One expected zone: its name, its rectangle in drawing coordinates and its fill colour.
    struct Zone {
        const char* name;
        QRectF rect;
        QColor color;
    };
    struct Case {
        const char* what;
        std::function<void(Preferences&)> change;
        std::vector<Zone> zones;
    };
    // A 320 × 200 canvas: W = 320, H = 200.
    const std::vector<Case> cases = {
        {"defaults",
         [](Preferences&) {},
         {{"bottom", {0, 184, 320, 16}, TrackpadMap::mediaColor()},
          {"top", {0, 0, 320, 16}, TrackpadMap::keyboardColor()},
          {"right", {304, 0, 16, 200}, TrackpadMap::volumeColor()},
          {"left", {0, 0, 16, 200}, TrackpadMap::brightnessColor()},
          {"topLeft", {0, 0, 25.6, 30}, TrackpadMap::cornerColor()},
          {"topRight", {294.4, 0, 25.6, 30}, TrackpadMap::cornerColor()}}},
        {"half",
         [](Preferences& p) { p.setActiveArea(ActiveArea::half); },
         {{"bottom", {0, 184, 320, 16}, TrackpadMap::mediaColor()},
          {"top", {0, 0, 320, 16}, TrackpadMap::keyboardColor()},
          {"right", {304, 100, 16, 100}, TrackpadMap::volumeColor()},
          {"left", {0, 100, 16, 100}, TrackpadMap::brightnessColor()},
          {"topLeft", {0, 0, 25.6, 30}, TrackpadMap::cornerColor()},
          {"topRight", {294.4, 0, 25.6, 30}, TrackpadMap::cornerColor()}}},
        {"edge width 0.2",
         [](Preferences& p) { p.setEdgeWidth(0.2); },
         {{"bottom", {0, 150, 320, 50}, TrackpadMap::mediaColor()},
          {"top", {0, 0, 320, 50}, TrackpadMap::keyboardColor()},
          {"right", {256, 0, 64, 200}, TrackpadMap::volumeColor()},
          {"left", {0, 0, 64, 200}, TrackpadMap::brightnessColor()},
          {"topLeft", {0, 0, 64, 30}, TrackpadMap::cornerColor()},
          {"topRight", {256, 0, 64, 30}, TrackpadMap::cornerColor()}}},
        {"stepper right, left off",
         [](Preferences& p) {
             GestureMap m = p.map();
             m.right = SlideTarget::spaces;
             m.left = SlideTarget::off;
             p.setMap(m);
         },
         {{"bottom", {0, 184, 320, 16}, TrackpadMap::mediaColor()},
          {"top", {0, 0, 320, 16}, TrackpadMap::keyboardColor()},
          {"right", {304, 0, 16, 200}, TrackpadMap::stepColor()},
          {"topLeft", {0, 0, 25.6, 30}, TrackpadMap::cornerColor()},
          {"topRight", {294.4, 0, 25.6, 30}, TrackpadMap::cornerColor()}}},
        {"master switch off", [](Preferences& p) { p.setEnabled(false); }, {}},
    };
    // Each case gets its own Settings so the preference changes don't add up across cases.
    for (const Case& c : cases) {
        Settings s;
        c.change(s.prefs);
        TrackpadMap map(s.prefs);
        // 320 × 200 has the pad's proportions (1.6:1), so the pad fills the whole canvas and the
        // zone numbers are in canvas pixels.
        map.resize(320, 200);
        EXPECT_EQ(map.padRect(), QRectF(0, 0, 320, 200));
        const auto zones = map.zones();
        // ASSERT, not EXPECT: the index loop below reads c.zones[i] and must not run past a
        // shorter list.
        ASSERT_EQ(zones.size(), c.zones.size()) << c.what;
        for (std::size_t i = 0; i < zones.size(); ++i) {
            EXPECT_EQ(zones[i].name, c.zones[i].name) << c.what;
            const QRectF a = zones[i].rect, e = c.zones[i].rect;
            // Zones have fractional edges such as 25.6 and 294.4, so coordinates are compared
            // within 1e-3 and not for exact equality.
            EXPECT_NEAR(a.x(), e.x(), 1e-3) << c.what << " " << c.zones[i].name;
            EXPECT_NEAR(a.y(), e.y(), 1e-3) << c.what << " " << c.zones[i].name;
            EXPECT_NEAR(a.width(), e.width(), 1e-3) << c.what << " " << c.zones[i].name;
            EXPECT_NEAR(a.height(), e.height(), 1e-3) << c.what << " " << c.zones[i].name;
            EXPECT_EQ(zones[i].color, c.zones[i].color) << c.what << " " << c.zones[i].name;
        }
    }
}

// The pad stays at 1.6:1 and is centred in whatever frame it gets.
TEST(TrackpadMap, ThePadKeepsItsProportionsInAnyFrame) {
    Settings s;
    TrackpadMap map(s.prefs);
    // Width limits here: 300 wide gives 300 / 1.6 = 187.5 high, centred at (300 − 187.5) / 2 =
    // 56.25.
    map.resize(300, 300);
    EXPECT_EQ(map.padRect(), QRectF(0, 56.25, 300, 187.5));
    // Height limits here: 100 high gives 160 wide, centred at (400 − 160) / 2 = 120.
    map.resize(400, 100);
    EXPECT_EQ(map.padRect(), QRectF(120, 0, 160, 100));
}

namespace {

// Builds an onboarding view around its own preferences and virtual clock. The permission probe
// reads the granted field, so a test can flip it while the view is open.
struct WelcomeRig {
    // Member order matters: view is declared last, so it is built after the settings and scheduler
    // it uses and is destroyed before them, while its callbacks still capture this.
    explicit WelcomeRig(bool granted) : granted(granted) {
        // The first callback acts as the finish handler: it records onboarding as done and closes
        // the view, so tests can tell finishing apart from closing.
        view = std::make_unique<OnboardingView>(
            [this] {
                // What the window manager does on finishing.
                s.prefs.setHasOnboarded(true);
                view->close();
            },
            s.prefs, scheduler, [this] { return this->granted; });
        // The whole view, whatever the test screen's height.
        view->fitHeight(1 << 20);
        view->show();
        // The wrapped texts settle their heights over a few turns, each fitting the view again.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // Fitted to its content once the wrapped texts know their heights, as its window does.
        view->adjustSize();
    }
    // Reads the text of a label, or otherwise of the widget taken as a push button; the names
    // passed in are only labels and buttons.
    QString text(const char* name) {
        QWidget& w = child(*view, QString::fromLatin1(name));
        if (auto* l = qobject_cast<QLabel*>(&w)) return l->text();
        return static_cast<QPushButton&>(w).text();
    }
    bool shown(const char* name) { return child(*view, QString::fromLatin1(name)).isVisibleTo(view.get()); }

    // Read by the permission probe each time the view checks, so assigning it later simulates
    // granting while the view is open.
    bool granted;
    Settings s;
    VirtualScheduler scheduler;
    std::unique_ptr<OnboardingView> view;
};

} // namespace

// Without the permission, the box asks for access, offers a settings button and the finish button
// continues without it; with it, the box confirms, the settings button is hidden and the finish
// button starts the app.
TEST(OnboardingView, TheAccessibilityBoxAndTheButtonFollowThePermission) {
    struct Case {
        bool granted;
        const char* title;
        const char* symbol;
        bool offersSettings;
        const char* done;
        const char* picture;
    };
    const Case cases[] = {
        {false, "Allow input access", "hand.raised.fill", true, "Continue Without It", "welcome.png"},
        {true, "Input access is on", "checkmark.seal.fill", false, "Start Using Sorrelwick",
         "welcome-granted.png"},
    };
    for (const Case& c : cases) {
        WelcomeRig rig(c.granted);
        EXPECT_EQ(rig.text("boxTitle"), c.title);
        EXPECT_EQ(child<SymbolLabel>(*rig.view, QStringLiteral("seal")).symbol(), c.symbol);
        // The seal's pixel size must match a 17-point normal symbol font, the size the view uses
        // for the box title.
        EXPECT_EQ(child<SymbolLabel>(*rig.view, QStringLiteral("seal")).font().pixelSize(),
                  Symbols::font(17, QFont::Normal).pixelSize())
            << "a symbol of the title-2 text size";
        EXPECT_EQ(rig.shown("openSettings"), c.offersSettings);
        EXPECT_EQ(rig.text("done"), c.done);
        EXPECT_EQ(rig.view->width(), 500);
        // 300 wide at the pad's 1.6:1 gives 187.5, which the view shows as 188 high.
        EXPECT_EQ(child(*rig.view, QStringLiteral("map")).size(), QSize(300, 188));
        // Wrapped texts get the height of all their lines.
        auto& why = child<QLabel>(*rig.view, QStringLiteral("why"));
        // A wrapped label shorter than heightForWidth would clip its last line; three line
        // spacings is the least the explanation takes at this width.
        EXPECT_GE(why.height(), why.heightForWidth(why.width()));
        EXPECT_GE(why.height(), 3 * why.fontMetrics().lineSpacing());
        saveSnapshot(*rig.view, c.picture);
    }
}

// Polling runs on the virtual scheduler, so advancing it by hand pins down when a new grant
// appears: not by 1.4 s, but by 1.5 s.
TEST(OnboardingView, GrantingWhileOpenShowsWithinOneAndAHalfSeconds) {
    WelcomeRig rig(false);
    // Changes only what the probe returns; nothing on screen changes until the next check runs.
    rig.granted = true;
    rig.scheduler.advance(1.4);
    QCoreApplication::processEvents();
    // At 1.4 s the view still shows the ungranted text, so no check has run yet.
    EXPECT_EQ(rig.text("done"), "Continue Without It");
    rig.scheduler.advance(0.1);
    QCoreApplication::processEvents();
    // 0.1 s more reaches 1.5 s in total; by then a check has run and every part follows the grant.
    EXPECT_EQ(rig.text("boxTitle"), "Input access is on");
    EXPECT_FALSE(rig.shown("openSettings"));
    EXPECT_EQ(rig.text("done"), "Start Using Sorrelwick");

    rig.view->hide(); // no checks while not shown
    // model() exposes whether the periodic check is running; hiding the view must stop it.
    EXPECT_FALSE(rig.view->model().isChecking());
}

// Installs fake trust and help-page openers for this scope, so the settings button's effects can
// be read back without touching the system.
TEST(OnboardingView, OpenAccessibilitySettingsAsksForThePermission) {
    FakeAccessibilityTrust trust;
    FakeHelpPageOpener opener;
    Permissions permissions(trust, opener);
    // The scope is declared before the rig, so it outlives the view that uses it.
    Shared<Permissions>::Scope installed(permissions);
    WelcomeRig rig(false);
    child<QPushButton>(*rig.view, QStringLiteral("openSettings")).click();
    // One trust query, made with prompting on, is what the button must do.
    EXPECT_EQ(trust.queries, std::vector<bool>{true}) << "asked with the prompt";
    // The page opened is the link the fake trust supplies, so the button must forward that link
    // and not some fixed address.
    EXPECT_EQ(opener.opened, std::vector<std::string>{*trust.link});
    EXPECT_FALSE(rig.s.prefs.hasOnboarded()) << "only the finishing button finishes";
}

// Checks the same spacing both for a bare view and for the view inside the window that Windows
// creates for onboarding, in both permission states.
TEST(OnboardingView, LayoutNumbersAlsoInItsWindow) {
    // The six parts top to bottom, 18 apart inside an inset of 28, whoever hosts the view.
    const auto check = [](QWidget& view, const char* what) {
        QWidget* parts[] = {&child(view, QStringLiteral("title")),
                            &child(view, QStringLiteral("map")),
                            &child(view, QStringLiteral("legend")),
                            &child(view, QStringLiteral("tips")),
                            &child(view, QStringLiteral("accessibilityBox")),
                            &child(view, QStringLiteral("finish"))};
        // Tops and bottoms are mapped into view coordinates, because the parts sit inside nested
        // containers such as the scroll body.
        const auto top = [&](QWidget* w) { return w->mapTo(&view, QPoint(0, 0)).y(); };
        const auto bottom = [&](QWidget* w) { return w->mapTo(&view, QPoint(0, w->height())).y(); };
        EXPECT_EQ(view.width(), 500) << what;
        EXPECT_EQ(top(parts[0]), 28) << what;
        EXPECT_EQ(view.height() - bottom(parts[5]), 28) << what;
        QWidget& subtitle = child(view, QStringLiteral("subtitle"));
        // The subtitle sits 6 below the title, while every later gap is 18.
        EXPECT_EQ(top(&subtitle) - bottom(parts[0]), 6) << what;
        EXPECT_EQ(top(parts[1]) - bottom(&subtitle), 18) << what;
        // Starts at index 2 because the map's gap is measured from the subtitle above; the rest
        // are spaced from the part before.
        for (std::size_t i = 2; i < std::size(parts); ++i)
            EXPECT_EQ(top(parts[i]) - bottom(parts[i - 1]), 18)
                << what << " above " << parts[i]->objectName().toStdString();
        // Single lines take their own height: no slack is spread between the parts.
        for (QWidget* w : {parts[0], parts[1], parts[2], parts[5]})
            EXPECT_EQ(w->height(), w->sizeHint().height()) << what << " " << w->objectName().toStdString();
        // The tips are 400 wide, and the box and finish row 420, inside the 500-pixel view.
        EXPECT_EQ(parts[3]->width(), 400) << what;
        EXPECT_EQ(parts[4]->width(), 420) << what;
        EXPECT_EQ(parts[5]->width(), 420) << what;
    };
    for (bool granted : {false, true}) {
        WelcomeRig rig(granted);
        check(*rig.view, granted ? "granted, alone" : "alone");

        Settings s;
        VirtualScheduler scheduler;
        // The onboarding factory gets Windows' done callback and shares this Settings and
        // scheduler, so the view inside the window matches the rig's.
        Windows windows([] { return new QWidget; },
                        [&](std::function<void()> onDone) {
                            return new OnboardingView(std::move(onDone), s.prefs, scheduler,
                                                      [granted] { return granted; });
                        },
                        {}, scheduler);
        windows.showOnboarding();
        QCoreApplication::processEvents();
        // The view is looked up inside the window, which adds its own widget around it.
        auto* view = windows.onboarding()->findChild<OnboardingView*>();
        ASSERT_NE(view, nullptr);
        // The same unbounded height as the rig, then two event passes so the wrapped labels settle
        // before measuring.
        view->fitHeight(1 << 20);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        check(*view, granted ? "granted, in its window" : "in its window");
        // The window is sized to the view exactly, adding no margin of its own.
        EXPECT_EQ(windows.onboarding()->size(), view->size());
    }
}

TEST(OnboardingView, SixTipsInOrder) {
    const auto tips = OnboardingView::tips();
    // ASSERT first, so the loop below never reads past a shorter list.
    ASSERT_EQ(tips.size(), 6u);
    const char* titles[] = {"Right edge: volume",
                            "Left edge: brightness",
                            "Top edge: keyboard light",
                            "Bottom edge: media",
                            "Corners",
                            "Make it yours"};
    // Each tip's colour is the zone colour of the drawing, paired with the title in the same
    // position.
    const QColor colors[] = {TrackpadMap::volumeColor(),   TrackpadMap::brightnessColor(),
                             TrackpadMap::keyboardColor(), TrackpadMap::mediaColor(),
                             TrackpadMap::cornerColor(),   TrackpadMap::swipeInColor()};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(tips[i].title, titles[i]);
        EXPECT_EQ(tips[i].color, colors[i]);
    }
}

TEST(OnboardingView, FinishingSetsHasOnboardedAndClosingDoesNot) {
    {
        // Closing by any other means must leave onboarding unfinished.
        WelcomeRig rig(false);
        rig.view->close();
        QCoreApplication::processEvents();
        EXPECT_FALSE(rig.s.prefs.hasOnboarded());
    }
    {
        WelcomeRig rig(false);
        // The done button runs the finish callback, which both records onboarding and closes the
        // view.
        child<QPushButton>(*rig.view, QStringLiteral("done")).click();
        EXPECT_TRUE(rig.s.prefs.hasOnboarded());
        EXPECT_FALSE(rig.view->isVisible());
    }
    {
        WelcomeRig rig(true);
        // Makes the view the active window so the Return key event reaches it.
        rig.view->activateWindow();
        // Return triggers finishing in the granted state too, where the button reads "Start Using
        // Sorrelwick".
        QTest::keyClick(rig.view.get(), Qt::Key_Return);
        EXPECT_TRUE(rig.s.prefs.hasOnboarded()) << "Return finishes";
    }
}

// On short work areas the body scrolls while the finish button stays in view, and the
// accessibility box can still be reached by scrolling.
TEST(OnboardingView, FitsALaptopScreenAndAScaledOneWithItsButtonInView) {
    struct Case {
        const char* what;
        int available; // the work area's height, logical pixels
    };
    // 1366 × 768 with a 30-pixel panel; 1600 pixels high at 2× (800 logical) with a 48-pixel one.
    for (const Case& c : {Case{"1366x768", 768 - 30}, Case{"1600 high at 2x", 800 - 48}}) {
        for (bool granted : {false, true}) {
            WelcomeRig rig(granted);
            OnboardingView& view = *rig.view;
            // The work area's height minus the allowance kept for the title bar is the room the
            // view may fill.
            view.fitHeight(c.available - OnboardingView::titleBarAllowance);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            view.adjustSize();
            const std::string what = std::string(c.what) + (granted ? ", granted" : "");
            // The view may not grow taller than that room after adjustSize.
            EXPECT_LE(view.height(), c.available - OnboardingView::titleBarAllowance) << what;
            auto* done = view.findChild<QPushButton*>(QStringLiteral("done"));
            ASSERT_NE(done, nullptr);
            // The button's rectangle in view coordinates, to test that it lies wholly inside the
            // view.
            const QRect button(done->mapTo(&view, QPoint()), done->size());
            EXPECT_TRUE(view.rect().contains(button)) << what << ": the button is in view";
            EXPECT_TRUE(done->isVisibleTo(&view));
            // The rest scrolls: its end comes into view.
            auto* body = view.findChild<QScrollArea*>(QStringLiteral("body"));
            ASSERT_NE(body, nullptr);
            // Scrolls to the end so the bottom of the last scrolled part can be checked.
            body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
            QWidget& box = child(view, QStringLiteral("accessibilityBox"));
            // The box's bottom in viewport coordinates; at or above the viewport's height it is
            // fully reachable.
            const QPoint boxBottom = box.mapTo(body->viewport(), QPoint(0, box.height()));
            EXPECT_LE(boxBottom.y(), body->viewport()->height()) << what;
            // Only the 738-pixel case must scroll; the 752-pixel case may fit the whole body.
            if (c.available < 750) {
                EXPECT_GT(body->verticalScrollBar()->maximum(), 0) << what << ": it scrolls";
            }
        }
    }
    // On a tall screen nothing scrolls: the whole view shows.
    WelcomeRig tall(false);
    // This rig keeps the unbounded height from its constructor, so the scroll range must be zero.
    auto* body = tall.view->findChild<QScrollArea*>(QStringLiteral("body"));
    EXPECT_EQ(body->verticalScrollBar()->maximum(), 0);
}

TEST(OnboardingView, EveryTextFollowsAnAppearanceSwitchAtOnce) {
    // The application palette is global, so it is saved here and restored at the end for the tests
    // that follow.
    const QPalette original = QApplication::palette();
    // Starts in light mode, so the switch to dark that the helper makes is a real change.
    AppearancePalette::apply(AppearanceMode::light);
    {
        // The inner block destroys the view before the palette is restored.
        WelcomeRig rig(false);
        // The two RGB values are handed to the shared helper together with the view.
        sorrelwick::testing::expectEveryTextFollowsTheDarkAppearance(
            *rig.view, {QColor(52, 199, 89).rgb(), QColor(255, 149, 0).rgb()});
    }
    QApplication::setPalette(original);
}
