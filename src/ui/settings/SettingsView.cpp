#include "ui/settings/SettingsView.h"

#include "model/Preferences.h"

#include <QLabel>
#include <QVBoxLayout>

namespace sorrelwick {

SettingsView::SettingsView(QWidget* parent)
    : SettingsView(Preferences::shared(), SettingsTab::gestures, PadZone::right(), parent) {}

SettingsView::SettingsView(Preferences& prefs, SettingsTab tab, PadZone selection, QWidget* parent)
    : QWidget(parent), prefs_(prefs), tab_(tab), selection_(selection) {
    setFixedSize(780, 640);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Settings")));
}

SettingsView::~SettingsView() = default;

} // namespace sorrelwick
