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
        fitHeight(*this, event->size().width());
    }

public:
    /// Makes `label`'s minimum height what its text needs at `width`, taller or shorter.
    static void fitHeight(QLabel& label, int width) {
        const int was = label.minimumHeight();
        // A label never reports less than its minimum: without it, a wider label could not shrink.
        label.setMinimumHeight(0);
        const int needed = label.heightForWidth(width);
        label.setMinimumHeight(needed > 0 ? needed : was);
    }
};

} // namespace sorrelwick
