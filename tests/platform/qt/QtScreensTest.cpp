// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtScreens.h"
#include "platform/qt/ScreenSpace.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace sorrelwick;

TEST(ScreenSpace, FlipsBetweenTopLeftAndBottomLeftOrigins) {
    struct Case {
        const char* name;
        QRect primary;
        QRect qt;
        Rect domain;
    };
    const Case cases[] = {
        {"the primary itself", QRect(0, 0, 1440, 900), QRect(0, 0, 1440, 900), Rect(0, 0, 1440, 900)},
        {"a panel at the top", QRect(0, 0, 1440, 900), QRect(0, 0, 1440, 25), Rect(0, 875, 1440, 25)},
        {"a window near the bottom", QRect(0, 0, 1440, 900), QRect(100, 800, 64, 80), Rect(100, 20, 64, 80)},
        {"a taller screen to the right", QRect(0, 0, 1440, 900), QRect(1440, -180, 1920, 1080),
         Rect(1440, 0, 1920, 1080)},
        {"a screen below the primary", QRect(0, 0, 1440, 900), QRect(0, 900, 1280, 800),
         Rect(0, -800, 1280, 800)},
        {"a primary not at the desktop's origin", QRect(1920, 0, 1440, 900), QRect(0, 0, 1920, 1080),
         Rect(-1920, -180, 1920, 1080)},
    };
    for (const Case& c : cases) {
        // x moves by the primary's left edge: with the primary at 1920, a screen at x 0 lands at
        // -1920, and its y is 900 - 1080 = -180.
        const ScreenSpace space(c.primary);
        EXPECT_EQ(space.toDomain(c.qt), c.domain) << c.name;
        EXPECT_EQ(space.toQt(c.domain), c.qt) << c.name;
    }
}

// Row 0 maps to 900 and row 899 to 1, one more than the rectangle formula gives, and the
// mouseInRect checks require both edge rows to count as inside the primary's frame.
TEST(ScreenSpace, APointerRowReadsFromTheTop) {
    const ScreenSpace space(QRect(0, 0, 1440, 900));
    EXPECT_EQ(space.pointerToDomain(QPoint(5, 0)), (Point{5, 900}));
    EXPECT_EQ(space.pointerToDomain(QPoint(5, 899)), (Point{5, 1}));
    EXPECT_TRUE(mouseInRect(space.pointerToDomain(QPoint(5, 0)), Rect(0, 0, 1440, 900)));
    EXPECT_TRUE(mouseInRect(space.pointerToDomain(QPoint(5, 899)), Rect(0, 0, 1440, 900)));
}

TEST(ScreenSpace, WithinAWindowTheLayersTurnUpsideDown) {
    // With a height of 900, the flipped y is 900 - (10 + 40) = 850; width and height stay the
    // same.
    const QRectF r = ScreenSpace::flipWithin(Rect(0, 10, 110, 40), 900);
    EXPECT_EQ(r, QRectF(0, 850, 110, 40));
}

// The primary comes first, with its origin at 0,0 in domain coordinates, and its visible frame
// must lie inside that frame.
TEST(QtScreens, PrimaryFirstInTheDomainsCoordinatesWithThePointer) {
    QtScreens screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    const auto list = screens.screens();
    ASSERT_EQ(list.size(), static_cast<std::size_t>(QGuiApplication::screens().size()));
    const QRect g = primary->geometry();
    EXPECT_EQ(list[0].frame, Rect(0, 0, g.width(), g.height()));
    const Rect v = list[0].visibleFrame;
    EXPECT_TRUE(v.minX() >= 0 && v.minY() >= 0 && v.maxX() <= g.width() && v.maxY() <= g.height());
    ASSERT_TRUE(screens.mainScreen().has_value());
    EXPECT_EQ(*screens.mainScreen(), list[0]);

    QCursor::setPos(primary, QPoint(g.x() + 30, g.y()));
    // If setPos has no effect on this platform, the pointer checks are skipped instead of failed.
    if (QCursor::pos() != QPoint(g.x() + 30, g.y())) GTEST_SKIP() << "this platform cannot move the pointer";
    // The primary's top row reads as y equal to the primary's height, the same mapping as
    // pointerToDomain row 0.
    EXPECT_EQ(screens.mouseLocation(), (Point{30, static_cast<double>(g.height())}));
    EXPECT_EQ(screenUnderPointer(screens), list[0]);
}
