// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/ZoneInfo.h"
#include "ui/settings/ClickableWidget.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorrelwick {

/// One clickable zone of the pad editor: a rounded tile tinted in its zone's colour when the zone
/// is on, faint with a dashed outline when it is off, ringed when it is the selection, with the
/// focus ring inside that while it has keyboard focus.
class ZoneTile final : public ClickableWidget {
public:
    /// Wide: icon and text, and a second line. Small: the icon alone. Regular: the corners' marks,
    /// else one larger icon.
    enum class Layout { regular, wide, small };
    enum class Border { none, dashed, ring };

    /// One line of the content, top to bottom: a symbol and a text, either of which may be empty.
    /// A corner's mark rows carry their label as the text.
    struct Line {
        std::string symbol;
        QString text;
        double opacity = 1.0;
        int symbolSize = 0;
        int textSize = 0;
        QFont::Weight textWeight = QFont::Normal;
        /// How far the text may shrink to fit before it is cut.
        double minimumScale = 1.0;
        friend bool operator==(const Line&, const Line&) = default;
    };

    static constexpr double radius = 11;

    /// `frame` is in the pad's coordinates and may fall on half points; the widget covers it and
    /// draws the tile exactly there.
    ZoneTile(QRectF frame, Layout layout, std::optional<QString> caption, std::function<void()> tap,
             QWidget* parent = nullptr);

    /// What the tile shows; set at every redraw of the pad.
    void setState(ZoneInfo info, bool selected);

    const ZoneInfo& info() const { return info_; }
    bool selected() const { return selected_; }
    bool isCurrent() const override { return selected_; }
    Layout layout() const { return layout_; }
    QRectF frame() const { return frame_; }

    double fillOpacity() const;
    Border borderKind() const;
    /// The colour of the content's icons and texts: the zone's when it is on, else secondary.
    QColor foreground() const;
    /// What the content is drawn on: the tile's fill over the pad's.
    QColor ground() const;
    /// The foreground as drawn at `opacity`: faded toward the ground, yet never below 4.5 to 1
    /// over it, so a pale zone colour (the keyboard light's) still reads on its own tint.
    QColor ink(double opacity = 1.0) const;
    /// The colour of the outline: the zone's colour for the ring, faint secondary for the dashes.
    QColor borderColor() const;
    std::vector<Line> lines() const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool hits(QPointF point) const override;

private:
    /// The tile's rounded shape in this widget's coordinates.
    QRectF shape() const;

    QRectF frame_;
    Layout layout_;
    std::optional<QString> caption_;
    ZoneInfo info_;
    bool selected_ = false;
};

} // namespace sorrelwick
