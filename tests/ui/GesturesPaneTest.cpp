// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/GesturesPane.h"

#include "GesturesRig.h"
#include "settings/ZoneModel.h"
#include "ui/menu/SwitchButton.h"
#include "ui/settings/PadEditor.h"
#include "ui/settings/SummaryRow.h"
#include "ui/settings/ZoneInspector.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace {

// PaneRig builds the pane only on the first call to pane(), so a test can set `selection` or
// change the settings first and the pane opens on that state. Every helper below goes through
// pane(), so whichever runs first builds it.
struct PaneRig : SettingsRig {
    GesturesPane& pane() {
        if (!pane_) {
            // The pane gets the rig's preferences and a binding onto the rig's `selection`, so
            // clicks in the pane show up in `rig.selection` and tests can read them there.
            pane_ = std::make_unique<GesturesPane>(prefs, selectionBinding());
            // The settings window below its header.
            pane_->resize(780, 560);
            pane_->show();
            // Lets the layout and paint events queued by show() run, so geometry and visibility
            // are settled before any test reads them.
            settle();
        }
        return *pane_;
    }
    // Titles in the order the pane lists its summary rows; an empty list when no row is shown.
    QStringList rowTitles() {
        QStringList titles;
        for (SummaryRow* row : pane().summaryRows())
            titles << QString::fromStdString(row->info().title);
        return titles;
    }
    // Uses findNamed rather than findChild so the C++ type is checked too, and throws with the
    // name so a missing child fails the test readably instead of dereferencing null. The default
    // QWidget accepts any widget of that name.
    template <class T = QWidget>
    T& child(const char* name) {
        auto* w = findNamed<T>(pane(), name);
        if (!w) throw std::runtime_error(std::string("no child ") + name);
        return *w;
    }
    // isVisibleTo(&pane()) asks whether the widget would show whenever the pane does, so hidden
    // parents inside the pane count but the pane's own window does not.
    bool shown(const char* name) { return child(name).isVisibleTo(&pane()); }
    // Dereferences without a check, so it is only for zones whose row the summary currently shows.
    SummaryRow& row(PadZone zone) { return *pane().row(zone); }
    void click(QWidget& w, QPoint at = {}) {
        // A null point stands for "no position given" and sends the click to the widget's centre;
        // settle() then lets the pane react before the test reads it.
        QTest::mouseClick(&w, Qt::LeftButton, {}, at.isNull() ? w.rect().center() : at);
        settle();
    }
    /// Chooses a preset from the menu as the user does; answers the dialog it opens.
    QMessageBox& choose(const char* label) {
        // Triggers every menu item whose text equals the label. If none matches, no dialog opens
        // and the check below throws with the label.
        QMenu* menu = pane().presetsButton().menu();
        for (QAction* item : menu->actions())
            if (item->text() == QString::fromUtf8(label)) item->trigger();
        // The dialog must exist as soon as trigger() returns; settle() only comes after, so it can
        // show and lay out before tests read its texts.
        QMessageBox* box = pane().presetDialog();
        if (!box) throw std::runtime_error(std::string("no dialog for ") + label);
        settle();
        return *box;
    }

    // A member of the derived rig, so it is destroyed before the base's preferences and store that
    // it reads.
    std::unique_ptr<GesturesPane> pane_;
};

// The six rows of the default map in summary order; other cases build their expectations from it
// with mid() or by appending.
const QStringList defaultRows{QStringLiteral("Right edge"),      QStringLiteral("Left edge"),
                              QStringLiteral("Top edge"),        QStringLiteral("Bottom edge"),
                              QStringLiteral("Top-left corner"), QStringLiteral("Top-right corner")};

} // namespace

TEST(GesturesPane, DefaultSummaryListsSixZonesInOrderUnderItsHeader) {
    PaneRig rig;
    EXPECT_EQ(rig.rowTitles(), defaultRows);
    EXPECT_EQ(rig.child<QLabel>("setUp").text(), QStringLiteral("SET UP"));
    EXPECT_FALSE(rig.shown("nothingSetUp"));
    EXPECT_EQ(rig.child<QLabel>("hint").text(),
              QStringLiteral("Click any part of the touchpad to choose what it does."));
    // The left column keeps a fixed width of 470 inside the 780-wide pane.
    EXPECT_EQ(rig.child("leftColumn").width(), 470);
    // Rows stand in the summary's order, top to bottom.
    const std::vector<SummaryRow*> rows = rig.pane().summaryRows();
    // Starts at 1 and compares each row with the one above it, so with fewer than two rows nothing
    // is checked.
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_GT(rows[i]->y(), rows[i - 1]->y());
    // A row shows the same info() that the settings give for its zone.
    EXPECT_EQ(rows.front()->info(), info(rig.prefs, PadZone::right()));
}

TEST(GesturesPane, WithEveryZoneOffTheSummarySaysNothingIsSetUp) {
    PaneRig rig;
    // Builds the pane first, so the rows vanish from a live pane rather than never being built.
    rig.pane();
    for (PadZone zone : GesturesPane::zones)
        isOnBinding(rig.prefs, zone).set(false);
    rig.settle();
    EXPECT_TRUE(rig.rowTitles().isEmpty());
    EXPECT_TRUE(rig.shown("nothingSetUp"));
    EXPECT_EQ(rig.child<QLabel>("nothingSetUp").text(), QStringLiteral("Nothing is set up yet."));
    // Even with no rows, the header, the presets button and the scroll area stay visible; only the
    // note is added.
    EXPECT_TRUE(rig.shown("summaryHeader"));
    EXPECT_TRUE(rig.shown("presets"));
    EXPECT_TRUE(rig.shown("rowsScroll"));
    // And back: one zone on brings its row and hides the note.
    isOnBinding(rig.prefs, PadZone::fingers()).set(true);
    rig.settle();
    EXPECT_EQ(rig.rowTitles(), QStringList{QStringLiteral("Three-finger tap")});
    EXPECT_FALSE(rig.shown("nothingSetUp"));
}

TEST(GesturesPane, SwitchingAZoneInTheInspectorAddsOrRemovesItsRowInPlace) {
    struct Case {
        PadZone zone;
        bool on;
        QStringList rows;
    };
    // Turning on a zone outside the default appends its row at the end; turning off a default zone
    // removes just that row, from the middle (left edge) or the front (right edge), and the others
    // keep their order.
    const Case cases[] = {
        {PadZone::fingers(), true, defaultRows + QStringList{QStringLiteral("Three-finger tap")}},
        {PadZone::corner(Corner::bottomLeft), true,
         QStringList(defaultRows) << QStringLiteral("Bottom-left corner")},
        {PadZone::left(),
         false,
         {QStringLiteral("Right edge"), QStringLiteral("Top edge"), QStringLiteral("Bottom edge"),
          QStringLiteral("Top-left corner"), QStringLiteral("Top-right corner")}},
        {PadZone::right(), false, defaultRows.mid(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone.name());
        // A fresh rig for each case, so every case starts from the default map.
        PaneRig rig;
        // Set before pane() is built, so the inspector opens on this zone and its switch is the
        // one clicked below.
        rig.selection = c.zone;
        rig.pane();
        ASSERT_EQ(rig.pane().inspector().zone(), c.zone);
        ZoneInspector* before = &rig.pane().inspector();
        // The inspector's switch flips the zone: the two zones that start off turn on, and the two
        // default ones turn off.
        rig.click(*findNamed<SwitchButton>(rig.pane().inspector(), "isOn"));
        EXPECT_EQ(info(rig.prefs, c.zone).isOn, c.on);
        EXPECT_EQ(rig.rowTitles(), c.rows);
        // The selection and its inspector stay on the zone, also when its row has gone.
        EXPECT_EQ(rig.selection, c.zone);
        // The same inspector object, not a rebuilt one, even when the zone's row has gone.
        EXPECT_EQ(&rig.pane().inspector(), before);
        EXPECT_EQ(rig.pane().padEditor().tile(c.zone)->borderKind(), ZoneTile::Border::ring);
    }
}

TEST(GesturesPane, PresetsMenuOffersEveryPresetInOrder) {
    PaneRig rig;
    QToolButton& presets = rig.pane().presetsButton();
    EXPECT_EQ(presets.text(), QStringLiteral("Presets"));
    EXPECT_EQ(presets.toolTip(), QStringLiteral("Start from a ready-made setup."));
    QStringList labels;
    for (QAction* item : presets.menu()->actions())
        labels << item->text();
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("Everyday (the default)"), QStringLiteral("Music and video"),
                           QStringLiteral("Windows and desktops"), QStringLiteral("Just the sliders")}));
    // Nothing is pending before a preset is chosen.
    EXPECT_FALSE(rig.pane().pendingPreset());
}

TEST(GesturesPane, ChoosingAPresetAsksFirstThenReplacesOrKeepsTheMap) {
    struct Case {
        const char* answer; // the button's object name
        bool replaced;
    };
    const QString message = QStringLiteral("Only volume, brightness and keyboard light. No taps, so nothing "
                                           "fires by accident. Your current gestures "
                                           "are replaced; you can change any of them afterwards.");
    // "use" is the button that replaces the map; "cancel" leaves it as it was.
    for (const Case& c : {Case{"use", true}, Case{"cancel", false}}) {
        SCOPED_TRACE(c.answer);
        PaneRig rig;
        // The sliders preset has no top-right corner row, so this case checks that the selection
        // survives its zone losing its row.
        rig.selection = PadZone::corner(Corner::topRight);
        const GestureMap before = rig.prefs.map();
        QMessageBox& box = rig.choose("Just the sliders");
        // The chosen preset is held as pending while the dialog waits for an answer.
        EXPECT_EQ(rig.pane().pendingPreset(), GestureMap::Preset(GestureMap::Preset::sliders));
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Use a preset?"));
        EXPECT_EQ(box.text(), QStringLiteral("Use \u201cJust the sliders\u201d?"));
        EXPECT_EQ(box.informativeText(), message);
        EXPECT_TRUE(box.isVisible());
        // The desktop's own buttons, the one that replaces the map first in line for Return.
        EXPECT_EQ(box.standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Ok));
        ASSERT_NE(box.findChild<QAbstractButton*>(QStringLiteral("use")), nullptr);
        EXPECT_EQ(rig.prefs.map(), before) << "choosing alone changes nothing";

        rig.click(*box.findChild<QAbstractButton*>(QString::fromLatin1(c.answer)));
        // After either answer the pending preset is cleared and the pane no longer holds a dialog.
        EXPECT_FALSE(rig.pane().pendingPreset());
        EXPECT_EQ(rig.pane().presetDialog(), nullptr);
        if (c.replaced) {
            EXPECT_EQ(rig.prefs.map(), GestureMap::Preset(GestureMap::Preset::sliders).map());
            // mid(0, 3) is right, left and top edge, the only rows the sliders preset leaves.
            EXPECT_EQ(rig.rowTitles(), defaultRows.mid(0, 3));
        } else {
            EXPECT_EQ(rig.prefs.map(), before);
            EXPECT_EQ(rig.rowTitles(), defaultRows);
        }
        // Applying a preset keeps the selection; the inspector shows the new map.
        EXPECT_EQ(rig.selection, PadZone::corner(Corner::topRight));
        EXPECT_EQ(rig.pane().inspector().zone(), rig.selection);
    }
}

TEST(GesturesPane, EscapeDismissesThePresetDialogWithoutChanges) {
    PaneRig rig;
    const GestureMap before = rig.prefs.map();
    QMessageBox& box = rig.choose("Music and video");
    EXPECT_EQ(box.text(), QStringLiteral("Use \u201cMusic and video\u201d?"));
    // Escape takes the cancel path: the pending preset is cleared and the map stays as it was.
    QTest::keyClick(&box, Qt::Key_Escape);
    rig.settle();
    EXPECT_FALSE(rig.pane().pendingPreset());
    EXPECT_EQ(rig.prefs.map(), before);
}

TEST(GesturesPane, PausedGesturesDimOnlyThePadWhichStillTakesClicks) {
    PaneRig rig;
    EXPECT_DOUBLE_EQ(rig.pane().padOpacity(), 1.0);
    rig.prefs.setEnabled(false);
    rig.settle();
    // Pausing gestures halves the pad's opacity; resuming below brings it back to 1.
    EXPECT_DOUBLE_EQ(rig.pane().padOpacity(), 0.5);
    PadEditor& pad = rig.pane().padEditor();
    // The pad is dimmed, not disabled, so clicking a tile still selects its zone while gestures
    // are paused.
    EXPECT_TRUE(pad.isEnabled());
    // None of these parts carries a graphics effect, so the dimming touches only the pad.
    for (const char* full : {"hint", "summary", "rightColumn"})
        EXPECT_EQ(rig.child(full).graphicsEffect(), nullptr) << full;
    ZoneTile& fingers = *pad.tile(PadZone::fingers());
    rig.click(fingers);
    EXPECT_EQ(rig.selection, PadZone::fingers());
    EXPECT_EQ(rig.pane().inspector().zone(), PadZone::fingers());
    rig.prefs.setEnabled(true);
    rig.settle();
    EXPECT_DOUBLE_EQ(rig.pane().padOpacity(), 1.0);
}

TEST(GesturesPane, ClickingARowOrATileSelectsItsZoneEverywhere) {
    struct Case {
        PadZone zone;
        bool viaRow;
    };
    const Case cases[] = {{PadZone::top(), true},
                          {PadZone::corner(Corner::topRight), true},
                          {PadZone::swipeIn(PadEdge::bottom), false},
                          {PadZone::bottom(), false}};
    // One rig for all cases, so each click moves the selection away from the previous case's zone
    // rather than starting from the default.
    PaneRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone.name());
        if (c.viaRow) {
            // The empty right part of a row takes the click too.
            SummaryRow& row = rig.row(c.zone);
            // Clicks 4 pixels in from the row's right end, past its text, to show the whole row
            // takes the click.
            rig.click(row, QPoint(row.width() - 4, row.height() / 2));
        } else {
            rig.click(*rig.pane().padEditor().tile(c.zone));
        }
        EXPECT_EQ(rig.selection, c.zone);
        EXPECT_EQ(rig.pane().inspector().zone(), c.zone);
        // Only the row whose title matches the selected zone's has the 0.08 tint; every other row
        // has none.
        for (SummaryRow* row : rig.pane().summaryRows())
            EXPECT_DOUBLE_EQ(row->backgroundOpacity(),
                             row->info().title == info(rig.prefs, c.zone).title ? 0.08 : 0.0);
        // Exactly one tile, the selected zone's, carries the ring border.
        for (ZoneTile* tile : rig.pane().padEditor().tiles())
            EXPECT_EQ(tile->borderKind() == ZoneTile::Border::ring,
                      tile == rig.pane().padEditor().tile(c.zone));
    }
    // Hovering an unselected row tints it faintly.
    SummaryRow& left = rig.row(PadZone::left());
    // The last case selected the bottom zone, so the left row is unselected here; hovering gives
    // it 0.04, half the selected tint, and leaving clears it.
    hover(left, true);
    EXPECT_DOUBLE_EQ(left.backgroundOpacity(), 0.04);
    hover(left, false);
    EXPECT_DOUBLE_EQ(left.backgroundOpacity(), 0.0);
}

TEST(GesturesPane, ALongActionStaysOnOneLineInItsRow) {
    PaneRig rig;
    // Height measured before the edit, so the check below shows the long action did not make the
    // row taller.
    const int height = rig.row(PadZone::fingers()).sizeHint().height();
    GestureAction shortcut(ActionKind::runShortcut);
    // 200 wide characters, far more than the row can show.
    shortcut.shortcutName = std::string(200, 'W');
    rig.editMap([&](GestureMap& m) { m.threeFingerTap = shortcut; });
    SummaryRow& row = rig.row(PadZone::fingers());
    ASSERT_TRUE(row.isVisibleTo(&rig.pane()));
    EXPECT_EQ(row.height(), height);
    // Ends with U+2026, so the action is elided on one line rather than wrapped.
    EXPECT_TRUE(row.shownAction().endsWith(QChar(0x2026))) << row.shownAction().toStdString();
    EXPECT_LE(row.width(), rig.child("leftColumn").width());
}

TEST(GesturesPane, RedrawsReadNothingFromTheSettingsStore) {
    PaneRig rig;
    GesturesPane& pane = rig.pane();
    // The counter is reset after the pane is built, so only what follows counts.
    rig.store.reads = 0;
    rig.click(*pane.padEditor().tile(PadZone::corner(Corner::topRight)));
    rig.click(rig.row(PadZone::bottom()));
    hover(*pane.padEditor().tile(PadZone::top()), true);
    hover(rig.row(PadZone::left()), true);
    pane.repaint();
    (void)pane.grab();
    rig.editMap([](GestureMap& m) { m.threeFingerTap = GestureAction(ActionKind::mute); });
    rig.prefs.setEnabled(false);
    rig.settle();
    pane.repaint();
    // Clicks, hovers, repaints, a map edit and a pause together must read the store zero times.
    EXPECT_EQ(rig.store.reads, 0);
}

TEST(GesturesPane, PicturesOfTheTabForTwoSelections) {
    struct Case {
        PadZone zone;
        const char* file;
    };
    for (const Case& c : {Case{PadZone::corner(Corner::topRight), "settings-gestures-topright.png"},
                          Case{PadZone::bottom(), "settings-gestures-bottom.png"}}) {
        PaneRig rig;
        rig.selection = c.zone;
        // The selection is set before pane() is built, so each picture shows the inspector for its
        // zone.
        saveSnapshot(rig.pane(), QString::fromLatin1(c.file));
    }
}
