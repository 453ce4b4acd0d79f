// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QResizeEvent>

namespace sorrelwick {

/// A word-wrapped label that is never cut short: once it knows its width it asks for the full
/// height of its text. (A window sized from its layout otherwise guesses wrapped heights.)
class WrappingLabel final : public QLabel {
public:
    explicit WrappingLabel(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent) {
        setWordWrap(true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        const int needed = heightForWidth(event->size().width());
        if (needed > 0 && needed != minimumHeight()) setMinimumHeight(needed);
    }
};

} // namespace sorrelwick
