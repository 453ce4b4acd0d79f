// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFontMetricsF>
#include <QLabel>
#include <QResizeEvent>
#include <QtMath>

namespace sorrelwick {

/// A label kept to one line: given less width than its text needs, it ends in "…" instead of
/// widening its row or being cut mid-letter. `text()` is what shows; `fullText()` what was set.
class OneLineLabel final : public QLabel {
public:
    explicit OneLineLabel(const QString& text, QWidget* parent = nullptr) : QLabel(parent), full_(text) {
        QLabel::setText(text);
    }

    const QString& fullText() const { return full_; }

    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        // Rounded up: eliding measures in fractions, and a width a fraction short would cut the text.
        const int needed = qCeil(QFontMetricsF(font()).horizontalAdvance(full_));
        return {needed + m.left() + m.right(), QLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, contentsRect().width());
        if (shown != text()) QLabel::setText(shown);
    }

private:
    QString full_;
};

} // namespace sorrelwick
