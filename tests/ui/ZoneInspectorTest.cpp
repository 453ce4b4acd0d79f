// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/ZoneInspector.h"

#include "GesturesRig.h"
#include "platform/fake/FakeBackgroundQueue.h"
#include "settings/ZoneModel.h"
#include "ui/menu/MenuStyle.h"
#include "ui/menu/SwitchButton.h"
#include "ui/settings/ActionEditor.h"
#include "ui/settings/SectionedPicker.h"
#include "ui/settings/ShortcutNamePicker.h"
#include "ui/settings/SlidePicker.h"
#include "ui/settings/SymbolChip.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace {

// Each call to inspector replaces the view, so a reference returned earlier dangles after the next
// call; tests use one reference before asking for another.
struct InspectorRig : SettingsRig {
    ZoneInspector& inspector(PadZone zone) {
        view = std::make_unique<ZoneInspector>(prefs, zone);
        // 270 wide is the inspector's width in the settings window, and 600 high leaves room for
        // every stack.
        view->resize(270, 600);
        view->show();
        // settle runs the pending work so the view has built its stack from the current map before
        // it is read.
        settle();
        return *view;
    }

    /// The stack's items as shown, top to bottom: "header", "section: <label>" (with the kind of
    /// editor), the captions' texts and "switch: <label>".
    QStringList items() const {
        // Walks the view's layout items in order and skips hidden widgets and non-widget items, so
        // the list shows only what a user sees.
        QStringList out;
        QLayout* stack = view->layout();
        for (int i = 0; i < stack->count(); ++i) {
            QWidget* w = stack->itemAt(i)->widget();
            if (!w || !w->isVisibleTo(view.get())) continue;
            const QString name = w->objectName();
            if (name == QLatin1String("header")) {
                out << QStringLiteral("header");
            } else if (name == QLatin1String("section")) {
                QWidget* editor = w->findChild<QWidget*>(QStringLiteral("editor"));
                // The section's editor is classified by type, so a wrong kind shows as "slide",
                // "action" or "?" in a failing comparison.
                const char* kind = dynamic_cast<SlidePicker*>(editor)    ? "slide"
                                   : dynamic_cast<ActionEditor*>(editor) ? "action"
                                                                         : "?";
                out << QStringLiteral("section: ") + w->findChild<QLabel*>(QStringLiteral("label"))->text() +
                           QStringLiteral(" [") + QLatin1String(kind) + QStringLiteral("]");
            } else if (name == QLatin1String("screenshot")) {
                out << QStringLiteral("switch: ") + w->findChild<QLabel*>(QStringLiteral("label"))->text();
            } else if (auto* label = qobject_cast<QLabel*>(w)) {
                out << label->text();
            } else {
                // Unknown widgets appear with their object name and do not vanish, so an
                // unexpected part fails the comparison visibly.
                out << QStringLiteral("? ") + name;
            }
        }
        return out;
    }

    SymbolChip& icon() const { return *findNamed<SymbolChip>(*view, "icon"); }
    QString header(const char* name) const {
        return view->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    SwitchButton& isOn() const { return *findNamed<SwitchButton>(*view, "isOn"); }

    // Owns the current inspector; assigning a new one destroys the last.
    std::unique_ptr<ZoneInspector> view;
};

// Level caption shared by every edge whose slide target is a level such as volume or brightness.
const QString levelTip = QStringLiteral("Tip: hold Shift+Alt while sliding for small steps.");
// Ending of the captions for stepper targets, which act on the app in use.
const QString works = QStringLiteral(". Works in the app you're using.");
const QString switchItem = QStringLiteral("switch: Copy screenshots instead of saving");

} // namespace

// For slide edges, an off edge has no captions; a level target gets a direction line and the
// fine-step tip; a stepper target gets one line naming its two steps. Directions follow the edge:
// up and down on the sides, right and left on the top.
TEST(ZoneInspector, SlideEdgesCaptionTheirTargetByEdge) {
    struct Case {
        PadZone zone;
        SlideTarget target;
        QStringList captions;
    };
    const Case cases[] = {
        {PadZone::right(), SlideTarget::off, {}},
        {PadZone::top(), SlideTarget::off, {}},
        {PadZone::right(),
         SlideTarget::volume,
         {QStringLiteral("Slide up to raise, down to lower."), levelTip}},
        {PadZone::left(),
         SlideTarget::brightness,
         {QStringLiteral("Slide up to raise, down to lower."), levelTip}},
        {PadZone::top(),
         SlideTarget::volume,
         {QStringLiteral("Slide right to raise, left to lower."), levelTip}},
        {PadZone::top(),
         SlideTarget::keyboardLight,
         {QStringLiteral("Slide right to raise, left to lower."), levelTip}},
        {PadZone::top(),
         SlideTarget::browserTabs,
         {QStringLiteral("Right: Next tab \u00b7 Left: Previous tab") + works}},
        {PadZone::left(),
         SlideTarget::browserTabs,
         {QStringLiteral("Up: Next tab \u00b7 Down: Previous tab") + works}},
        {PadZone::right(), SlideTarget::zoom, {QStringLiteral("Up: Zoom in \u00b7 Down: Zoom out") + works}},
    };
    for (const Case& c : cases) {
        // The trace names zone and target, so a failure shows which of the nine cases broke.
        SCOPED_TRACE(c.zone.name() + " " + std::string(c.target.rawValue()));
        InspectorRig rig;
        // slideEdge() is dereferenced directly, so only zones that have a slide edge may appear in
        // these cases.
        rig.editMap([&](GestureMap& m) { m.setSlide(c.target, *c.zone.slideEdge()); });
        rig.inspector(c.zone);
        EXPECT_EQ(rig.items(),
                  QStringList({QStringLiteral("header"), QStringLiteral("section: Sliding here [slide]")}) +
                      c.captions);
    }
}

TEST(ZoneInspector, CaptionsFollowTheMapWhileShown) {
    InspectorRig rig;
    ZoneInspector& view = rig.inspector(PadZone::top());
    // The default top edge has four items: header, its section, and two captions, because its
    // default target is a level.
    ASSERT_EQ(rig.items().size(), 4);
    rig.editMap([](GestureMap& m) { m.top = SlideTarget::undoRedo; });
    // Switching to a stepper target while shown replaces both captions with one step line.
    EXPECT_EQ(rig.items().mid(2), QStringList{QStringLiteral("Right: Redo \u00b7 Left: Undo") + works});
    rig.editMap([](GestureMap& m) { m.top = SlideTarget::off; });
    // An off edge keeps only the header and its section.
    EXPECT_EQ(rig.items().size(), 2);
    // The view stays on the same zone after the map changes under it.
    EXPECT_EQ(view.zone(), PadZone::top());
}

TEST(ZoneInspector, EachZoneShowsItsSectionsAndCaptions) {
    const QString idea = QStringLiteral("Idea: ");
    struct Case {
        PadZone zone;
        QStringList items;
    };
    // Builds the expected stack for a swipe-in edge: header, one action section, the how-to line
    // naming the edge, and a suggestion line starting with "Idea: ".
    const auto swipeIn = [&](const char* edge, const char* suggestion) {
        return QStringList{QStringLiteral("header"), QStringLiteral("section: Swipe in [action]"),
                           QStringLiteral("Put a finger on the ") + QLatin1String(edge) +
                               QStringLiteral(" edge and flick it quickly toward the middle. Slow moves stay "
                                              "normal pointing."),
                           idea + QLatin1String(suggestion) + QStringLiteral(".")};
    };
    // Only the top-right corner adds the screenshot switch, because its default triple tap takes a
    // screenshot; the top-left corner's defaults do not.
    const Case cases[] = {
        {PadZone::bottom(),
         {QStringLiteral("header"), QStringLiteral("section: Swipe left [action]"),
          QStringLiteral("section: Swipe right [action]"),
          QStringLiteral("section: Double-tap  (2\u00d7) [action]")}},
        {PadZone::corner(Corner::topLeft),
         {QStringLiteral("header"), QStringLiteral("section: Double-tap  (2\u00d7) [action]"),
          QStringLiteral("section: Triple-tap  (3\u00d7) [action]"),
          QStringLiteral("Clicking works as well as tapping.")}},
        {PadZone::corner(Corner::topRight),
         {QStringLiteral("header"), QStringLiteral("section: Double-tap  (2\u00d7) [action]"),
          QStringLiteral("section: Triple-tap  (3\u00d7) [action]"),
          QStringLiteral("Clicking works as well as tapping."), switchItem}},
        {PadZone::fingers(),
         {QStringLiteral("header"), QStringLiteral("section: Three-finger tap [action]"),
          QStringLiteral(
              "If a three-finger tap also clicks the middle button, change what a three-finger tap "
              "does in your desktop's touchpad settings.")}},
        {PadZone::swipeIn(PadEdge::left), swipeIn("left", "window to left half")},
        {PadZone::swipeIn(PadEdge::right), swipeIn("right", "window to right half")},
        {PadZone::swipeIn(PadEdge::top), swipeIn("top", "window overview")},
        {PadZone::swipeIn(PadEdge::bottom), swipeIn("bottom", "show desktop")},
    };
    for (const Case& c : cases) {
        InspectorRig rig;
        rig.inspector(c.zone);
        EXPECT_EQ(rig.items(), c.items) << c.zone.name();
    }
}

TEST(ZoneInspector, ChoosingASwipeInActionRemovesTheIdeaLine) {
    for (PadEdge edge : PadEdge::allCases()) {
        InspectorRig rig;
        rig.inspector(PadZone::swipeIn(edge));
        // An unset swipe-in has four items, the last being its idea line.
        ASSERT_EQ(rig.items().size(), 4) << edge.rawValue();
        // Setting an action drops the idea line, and clearing it back to a default action brings
        // it back, all on the same view.
        rig.editMap([&](GestureMap& m) { m.setSwipeIn(GestureAction(ActionKind::lockScreen), edge); });
        EXPECT_EQ(rig.items().size(), 3) << edge.rawValue();
        EXPECT_FALSE(rig.items().last().startsWith(QStringLiteral("Idea: "))) << edge.rawValue();
        rig.editMap([&](GestureMap& m) { m.setSwipeIn(GestureAction(), edge); });
        EXPECT_EQ(rig.items().size(), 4) << edge.rawValue();
    }
}

// The switch follows the actions, not the zone: it shows only while one of the zone's actions
// takes a screenshot, and never on a slide edge.
TEST(ZoneInspector, ScreenshotSwitchAppearsOnlyWhileAnActionTakesAScreenshot) {
    struct Case {
        const char* name;
        PadZone zone;
        std::function<void(GestureMap&)> edit;
        bool shown;
    };
    const Case cases[] = {
        {"default top-right", PadZone::corner(Corner::topRight), {}, true},
        {"triple tap changed", PadZone::corner(Corner::topRight),
         [](GestureMap& m) { m.setCorner(GestureAction(ActionKind::lockScreen), Corner::topRight, true); },
         false},
        {"window screenshot on the bottom double tap", PadZone::bottom(),
         [](GestureMap& m) { m.bottomDoubleTap = GestureAction(ActionKind::screenshotWindow); }, true},
        {"screen screenshot on three fingers", PadZone::fingers(),
         [](GestureMap& m) { m.threeFingerTap = GestureAction(ActionKind::screenshotFull); }, true},
        {"screenshot swipe-in", PadZone::swipeIn(PadEdge::right),
         [](GestureMap& m) { m.setSwipeIn(GestureAction(ActionKind::screenshotSelection), PadEdge::right); },
         true},
        {"slide edges never", PadZone::right(), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InspectorRig rig;
        rig.inspector(c.zone);
        // Presence before the edit is recorded, so resetting can be checked to restore exactly
        // that.
        const bool before = rig.items().contains(switchItem);
        // An empty std::function marks a case with no edit, so it is tested before calling.
        if (c.edit) rig.editMap(c.edit);
        EXPECT_EQ(rig.items().contains(switchItem), c.shown);
        if (c.shown) {
            // When shown, the switch is the last item in the stack.
            EXPECT_EQ(rig.items().last(), switchItem);
        }
        if (c.edit) {
            // Undo the edit on the same view: the switch follows back.
            rig.prefs.resetGestures();
            rig.settle();
            EXPECT_EQ(rig.items().contains(switchItem), before);
        }
    }
}

TEST(ZoneInspector, ScreenshotSwitchWritesTheSetting) {
    InspectorRig rig;
    rig.inspector(PadZone::corner(Corner::topRight));
    // The top-right corner shows the switch by default, so it exists before any edit.
    auto* toggle = findNamed<SwitchButton>(*rig.view, "screenshotSwitch");
    ASSERT_NE(toggle, nullptr);
    ASSERT_FALSE(rig.prefs.screenshotToClipboard());
    // Clicking writes the setting at once.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(rig.prefs.screenshotToClipboard());
    // A change made through the preferences, not the switch, must also move the switch after
    // settling.
    rig.prefs.setScreenshotToClipboard(false);
    rig.settle();
    EXPECT_FALSE(toggle->isChecked());
}

// The header shows the zone's symbol, title and gesture line; a zone with nothing set shows the
// hand symbol and an off switch, while a set zone shows its action's symbol.
TEST(ZoneInspector, HeaderShowsTheZoneAndAnOffZoneShowsTheHand) {
    struct Case {
        PadZone zone;
        std::function<void(GestureMap&)> edit;
        const char* symbol;
        const char* title;
        const char* gesture;
        bool on;
    };
    const Case cases[] = {
        {PadZone::right(), {}, "speaker.wave.2.fill", "Right edge", "Slide up or down", true},
        {PadZone::right(), [](GestureMap& m) { m.right = SlideTarget::off; }, "hand.tap", "Right edge",
         "Slide up or down", false},
        {PadZone::top(), {}, "light.max", "Top edge", "Slide left or right", true},
        {PadZone::fingers(), {}, "hand.tap", "Three-finger tap", "Tap with three fingers", false},
        {PadZone::swipeIn(PadEdge::top),
         {},
         "hand.tap",
         "Swipe in from top",
         "Quick flick toward the middle",
         false},
        {PadZone::corner(Corner::bottomLeft),
         {},
         "hand.tap",
         "Bottom-left corner",
         "Double- or triple-tap",
         false},
        {PadZone::bottom(), {}, "playpause.fill", "Bottom edge", "Swipe or double-tap", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone.name());
        InspectorRig rig;
        // The edit is applied before the inspector is built, so the header starts from the edited
        // map.
        if (c.edit) rig.editMap(c.edit);
        rig.inspector(c.zone);
        EXPECT_EQ(rig.icon().symbol(), c.symbol);
        // The icon's colour comes from the zone info for the current preferences, through the
        // menu's colour conversion.
        EXPECT_EQ(rig.icon().color(), menu::qcolor(info(rig.prefs, c.zone).color));
        EXPECT_EQ(rig.icon().size(), QSize(40, 40));
        EXPECT_EQ(rig.header("title"), QString::fromUtf8(c.title));
        EXPECT_EQ(rig.header("gesture"), QString::fromUtf8(c.gesture));
        EXPECT_EQ(rig.isOn().isChecked(), c.on);
    }
}

TEST(ZoneInspector, HeaderSwitchTurnsTheZoneOnAndOffAndTheSectionsStay) {
    InspectorRig rig;
    rig.inspector(PadZone::swipeIn(PadEdge::left));
    // The number of sections before toggling, to show that switching on and off adds or removes no
    // section.
    const int sections = static_cast<int>(rig.items().filter(QStringLiteral("section:")).size());
    // Turning an unset swipe-in on picks a default action for the edge; for the left edge that is
    // snap left.
    QTest::mouseClick(&rig.isOn(), Qt::LeftButton);
    rig.settle();
    EXPECT_EQ(rig.prefs.map().swipeInAction(PadEdge::left).kind, ActionKind::snapLeft);
    EXPECT_TRUE(rig.isOn().isChecked());
    EXPECT_EQ(rig.icon().symbol(), "rectangle.lefthalf.filled");
    EXPECT_FALSE(rig.items().last().startsWith(QStringLiteral("Idea: ")));
    QTest::mouseClick(&rig.isOn(), Qt::LeftButton);
    rig.settle();
    // Turning it off clears the action again and the hand symbol returns.
    EXPECT_FALSE(rig.prefs.map().swipeInAction(PadEdge::left).isSet());
    EXPECT_EQ(rig.icon().symbol(), "hand.tap");
    EXPECT_EQ(rig.items().filter(QStringLiteral("section:")).size(), sections);
}

TEST(ZoneInspector, ZoneActionsReadTheCurrentMap) {
    InspectorRig rig;
    ZoneInspector& corner = rig.inspector(PadZone::corner(Corner::topRight));
    // A corner's actions are its double-tap then triple-tap action; top-right defaults to mute
    // then a selection screenshot.
    EXPECT_EQ(corner.zoneActions(),
              (std::vector<GestureAction>{GestureAction(ActionKind::mute),
                                          GestureAction(ActionKind::screenshotSelection)}));
    // Clearing the double tap leaves an empty action at the front and not a shorter list.
    rig.editMap([](GestureMap& m) { m.setCorner(GestureAction(), Corner::topRight, false); });
    EXPECT_EQ(corner.zoneActions().front(), GestureAction());
    // Each call replaces the corner inspector, so corner is not used after this line.
    EXPECT_EQ(rig.inspector(PadZone::bottom()).zoneActions().size(), 3u);
    // Slide edges hold a target, not actions, so their action list is empty.
    EXPECT_TRUE(rig.inspector(PadZone::left()).zoneActions().empty());
}

// Every change made outside an editor, by header switch, preset, reset or binding, must reach each
// editor's pop-up on the already open view.
TEST(ZoneInspector, EditorsShowTheMapAfterChangesMadeElsewhere) {
    auto kind = [](ActionKind k) { return menu::text(k.label()); };
    auto target = [](SlideTarget t) { return menu::text(t.label()); };
    const QString nothing = kind(ActionKind::none);
    const QString sep = QStringLiteral(" | ");
    struct Case {
        const char* name;
        PadZone zone;
        // The first function shapes the map before the view opens; the second makes the outside
        // change on the live rig.
        std::function<void(GestureMap&)> before; // the map when the view opens
        std::function<void(InspectorRig&)> change;
        QString shown; // each editor's pop-up, top to bottom
    };
    const Case cases[] = {
        {"the header switch turns the corner off", PadZone::corner(Corner::topRight), [](GestureMap&) {},
         [](InspectorRig& rig) { QTest::mouseClick(&rig.isOn(), Qt::LeftButton); }, nothing + sep + nothing},
        {"a preset", PadZone::corner(Corner::bottomLeft), [](GestureMap&) {},
         [](InspectorRig& rig) { rig.prefs.setMap(GestureMap::Preset(GestureMap::Preset::windows).map()); },
         kind(ActionKind::snapLeft) + sep + nothing},
        {"a preset clears the bottom edge", PadZone::bottom(), [](GestureMap&) {},
         [](InspectorRig& rig) { rig.prefs.setMap(GestureMap::Preset(GestureMap::Preset::sliders).map()); },
         nothing + sep + nothing + sep + nothing},
        {"Reset All Gestures", PadZone::corner(Corner::topLeft),
         [](GestureMap& m) { m.setCorner(GestureAction(ActionKind::openURL), Corner::topLeft, true); },
         [](InspectorRig& rig) { rig.prefs.resetGestures(); },
         kind(ActionKind::keyboardLight) + sep + nothing},
        {"Reset All Gestures on a slide edge", PadZone::right(),
         [](GestureMap& m) { m.right = SlideTarget::zoom; },
         [](InspectorRig& rig) { rig.prefs.resetGestures(); }, target(SlideTarget::volume)},
        {"the slide edge switched off", PadZone::left(), [](GestureMap&) {},
         [](InspectorRig& rig) { QTest::mouseClick(&rig.isOn(), Qt::LeftButton); }, target(SlideTarget::off)},
        {"a swipe-in switched on elsewhere", PadZone::swipeIn(PadEdge::left), [](GestureMap&) {},
         [](InspectorRig& rig) { isOnBinding(rig.prefs, PadZone::swipeIn(PadEdge::left)).set(true); },
         kind(ActionKind::snapLeft)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InspectorRig rig;
        rig.editMap(c.before);
        ZoneInspector& view = rig.inspector(c.zone);
        // Joins each editor's current pop-up text in the order findChildren returns them, which
        // the expected strings follow top to bottom.
        auto shown = [&] {
            QStringList texts;
            for (QWidget* w : view.findChildren<QWidget*>(QStringLiteral("editor"))) {
                if (auto* editor = dynamic_cast<ActionEditor*>(w))
                    texts << editor->kindPicker().currentText();
                if (auto* picker = dynamic_cast<SlidePicker*>(w)) texts << picker->picker().currentText();
            }
            return texts.join(QStringLiteral(" | ")).toStdString();
        };
        // Fails early if the expected text already shows before the change, so a case cannot pass
        // without the view updating.
        ASSERT_NE(shown(), c.shown.toStdString()) << "the change must show";
        c.change(rig);
        // settle runs the queued updates that the change triggers, before reading the editors.
        rig.settle();
        EXPECT_EQ(shown(), c.shown.toStdString());
    }
}

TEST(ZoneInspector, AnEditorsOwnControlFollowsAChangeMadeElsewhere) {
    InspectorRig rig;
    ZoneInspector& view = rig.inspector(PadZone::corner(Corner::bottomRight));
    // The first editor of a corner is its double-tap editor.
    auto* doubleTap =
        dynamic_cast<ActionEditor*>(view.findChildren<QWidget*>(QStringLiteral("editor")).value(0));
    ASSERT_NE(doubleTap, nullptr);
    // The default bottom-right double tap has no editor of its own, such as a URL field.
    ASSERT_EQ(doubleTap->kindEditor(), nullptr);

    GestureAction website(ActionKind::openURL);
    website.url = "one.example";
    // Choosing a website action adds a line edit that shows the URL from the map.
    rig.editMap([&](GestureMap& m) { m.setCorner(website, Corner::bottomRight, false); });
    auto* field = dynamic_cast<QLineEdit*>(doubleTap->kindEditor());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "one.example");

    website.url = "two.example";
    rig.editMap([&](GestureMap& m) { m.setCorner(website, Corner::bottomRight, false); });
    // A second URL change reuses the same field and only updates its text; a rebuilt field would
    // have a different address.
    EXPECT_EQ(doubleTap->kindEditor(), field);
    EXPECT_EQ(field->text(), "two.example");

    rig.prefs.resetGestures();
    rig.settle();
    // Resetting to defaults removes the field and the picker falls back to the empty action.
    EXPECT_EQ(doubleTap->kindEditor(), nullptr);
    EXPECT_EQ(doubleTap->kindPicker().currentText(), menu::text(ActionKind(ActionKind::none).label()));
}

// Titles and the shortcut hint must get the full height of their wrapped text at every width, and
// must shrink back when the column widens again.
TEST(ZoneInspector, LongTitlesAndTheScriptHintShowWholeAtEveryWidth) {
    InspectorRig rig;
    FakeBackgroundQueue listing;
    // For this scope the shortcut picker lists no names and uses a fake background queue.
    ShortcutNamePicker::ListingScope names{[] { return std::vector<std::string>{}; }, &listing};
    // A named shortcut on the bottom-right double tap makes that corner show a shortcut picker
    // with its hint.
    rig.editMap([](GestureMap& m) {
        GestureAction script(ActionKind::runShortcut);
        script.shortcutName = "Morning";
        m.setCorner(script, Corner::bottomRight, false);
    });
    // The height the text needs when wrapped at the label's content width; 10000 only stands for
    // an unbounded height.
    auto wholeHeight = [](const QLabel& label) {
        return label.fontMetrics()
            .boundingRect(QRect(0, 0, label.contentsRect().width(), 10000), Qt::TextWordWrap, label.text())
            .height();
    };
    // Narrow to wide and back: a label that grew for a narrow column shrinks again.
    for (int width : {480, 330, 270, 230, 330, 480}) {
        SCOPED_TRACE(width);
        // The corner zone has a shortcut picker; the bottom swipe-in is checked only for its
        // title.
        for (PadZone zone : {PadZone::corner(Corner::bottomRight), PadZone::swipeIn(PadEdge::bottom)}) {
            SCOPED_TRACE(zone.name());
            // The inspector is rebuilt at each width, so every label is measured fresh.
            ZoneInspector& view = rig.inspector(zone);
            view.resize(width, 700);
            rig.settle();
            auto* title = view.findChild<QLabel*>(QStringLiteral("title"));
            ASSERT_NE(title, nullptr);
            EXPECT_GE(title->height(), wholeHeight(*title));
            EXPECT_GE(title->font().pixelSize(), 13);
            // The inspector's own width in the settings window, and wider: one line.
            if (width >= 270) {
                EXPECT_LT(title->height(), 2 * title->fontMetrics().lineSpacing());
            }
            // Only the corner zone goes on to the hint checks.
            if (!zone.getIf<PadZone::AtCorner>()) continue;

            ShortcutNamePicker* picker = nullptr;
            // The first shortcut picker found among the view's descendants.
            for (QWidget* w : view.findChildren<QWidget*>())
                if (!picker) picker = dynamic_cast<ShortcutNamePicker*>(w);
            ASSERT_NE(picker, nullptr);
            const QLabel& hint = picker->caption();
            EXPECT_EQ(hint.width(), picker->width()) << "the hint is as wide as its picker";
            EXPECT_GE(hint.height(), wholeHeight(hint));
            // At most 4 pixels more than the text needs, so height kept from a narrower column
            // shows up as a failure.
            EXPECT_LE(hint.height(), wholeHeight(hint) + 4) << "no room kept from a narrower column";
            const int hintTop = hint.mapTo(&view, QPoint(0, 0)).y();
            const int hintBottom = hint.mapTo(&view, QPoint(0, hint.height())).y();
            // The hint starts at or below the bottom of the picker's field.
            EXPECT_GE(hintTop, picker->field().mapTo(&view, QPoint(0, picker->field().height())).y());
            QWidget* next = nullptr;
            // The triple-tap section follows the double tap's picker, so its top bounds the hint
            // from below.
            for (QWidget* section : view.findChildren<QWidget*>(QStringLiteral("section")))
                if (section->findChild<QLabel*>(QStringLiteral("label"))
                        ->text()
                        .startsWith(QStringLiteral("Triple")))
                    next = section;
            ASSERT_NE(next, nullptr);
            EXPECT_LE(hintBottom, next->mapTo(&view, QPoint(0, 0)).y())
                << "the next section starts below the hint";
        }
    }
}
