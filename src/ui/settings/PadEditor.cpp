// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/PadEditor.h"

#include "model/Preferences.h"
#include "settings/ZoneModel.h"
#include "ui/menu/MenuStyle.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace sorrelwick {

// The table is built once, on the first call, and its order is the order of tiles_: the
// constructor makes one tile per entry in this order, and tile(), keyPressEvent and redraw match
// tiles_[i] to places()[i]. The tiles fit the 430 by 269 pad with an 8-point margin. The right
// corners' x of 352 is 430 − 8 − 70, and the bottom row's y of 211 is 269 − 8 − 50. The finger
// tile (y 106.5, height 56) and the side swipe tiles (y 102.5, height 64) are all centred at y
// 134.5, half the pad's height.
const std::array<PadEditor::Place, 13>& PadEditor::places() {
    using L = ZoneTile::Layout;
    static const std::array<Place, 13> table{{
        {PadZone::corner(Corner::topLeft), 8, 8, 70, 50, L::regular, nullptr},
        {PadZone::corner(Corner::topRight), 352, 8, 70, 50, L::regular, nullptr},
        {PadZone::corner(Corner::bottomLeft), 8, 211, 70, 50, L::regular, nullptr},
        {PadZone::corner(Corner::bottomRight), 352, 211, 70, 50, L::regular, nullptr},
        {PadZone::top(), 82, 8, 266, 50, L::wide, nullptr},
        {PadZone::bottom(), 82, 211, 266, 50, L::wide, nullptr},
        {PadZone::left(), 8, 62, 46, 145, L::regular, nullptr},
        {PadZone::right(), 376, 62, 46, 145, L::regular, nullptr},
        {PadZone::fingers(), 130, 106.5, 170, 56, L::wide, "Three-finger tap"},
        {PadZone::swipeIn(PadEdge::left), 58, 102.5, 40, 64, L::small, nullptr},
        {PadZone::swipeIn(PadEdge::right), 332, 102.5, 40, 64, L::small, nullptr},
        {PadZone::swipeIn(PadEdge::top), 160, 62, 110, 34, L::small, nullptr},
        {PadZone::swipeIn(PadEdge::bottom), 160, 173, 110, 34, L::small, nullptr},
    }};
    return table;
}

PadEditor::PadEditor(Preferences& prefs, Binding<PadZone> selection, QWidget* parent)
    : QWidget(parent), prefs_(prefs), selection_(std::move(selection)) {
    setFixedSize(padWidth, padHeight);
    for (const Place& place : places()) {
        std::optional<QString> caption;
        if (place.caption) caption = QString::fromUtf8(place.caption);
        const PadZone zone = place.zone;
        // Each tile's click stores its zone through the selection binding and then redraws every
        // tile, so the old selection loses its mark at once. The zone is captured by value.
        auto* tile = new ZoneTile(
            QRectF(place.x, place.y, place.width, place.height), place.layout, std::move(caption),
            [this, zone] {
                selection_.set(zone);
                redraw();
            },
            this);
        tile->setObjectName(QString::fromStdString(zone.name()));
        tiles_.push_back(tile);
    }
    // The first redraw needs every tile already made; the subscription after it keeps the pad in
    // step with each later change of the settings.
    redraw();
    redraw_.emplace(this, prefs_.willChange, [this] { redraw(); });
}

PadEditor::~PadEditor() = default;

QPainterPath PadEditor::frame() const {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, padWidth, padHeight), radius, radius);
    return path;
}

// A linear search that relies on tiles_ and places() sharing indices; nullptr for a zone that has
// no place.
ZoneTile* PadEditor::tile(PadZone zone) const {
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        if (places()[i].zone == zone) return tiles_[i];
    return nullptr;
}

// Works only on the table's geometry, so it needs no widget. From the top-left corner (8, 8, 70,
// 50) with Right, the top tile scores gap 4, across 0 and offset 0, so 4. The top swipe tile
// scores 82 + 2·4 + 0.1·46 = 94.6, and the top-right corner scores 274. The top tile wins.
std::optional<PadZone> PadEditor::neighbour(PadZone from, Qt::Key arrow) {
    const auto frameOf = [](const Place& p) { return QRectF(p.x, p.y, p.width, p.height); };
    const auto at =
        std::find_if(places().begin(), places().end(), [&](const Place& p) { return p.zone == from; });
    if (at == places().end()) return std::nullopt;
    const QRectF a = frameOf(*at);
    // How far apart two spans are on the other axis; 0 when they overlap.
    const auto apart = [](double lowA, double highA, double lowB, double highB) {
        return std::max({0.0, lowB - highA, lowA - highB});
    };
    std::optional<PadZone> best;
    double bestScore = 0;
    for (const Place& place : places()) {
        if (place.zone == from) continue;
        const QRectF b = frameOf(place);
        double gap = 0, across = 0, offset = 0;
        switch (arrow) {
        case Qt::Key_Right:
        case Qt::Key_Left:
            gap = arrow == Qt::Key_Right ? b.left() - a.right() : a.left() - b.right();
            across = apart(a.top(), a.bottom(), b.top(), b.bottom());
            offset = std::abs(b.center().y() - a.center().y());
            break;
        case Qt::Key_Down:
        case Qt::Key_Up:
            gap = arrow == Qt::Key_Down ? b.top() - a.bottom() : a.top() - b.bottom();
            across = apart(a.left(), a.right(), b.left(), b.right());
            offset = std::abs(b.center().x() - a.center().x());
            break;
        // Any other key ends the search at the first tile compared, so only the four arrows get an
        // answer.
        default:
            return std::nullopt;
        }
        // A gap of 0, a tile touching this one's edge, still counts as lying that way.
        if (gap < 0) continue; // not wholly that way
        // A tile level with this one wins over a nearer one off to the side.
        const double score = gap + 2 * across + 0.1 * offset;
        if (!best || score < bestScore) {
            best = place.zone;
            bestScore = score;
        }
    }
    return best;
}

void PadEditor::keyPressEvent(QKeyEvent* event) {
    const auto focused =
        std::find_if(tiles_.begin(), tiles_.end(), [](ZoneTile* t) { return t->hasFocus(); });
    const auto arrow = static_cast<Qt::Key>(event->key());
    if (focused == tiles_.end() ||
        (arrow != Qt::Key_Left && arrow != Qt::Key_Right && arrow != Qt::Key_Up && arrow != Qt::Key_Down)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // tiles_ and places() share indices, so the focused tile's position names its zone.
    const PadZone from = places()[static_cast<std::size_t>(focused - tiles_.begin())].zone;
    // As among radio buttons, the arrows choose as they go.
    if (std::optional<PadZone> to = neighbour(from, arrow)) {
        // Never nullptr here: neighbour only returns zones from places(), and each of them has a
        // tile.
        ZoneTile* next = tile(*to);
        next->press();
        next->setFocus(Qt::OtherFocusReason);
    }
}

void PadEditor::redraw() {
    // The selection is read once through the binding, so every tile is compared against the same
    // zone.
    const PadZone selected = selection_.get();
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const PadZone zone = places()[i].zone;
        tiles_[i]->setState(info(prefs_, zone), zone == selected);
        // The pad is one stop of Tab, the chosen tile; the arrows reach the others.
        tiles_[i]->setFocusPolicy(zone == selected ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void PadEditor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(frame(), menu::primary(*this, fillOpacity));
    // The 1-point outline lies inside the pad's shape.
    p.setPen(QPen(menu::primary(*this, 0.15), 1));
    // Drawn half a point in, with the radius half a point smaller, so the 1-point pen's stroke
    // falls wholly inside the filled shape and stays concentric with it.
    p.drawRoundedRect(QRectF(0.5, 0.5, padWidth - 1, padHeight - 1), radius - 0.5, radius - 0.5);
}

} // namespace sorrelwick
