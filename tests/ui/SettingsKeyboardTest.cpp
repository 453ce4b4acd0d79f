// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window from the keyboard and the wheel, offscreen: what Tab reaches and in what
// order, what the keys do to tiles and rows, that focus always shows, what assistive tools are
// told, and that the wheel edits a control only while it has focus.

#include "ui/settings/SettingsView.h"

#include "ui/settings/SettingsForm.h"

#include "CountingStore.h"
#include "QtWait.h"
#include "Snapshot.h"
#include "actions/KeyboardBacklight.h"
#include "actions/Permissions.h"
#include "core/VirtualScheduler.h"
#include "menu/MenuRig.h"
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "overlays/EyeBreak.h"
#include "platform/fake/FakeBackgroundQueue.h"
#include "platform/fake/FakeIdleTime.h"
#include "platform/fake/FakeScreens.h"
#include "settings/ZoneModel.h"
#include "ui/FocusRing.h"
#include "ui/menu/SwitchButton.h"
#include "ui/menu/SymbolButton.h"
#include "ui/settings/ActionEditor.h"
#include "ui/settings/ClickableWidget.h"
#include "ui/settings/GesturesPane.h"
#include "ui/settings/PadEditor.h"
#include "ui/settings/SectionedPicker.h"
#include "ui/settings/ShortcutNamePicker.h"
#include "ui/settings/ShortcutRecorder.h"
#include "ui/settings/SlidePicker.h"
#include "ui/settings/SummaryRow.h"
#include "ui/settings/ZoneInspector.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace sorrelwick;
using sorrelwick::testing::CountingStore;
using sorrelwick::testing::MenuServices;
using sorrelwick::testing::NoBreakWindows;

namespace {

// Runs posted events, then delivers pending deferred deletions explicitly so that widgets a pane
// dropped with deleteLater are destroyed and no longer show up in findChildren, then runs events
// once more for whatever those deletions posted.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

/// A settings window over fakes, active, so that focus works as on a desktop.
struct Rig {
    // Each call builds a fresh view whose ports point into this rig's own fakes, so the rig must
    // outlive the view. Opening again replaces the previous view. The view is shown and activated
    // because focus and Tab only behave as on a desktop in the active window.
    SettingsView& open(SettingsTab tab, PadZone selection = PadZone::right()) {
        SettingsPorts p;
        p.permissions = &services.permissions;
        p.eye = &eye;
        p.keyboard = &services.keyboard;
        // Not found, so the General tab shows its "Look again" button.
        p.trackpadFound = [] { return false; };
        p.loginItemEnabled = [] { return false; };
        view = std::make_unique<SettingsView>(p, prefs, tab, selection);
        view->show();
        view->activateWindow();
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
        // returning void and this one returns the view.
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        settle();
        return *view;
    }
    template <class T = QWidget>
    T& inPane(const char* name) {
        for (QWidget* w : view->pane()->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (auto* t = dynamic_cast<T*>(w)) return *t;
        throw std::runtime_error(std::string("no child in the pane ") + name);
    }
    // Dereferences the result of a dynamic_cast, so callers open the Gestures tab before using it.
    GesturesPane& gestures() { return *dynamic_cast<GesturesPane*>(view->pane()); }
    // Edits a copy of the current map and stores it back through setMap, so the change reaches the
    // view through the preferences rather than through the widgets. settle then lets the pane
    // rebuild before the caller inspects it.
    void editMap(const std::function<void(GestureMap&)>& edit) {
        GestureMap map = prefs.map();
        edit(map);
        prefs.setMap(map);
        settle();
    }

    // Members are constructed in declaration order, so everything the later members take by
    // reference (store, prefs, scheduler, idle, screens, windows) already exists when they are
    // built.
    CountingStore store;
    Shared<DefaultsStore>::Scope standardStore{store};
    NoPreferencesEffects effects;
    Preferences prefs{store, effects};
    Shared<Preferences>::Scope sharedPrefs{prefs};
    // The virtual clock starts at zero and idle time at 0.0, so nothing time-driven fires while
    // the tests run.
    VirtualScheduler scheduler{0};
    FakeIdleTime idle{0.0};
    // One 1440×900 screen at the origin.
    FakeScreens screens = FakeScreens::single(Rect(0, 0, 1440, 900));
    NoBreakWindows windows;
    // Built from five members declared above it, which is why it comes after them in the list.
    EyeBreak eye{{prefs, idle, scheduler, screens, windows}};
    MenuServices services;
    // A name picker lists the user's Shortcuts when shown; the list is never read here.
    FakeBackgroundQueue listing;
    // The listing function always returns an empty vector and runs on the fake queue.
    ShortcutNamePicker::ListingScope names{[] { return std::vector<std::string>(); }, &listing};
    // Declared last, so it is destroyed first, before the fakes its ports point at.
    std::unique_ptr<SettingsView> view;
};

/// One notch of a mouse wheel, down, over the middle of `w`, delivered as the window system
/// delivers it (a spontaneous event goes on to the parents when the widget leaves it).
void wheelDown(QWidget& w) {
    // The middle in the widget's own coordinates; a 200×30 widget gives (100, 15).
    const QPointF at = QRectF(w.rect()).center();
    // A pixel delta of zero and an angle delta of −120 eighths of a degree is one standard notch
    // downward. NoScrollPhase marks it as a plain mouse wheel rather than part of a touchpad
    // gesture.
    QWheelEvent event(at, w.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    // Calls notify directly with the spontaneous flag set, so QApplication itself passes an
    // ignored event up to the scroll area, as it does for real input.
    QApplication::instance()->notify(&w, &event);
    settle();
}

/// The first descendant of that type. (findChild matches a class without its own meta-object by
/// its nearest Qt base.)
template <class T>
T& first(const QWidget& parent) {
    // Walks every descendant and tests the dynamic type, so classes that findChild would confuse
    // with their Qt base are told apart. It throws when none matches.
    for (QWidget* w : parent.findChildren<QWidget*>())
        if (auto* t = dynamic_cast<T*>(w)) return *t;
    throw std::runtime_error("no such child");
}

/// A two-finger scroll on a touchpad, down, over the middle of `w`: a sequence of phases that Qt
/// keeps on the widget that took its first event.
void touchpadScrollDown(QWidget& w) {
    const QPointF at = QRectF(w.rect()).center();
    // Begin and End carry no delta; each of the two updates moves 40 pixels down in both pixel and
    // angle delta, 80 pixels in all.
    for (Qt::ScrollPhase phase : {Qt::ScrollBegin, Qt::ScrollUpdate, Qt::ScrollUpdate, Qt::ScrollEnd}) {
        const QPoint delta = phase == Qt::ScrollUpdate ? QPoint(0, -40) : QPoint();
        QWheelEvent event(at, w.mapToGlobal(at), delta, delta, Qt::NoButton, Qt::NoModifier, phase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        QApplication::instance()->notify(&w, &event);
    }
    // One settle after the whole gesture, so no phase is delivered after the pane has been
    // rebuilt.
    settle();
}

// Builds the text used in failure messages: class name, object name, and for a button with text
// the text in quotes. A QPushButton named "seg" with text "Feel" gives QPushButton seg "Feel".
QString describe(const QWidget* w) {
    if (!w) return QStringLiteral("(none)");
    QString name = w->objectName();
    if (auto* b = dynamic_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        name += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + name;
}

/// The widgets Tab visits from the first stop until it comes round again.
std::vector<QWidget*> tabCycle(QWidget& window) {
    // Starts at whatever has focus now, so the first entry is the window's current focus widget.
    // An empty result means nothing had focus.
    std::vector<QWidget*> visited;
    QWidget* first = QApplication::focusWidget();
    if (!first) return visited;
    QWidget* w = first;
    do {
        // Fails when a Tab press left focus where it was; the loop still goes on and is then ended
        // by the bound of 200.
        EXPECT_TRUE(visited.empty() || visited.back() != w)
            << "a second Tab on " << describe(w).toStdString();
        visited.push_back(w);
        QTest::keyClick(w, Qt::Key_Tab);
        w = QApplication::focusWidget();
    } while (w && w != first && visited.size() < 200 && w->window() == &window);
    return visited;
}

/// Everything shown in `root` that a user operates: buttons, switches, pop-ups, sliders, fields,
/// hand-drawn tiles and rows, and labels with links.
std::vector<QWidget*> controls(QWidget& root, QWidget& window) {
    // Skips widgets in other windows, hidden ones and disabled ones, since Tab cannot reach them.
    std::vector<QWidget*> out;
    for (QWidget* w : root.findChildren<QWidget*>()) {
        if (w->window() != &window || !w->isVisibleTo(&window) || !w->isEnabled()) continue;
        // Scroll bars are sliders too, but they are not counted as controls.
        const bool slider = qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w);
        auto* label = qobject_cast<QLabel*>(w);
        // A label counts only when its links can be reached from the keyboard; plain text labels
        // are left out.
        const bool link = label && (label->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || slider ||
            qobject_cast<QLineEdit*>(w) || dynamic_cast<ClickableWidget*>(w) || link)
            out.push_back(w);
    }
    return out;
}

QPointF middleIn(const QWidget& w, const QWidget& window) {
    // Maps the widget's top-left corner into the window and takes the centre of its full size. A
    // 100×30 widget placed at (10, 20) gives (60, 35).
    return QRectF(QPointF(w.mapTo(&window, QPoint(0, 0))), QSizeF(w.size())).center();
}

/// Each next widget is lower down, or beside it on the same row, further right.
void expectReadingOrder(const std::vector<QWidget*>& order, const QWidget& window, const char* what) {
    for (std::size_t i = 1; i < order.size(); ++i) {
        const QPointF a = middleIn(*order[i - 1], window), b = middleIn(*order[i], window);
        // Allows 4 pixels of slack on the same row. With a at y = 100, b at y = 103 must lie
        // further right, while b at y = 105 counts as below wherever it is across.
        const bool below = b.y() > a.y() + 4;
        const bool besideRight = std::abs(b.y() - a.y()) <= 4 && b.x() > a.x();
        EXPECT_TRUE(below || besideRight) << what << ": " << describe(order[i - 1]).toStdString() << " then "
                                          << describe(order[i]).toStdString();
    }
}

std::vector<QWidget*> inside(const std::vector<QWidget*>& order, const QWidget& parent) {
    // Keeps the Tab order of the input. isAncestorOf is false for the parent itself, so only
    // descendants are kept.
    std::vector<QWidget*> out;
    for (QWidget* w : order)
        if (parent.isAncestorOf(w)) out.push_back(w);
    return out;
}

/// How many pixels of `w`, drawn alone, are close to the focus ring's colour.
int ringPixels(QWidget& w) {
    // grab paints the widget alone, so the count reflects what the widget draws itself, not its
    // neighbours.
    const QImage image = w.grab().toImage();
    const QColor ring = focusRing::color(w);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Sums the channel differences and ignores alpha. With a ring colour of (0, 122, 255),
            // a pixel of (10, 130, 240) differs by 10 + 8 + 15 = 33 and counts; anything at 60 or
            // above does not.
            if (std::abs(c.red() - ring.red()) + std::abs(c.green() - ring.green()) +
                    std::abs(c.blue() - ring.blue()) <
                60)
                ++count;
        }
    return count;
}

} // namespace

// ---- The wheel ----

TEST(SettingsWheel, OverAControlWithoutFocusTheWheelScrollsThePaneAndWithFocusItChangesTheControl) {
    // control finds the widget to scroll over; value reads the setting it edits as a string, so
    // settings of different types compare alike.
    struct Case {
        const char* name;
        SettingsTab tab;
        PadZone zone;
        std::function<QWidget&(Rig&)> control;
        std::function<std::string(const Preferences&)> value;
    };
    // Kept as a named lambda because the case table needs a callable returning a reference and
    // this one digs through the inspector's first ActionEditor.
    const auto kindPicker = [](Rig& rig) -> QWidget& {
        return first<ActionEditor>(rig.gestures().inspector()).kindPicker();
    };
    const Case cases[] = {
        {"a pop-up (Only while holding)", SettingsTab::feel, PadZone::right(),
         [](Rig& r) -> QWidget& { return r.inPane<QComboBox>("requiredModifier"); },
         [](const Preferences& p) { return std::string(p.requiredModifier().label()); }},
        {"a pop-up (Side edges work on)", SettingsTab::feel, PadZone::right(),
         [](Rig& r) -> QWidget& { return r.inPane<QComboBox>("activeArea"); },
         [](const Preferences& p) { return std::string(p.activeArea().label()); }},
        {"a slider (Speed)", SettingsTab::feel, PadZone::right(),
         [](Rig& r) -> QWidget& { return r.inPane<QSlider>("speed"); },
         [](const Preferences& p) { return std::to_string(p.sensitivity()); }},
        {"a stepping slider (Edge width)", SettingsTab::feel, PadZone::right(),
         [](Rig& r) -> QWidget& { return r.inPane<QSlider>("edgeWidth"); },
         [](const Preferences& p) { return std::to_string(p.edgeWidth()); }},
        {"a pop-up (Break every)", SettingsTab::eyes, PadZone::right(),
         [](Rig& r) -> QWidget& { return r.inPane<QComboBox>("breakEvery"); },
         [](const Preferences& p) { return std::to_string(p.eyeBreakMinutes()); }},
        {"a pop-up (Each break lasts)", SettingsTab::eyes, PadZone::right(),
         [](Rig& r) -> QWidget& { return r.inPane<QComboBox>("breakLength"); },
         [](const Preferences& p) { return std::to_string(p.eyeBreakSeconds()); }},
        {"the slide picker", SettingsTab::gestures, PadZone::right(),
         [](Rig& r) -> QWidget& { return first<SlidePicker>(r.gestures().inspector()).picker(); },
         [](const Preferences& p) { return std::string(p.map().slide(SlideEdge::right).label()); }},
        {"an action's kind pop-up", SettingsTab::gestures, PadZone::bottom(), kindPicker,
         [](const Preferences& p) { return std::string(p.map().swipeLeft.kind.label()); }},
    };
    // Each case gets a fresh rig, so every setting starts from its default and earlier cases
    // cannot leak in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.prefs.setEyeBreaks(true);
        SettingsView& view = rig.open(c.tab, c.zone);
        // A short pane, so that it has somewhere to scroll.
        auto& scroll = rig.inPane<QScrollArea>(c.tab == SettingsTab::gestures ? "rightColumn" : "scroll");
        // 120 pixels is short enough that the ASSERT on the bar's maximum confirms the contents
        // overflow.
        scroll.setFixedHeight(120);
        settle();
        QScrollBar& bar = *scroll.verticalScrollBar();
        ASSERT_GT(bar.maximum(), 0);
        QWidget& control = c.control(rig);
        // StrongFocus combines Tab and click focus without wheel focus, so the wheel can never
        // give the control focus by itself.
        EXPECT_EQ(control.focusPolicy(), Qt::StrongFocus);
        // Focus is moved out of the pane to the header's master switch, so the control starts
        // without focus.
        view.findChild<QWidget*>(QStringLiteral("master"))->setFocus();
        ASSERT_FALSE(control.hasFocus());

        const std::string before = c.value(rig.prefs);
        wheelDown(control);
        EXPECT_EQ(c.value(rig.prefs), before) << "the setting is untouched";
        EXPECT_GT(bar.value(), 0) << "the pane scrolled";

        // Recorded so the touchpad gesture has to scroll further than the notch already did.
        const int notched = bar.value();
        touchpadScrollDown(control);
        EXPECT_EQ(c.value(rig.prefs), before) << "a touchpad scroll leaves it too";
        EXPECT_GT(bar.value(), notched) << "and scrolls the pane";

        const int scrolled = bar.value();
        // With focus given as Tab would give it, the same notch must now change the setting and
        // leave the scroll position alone.
        control.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control.hasFocus());
        wheelDown(control);
        EXPECT_NE(c.value(rig.prefs), before) << "with focus the wheel changes the control";
        EXPECT_EQ(bar.value(), scrolled) << "and the pane stays";
    }
}

// ---- Tab and the keys ----

TEST(SettingsKeyboard, TabReachesEveryControlOfEveryTabInTheOrderTheyAreLaidOut) {
    struct Case {
        const char* name;
        SettingsTab tab;
        PadZone zone;
        // Runs after the view is open, so the widgets it causes are built into an existing pane
        // rather than at creation.
        std::function<void(Rig&)> before; // after opening
    };
    // A keyboard-shortcut action with a recorded combo, so the inspector shows a recorder holding
    // a value.
    GestureAction recorded(ActionKind::keyboardShortcut);
    recorded.shortcut = KeyCombo(17, KeyCombo::commandFlag, "⌘T");
    const Case cases[] = {
        {"Gestures, a slide edge", SettingsTab::gestures, PadZone::right(), nullptr},
        {"Gestures, the bottom edge with a recorder, a chooser and a name picker made after the tab",
         SettingsTab::gestures, PadZone::bottom(),
         [recorded](Rig& rig) {
             // Per the case name, the three actions supply the bottom edge's recorder, chooser and
             // name picker.
             rig.editMap([&](GestureMap& m) {
                 m.swipeLeft = recorded;
                 m.swipeRight = GestureAction(ActionKind::openApp);
                 m.bottomDoubleTap = GestureAction(ActionKind::runShortcut);
             });
         }},
        {"Gestures, a corner with a website field", SettingsTab::gestures,
         PadZone::corner(Corner::bottomRight),
         [](Rig& rig) {
             rig.editMap([](GestureMap& m) {
                 // Two actions are placed on the same corner through setCorner, the first of them
                 // opening a website and so bringing up the field the case name describes.
                 m.setCorner(GestureAction(ActionKind::openURL), Corner::bottomRight, false);
                 m.setCorner(GestureAction(ActionKind::screenshotSelection), Corner::bottomRight, true);
             });
         }},
        {"Feel", SettingsTab::feel, PadZone::right(), nullptr},
        {"Eye care", SettingsTab::eyes, PadZone::right(), nullptr},
        {"General", SettingsTab::general, PadZone::right(), nullptr},
    };
    // A fresh rig per case keeps the selection and the edited map from carrying over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.prefs.setEyeBreaks(true);
        SettingsView& view = rig.open(c.tab, c.zone);
        if (c.before) c.before(rig);
        // tabCycle starts from this focus, so without it the cycle would be empty.
        ASSERT_NE(QApplication::focusWidget(), nullptr) << "the window gives the first control focus";

        const std::vector<QWidget*> order = tabCycle(view);
        // A set, so a widget visited more than once still counts once in the check below.
        const std::set<QWidget*> reached(order.begin(), order.end());
        for (QWidget* w : controls(view, view)) {
            // Of a run of segments, of the pad's tiles and of the summary's rows Tab stops on the
            // chosen one; the arrows go to the others.
            auto* segment = qobject_cast<QPushButton*>(w);
            auto* tile = dynamic_cast<ZoneTile*>(w);
            auto* row = dynamic_cast<SummaryRow*>(w);
            // A push button in a button group is one segment of a run and counts as chosen only
            // when checked. Tiles and rows count when selected. Every other control counts as
            // chosen and must be reached.
            const bool chosen = segment && segment->group() ? segment->isChecked()
                                : tile                      ? tile->selected()
                                : row                       ? row->selected()
                                                            : true;
            // Chosen controls must be reached exactly once and unchosen ones not at all, which is
            // how the roving Tab stop is checked.
            EXPECT_EQ(reached.count(w), chosen ? 1u : 0u)
                << (chosen ? "Tab never reaches " : "Tab stops on an unchosen ") << describe(w).toStdString();
        }
        // A stop that is hidden, or that is a scroll area itself, would hold focus with nothing
        // drawn to show it.
        for (QWidget* w : order)
            EXPECT_TRUE(w->isVisible() && !qobject_cast<QScrollArea*>(w))
                << "Tab stops where no focus shows: " << describe(w).toStdString();

        // Positions as laid out, not as scrolled to follow the focus.
        for (QScrollArea* scroll : view.findChildren<QScrollArea*>())
            scroll->verticalScrollBar()->setValue(0);
        // The header first, then the pane.
        const std::vector<QWidget*> header =
            inside(order, *view.findChild<QWidget*>(QStringLiteral("header")));
        // Exactly two header stops: the chosen tab segment and the master switch.
        ASSERT_EQ(header.size(), 2u) << "the chosen tab and the master switch";
        // The header stops must open the order, and since order[0] is the window's initial focus,
        // the window must start on the chosen tab.
        EXPECT_TRUE(std::equal(header.begin(), header.end(), order.begin()));
        expectReadingOrder(header, view, "header");
        // Then the Accessibility banner's button, shown as the permission is missing.
        const std::vector<QWidget*> banner =
            inside(order, *view.findChild<QWidget*>(QStringLiteral("accessBanner")));
        // Exactly one banner stop, and it must come straight after the header.
        ASSERT_EQ(banner.size(), 1u);
        EXPECT_EQ(order[header.size()], banner.front());
        // Other tabs are only checked for reading order inside the pane; the Gestures pane gets
        // the full sequence below.
        if (c.tab != SettingsTab::gestures) {
            expectReadingOrder(inside(order, *view.pane()), view, "pane");
            continue;
        }
        // The chosen tile, then what the zone does, then the presets and the chosen row.
        GesturesPane& pane = rig.gestures();
        const std::vector<QWidget*> right =
            inside(order, *view.findChild<QWidget*>(QStringLiteral("rightColumn")));
        ASSERT_GE(right.size(), 2u);
        // Builds the whole expected cycle: header, banner, chosen tile, right column, presets
        // button, chosen row. Comparing whole vectors means no other widget may be a stop.
        std::vector<QWidget*> expected = header;
        expected.insert(expected.end(), banner.begin(), banner.end());
        expected.push_back(pane.padEditor().tile(c.zone));
        expected.insert(expected.end(), right.begin(), right.end());
        expected.push_back(&pane.presetsButton());
        expected.push_back(pane.row(c.zone));
        EXPECT_EQ(order, expected);
        // findChild returns the first widget named "editor", which is taken as the zone's first
        // action.
        QWidget& firstEditor = *pane.inspector().findChild<QWidget*>(QStringLiteral("editor"));
        EXPECT_TRUE(&firstEditor == right.front() || firstEditor.isAncestorOf(right.front()))
            << "from the pad Tab goes to the zone's first action: " << describe(right.front()).toStdString();
        // The zone's own switch comes after its actions.
        EXPECT_EQ(right.back()->objectName(), "isOn");
        // The zone switch is left out because it is checked above as the last stop, whatever its
        // position on screen.
        expectReadingOrder(std::vector<QWidget*>(right.begin(), right.end() - 1), view, "inspector");
    }
}

TEST(SettingsKeyboard, SpaceOrReturnOnAFocusedTileOrRowSelectsItsZone) {
    // One rig for all cases, so each starts from the zone the previous case selected. Every case
    // names a zone different from the one before it, so each key press must actually change the
    // selection.
    Rig rig;
    SettingsView& view = rig.open(SettingsTab::gestures);
    GesturesPane& pane = rig.gestures();
    struct Case {
        PadZone zone;
        bool row;
        Qt::Key key;
    };
    // Two tiles and two rows. Return and Enter are separate keys (main keyboard and keypad), and
    // both are tried.
    for (const Case& c :
         {Case{PadZone::corner(Corner::topLeft), false, Qt::Key_Space},
          Case{PadZone::swipeIn(PadEdge::bottom), false, Qt::Key_Return},
          Case{PadZone::bottom(), true, Qt::Key_Space}, Case{PadZone::left(), true, Qt::Key_Enter}}) {
        SCOPED_TRACE(c.zone.name());
        QWidget* target = c.row ? static_cast<QWidget*>(pane.row(c.zone)) : pane.padEditor().tile(c.zone);
        target->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(target->hasFocus());
        QTest::keyClick(target, c.key);
        settle();
        EXPECT_EQ(view.selection(), c.zone);
        EXPECT_EQ(pane.inspector().zone(), c.zone);
        EXPECT_TRUE(pane.padEditor().tile(c.zone)->selected());
        // A row that is hidden is accepted as it stands; a shown row must be marked selected.
        EXPECT_TRUE(pane.row(c.zone)->isHidden() || pane.row(c.zone)->selected());
        // Selecting must not pull the focus across to the matching tile or row.
        EXPECT_TRUE(target->hasFocus()) << "the focus stays where it was";
    }
}

TEST(SettingsKeyboard, ArrowKeysMoveBetweenNeighbouringTilesAndShownRows) {
    struct Step {
        PadZone from;
        Qt::Key arrow;
        std::optional<PadZone> to;
    };
    // The static neighbour function is checked first, over the pad's grid; nullopt marks an arrow
    // that points off the pad's edge.
    const Step steps[] = {
        {PadZone::corner(Corner::topLeft), Qt::Key_Right, PadZone::top()},
        {PadZone::corner(Corner::topLeft), Qt::Key_Down, PadZone::left()},
        {PadZone::corner(Corner::topLeft), Qt::Key_Up, std::nullopt},
        {PadZone::corner(Corner::topLeft), Qt::Key_Left, std::nullopt},
        {PadZone::top(), Qt::Key_Down, PadZone::swipeIn(PadEdge::top)},
        {PadZone::swipeIn(PadEdge::top), Qt::Key_Down, PadZone::fingers()},
        {PadZone::fingers(), Qt::Key_Left, PadZone::swipeIn(PadEdge::left)},
        {PadZone::fingers(), Qt::Key_Right, PadZone::swipeIn(PadEdge::right)},
        {PadZone::fingers(), Qt::Key_Down, PadZone::swipeIn(PadEdge::bottom)},
        {PadZone::swipeIn(PadEdge::bottom), Qt::Key_Down, PadZone::bottom()},
        {PadZone::swipeIn(PadEdge::left), Qt::Key_Left, PadZone::left()},
        {PadZone::left(), Qt::Key_Right, PadZone::swipeIn(PadEdge::left)},
        {PadZone::right(), Qt::Key_Up, PadZone::corner(Corner::topRight)},
        {PadZone::right(), Qt::Key_Left, PadZone::swipeIn(PadEdge::right)},
        {PadZone::corner(Corner::bottomRight), Qt::Key_Left, PadZone::bottom()},
        {PadZone::corner(Corner::bottomRight), Qt::Key_Down, std::nullopt},
    };
    for (const Step& s : steps)
        EXPECT_EQ(PadEditor::neighbour(s.from, s.arrow), s.to) << s.from.name() << " " << s.arrow;

    Rig rig;
    rig.open(SettingsTab::gestures, PadZone::corner(Corner::topLeft));
    GesturesPane& pane = rig.gestures();
    // As among radio buttons, the arrows choose as they go, and the chosen tile is the stop of Tab.
    ZoneTile* corner = pane.padEditor().tile(PadZone::corner(Corner::topLeft));
    corner->setFocus(Qt::TabFocusReason);
    QTest::keyClick(corner, Qt::Key_Right);
    settle();
    EXPECT_TRUE(pane.padEditor().tile(PadZone::top())->hasFocus());
    EXPECT_EQ(rig.view->selection(), PadZone::top());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    settle();
    ZoneTile* topSwipeIn = pane.padEditor().tile(PadZone::swipeIn(PadEdge::top));
    EXPECT_TRUE(topSwipeIn->hasFocus());
    EXPECT_EQ(rig.view->selection(), PadZone::swipeIn(PadEdge::top));
    EXPECT_EQ(pane.inspector().zone(), PadZone::swipeIn(PadEdge::top));
    // Only the tile now chosen keeps Tab in its focus policy, so Tab has a single stop on the pad.
    for (ZoneTile* tile : pane.padEditor().tiles())
        EXPECT_EQ(bool(tile->focusPolicy() & Qt::TabFocus), tile == topSwipeIn)
            << tile->objectName().toStdString();
    // The first Up goes back to the top tile; the second has nowhere to go from there, so focus
    // must stay on top.
    QTest::keyClick(topSwipeIn, Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    settle();
    EXPECT_TRUE(pane.padEditor().tile(PadZone::top())->hasFocus()) << "the pad's edge stops the arrows";

    // Rows skip the zones that are off and choose as they go; the ends stay put.
    rig.editMap([](GestureMap& m) { m.setSlide(SlideTarget::off, SlideEdge::left); });
    const std::vector<SummaryRow*> rows = pane.summaryRows();
    ASSERT_GE(rows.size(), 3u);
    ASSERT_EQ(rows[0], pane.row(PadZone::right()));
    ASSERT_EQ(rows[1], pane.row(PadZone::top()));
    rows[0]->setFocus(Qt::TabFocusReason);
    // Up on the first row has nothing above it and must leave the focus where it is.
    QTest::keyClick(rows[0], Qt::Key_Up);
    EXPECT_TRUE(rows[0]->hasFocus());
    QTest::keyClick(rows[0], Qt::Key_Down);
    settle();
    EXPECT_TRUE(rows[1]->hasFocus());
    EXPECT_EQ(rig.view->selection(), PadZone::top());
    // Starts from rows[1] and presses Down rows.size() − 2 more times, ending on the last row.
    // With five rows that is three presses: rows[2], rows[3], rows[4].
    for (std::size_t i = 2; i < rows.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        settle();
    }
    EXPECT_TRUE(rows.back()->hasFocus());
    QTest::keyClick(rows.back(), Qt::Key_Down);
    EXPECT_TRUE(rows.back()->hasFocus());
    QTest::keyClick(rows.back(), Qt::Key_Up);
    settle();
    // Up from the last row moves back and selects the row it reaches, making that row the only one
    // Tab stops on.
    EXPECT_TRUE(rows[rows.size() - 2]->hasFocus());
    EXPECT_TRUE(rows[rows.size() - 2]->selected());
    for (SummaryRow* row : rows)
        EXPECT_EQ(bool(row->focusPolicy() & Qt::TabFocus), row == rows[rows.size() - 2]);
}

TEST(SettingsKeyboard, TheArrowKeysGoThroughTheSegmentsOfAPicker) {
    Rig rig;
    // Starts on the first strength so Right has a second one to move to.
    rig.prefs.setHaptics(HapticStrength::allCases()[0]);
    rig.open(SettingsTab::feel);
    auto& haptics = rig.inPane<form::Segmented>("haptics");
    haptics.segment(0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(haptics.segment(0), Qt::Key_Right);
    settle();
    EXPECT_TRUE(haptics.segment(1)->hasFocus());
    // Moving focus to a segment picks it, so the setting follows the arrows both ways.
    EXPECT_EQ(rig.prefs.haptics(), HapticStrength::allCases()[1]) << "as with radio buttons, the focus picks";
    QTest::keyClick(haptics.segment(1), Qt::Key_Left);
    settle();
    EXPECT_TRUE(haptics.segment(0)->hasFocus());
    EXPECT_EQ(rig.prefs.haptics(), HapticStrength::allCases()[0]);
}

TEST(SettingsKeyboard, SwitchesFlipWithSpaceAndReturn) {
    Rig rig;
    rig.open(SettingsTab::feel);
    auto& reverse = rig.inPane<SwitchButton>("reverse");
    reverse.setFocus(Qt::TabFocusReason);
    // The setting starts off, so Space turns it on and Return turns it back off.
    QTest::keyClick(&reverse, Qt::Key_Space);
    EXPECT_TRUE(rig.prefs.reverse());
    QTest::keyClick(&reverse, Qt::Key_Return);
    EXPECT_FALSE(rig.prefs.reverse());
}

TEST(SettingsKeyboard, FocusShowsAsARingOnTilesRowsSwitchesAndSymbolButtons) {
    Rig rig;
    // A recorded shortcut on this action makes the bottom zone's inspector show a recorder with
    // its clear button.
    GestureAction recorded(ActionKind::keyboardShortcut);
    recorded.shortcut = KeyCombo(17, KeyCombo::commandFlag, "⌘T");
    GestureMap map = rig.prefs.map();
    map.swipeLeft = recorded;
    rig.prefs.setMap(map);
    SettingsView& view = rig.open(SettingsTab::gestures, PadZone::bottom());
    GesturesPane& pane = rig.gestures();
    auto* recorder = &first<ShortcutRecorder>(pane.inspector());
    struct Case {
        const char* name;
        QWidget* widget;
    };
    for (const Case& c : {Case{"an off tile", pane.padEditor().tile(PadZone::swipeIn(PadEdge::left))},
                          Case{"the selected tile", pane.padEditor().tile(PadZone::bottom())},
                          Case{"an on tile", pane.padEditor().tile(PadZone::top())},
                          Case{"a summary row", pane.row(PadZone::left())},
                          Case{"the selected row", pane.row(PadZone::bottom())},
                          Case{"an off switch", view.findChild<QWidget*>(QStringLiteral("isOn"))},
                          Case{"the master switch, on", view.findChild<QWidget*>(QStringLiteral("master"))},
                          Case{"the recorder's clear button", &recorder->clearButton()}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.widget, nullptr);
        // Moves focus to the first segment of the first Segmented found so the widget under test
        // is measured unfocused.
        first<form::Segmented>(view).segment(0)->setFocus();
        // The unfocused count is the baseline, so ring-coloured pixels the widget draws anyway do
        // not count.
        const int without = ringPixels(*c.widget);
        c.widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(c.widget->hasFocus());
        // Focus must add more than 20 pixels of the ring colour.
        EXPECT_GT(ringPixels(*c.widget), without + 20) << "the focus shows";
    }
}

TEST(SettingsKeyboard, TilesRowsAndSwitchesHaveAccessibleNames) {
    Rig rig;
    SettingsView& view = rig.open(SettingsTab::gestures, PadZone::corner(Corner::topRight));
    GesturesPane& pane = rig.gestures();
    for (ZoneTile* tile : pane.padEditor().tiles()) {
        // Tiles must report as buttons, named by their zone's title, described by what the zone
        // does, and checked exactly when selected.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(tile);
        ASSERT_NE(a, nullptr);
        const ZoneInfo& zoneInfo = tile->info();
        EXPECT_EQ(a->role(), QAccessible::Button);
        EXPECT_EQ(a->text(QAccessible::Name).toStdString(), zoneInfo.title);
        EXPECT_EQ(a->text(QAccessible::Description).toStdString(), zoneInfo.action);
        EXPECT_EQ(a->state().checked, tile->selected()) << zoneInfo.title;
    }
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(pane.row(PadZone::bottom()));
    EXPECT_EQ(row->text(QAccessible::Name), "Bottom edge");
    ASSERT_TRUE(row->actionInterface());
    // Pressing through the accessible action interface must select the row's zone just as a click
    // would.
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(view.selection(), PadZone::bottom()) << "an assistive tool can press a row";

    const auto nameOf = [](QWidget* w) {
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    };
    EXPECT_EQ(nameOf(view.findChild<QWidget*>(QStringLiteral("master"))), "Sorrelwick");
    EXPECT_EQ(nameOf(pane.inspector().findChild<QWidget*>(QStringLiteral("isOn"))), "Bottom edge");
    // The same view switches through the other three tabs; every switch must have a non-empty
    // name, and three of them are checked against their exact text.
    for (SettingsTab tab : {SettingsTab::feel, SettingsTab::eyes, SettingsTab::general}) {
        rig.view->setTab(tab);
        settle();
        for (SwitchButton* s : rig.view->pane()->findChildren<SwitchButton*>()) {
            const QString name = nameOf(s);
            EXPECT_FALSE(name.isEmpty()) << s->objectName().toStdString();
            // The name is what the row says next to the switch.
            const std::map<QString, QString> expected{
                {QStringLiteral("reverse"), QStringLiteral("Reverse direction")},
                {QStringLiteral("eyeBreaks"), QStringLiteral("Eye breaks")},
                {QStringLiteral("openAtLogin"), QStringLiteral("Open at login")}};
            if (auto it = expected.find(s->objectName()); it != expected.end()) {
                EXPECT_EQ(name, it->second);
            }
        }
    }
}

TEST(SettingsKeyboard, PicturesOfEachTabWithTheFocusShown) {
    struct Case {
        SettingsTab tab;
        PadZone zone;
        std::function<QWidget*(Rig&)> focus;
        const char* file;
    };
    const Case cases[] = {
        {SettingsTab::gestures, PadZone::corner(Corner::topRight),
         [](Rig& r) -> QWidget* { return r.gestures().padEditor().tile(PadZone::corner(Corner::topRight)); },
         "settings-focus-gestures-tile.png"},
        {SettingsTab::gestures, PadZone::top(),
         [](Rig& r) -> QWidget* { return r.gestures().row(PadZone::top()); },
         "settings-focus-gestures-row.png"},
        {SettingsTab::gestures, PadZone::swipeIn(PadEdge::left),
         [](Rig& r) -> QWidget* { return r.gestures().padEditor().tile(PadZone::swipeIn(PadEdge::left)); },
         "settings-focus-gestures-offtile.png"},
        {SettingsTab::gestures, PadZone::right(),
         [](Rig& r) -> QWidget* {
             // Every zone on: more rows than the list shows.
             r.editMap([](GestureMap& m) {
                 for (Corner corner : {Corner::bottomLeft, Corner::bottomRight})
                     m.setCorner(GestureAction(ActionKind::mute), corner, false);
                 m.threeFingerTap = GestureAction(ActionKind::mute);
                 for (PadEdge edge : {PadEdge::left, PadEdge::right, PadEdge::top, PadEdge::bottom})
                     m.setSwipeIn(GestureAction(ActionKind::mute), edge);
             });
             return &r.gestures().presetsButton();
         },
         "settings-focus-gestures-presets.png"},
        {SettingsTab::feel, PadZone::right(), [](Rig& r) -> QWidget* { return &r.inPane<QSlider>("speed"); },
         "settings-focus-feel.png"},
        {SettingsTab::eyes, PadZone::right(),
         [](Rig& r) -> QWidget* { return &r.inPane<SwitchButton>("eyeBreaks"); },
         "settings-focus-eyecare.png"},
        {SettingsTab::general, PadZone::right(),
         [](Rig& r) -> QWidget* { return &r.inPane<SwitchButton>("openAtLogin"); },
         "settings-focus-general.png"},
    };
    for (const Case& c : cases) {
        Rig rig;
        // Each picture is taken in a fresh rig with this fake flag set and eye breaks on before
        // opening.
        rig.services.trust.trusted = true;
        rig.prefs.setEyeBreaks(true);
        SettingsView& view = rig.open(c.tab, c.zone);
        QWidget* target = c.focus(rig);
        target->setFocus(Qt::TabFocusReason);
        // There and back with the keys, as a style shows focus that came from the keyboard.
        QTest::keyClick(target, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        settle();
        ASSERT_TRUE(target->hasFocus()) << c.file;
        // The snapshot covers the whole view, so the picture shows the focus ring in place among
        // its neighbours.
        sorrelwick::testing::saveSnapshot(view, c.file);
    }
}

TEST(SettingsKeyboard, TabFromAZoneGoesToWhatItDoesAndBack) {
    // The first action of each kind of zone; the arrows change the zone and Tab follows.
    struct Case {
        PadZone zone;
        // Key_unknown ends the chain: the last case has no next zone.
        Qt::Key arrow; // to the next case's zone
    };
    const Case cases[] = {
        {PadZone::right(), Qt::Key_Up},                    // a slide edge, then its corner
        {PadZone::corner(Corner::topRight), Qt::Key_Left}, // then the top edge
        {PadZone::top(), Qt::Key_Down},                    // then the top swipe-in
        {PadZone::swipeIn(PadEdge::top), Qt::Key_Down},    // then the three-finger tap
        {PadZone::fingers(), Qt::Key_Down},                // then the bottom swipe-in
        {PadZone::swipeIn(PadEdge::bottom), Qt::Key_Down}, // then the bottom edge
        {PadZone::bottom(), Qt::Key_unknown},
    };
    Rig rig;
    SettingsView& view = rig.open(SettingsTab::gestures, cases[0].zone);
    GesturesPane& pane = rig.gestures();
    // From the master switch Tab goes through the banner's button (the permission is missing) to
    // the pad.
    view.findChild<QWidget*>(QStringLiteral("master"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone.name());
        ZoneTile* tile = pane.padEditor().tile(c.zone);
        ASSERT_TRUE(tile->hasFocus()) << "on " << describe(QApplication::focusWidget()).toStdString();
        // From the tile, Tab must land on the first editor or inside it, and on a combo box there.
        QTest::keyClick(tile, Qt::Key_Tab);
        QWidget& firstEditor = *pane.inspector().findChild<QWidget*>(QStringLiteral("editor"));
        QWidget* now = QApplication::focusWidget();
        EXPECT_TRUE(now == &firstEditor || firstEditor.isAncestorOf(now))
            << "Tab from the zone reaches " << describe(now).toStdString();
        EXPECT_TRUE(qobject_cast<QComboBox*>(now)) << "the pop-up of what it does";
        // Backtab must come back to the same tile, not to some other tile or row.
        QTest::keyClick(now, Qt::Key_Backtab);
        ASSERT_TRUE(tile->hasFocus()) << "and Shift+Tab comes back";
        // The arrow selects the next case's zone and moves focus to its tile, which the ASSERT at
        // the top of the next iteration checks.
        if (c.arrow != Qt::Key_unknown) {
            QTest::keyClick(tile, c.arrow);
            settle();
        }
    }
}

TEST(SettingsKeyboard, EscAndCtrlWCloseTheWindowButNotWhileAShortcutIsRecorded) {
    // Each combination gets a fresh rig, because the first one closes the window.
    for (QKeyCombination keys : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::CTRL | Qt::Key_W)}) {
        Rig rig;
        SettingsView& view = rig.open(SettingsTab::feel);
        // Sent to whichever widget has focus, as a user's key press would be.
        QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
        settle();
        EXPECT_FALSE(view.isVisible()) << keys.toCombined();
    }
    // A shortcut being recorded takes the keys itself.
    Rig rig;
    GestureAction recorded(ActionKind::keyboardShortcut);
    recorded.shortcut = KeyCombo(17, KeyCombo::commandFlag, "⌘T");
    // The map is edited before the view opens, so the pane is built with the recorder already in
    // place.
    rig.editMap([&](GestureMap& m) { m.swipeLeft = recorded; });
    SettingsView& view = rig.open(SettingsTab::gestures, PadZone::bottom());
    auto& recorder = first<ShortcutRecorder>(rig.gestures().inspector());
    // Recording is started directly, so the next key press goes to the recorder.
    recorder.start();
    QTest::keyClick(&recorder, Qt::Key_W, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(view.isVisible());
    // The recorded code is read back from the preferences, so the combination was stored rather
    // than acting as the close shortcut.
    EXPECT_EQ(rig.prefs.map().swipeLeft.shortcut->keyCode, 13) << "Ctrl+W was recorded";
}

TEST(SettingsKeyboard, TheTabBarsStopIsTheChosenTabHoweverItWasChosen) {
    Rig rig;
    SettingsView& view = rig.open(SettingsTab::eyes);
    auto& tabs = *view.findChild<form::Segmented*>(QStringLiteral("tabPicker"));
    QWidget& master = *view.findChild<QWidget*>(QStringLiteral("master"));
    // Puts focus on the master switch and goes back one stop with Backtab, which lands on the tab
    // bar's single stop.
    const auto stop = [&] {
        master.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&master, Qt::Key_Backtab);
        return QApplication::focusWidget();
    };
    // Segment 2 is Eye care, the tab the view was opened on.
    EXPECT_EQ(stop(), tabs.segment(2)) << "opened on Eye care";
    // Chosen with the arrows, then left with Tab.
    tabs.segment(2)->setFocus(Qt::TabFocusReason);
    // Right from segment 2 selects General, segment 3, and Tab must then stop there.
    QTest::keyClick(tabs.segment(2), Qt::Key_Right);
    settle();
    EXPECT_EQ(view.tab(), SettingsTab::general);
    EXPECT_EQ(stop(), tabs.segment(3));
    // Chosen with the mouse.
    QTest::mouseClick(tabs.segment(1), Qt::LeftButton);
    settle();
    EXPECT_EQ(view.tab(), SettingsTab::feel);
    EXPECT_EQ(stop(), tabs.segment(1));
    // Only the chosen segment keeps Tab in its focus policy.
    for (int i = 0; i < tabs.count(); ++i)
        EXPECT_EQ(bool(tabs.segment(i)->focusPolicy() & Qt::TabFocus), i == 1) << i;
}

TEST(SettingsKeyboard, TheSlidersMoveByVisibleStepsFromTheKeyboard) {
    Rig rig;
    // Starting at 1.0 and 0.08 leaves room for every step below. Speed moves 1.0, 1.105, 1.0,
    // 1.105, 1.525, 1.105, 1.126, 1.105. Edge width moves 0.08, 0.09, 0.11, 0.10. No step reaches
    // an end.
    rig.prefs.setSensitivity(1.0);
    rig.prefs.setEdgeWidth(0.08);
    rig.open(SettingsTab::feel);
    struct Case {
        const char* slider;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double change;
    };
    // Speed goes from 0.4 to 2.5: a twentieth is 0.105, a fifth 0.42, a hundredth 0.021. The edge
    // width stops on hundredths from 0.03 to 0.15.
    const Case cases[] = {
        {"speed", Qt::Key_Right, Qt::NoModifier, 0.105},
        {"speed", Qt::Key_Left, Qt::NoModifier, -0.105},
        {"speed", Qt::Key_Up, Qt::NoModifier, 0.105},
        {"speed", Qt::Key_PageUp, Qt::NoModifier, 0.42},
        {"speed", Qt::Key_PageDown, Qt::NoModifier, -0.42},
        {"speed", Qt::Key_Right, Qt::ShiftModifier, 0.021},
        {"speed", Qt::Key_Left, Qt::ShiftModifier, -0.021},
        {"edgeWidth", Qt::Key_Right, Qt::NoModifier, 0.01},
        {"edgeWidth", Qt::Key_PageUp, Qt::NoModifier, 0.02},
        {"edgeWidth", Qt::Key_Left, Qt::ShiftModifier, -0.01},
    };
    for (const Case& c : cases) {
        auto& slider = rig.inPane<QSlider>(c.slider);
        slider.setFocus(Qt::TabFocusReason);
        // Reads whichever setting the case's slider edits.
        const auto read = [&] {
            return std::string_view(c.slider) == "speed" ? rig.prefs.sensitivity() : rig.prefs.edgeWidth();
        };
        const double before = read();
        QTest::keyClick(&slider, c.key, c.modifiers);
        settle();
        // A tolerance of 1e-9 means each step must be exact, not merely close.
        EXPECT_NEAR(read() - before, c.change, 1e-9) << c.slider << " " << c.key << " " << c.modifiers;
    }
    // End to end in twenty presses, and the ends hold.
    auto& speed = rig.inPane<QSlider>("speed");
    // From 1.105, reaching 2.5 takes about 13.3 steps of 0.105. The remaining presses of the 25
    // must leave the value held at 2.5.
    for (int i = 0; i < 25; ++i)
        QTest::keyClick(&speed, Qt::Key_Right);
    settle();
    EXPECT_DOUBLE_EQ(rig.prefs.sensitivity(), 2.5);
}
