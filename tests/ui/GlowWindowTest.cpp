// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/overlays/GlowWindow.h"

#include "QtWait.h"
#include "core/VirtualScheduler.h"
#include "overlays/EdgeGlow.h"
#include "platform/qt/QtScreens.h"
#include "platform/qt/ScreenSpace.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

using namespace sorrelwick;
using sorrelwick::testing::processUntil;

namespace {

// Drives EdgeGlow into a real GlowWindow on the real screens with a virtual scheduler. The
// destructor hides the window so it does not stay up into later tests.
struct GlowRig {
    ~GlowRig() { surface.window().hide(); }

    // Renders into an image filled with transparent, so any pixel the glow does not paint keeps
    // alpha 0, which the checks below rely on.
    QImage picture() {
        QWidget& w = surface.window();
        QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    VirtualScheduler scheduler{1};
    QtScreens screens;
    GlowWindow surface;
    EdgeGlow glow{surface, screens, scheduler};
};

// At least partly opaque, and blue stronger than red by more than 40.
bool bluish(QRgb c) {
    return qAlpha(c) > 100 && qBlue(c) > qRed(c) + 40;
}

} // namespace

TEST(GlowWindow, ASlideOnTheRightEdgeLightsItAtTheFingersHeight) {
    GlowRig rig;
    rig.glow.track(PadEdge::right, 0.25f, EdgeGlow::volume);
    QWidget& w = rig.surface.window();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A 110-wide strip on the primary screen's right edge at full height. QRect::right() is
    // inclusive, so on a 1440-wide screen from x 0 it is 1439 and the strip starts at 1330.
    EXPECT_EQ(w.geometry(), QRect(screen.right() + 1 - 110, screen.top(), 110, screen.height()));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowTransparentForInput));
    // Waits for the fade-in to finish so the opacity and the picture are at full strength.
    ASSERT_TRUE(processUntil([&] { return !rig.surface.animating(); }));
    EXPECT_DOUBLE_EQ(rig.surface.opacity(), 1);

    const QImage image = rig.picture();
    // The 0.25 level is measured from the bottom, so on a 900-tall screen the finger is at y 675.
    const int finger = screen.height() - screen.height() / 4; // a quarter up from the bottom
    // x 108 is 2 pixels in from the strip's right edge, where the bright line runs.
    const QRgb line = image.pixel(108, finger);
    EXPECT_TRUE(bluish(line)) << std::hex << line;
    EXPECT_GT(qAlpha(line), 230) << "the bright line over the glow";
    EXPECT_TRUE(bluish(image.pixel(80, finger))) << "the soft glow spreads inwards";
    EXPECT_LT(qAlpha(image.pixel(1, finger)), 10) << "the glow is half an ellipse 110 wide";
    // 172 above the finger lies outside a glow 340 tall (170 each way); 160 above is still inside.
    EXPECT_EQ(qAlpha(image.pixel(108, finger - 172)), 0) << "and 340 tall";
    EXPECT_GT(qAlpha(image.pixel(108, finger - 160)), 0);
    QDir().mkpath(QStringLiteral(SORRELWICK_SNAPSHOT_DIR));
    image.save(QStringLiteral(SORRELWICK_SNAPSHOT_DIR "/glow-right.png"));
}

TEST(GlowWindow, ACornerShowsAQuarterOfTheGlowWithoutTheLine) {
    GlowRig rig;
    rig.glow.pulse(GlowSpot::corner(Corner::topLeft), EdgeGlow::corner, std::nullopt, 0.6);
    QWidget& w = rig.surface.window();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(w.geometry(), QRect(screen.topLeft(), QSize(300, 300)));
    EXPECT_TRUE(rig.surface.animating()) << "the flash runs";
    rig.surface.fadeTo(1, 0); // hold the flash at full strength for a picture
    const QImage image = rig.picture();
    const QRgb corner = image.pixel(1, 1);
    EXPECT_GT(qAlpha(corner), 180);
    EXPECT_GT(qRed(corner), qBlue(corner) + 60);
    // The pixel (299, 299) is about 423 from the top-left corner, outside a radius of 300.
    EXPECT_EQ(qAlpha(image.pixel(299, 299)), 0) << "a quarter circle of radius 300";
    image.save(QStringLiteral(SORRELWICK_SNAPSHOT_DIR "/glow-corner.png"));

    rig.glow.hideNow();
    EXPECT_FALSE(w.isVisible());
}

TEST(GlowWindow, AfterAFlashTheLayersRestAtZero) {
    GlowRig rig;
    rig.glow.pulse(GlowSpot::edge(PadEdge::bottom), EdgeGlow::media, 0.3f, 0.6);
    EXPECT_TRUE(rig.surface.animating());
    // With its animations removed, the flash's surface rests at opacity 0.
    rig.surface.removeAllAnimations();
    EXPECT_FALSE(rig.surface.animating());
    EXPECT_EQ(rig.surface.opacity(), 0);
}
