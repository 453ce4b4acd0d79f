// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pictures of widgets for a person to look at, saved under the build's snapshot folder.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace sorrelwick::testing {

/// `w` and its children drawn at twice their size on `fill`.
inline QImage render2x(QWidget& w, const QColor& fill) {
    QImage image(w.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(fill);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

/// On the widget's window colour, as it shows on the screen.
inline QImage render2x(QWidget& w) {
    return render2x(w, w.palette().color(QPalette::Window));
}

inline void saveSnapshot(QWidget& w, const QString& file) {
    QDir().mkpath(QStringLiteral(SORRELWICK_SNAPSHOT_DIR));
    EXPECT_TRUE(render2x(w).save(QStringLiteral(SORRELWICK_SNAPSHOT_DIR "/") + file));
}

inline void saveSnapshot(QWidget& w, const char* file) {
    saveSnapshot(w, QString::fromLatin1(file));
}

} // namespace sorrelwick::testing
