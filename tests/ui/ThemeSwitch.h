// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/app/AppearancePalette.h"
#include "ui/app/MenuBarIcon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace sorrelwick::testing {

/// The colour a text widget draws its text in: a link's from the colour written into it, a
/// label's from its foreground role, a button's from its button text.
inline QColor drawnColor(const QWidget& w) {
    if (auto* l = qobject_cast<const QLabel*>(&w)) {
        static const QRegularExpression css(QStringLiteral("color:\\s*(#[0-9a-fA-F]{6})"));
        if (const auto m = css.match(l->text()); m.hasMatch()) return QColor(m.captured(1));
        return l->palette().color(l->foregroundRole());
    }
    return w.palette().color(QPalette::ButtonText);
}

inline bool hasText(const QWidget& w) {
    if (auto* l = qobject_cast<const QLabel*>(&w)) return !l->text().isEmpty();
    if (auto* b = qobject_cast<const QAbstractButton*>(&w)) return !b->text().isEmpty();
    return false;
}

/// Every text shown in `root`, with the colour it is drawn in.
inline std::map<const QWidget*, QColor> textColors(const QWidget& root) {
    std::map<const QWidget*, QColor> out;
    for (const QWidget* w : root.findChildren<const QWidget*>())
        if (hasText(*w) && w->isVisibleTo(&root)) out[w] = drawnColor(*w);
    return out;
}

inline std::string describe(const QWidget& w) {
    std::string name = w.objectName().toStdString();
    if (auto* l = qobject_cast<const QLabel*>(&w))
        return name + " \"" + l->text().left(40).toStdString() + "\"";
    if (auto* b = qobject_cast<const QAbstractButton*>(&w))
        return name + " [" + b->text().toStdString() + "]";
    return name;
}

/// Switches from the light to the dark appearance with `root` open: every text drawn in a colour
/// of the palette takes the dark palette's at once and stays readable on the window (3:1 and
/// more); only the accent colours in `fixed` (status green, warning orange) stay as they are.
inline void expectEveryTextFollowsTheDarkAppearance(const QWidget& root, const std::set<QRgb>& fixed) {
    const auto before = textColors(root);
    ASSERT_FALSE(before.empty());
    AppearancePalette::apply(AppearanceMode::dark);
    QCoreApplication::processEvents();
    const QColor window = AppearancePalette::dark().color(QPalette::Window);
    int checked = 0;
    for (const auto& [w, was] : before) {
        if (fixed.count(was.rgb())) continue;
        const QColor now = drawnColor(*w);
        EXPECT_NE(now, was) << describe(*w) << " kept the light theme's "
                            << was.name(QColor::HexArgb).toStdString();
        QColor seen = now;
        const double a = now.alphaF();
        seen.setRgbF(static_cast<float>(now.redF() * a + window.redF() * (1 - a)),
                     static_cast<float>(now.greenF() * a + window.greenF() * (1 - a)),
                     static_cast<float>(now.blueF() * a + window.blueF() * (1 - a)));
        if (w->isEnabled()) {
            EXPECT_GE(MenuBarIcon::contrast(seen, window), 3.0)
                << describe(*w) << " in " << now.name(QColor::HexArgb).toStdString();
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

} // namespace sorrelwick::testing
