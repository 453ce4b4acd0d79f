#include "ui/settings/GesturesPane.h"

#include <QLabel>
#include <QVBoxLayout>

namespace sorrelwick {

GesturesPane::GesturesPane(Preferences& prefs, Binding<PadZone> selection, QWidget* parent)
    : QWidget(parent), prefs_(prefs), selection_(std::move(selection)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Gestures")));
}

GesturesPane::~GesturesPane() = default;

} // namespace sorrelwick
