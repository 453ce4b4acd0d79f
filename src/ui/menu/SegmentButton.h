// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

namespace sorrelwick {

/// One segment of a segmented picker, drawn from the palette at paint time: the chosen one
/// filled with the highlight colour, the others plain, so the choice reads at a glance in a light
/// and a dark theme alike.
class SegmentButton final : public QPushButton {
public:
    /// Where the segment sits in its row: only the row's outer corners are rounded.
    enum class Place { only, first, middle, last };

    explicit SegmentButton(const QString& text, QWidget* parent = nullptr);
    void setPlace(Place place);

    /// The chosen segment's fill and text colours, and an unchosen one's fill, for `palette`.
    static QColor chosenFill(const QPalette& palette);
    static QColor chosenText(const QPalette& palette);
    static QColor plainFill(const QPalette& palette);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Place place_ = Place::only;
};

} // namespace sorrelwick
