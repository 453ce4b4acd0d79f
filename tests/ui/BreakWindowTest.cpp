// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/overlays/BreakWindow.h"

#include "core/VirtualScheduler.h"
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "overlays/EyeBreak.h"
#include "platform/MemoryDefaultsStore.h"
#include "platform/fake/FakeIdleTime.h"
#include "platform/qt/QtScreens.h"
#include "platform/qt/ScreenSpace.h"
#include "ui/app/MenuBarIcon.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace sorrelwick;

namespace {

/// Two screens side by side; the second one is the main screen.
struct TwoScreens final : Screens {
    // The mouse point lies on the left screen while the main screen is the right one, so the first
    // test's expectation that the right window carries the controls separates following the main
    // screen from following the mouse.
    std::vector<ScreenInfo> screens() override { return {left, right}; }
    std::optional<ScreenInfo> mainScreen() override { return right; }
    Point mouseLocation() override { return {10, 10}; }
    // Each screen has a full frame and a second rect 25 rows shorter; the tests expect the windows
    // to cover the whole frame.
    ScreenInfo left{Rect(0, 0, 800, 600), Rect(0, 0, 800, 575)};
    ScreenInfo right{Rect(800, 0, 640, 480), Rect(800, 0, 640, 455)};
};

struct BreakRig {
    // The windows are attached before any break begins, so `begin` in a test finds them ready to
    // show.
    BreakRig() {
        windows.attach(eye);
        // With grabbing off the windows are built without a picture of the desktop, which the
        // dim-only alpha check further down depends on.
        windows.setGrabScreens(false);
        prefs.setEyeBreaks(true);
    }
    ~BreakRig() {
        // Ends any break still running and advances the virtual clock by one so the work that
        // ending schedules runs while every member still exists.
        eye.end();
        scheduler.advance(1);
    }

    // Sorting by x puts the window on the left screen (x 0) first and the one on the right screen
    // (x 800) second, whatever order Qt lists its top-level widgets in.
    std::vector<BreakWindow*> shown() const {
        std::vector<BreakWindow*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = dynamic_cast<BreakWindow*>(w); b && b->isVisible()) out.push_back(b);
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        return out;
    }
    BreakWindow& mainWindow() {
        for (BreakWindow* w : shown())
            if (w->view().showsControls()) return *w;
        // Throwing instead of returning null turns a missing main window into a failed test, not a
        // crash.
        throw std::runtime_error("no break window with controls");
    }
    QString text(const char* name) {
        auto* label = mainWindow().findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

    VirtualScheduler scheduler{10};
    MemoryDefaultsStore store;
    NoPreferencesEffects effects;
    Preferences prefs{store, effects};
    FakeIdleTime idle{0.0};
    TwoScreens screens;
    BreakWindows windows;
    // Members are built in declaration order, so `eye` is declared last: it holds all the parts
    // declared above it.
    EyeBreak eye{EyeBreak::Ports{prefs, idle, scheduler, screens, windows}};
};

} // namespace

TEST(BreakWindow, OneWindowPerScreenAndTheTextsOnTheMainOne) {
    BreakRig rig;
    // A 90-second break reads "1:30" on the countdown.
    rig.eye.begin(90);
    const auto windows = rig.shown();
    ASSERT_EQ(windows.size(), 2u);
    const ScreenSpace space = ScreenSpace::current();
    EXPECT_EQ(windows[0]->geometry(), space.toQt(rig.screens.left.frame));
    EXPECT_EQ(windows[1]->geometry(), space.toQt(rig.screens.right.frame));
    EXPECT_FALSE(windows[0]->view().showsControls());
    EXPECT_TRUE(windows[0]->findChildren<QLabel*>().isEmpty()) << "the other screens are only dimmed";
    EXPECT_TRUE(windows[0]->findChildren<QPushButton*>().isEmpty());
    EXPECT_TRUE(windows[1]->view().showsControls());

    EXPECT_EQ(rig.text("headline"), "Rest your eyes");
    EXPECT_EQ(rig.text("advice"), "Look at something far away and blink a few times.");
    EXPECT_EQ(rig.text("countdown"), "1:30");
    EXPECT_EQ(rig.text("hint"),
              QString::fromUtf8("Esc also skips. Change how often in Sorrelwick › Settings › Eye care."));
    auto* skip = rig.mainWindow().findChild<QPushButton*>(QStringLiteral("skip"));
    auto* snooze = rig.mainWindow().findChild<QPushButton*>(QStringLiteral("snooze"));
    ASSERT_TRUE(skip && snooze);
    EXPECT_EQ(skip->text(), "Skip");
    EXPECT_EQ(snooze->text(), "5 more minutes");
    QDir().mkpath(QStringLiteral(SORRELWICK_SNAPSHOT_DIR));
    // The snapshot is written for looking at by eye; nothing compares it.
    rig.mainWindow().grab().save(QStringLiteral(SORRELWICK_SNAPSHOT_DIR "/break-window.png"));

    // The scheduler counts seconds: 90 − 31 = 59, shown without minutes once under a minute; 14
    // more gives 45. Processing events lets the label take the new text.
    rig.scheduler.advance(31);
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.text("countdown"), "59");
    rig.scheduler.advance(14);
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.text("countdown"), "45");
}

TEST(BreakWindow, SkipEndsTheBreakAndTheWindowsLeaveAfterTheirFade) {
    BreakRig rig;
    rig.eye.begin(60);
    auto* skip = rig.mainWindow().findChild<QPushButton*>(QStringLiteral("skip"));
    ASSERT_NE(skip, nullptr);
    // A click ends the break at once and sets the worked time to 0, but both windows stay until
    // their fade has run.
    QTest::mouseClick(skip, Qt::LeftButton);
    EXPECT_FALSE(rig.eye.isOnBreak());
    EXPECT_EQ(rig.eye.worked(), 0);
    EXPECT_EQ(rig.shown().size(), 2u) << "still fading out";
    rig.scheduler.advance(EyeBreak::fadeOut);
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.shown().empty());
}

TEST(BreakWindow, FiveMoreMinutesSnoozes) {
    BreakRig rig;
    rig.eye.begin(60);
    QTest::mouseClick(rig.mainWindow().findChild<QPushButton*>(QStringLiteral("snooze")), Qt::LeftButton);
    EXPECT_FALSE(rig.eye.isOnBreak());
    // Snoozing leaves the worked time 300 seconds short of the interval, the five minutes the
    // button names.
    EXPECT_EQ(rig.eye.worked(), rig.eye.interval() - 300);
}

TEST(BreakWindow, EscEndsTheBreak) {
    BreakRig rig;
    rig.eye.begin(60);
    // Three seconds into the break, Esc still resets the worked time to 0.
    rig.scheduler.advance(3);
    QTest::keyClick(&rig.mainWindow(), Qt::Key_Escape);
    EXPECT_FALSE(rig.eye.isOnBreak());
    EXPECT_EQ(rig.eye.worked(), 0);
}

TEST(BreakWindow, DimmedOverABlurredPictureOrDimmedOnly) {
    QImage screen(600, 400, QImage::Format_RGB32);
    screen.fill(Qt::white);
    // Every even row is painted black over white, a pattern any blur must turn grey.
    for (int y = 0; y < 400; y += 2)
        for (int x = 0; x < 600; ++x)
            screen.setPixel(x, y, qRgb(0, 0, 0));
    const QImage blurred = BreakView::blurred(screen);
    ASSERT_FALSE(blurred.isNull());
    EXPECT_LT(blurred.width(), 60) << "small enough that scaling it up blurs it";
    // Alternating black and white rows average to grey: the stripes cannot be read any more.
    const QColor middle = blurred.pixelColor(blurred.width() / 2, blurred.height() / 2);
    EXPECT_NEAR(middle.red(), 128, 30);
    // An empty screenshot gives an empty result rather than a picture.
    EXPECT_TRUE(BreakView::blurred(QImage()).isNull());

    BreakRig rig;
    rig.eye.begin(60);
    QWidget& window = rig.mainWindow();
    // A transparent ground makes the alpha read at (2, 2) come only from what the window paints;
    // 172 of 255 is about two thirds opaque.
    QImage shot(window.size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::transparent);
    window.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_NEAR(qAlpha(shot.pixel(2, 2)), 172, 2) << "the dark material and the dim without a picture";
}

namespace {

/// The most contrasting pixel inside `area` against its top-left pixel (the ground under a text).
double textContrast(const QImage& shot, const QRect& area) {
    const QColor ground = shot.pixelColor(area.topLeft());
    // Starts at 1, the ratio of a colour to itself, so an area of a single colour returns 1.
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, MenuBarIcon::contrast(shot.pixelColor(x, y), ground));
    return best;
}

} // namespace

TEST(BreakWindow, EveryTextReadsOverALightOrADarkDesktopAndTheButtonsAreLarge) {
    BreakRig rig;
    rig.eye.begin(45);
    // White, black and mid-grey desktops cover both ends and the middle of what the view may be
    // drawn over.
    for (QRgb desktop : {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(128, 128, 128)}) {
        QImage picture(100, 70, QImage::Format_RGB32);
        picture.fill(desktop);
        BreakView view(rig.eye, true, picture);
        view.resize(1000, 700);
        view.show();
        QCoreApplication::processEvents();
        QImage shot(view.size(), QImage::Format_RGB32);
        view.render(&shot);
        for (const char* name : {"headline", "advice", "countdown", "hint"}) {
            auto* label = view.findChild<QLabel*>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr) << name;
            // The label's own origin is mapped into the view so the area matches the pixels of the
            // view's shot.
            const QRect area(label->mapTo(&view, QPoint()), label->size());
            EXPECT_GE(textContrast(shot, area), 4.5)
                << name << " over " << QColor(desktop).name().toStdString();
        }
    }

    QWidget& window = rig.mainWindow();
    for (const char* name : {"skip", "snooze"}) {
        auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        const int text = button->fontMetrics().horizontalAdvance(button->text());
        EXPECT_GE(button->height(), 40) << name << ": a large control";
        // The margin is the room left on each side of the title: a 200-wide button with a 120-wide
        // title gives 40.
        EXPECT_GE((button->width() - text) / 2, 20) << name << ": room beside its title";
        EXPECT_GE(button->font().pixelSize(), 16) << name;
    }
}
