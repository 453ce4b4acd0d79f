// SPDX-License-Identifier: GPL-3.0-or-later
// Every text the views show stands out from what is behind it: 4.5 to 1, or 3 to 1 for large text
// and symbols, in the light and the dark appearance. Each view of the walk every other text test
// uses is drawn twice: once on a device that keeps each painted text with its pen, opacity and
// place, once as pixels, from which the ground behind each text is read.

#include "ui/Contrast.h"
#include "EveryView.h"
#include "PaintedTexts.h"
#include "ui/app/AppearancePalette.h"
#include "ui/overlays/Symbols.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace {

/// One text as it was measured.
struct Measured {
    PaintedText text;
    QColor seen;   // its pen over the ground
    QColor ground; // what is behind it
    double ratio;
    double needed;
};

double pixels(const QFont& f) {
    return f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0;
}

/// What a text needs: symbols and large text 3 to 1, other text 4.5 to 1.
double needed(const PaintedText& t) {
    static const QString symbols = Symbols::font(12, QFont::Normal).family();
    const double size = pixels(t.font);
    const bool large = size >= 24 || (size >= 18.66 && t.font.weight() >= QFont::Bold);
    return t.font.family() == symbols || large ? contrast::large : contrast::text;
}

/// The colour most pixels of `area` have: the ground a text is drawn on, since glyphs cover the
/// lesser part of the box around them.
QColor commonest(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    QRgb best = 0;
    int most = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int n = ++counts[p];
            if (n > most) most = n, best = p;
        }
    return QColor::fromRgb(best);
}

/// Every text painted in `root` by an enabled widget, where it can be seen, with its contrast.
std::vector<Measured> measure(QWidget& root) {
    TextCatcher catcher;
    root.render(&catcher);
    const QImage shot = root.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect whole = shot.rect();
    std::vector<Measured> out;
    for (const PaintedText& t : catcher.painted()) {
        QWidget* w = t.widget;
        if (!w || t.text.trimmed().isEmpty() || t.pen.alphaF() == 0) continue;
        if (w != &root && (!root.isAncestorOf(w) || !w->isVisibleTo(&root))) continue;
        // A control that cannot be used is exempt.
        if (!w->isEnabled()) continue;
        QRegion seen = w == &root ? QRegion(root.rect()) : w->visibleRegion();
        seen.translate(w == &root ? QPoint() : w->mapTo(&root, QPoint(0, 0)));
        const QRect box = (t.box.toAlignedRect() & seen.boundingRect()) & whole;
        if (box.width() < 2 || box.height() < 2) continue;
        QColor pen = t.pen;
        pen.setAlphaF(static_cast<float>(pen.alphaF() * t.opacity));
        const QColor ground = commonest(shot, box.adjusted(-2, -2, 2, 2) & whole);
        const QColor shown = contrast::over(pen, ground);
        out.push_back({t, shown, ground, contrast::ratio(shown, ground), needed(t)});
    }
    return out;
}

std::string describe(const Measured& m) {
    std::ostringstream s;
    const QWidget* w = m.text.widget;
    s << "\"" << m.text.text.left(40).toStdString() << "\" in " << (w ? w->metaObject()->className() : "?")
      << " " << (w ? w->objectName().toStdString() : "") << ": " << m.seen.name().toStdString() << " on "
      << m.ground.name().toStdString() << " is " << std::round(m.ratio * 100) / 100 << ":1, needs "
      << m.needed << ":1";
    return s.str();
}

/// The contrasts of a view, and of the pop-ups and menus its controls open.
struct Audit {
    void view(QWidget& root, const QString& state) {
        check(root, state);
        for (QComboBox* box : root.findChildren<QComboBox*>()) {
            if (!box->isVisibleTo(&root) || !box->isEnabled()) continue;
            // Each kind of pop-up once: the same items in another view look the same.
            QStringList items;
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            if (!popups.insert(items.join(QLatin1Char('|'))).second) continue;
            box->showPopup();
            settleViews();
            QWidget* popup = box->view()->window();
            if (popup->isVisible()) check(*popup, state + QStringLiteral(", pop-up of ") + box->objectName());
            box->hidePopup();
            settleViews();
        }
        for (QWidget* w : root.findChildren<QWidget*>()) {
            QMenu* menu = nullptr;
            if (auto* b = qobject_cast<QPushButton*>(w)) menu = b->menu();
            if (auto* b = qobject_cast<QToolButton*>(w)) menu = b->menu();
            if (!menu || !w->isVisibleTo(&root) || !menus.insert(menu->title() + w->objectName()).second)
                continue;
            menu->popup(QPoint(0, 0));
            settleViews();
            check(*menu, state + QStringLiteral(", menu of ") + w->objectName());
            menu->hide();
            settleViews();
        }
    }

    void check(QWidget& root, const QString& state) {
        for (const Measured& m : measure(root)) {
            ++measured;
            if (m.ratio + 1e-6 < m.needed) failures.insert(state.toStdString() + ": " + describe(m));
        }
    }

    std::set<QString> popups, menus;
    std::set<std::string> failures;
    int measured = 0;
};

/// A view with one text in a chosen colour and place.
struct OneText {
    explicit OneText(QColor text, QColor ground = Qt::white, int pixelSize = 13) : label(&frame) {
        QPalette p = frame.palette();
        p.setColor(QPalette::Window, ground);
        frame.setPalette(p);
        frame.setAutoFillBackground(true);
        frame.resize(200, 80);
        QFont f = label.font();
        f.setPixelSize(pixelSize);
        label.setFont(f);
        label.setText(QStringLiteral("Nothing yet"));
        QPalette lp = label.palette();
        lp.setColor(QPalette::WindowText, text);
        label.setPalette(lp);
        label.move(40, 30);
        label.adjustSize();
        frame.show();
        settleViews();
    }
    QWidget frame;
    QLabel label;
};

} // namespace

TEST(Contrast, RatiosAreWcagsAndReadableShadesKeepTheirHue) {
    EXPECT_NEAR(contrast::ratio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(contrast::ratio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(contrast::ratio(Qt::white, Qt::white), 1.0, 1e-9);
    EXPECT_EQ(contrast::over(QColor(0, 0, 0, 0), Qt::white), QColor(Qt::white));
    EXPECT_EQ(contrast::over(QColor(0, 0, 0, 255), Qt::white), QColor(Qt::black));

    struct Case {
        QColor accent, ground;
        double needed;
    };
    const QColor light(0xec, 0xec, 0xec), dark(0x2b, 0x2b, 0x2d);
    for (const Case& c : {Case{QColor::fromRgbF(0.35f, 0.90f, 0.82f), light, 4.5}, // keyboard, pale
                          Case{QColor::fromRgbF(0.62f, 0.40f, 0.98f), light, 4.5}, // media
                          Case{QColor(255, 149, 0), light, 4.5},                   // warning orange
                          Case{QColor::fromRgbF(0.25f, 0.55f, 1.0f), dark, 4.5},   // volume, dark
                          Case{QColor(52, 199, 89), Qt::white, 3.0}}) {
        const QColor shade = contrast::readable(c.accent, c.ground, c.needed);
        EXPECT_GE(contrast::ratio(shade, c.ground), c.needed) << c.accent.name().toStdString();
        EXPECT_LT(contrast::ratio(shade, c.ground), c.needed + 0.15) << "no further than needed";
        EXPECT_NEAR(shade.hslHueF(), c.accent.hslHueF(), 0.02) << c.accent.name().toStdString();
    }
    // An accent that already stands out is left as it is.
    EXPECT_EQ(contrast::readable(QColor(0x0a, 0x64, 0xd6), Qt::white), QColor(0x0a, 0x64, 0xd6));
}

TEST(Contrast, TheMeasureReadsEachTextsPenAgainstThePixelsAroundIt) {
    struct Case {
        QColor text, ground;
        int pixelSize;
        bool passes;
    };
    for (const Case& c : {Case{QColor(0x59, 0x59, 0x59), Qt::white, 13, true},
                          Case{QColor(0x99, 0x99, 0x99), Qt::white, 13, false},
                          Case{QColor(0x88, 0x88, 0x88), Qt::white, 24, true}, // large: 3 to 1
                          Case{QColor(0x33, 0x33, 0x33), QColor(0x40, 0x40, 0x40), 13, false},
                          Case{QColor(0, 0, 0, 60), Qt::white, 13, false}}) { // faint by its alpha
        OneText view(c.text, c.ground, c.pixelSize);
        const std::vector<Measured> found = measure(view.frame);
        ASSERT_EQ(found.size(), 1u);
        const Measured& m = found.front();
        EXPECT_EQ(m.ground, c.ground) << "the ground is read from around the text";
        EXPECT_TRUE(QRectF(view.label.geometry()).intersects(m.text.box)) << "in the frame's coordinates";
        EXPECT_EQ(m.ratio >= m.needed, c.passes) << describe(m);
    }
    // A control that cannot be used is not measured.
    OneText off(QColor(0xcc, 0xcc, 0xcc));
    off.label.setEnabled(false);
    EXPECT_TRUE(measure(off.frame).empty());
}

TEST(Contrast, EveryShownTextStandsOutInTheLightAndTheDarkAppearance) {
    const QPalette original = QApplication::palette();
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        SCOPED_TRACE(std::string(mode.label()));
        AppearancePalette::apply(mode);
        ViewRig rig;
        Audit audit;
        everyView(rig, [&audit](QWidget& view, const QString& state) { audit.view(view, state); });
        EXPECT_GT(audit.measured, 1000) << "the walk measured the views' texts";
        EXPECT_GT(audit.popups.size(), 3u) << "and opened their pop-ups";
        std::string all;
        for (const std::string& f : audit.failures)
            all += "\n  " + f;
        EXPECT_TRUE(audit.failures.empty()) << audit.failures.size() << " texts too faint:" << all;
    }
    QApplication::setPalette(original);
}
