#include "ui/settings/PadEditor.h"

#include "model/Preferences.h"
#include "settings/ZoneModel.h"
#include "ui/menu/MenuStyle.h"

#include <QPainter>

namespace sorrelwick {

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
        {PadZone::fingers(), 130, 106.5, 170, 56, L::wide, "3-finger tap"},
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
    redraw();
    redraw_.emplace(this, prefs_.willChange, [this] { redraw(); });
}

PadEditor::~PadEditor() = default;

QPainterPath PadEditor::frame() const {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, padWidth, padHeight), radius, radius);
    return path;
}

ZoneTile* PadEditor::tile(PadZone zone) const {
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        if (places()[i].zone == zone) return tiles_[i];
    return nullptr;
}

void PadEditor::redraw() {
    const PadZone selected = selection_.get();
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const PadZone zone = places()[i].zone;
        tiles_[i]->setState(info(prefs_, zone), zone == selected);
    }
}

void PadEditor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(frame(), menu::primary(*this, 0.05));
    // The 1-point outline lies inside the pad's shape.
    p.setPen(QPen(menu::primary(*this, 0.15), 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, padWidth - 1, padHeight - 1), radius - 0.5, radius - 0.5);
}

} // namespace sorrelwick
