// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/Binding.h"
#include "settings/PadZone.h"
#include "ui/RedrawOnChange.h"
#include "ui/settings/ZoneTile.h"

#include <QPainterPath>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

namespace sorrelwick {

class Preferences;

/// The drawn trackpad of the Gestures tab: a rounded pad with one clickable tile per zone, placed
/// where that gesture is made on the real trackpad. Clicking a tile selects its zone. The pad is
/// one stop of Tab, the selected tile; the arrow keys select the next tile that way and take the
/// focus there.
class PadEditor final : public QWidget {
public:
    static constexpr int padWidth = 430;
    static constexpr int padHeight = 269;
    static constexpr double radius = 22;
    /// Of the primary colour, the pad's fill.
    static constexpr double fillOpacity = 0.05;

    /// Where one tile sits on the pad, in points from its top-left corner.
    struct Place {
        PadZone zone;
        double x, y, width, height;
        ZoneTile::Layout layout;
        const char* caption; // nullptr: none
    };
    /// The thirteen tiles in drawing order.
    static const std::array<Place, 13>& places();

    PadEditor(Preferences& prefs, Binding<PadZone> selection, QWidget* parent = nullptr);
    ~PadEditor() override;

    /// The pad's outline.
    QPainterPath frame() const;
    /// In drawing order.
    const std::vector<ZoneTile*>& tiles() const { return tiles_; }
    ZoneTile* tile(PadZone zone) const;
    /// The zone of the tile an arrow key moves to from `from`'s: the nearest one wholly that way,
    /// preferring tiles level with it; none at the pad's edge.
    static std::optional<PadZone> neighbour(PadZone from, Qt::Key arrow);

    /// Shows the current map and selection; runs after every change of the settings.
    void redraw();

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Preferences& prefs_;
    Binding<PadZone> selection_;
    std::vector<ZoneTile*> tiles_;
    std::optional<RedrawOnChange> redraw_;
};

} // namespace sorrelwick
