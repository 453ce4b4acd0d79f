// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/PadEditor.h"

#include "GesturesRig.h"
#include "ui/menu/MenuStyle.h"
#include "ui/menu/TrackpadMap.h"
#include "ui/settings/SummaryRow.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace sorrelwick;
using namespace sorrelwick::testing;
using Line = ZoneTile::Line;
using Border = ZoneTile::Border;

namespace {

// Building the editor lazily lets a test set `selection` before the first call to pad() or tile()
// constructs it, as the layout cases do.
struct PadRig : SettingsRig {
    PadEditor& pad() {
        if (!pad_) {
            // The editor gets the rig's prefs and selection binding, so clicks on tiles write
            // `selection` and map edits reach the tiles.
            pad_ = std::make_unique<PadEditor>(prefs, selectionBinding());
            pad_->show();
            // settle() runs right after show(), so every test reads geometry and state from an
            // editor that has already been shown.
            settle();
        }
        return *pad_;
    }
    // Throwing with the zone's name makes a zone that has no tile fail loudly, instead of
    // dereferencing a null pointer.
    ZoneTile& tile(PadZone zone) {
        ZoneTile* t = pad().tile(zone);
        if (!t) throw std::runtime_error("no tile " + zone.name());
        return *t;
    }
    // Stays empty until pad() is first called; the editor lives as long as the rig.
    std::unique_ptr<PadEditor> pad_;
};

// The expected foreground for tiles that have no colour of their own; a test case gives it by
// leaving `foreground` invalid.
QColor secondary(const QWidget& w) {
    return menu::primary(w, menu::secondaryOpacity);
}

// Turns the three slide edges off and clears both swipes, the bottom double tap and every corner
// tap, so tests can check that each zone tile falls back to its off look.
GestureMap allOff() {
    GestureMap m;
    m.right = m.left = m.top = SlideTarget::off;
    m.swipeLeft = m.swipeRight = m.bottomDoubleTap = GestureAction();
    m.doubleTap.clear();
    m.tripleTap.clear();
    return m;
}

} // namespace

namespace sorrelwick {
// Lets gtest print Line values when `EXPECT_EQ(tile.lines(), c.lines)` fails, with the fields in
// aggregate order. So {"plus", {}, 1.0, 14, 0} reads as symbol plus, no text, opacity 1, symbol
// size 14, text size 0.
void PrintTo(const ZoneTile::Line& line, std::ostream* out) {
    *out << "{" << line.symbol << ", \"" << line.text.toStdString() << "\", " << line.opacity << ", "
         << line.symbolSize << ", " << line.textSize << ", " << line.textWeight << ", " << line.minimumScale
         << "}";
}
} // namespace sorrelwick

// Checks the pad's size, the 13 tiles, their order and their placement against the places table.
TEST(PadEditor, TilesSitInsideThePadApartAndInTableOrder) {
    PadRig rig;
    PadEditor& pad = rig.pad();
    EXPECT_EQ(pad.size(), QSize(430, 269));
    ASSERT_EQ(pad.tiles().size(), 13u);
    // The 8-point margin leaves the area from (8, 8) to (422, 261) in which every frame must lie.
    const QRectF inner = QRectF(0, 0, 430, 269).adjusted(8, 8, -8, -8);
    for (std::size_t i = 0; i < pad.tiles().size(); ++i) {
        const ZoneTile* tile = pad.tiles()[i];
        // tiles() follows the order of places(), and the tile found by zone is the same object.
        EXPECT_EQ(tile, pad.tile(PadEditor::places()[i].zone));
        // Later tiles are drawn above earlier ones: children paint in creation order.
        EXPECT_EQ(pad.children().indexOf(const_cast<ZoneTile*>(tile)), static_cast<qsizetype>(i));
        const QRectF frame = tile->frame();
        EXPECT_TRUE(inner.contains(frame)) << PadEditor::places()[i].zone.name();
        // Frames can sit on half points (106.5), while widget geometry is whole pixels, so the
        // widget must enclose its frame.
        EXPECT_TRUE(QRectF(tile->geometry()).contains(frame)) << "the widget covers its half-point frame";
        // Comparing each tile only with the earlier ones checks every pair exactly once.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(frame.intersects(pad.tiles()[j]->frame()))
                << PadEditor::places()[i].zone.name() << " overlaps " << PadEditor::places()[j].zone.name();
    }
    // Entry 8 of the table is the fingers zone.
    const PadEditor::Place& fingers = PadEditor::places()[8];
    EXPECT_EQ(fingers.zone, PadZone::fingers());
    // Both frames are centred on the pad's vertical middle: 106.5 + 56/2 = 134.5 = 269/2. The
    // fingers frame is also centred across: 130 + 170/2 = 215 = 430/2.
    EXPECT_EQ(rig.tile(PadZone::fingers()).frame(), QRectF(130, 106.5, 170, 56));
    EXPECT_EQ(rig.tile(PadZone::swipeIn(PadEdge::right)).frame(), QRectF(332, 102.5, 40, 64));
}

// Each case sets up a map and a selection, then checks one tile's fill, border, foreground and
// drawn lines.
TEST(PadEditor, TilesShowTheirZoneInEachLayout) {
    struct Case {
        const char* name;
        std::function<void(GestureMap&)> edit;
        PadZone zone;
        bool selected;
        double fill;
        Border border;
        QColor foreground; // invalid: the secondary colour
        std::vector<Line> lines;
    };
    // The detail line the default bottom edge shows, listing its two swipes and its double tap.
    const QString defaultDetail =
        QStringLiteral("\u2190 Previous track  \u00b7  \u2192 Next track  \u00b7  2\u00d7 Play / pause");
    // Across these cases, off tiles have fill 0.04 and on tiles 0.22. A selected tile always gets
    // the ring border, whether it is on or off.
    const Case cases[] = {
        {"off right edge",
         [](GestureMap& m) { m.right = SlideTarget::off; },
         PadZone::right(),
         false,
         0.04,
         Border::dashed,
         QColor(),
         {{"plus", {}, 1.0, 14, 0}}},
        {"on right edge",
         {},
         PadZone::right(),
         false,
         0.22,
         Border::none,
         TrackpadMap::volumeColor(),
         {{"speaker.wave.2.fill", {}, 1.0, 14, 0}}},
        {"off top edge",
         [](GestureMap& m) { m.top = SlideTarget::off; },
         PadZone::top(),
         false,
         0.04,
         Border::dashed,
         QColor(),
         {{"plus", QStringLiteral("Add"), 1.0, 12, 12, QFont::Medium}}},
        {"default top edge",
         {},
         PadZone::top(),
         false,
         0.22,
         Border::none,
         TrackpadMap::keyboardColor(),
         {{"light.max", QStringLiteral("Keyboard light"), 1.0, 12, 12, QFont::Medium}}},
        {"default bottom edge",
         {},
         PadZone::bottom(),
         false,
         0.22,
         Border::none,
         TrackpadMap::mediaColor(),
         {{"playpause.fill", QStringLiteral("Music & video"), 1.0, 12, 12, QFont::Medium},
          {"", defaultDetail, 0.8, 0, 10, QFont::Medium, 0.7}}},
        {"off three-finger tap",
         {},
         PadZone::fingers(),
         false,
         0.04,
         Border::dashed,
         QColor(),
         {{"plus", QStringLiteral("Three-finger tap"), 1.0, 12, 12, QFont::Medium}}},
        {"on three-finger tap",
         [](GestureMap& m) { m.threeFingerTap = GestureAction(ActionKind::middleClick); },
         PadZone::fingers(),
         false,
         0.22,
         Border::none,
         TrackpadMap::fingersColor(),
         {{"computermouse.fill", QStringLiteral("Middle click"), 1.0, 12, 12, QFont::Medium},
          {"", QStringLiteral("Three-finger tap"), 0.7, 0, 10, QFont::Normal}}},
        {"selected off tile",
         {},
         PadZone::fingers(),
         true,
         0.04,
         Border::ring,
         QColor(),
         {{"plus", QStringLiteral("Three-finger tap"), 1.0, 12, 12, QFont::Medium}}},
        {"selected on tile",
         {},
         PadZone::right(),
         true,
         0.22,
         Border::ring,
         TrackpadMap::volumeColor(),
         {{"speaker.wave.2.fill", {}, 1.0, 14, 0}}},
        {"unset left swipe-in",
         {},
         PadZone::swipeIn(PadEdge::left),
         false,
         0.04,
         Border::dashed,
         QColor(),
         {{"arrow.right", {}, 1.0, 12, 0}}},
        {"unset top swipe-in",
         {},
         PadZone::swipeIn(PadEdge::top),
         false,
         0.04,
         Border::dashed,
         QColor(),
         {{"arrow.down", {}, 1.0, 12, 0}}},
        {"set left swipe-in",
         [](GestureMap& m) { m.setSwipeIn(GestureAction(ActionKind::snapLeft), PadEdge::left); },
         PadZone::swipeIn(PadEdge::left),
         false,
         0.22,
         Border::none,
         TrackpadMap::swipeInColor(),
         {{"rectangle.lefthalf.filled", {}, 1.0, 12, 0}}},
        {"corner with only a triple tap",
         [](GestureMap& m) {
             // The false call clears the double tap and the true call sets the triple tap. So the
             // 2× line keeps a faint plus at opacity 0.4, while the 3× line shows the lock at full
             // opacity.
             m.setCorner(GestureAction(), Corner::bottomLeft, false);
             m.setCorner(GestureAction(ActionKind::lockScreen), Corner::bottomLeft, true);
         },
         PadZone::corner(Corner::bottomLeft),
         false,
         0.22,
         Border::none,
         TrackpadMap::cornerColor(),
         {{"plus", QStringLiteral("2\u00d7"), 0.4, 11, 10, QFont::ExtraBold},
          {"lock.fill", QStringLiteral("3\u00d7"), 1.0, 11, 10, QFont::ExtraBold}}},
        {"default top-right corner",
         {},
         PadZone::corner(Corner::topRight),
         false,
         0.22,
         Border::none,
         TrackpadMap::cornerColor(),
         {{"speaker.slash.fill", QStringLiteral("2\u00d7"), 1.0, 11, 10, QFont::ExtraBold},
          {"crop", QStringLiteral("3\u00d7"), 1.0, 11, 10, QFont::ExtraBold}}},
        {"off corner",
         {},
         PadZone::corner(Corner::bottomRight),
         false,
         0.04,
         Border::dashed,
         QColor(),
         {{"plus", QStringLiteral("2\u00d7"), 0.4, 11, 10, QFont::ExtraBold},
          {"plus", QStringLiteral("3\u00d7"), 0.4, 11, 10, QFont::ExtraBold}}},
    };
    // A new rig for each case keeps edits and selection from leaking into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PadRig rig;
        // No case uses the left zone, so selecting it leaves the zone under test unselected.
        rig.selection = c.selected ? c.zone : PadZone::left();
        if (c.edit) rig.editMap(c.edit);
        ZoneTile& tile = rig.tile(c.zone);
        EXPECT_EQ(tile.selected(), c.selected);
        EXPECT_DOUBLE_EQ(tile.fillOpacity(), c.fill);
        EXPECT_EQ(tile.borderKind(), c.border);
        // An invalid expected colour stands for this tile's own secondary colour.
        EXPECT_EQ(tile.foreground(), c.foreground.isValid() ? c.foreground : secondary(tile));
        if (c.border == Border::ring) {
            // The ring takes the zone's colour from its info.
            EXPECT_EQ(tile.borderColor(), menu::qcolor(tile.info().color));
        }
        if (c.border == Border::dashed) {
            // The dashes use primary at 0.55 × 0.35 ≈ 0.19 opacity.
            EXPECT_EQ(tile.borderColor(), menu::primary(tile, 0.55 * 0.35)) << "the dashes stay as faint";
        }
        EXPECT_EQ(tile.lines(), c.lines);
    }
}

// An off right edge still carries the step colour in its info, even though it is drawn dashed.
TEST(PadEditor, AnOffRightEdgeIsFaintInTheStepColour) {
    PadRig rig;
    rig.editMap([](GestureMap& m) { m.right = SlideTarget::off; });
    ZoneTile& tile = rig.tile(PadZone::right());
    EXPECT_EQ(menu::qcolor(tile.info().color), TrackpadMap::stepColor());
    EXPECT_EQ(tile.toolTip(), QStringLiteral("Right edge: Nothing yet"));
}

TEST(PadEditor, AnOffTilesDashesAreFourLongAndThreeApart) {
    // Runs of the outline along the straight part of the tile's top edge, drawn at one pixel a point.
    struct Case {
        PadZone zone;
    };
    for (const Case& c : {Case{PadZone::top()}, Case{PadZone::fingers()},
                          Case{PadZone::swipeIn(PadEdge::top)}, Case{PadZone::corner(Corner::bottomRight)}}) {
        SCOPED_TRACE(c.zone.name());
        PadRig rig;
        // With everything off, each listed zone is drawn with the dashed border.
        rig.editMap([](GestureMap& m) { m = allOff(); });
        ZoneTile& tile = rig.tile(c.zone);
        ASSERT_EQ(tile.borderKind(), Border::dashed);
        // Rendering at device pixel ratio 1 onto white makes one pixel one point, so run lengths
        // count points.
        QImage image(tile.size(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(1);
        image.fill(Qt::white);
        tile.render(&image, {}, {}, QWidget::RenderFlags());
        // The frame's top relative to the widget, truncated, gives the pixel row where the top
        // border is drawn.
        const int row = static_cast<int>(tile.frame().top() - tile.geometry().top());
        // Ink is 0 for white and grows as the pixel darkens.
        const auto ink = [&](int x) { return 255 - qGray(image.pixel(x, row)); };
        // Skipping the corner radius plus 2 at each end keeps the curved corners out of the
        // sampled stretch.
        const int from = static_cast<int>(ZoneTile::radius) + 2;
        const int to = tile.width() - from;
        int lowest = 255, highest = 0;
        for (int x = from; x < to; ++x) {
            lowest = std::min(lowest, ink(x));
            highest = std::max(highest, ink(x));
        }
        // Without a clear difference between dark and light pixels, no threshold could separate
        // dashes from gaps.
        ASSERT_GT(highest - lowest, 10) << "no dashes on the top edge";
        std::vector<std::pair<bool, int>> runs;
        for (int x = from; x < to; ++x) {
            // A pixel counts as dash when its ink is above the midpoint. For example, with lowest
            // 0 and highest 60, any ink above 30 is dash.
            const bool dash = ink(x) * 2 > lowest + highest;
            if (runs.empty() || runs.back().first != dash) runs.push_back({dash, 0});
            ++runs.back().second;
        }
        // More than four runs leaves at least three whole runs between the two cut ends to check.
        ASSERT_GT(runs.size(), 4u);
        // The first and last runs are cut by the ends of the straight part.
        for (std::size_t i = 1; i + 1 < runs.size(); ++i)
            EXPECT_EQ(runs[i].second, runs[i].first ? 4 : 3) << (runs[i].first ? "dash " : "gap ") << i;
    }
}

// Hover raises an on tile from 0.22 to 0.32 and an off tile from 0.04 to 0.10, and leaving
// restores the resting value.
TEST(PadEditor, HoverRaisesTheFillAndLeavingLowersIt) {
    struct Case {
        PadZone zone;
        double rest;
        double hovered;
    };
    for (const Case& c : {Case{PadZone::right(), 0.22, 0.32}, Case{PadZone::fingers(), 0.04, 0.10},
                          Case{PadZone::swipeIn(PadEdge::top), 0.04, 0.10}}) {
        PadRig rig;
        ZoneTile& tile = rig.tile(c.zone);
        EXPECT_DOUBLE_EQ(tile.fillOpacity(), c.rest) << c.zone.name();
        hover(tile, true);
        EXPECT_TRUE(tile.hover());
        EXPECT_DOUBLE_EQ(tile.fillOpacity(), c.hovered) << c.zone.name();
        // A redraw from a change of the map keeps the pointer's state.
        rig.editMap([](GestureMap&) {});
        EXPECT_DOUBLE_EQ(tile.fillOpacity(), c.hovered) << c.zone.name();
        hover(tile, false);
        EXPECT_DOUBLE_EQ(tile.fillOpacity(), c.rest) << c.zone.name();
    }
}

// Each tooltip is the zone's name, a colon, then its action or "Nothing yet"; a corner lists both
// taps joined by a middle dot.
TEST(PadEditor, TooltipsNameTheZoneAndWhatItDoes) {
    PadRig rig;
    rig.editMap([](GestureMap& m) { m.left = SlideTarget::off; });
    EXPECT_EQ(rig.tile(PadZone::left()).toolTip(), QStringLiteral("Left edge: Nothing yet"));
    EXPECT_EQ(rig.tile(PadZone::bottom()).toolTip(), QStringLiteral("Bottom edge: Music & video"));
    EXPECT_EQ(rig.tile(PadZone::corner(Corner::topRight)).toolTip(),
              QStringLiteral("Top-right corner: 2\u00d7 Mute \u00b7 3\u00d7 Screenshot area"));
    EXPECT_EQ(rig.tile(PadZone::swipeIn(PadEdge::top)).toolTip(),
              QStringLiteral("Swipe in from top: Nothing yet"));
}

// The rig starts with the right edge selected, so the ring begins there.
TEST(PadEditor, ClickingInsideATileSelectsItsZoneAndMovesTheRing) {
    PadRig rig;
    PadEditor& pad = rig.pad();
    ASSERT_EQ(rig.tile(PadZone::right()).borderKind(), Border::ring);
    struct Case {
        PadZone zone;
        QPointF at; // in the tile's frame
        bool selects;
    };
    const Case cases[] = {
        {PadZone::fingers(), {85, 28}, true},
        {PadZone::corner(Corner::bottomLeft), {35, 25}, true},
        // Just inside the frame but outside the rounded corner.
        {PadZone::top(), {1, 1}, false},
        {PadZone::swipeIn(PadEdge::left), {20, 1}, true},
    };
    for (const Case& c : cases) {
        // Remembered so a click that misses can be shown to leave the selection unchanged.
        const PadZone before = rig.selection;
        ZoneTile& tile = rig.tile(c.zone);
        // Converts a point in the frame to whole widget coordinates. For the fingers tile, (130,
        // 106.5) + (85, 28) = (215, 134.5), less the widget's top-left, then rounded.
        const QPoint at = (tile.frame().topLeft() + c.at - QPointF(tile.geometry().topLeft())).toPoint();
        QTest::mouseClick(&tile, Qt::LeftButton, {}, at);
        if (c.selects) {
            EXPECT_EQ(rig.selection, c.zone) << c.zone.name();
            // After a selecting click, exactly one tile, the clicked one, carries the ring.
            for (ZoneTile* other : pad.tiles())
                EXPECT_EQ(other->borderKind() == Border::ring, other == &tile) << c.zone.name();
        } else {
            EXPECT_EQ(rig.selection, before) << c.zone.name();
        }
    }
}

// A tap needs a left-button press and release that are both inside the widget; moving inside
// counts, but leaving it or using another button does not.
TEST(PadEditor, TilesAndSummaryRowsTapOnlyWhenPressAndReleaseAreBothOnThem) {
    struct Case {
        const char* name;
        Qt::MouseButton button;
        QPoint press, release; // in the widget's coordinates
        bool taps;
    };
    const Case cases[] = {
        {"click in the middle", Qt::LeftButton, {50, 20}, {50, 20}, true},
        {"moved within before letting go", Qt::LeftButton, {20, 20}, {80, 30}, true},
        {"dragged off before letting go", Qt::LeftButton, {50, 20}, {150, 20}, false},
        {"right button", Qt::RightButton, {50, 20}, {50, 20}, false},
    };
    // Each case runs once on a ZoneTile and once on a SummaryRow.
    for (const bool row : {false, true}) {
        for (const Case& c : cases) {
            // A new window per case keeps the widgets and the tap counter apart.
            QWidget window;
            window.resize(300, 100);
            int taps = 0;
            QWidget* target = nullptr;
            if (row) {
                // The row gets the same 100 × 40 rectangle at (10, 10) as the tile, so x = 150 is
                // outside both.
                auto* summary = new SummaryRow(
                    ZoneInfo{}, false, [&] { ++taps; }, &window);
                summary->setGeometry(10, 10, 100, 40);
                target = summary;
            } else {
                // The tile gets no zone; it exists here only so its tap callback can be counted.
                target = new ZoneTile(
                    QRectF(10, 10, 100, 40), ZoneTile::Layout::regular, std::nullopt, [&] { ++taps; },
                    &window);
            }
            window.show();
            QTest::mousePress(target, c.button, {}, c.press);
            QTest::mouseRelease(target, c.button, {}, c.release);
            // A tap counts once per full click, so a tapping case expects exactly 1.
            EXPECT_EQ(taps, c.taps ? 1 : 0) << (row ? "summary row: " : "zone tile: ") << c.name;
        }
    }
}

// Map edits made after the editor is built must show in the same tiles without rebuilding them.
TEST(PadEditor, EveryChangeOfTheMapShowsAtTheNextRedraw) {
    PadRig rig;
    ZoneTile& bottom = rig.tile(PadZone::bottom());
    ASSERT_TRUE(bottom.info().isOn);
    // Starting from reset gestures makes the bottom edge's contents come only from the edit below.
    rig.prefs.resetGestures();
    rig.editMap([](GestureMap& m) {
        m.swipeLeft = m.swipeRight = GestureAction();
        // With both swipes cleared, the double tap becomes the bottom tile's first line, "2×
        // Mute".
        m.bottomDoubleTap = GestureAction(ActionKind::mute);
    });
    EXPECT_EQ(bottom.lines().front().text, QStringLiteral("2\u00d7 Mute"));
    EXPECT_EQ(bottom.lines().front().symbol, "speaker.slash.fill");
    rig.editMap([](GestureMap& m) { m = allOff(); });
    // With everything off, only the selected tile keeps the ring, and every other tile is dashed.
    for (ZoneTile* tile : rig.pad().tiles())
        EXPECT_EQ(tile->borderKind(), tile->selected() ? Border::ring : Border::dashed);
}
