// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/overlays/HUDView.h"

#include "QtWait.h"
#include "Snapshot.h"
#include "core/VirtualScheduler.h"
#include "overlays/HUDController.h"
#include "platform/qt/QtScreens.h"
#include "platform/qt/ScreenSpace.h"
#include "ui/overlays/CapsuleBar.h"
#include "ui/overlays/HUDPanel.h"
#include "ui/overlays/SymbolLabel.h"

#include <QDir>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

using namespace sorrelwick;
using sorrelwick::testing::processUntil;

namespace {

// The panel is attached to the controller's model in the constructor, so the view follows every
// kind the controller shows. The destructor hides the window only when the panel reports it built.
struct HUDRig {
    HUDRig() { panel.attach(hud.model()); }
    ~HUDRig() {
        if (panel.isBuilt()) panel.window().hide();
    }

    /// Shows `kind` through the controller and lets the view pick it up.
    void show(const HUDKind& kind) {
        hud.show(kind);
        // One turn of the event loop is enough for the view to take up the kind the model
        // announced.
        QCoreApplication::processEvents();
    }
    template <class T>
    T& child(const char* name) {
        auto* w = panel.window().findChild<T*>(QString::fromLatin1(name));
        if (!w) throw std::runtime_error(std::string("no child ") + name);
        return *w;
    }
    QString text(const char* name) { return child<QLabel>(name).text(); }
    std::string symbol(const char* name) { return child<SymbolLabel>(name).symbol(); }
    // Maps the widget's top-left into the panel window, so the rectangle is in panel coordinates
    // however deeply the widget is nested.
    QRect geometryIn(const char* name) {
        QWidget& w = child<QWidget>(name);
        return QRect(w.mapTo(&panel.window(), QPoint(0, 0)), w.size());
    }

    VirtualScheduler scheduler{1};
    QtScreens screens;
    HUDPanel panel;
    HUDController hud{panel, screens, scheduler};
};

// Level kind for volume; the last argument to HUDKind::level is always true here.
HUDKind volume(float level, bool muted = false, bool fine = false) {
    return HUDKind::level(EdgeControl::volume, level, muted, fine, true);
}

} // namespace

TEST(HUDView, EachLayoutGetsThePanelSizeAndPlaceOnTheScreen) {
    struct Case {
        const char* name;
        HUDKind kind;
        HUDView::Layout layout;
        QSize size;
    };
    // A card is 240 wide, or 340 with a subtitle; the keyboard bar is 260 by 56; the side meter is
    // 64 by 240.
    const Case cases[] = {
        {"one-line card", HUDKind::media("playpause.fill", "Play / Pause", ""), HUDView::Layout::card,
         QSize(240, 64)},
        {"card with a subtitle", HUDKind::media("mic.fill", "Microphone on", "Built-in"),
         HUDView::Layout::card, QSize(340, 64)},
        {"keyboard bar", HUDKind::level(EdgeControl::keyboard, 0.5f, false, false, true),
         HUDView::Layout::keyboardBar, QSize(260, 56)},
        {"side meter", volume(0.5f), HUDView::Layout::meter, QSize(64, 240)},
    };
    for (const Case& c : cases) {
        // A fresh rig for each case, so no size is left over from an earlier layout.
        HUDRig rig;
        rig.show(c.kind);
        EXPECT_EQ(rig.panel.view().layout(), c.layout) << c.name;
        QWidget& w = rig.panel.window();
        EXPECT_EQ(w.size(), c.size) << c.name;
        // The controller's frame, in the domain, lands where the flip puts it.
        const auto frame = rig.hud.panelFrame();
        ASSERT_TRUE(frame.has_value());
        // The controller's frame is given in the domain's coordinates; ScreenSpace converts it to
        // Qt's before it is compared.
        EXPECT_EQ(w.geometry(), ScreenSpace::current().toQt(*frame)) << c.name;
        EXPECT_TRUE(w.isVisible()) << c.name;
        // The panel never takes input or focus, nor activates when shown.
        EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowTransparentForInput)) << c.name;
        EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) << c.name;
        EXPECT_TRUE(w.testAttribute(Qt::WA_ShowWithoutActivating)) << c.name;
    }
}

TEST(HUDView, TheSideMeterFromTopToBottom) {
    HUDRig rig;
    rig.show(volume(0.625f));
    // 0.625 is 62.5 percent, shown rounded up as 63.
    EXPECT_EQ(rig.text("meterValue"), "63");
    // 14 padding, number 14, spacing 10, bar, spacing 10, symbol 20, spacing 10, mark 10, 14 padding.
    EXPECT_EQ(rig.geometryIn("meterValue").top(), 14);
    EXPECT_EQ(rig.geometryIn("meterValue").height(), 14);
    // The bar is 14 wide and centred in 64 (25 on each side); it starts at 14 + 14 + 10 = 38, and
    // its 138 is 240 minus 38 minus the 64 below it (10 + 20 + 10 + 10 + 14).
    EXPECT_EQ(rig.geometryIn("meterBar"), QRect(25, 38, 14, 138));
    EXPECT_EQ(rig.geometryIn("meterSymbol").top(), 186);
    EXPECT_EQ(rig.geometryIn("meterSymbol").height(), 20);
    EXPECT_EQ(rig.geometryIn("meterQuarter"), QRect(0, 216, 64, 10));
    EXPECT_EQ(rig.text("meterQuarter"), QString::fromUtf8("¼"));
    EXPECT_EQ(rig.child<QLabel>("meterQuarter").palette().color(QPalette::WindowText).alpha(), 0)
        << "the mark keeps its place but is transparent outside fine mode";

    rig.show(volume(0.625f, false, true));
    // In fine mode the mark shows at alpha 140 and keeps the same rectangle, so the layout does
    // not shift.
    EXPECT_EQ(rig.child<QLabel>("meterQuarter").palette().color(QPalette::WindowText).alpha(), 140);
    EXPECT_EQ(rig.geometryIn("meterQuarter"), QRect(0, 216, 64, 10));
}

TEST(HUDView, TheMetersSymbolNumberAndBarFollowTheLevel) {
    struct Case {
        HUDKind kind;
        const char* number;
        const char* symbol;
        bool filled;
    };
    // Up to 0.001 the meter shows 0 with an empty bar and no waves; 0.0011 still reads 0 but fills
    // the bar with one wave; the waves step up at 0.34 and 0.67, and brightness changes its sun at
    // 0.5. Muted shows "Muted" with an empty bar at any level.
    const Case cases[] = {
        {volume(0.8f, true), "Muted", "speaker.slash.fill", false},
        {volume(0.0f), "0", "speaker.fill", false},
        {volume(0.001f), "0", "speaker.fill", false},
        {volume(0.0011f), "0", "speaker.wave.1.fill", true},
        {volume(0.335f), "34", "speaker.wave.1.fill", true},
        {volume(0.34f), "34", "speaker.wave.2.fill", true},
        {volume(0.669f), "67", "speaker.wave.2.fill", true},
        {volume(0.67f), "67", "speaker.wave.3.fill", true},
        {volume(1.0f), "100", "speaker.wave.3.fill", true},
        {HUDKind::level(EdgeControl::brightness, 0.49f, false, false, false), "49", "sun.min.fill", true},
        {HUDKind::level(EdgeControl::brightness, 0.5f, false, false, false), "50", "sun.max.fill", true},
        {HUDKind::level(EdgeControl::brightness, 0.5f, true, false, false), "Muted", "sun.min.fill", false},
    };
    // One rig for all cases, so each kind updates a meter that is already showing.
    HUDRig rig;
    for (const Case& c : cases) {
        rig.show(c.kind);
        // Every case here is a level kind, so as<HUDKind::Level>() is dereferenced without a
        // check.
        const auto& level = *c.kind.as<HUDKind::Level>();
        SCOPED_TRACE(::testing::Message() << "level " << level.level << " muted " << level.muted);
        EXPECT_EQ(rig.text("meterValue"), QString::fromLatin1(c.number));
        EXPECT_EQ(rig.symbol("meterSymbol"), c.symbol);
        EXPECT_EQ(rig.child<CapsuleBar>("meterBar").fillVisible(), c.filled);
    }
}

TEST(HUDView, TheKeyboardBarInARow) {
    HUDRig rig;
    rig.show(HUDKind::level(EdgeControl::keyboard, 0.625f, false, false, true));
    EXPECT_EQ(rig.text("keyboardValue"), "63");
    EXPECT_EQ(rig.symbol("keyboardSymbol"), "light.max");
    EXPECT_EQ(rig.geometryIn("keyboardSymbol").left(), 18);
    EXPECT_EQ(rig.geometryIn("keyboardSymbol").width(), 22);
    // Symbol 18 to 40, a 12 gap, the bar 52 to 204, another 12, then the value at 216; the bar's
    // 12 height sits centred in 56 at y 22.
    EXPECT_EQ(rig.geometryIn("keyboardBar"), QRect(52, 22, 152, 12));
    EXPECT_EQ(rig.geometryIn("keyboardValue").left(), 216);
    EXPECT_EQ(rig.geometryIn("keyboardValue").width(), 26);

    // In fine mode the value is replaced by the quarter mark, and the muted flag leaves the
    // keyboard bar filled.
    rig.show(HUDKind::level(EdgeControl::keyboard, 0.625f, true, true, true));
    EXPECT_EQ(rig.text("keyboardValue"), QString::fromUtf8("¼"))
        << "fine mode shows the mark, muted is ignored";
    EXPECT_TRUE(rig.child<CapsuleBar>("keyboardBar").fillVisible());

    // 0.009 reads as 1 after rounding, yet the bar shows no fill and the symbol drops to
    // light.min.
    rig.show(HUDKind::level(EdgeControl::keyboard, 0.009f, false, false, true));
    EXPECT_EQ(rig.symbol("keyboardSymbol"), "light.min");
    EXPECT_EQ(rig.text("keyboardValue"), "1");
    EXPECT_FALSE(rig.child<CapsuleBar>("keyboardBar").fillVisible());
}

TEST(HUDView, TheCardShowsItsSubtitleOnlyWhenThereIsOne) {
    HUDRig rig;
    rig.show(HUDKind::media("exclamationmark.circle", "No adjustable volume", ""));
    EXPECT_EQ(rig.symbol("cardSymbol"), "exclamationmark.circle");
    EXPECT_EQ(rig.text("title"), "No adjustable volume");
    // An empty subtitle is hidden rather than shown blank.
    EXPECT_FALSE(rig.child<QLabel>("subtitle").isVisible());
    const QRect symbol = rig.geometryIn("cardSymbol");
    const QRect title = rig.geometryIn("title");
    // QRect::right() is inclusive, so left minus right minus 1 is the gap in pixels.
    EXPECT_EQ(title.left() - symbol.right() - 1, 12) << "12 between the symbol and the texts";
    // The card is 64 tall, so its middle is y 32.
    EXPECT_NEAR(symbol.center().y(), 32, 1) << "vertically centred";

    rig.show(HUDKind::media("mic.fill", "Microphone on", "Built-in microphone"));
    EXPECT_EQ(rig.text("subtitle"), "Built-in microphone");
    EXPECT_TRUE(rig.child<QLabel>("subtitle").isVisible());
    // With a subtitle, there is a single pixel between the title and the subtitle.
    EXPECT_EQ(rig.geometryIn("subtitle").top() - rig.geometryIn("title").bottom() - 1, 1);
}

TEST(HUDView, ABurstOfChangesRedrawsOnceWithTheLast) {
    HUDRig rig;
    rig.show(volume(0.2f));
    // Two changes arrive before the event loop turns; the view redraws once, with 0.9.
    rig.hud.model().setKind(volume(0.3f));
    rig.hud.model().setKind(volume(0.9f));
    EXPECT_EQ(rig.text("meterValue"), "20") << "the model announces before it stores";
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.text("meterValue"), "90");
}

TEST(HUDView, LevelChangesEaseOutOnScreen) {
    HUDRig rig;
    rig.show(volume(0.2f));
    auto& bar = rig.child<CapsuleBar>("meterBar");
    const double low = bar.fillRect().height();
    rig.hud.model().setKind(volume(0.8f));
    // refresh() makes the view take up the new level at once, and the bar's fill starts from its
    // old height.
    rig.panel.view().refresh();
    EXPECT_DOUBLE_EQ(bar.fillRect().height(), low) << "the change starts from where the bar was";
    // The old fill is the 0.2 level, well under half of the bar's 138.
    EXPECT_LT(low, 138 * 0.5);
    // The fill ends at exactly 138 times the bar's level.
    ASSERT_TRUE(processUntil([&] { return bar.fillRect().height() == 138 * bar.level(); }, 5));
    EXPECT_NEAR(bar.level(), 0.8, 1e-6);
}

TEST(HUDView, PicturesOfTheThreeLayouts) {
    struct Case {
        const char* file;
        HUDKind kind;
    };
    const Case cases[] = {
        {"hud-card.png", HUDKind::media("playpause.fill", "Play / Pause", "")},
        {"hud-card-subtitle.png", HUDKind::media("mic.slash.fill", "Microphone off", "Built-in microphone")},
        {"hud-keyboard.png", HUDKind::level(EdgeControl::keyboard, 0.625f, false, false, true)},
        {"hud-keyboard-fine.png", HUDKind::level(EdgeControl::keyboard, 0.3f, false, true, true)},
        {"hud-volume.png", volume(0.625f)},
        {"hud-volume-muted.png", volume(0.625f, true)},
        {"hud-brightness-fine.png", HUDKind::level(EdgeControl::brightness, 0.3f, false, true, false)},
    };
    QDir().mkpath(QStringLiteral(SORRELWICK_SNAPSHOT_DIR));
    for (const Case& c : cases) {
        HUDRig rig;
        rig.show(c.kind);
        // Full opacity, then waiting for the fade to end, so the picture is not caught halfway
        // through a fade.
        rig.panel.window().setWindowOpacity(1);
        ASSERT_TRUE(processUntil([&] { return !rig.panel.fading(); }));
        // Rendered at twice the size over a transparent background, as the size check below
        // confirms.
        const QImage image = sorrelwick::testing::render2x(rig.panel.window(), Qt::transparent);
        EXPECT_EQ(image.size(), rig.panel.window().size() * 2);
        // Opaque in the middle (the card), clear in the rounded corners.
        EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 200) << c.file;
        // The pixel (1, 1) falls outside the card's rounded corner, so it stays clear.
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << c.file;
        EXPECT_TRUE(image.save(QStringLiteral(SORRELWICK_SNAPSHOT_DIR "/") + QString::fromLatin1(c.file)));
    }
}
