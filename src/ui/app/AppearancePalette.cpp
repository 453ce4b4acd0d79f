// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/AppearancePalette.h"

#include <QApplication>
#include <QStyle>

#include <optional>

namespace sorrelwick {

namespace {

// This holds the palette in force before this code changed anything. It stays empty until
// `rememberSystemPalette` runs.
std::optional<QPalette>& systemPalette() {
    static std::optional<QPalette> remembered;
    return remembered;
}

// White text reads on it at 4.5 to 1, and it stands out 3 to 1 from the dark window, as a focus
// ring or a switch that is on must.
const QColor highlight(0x00, 0x71, 0xe3);

// Only the three text roles of the Disabled group are changed; every other disabled colour keeps
// what the palette already had.
void setDisabled(QPalette& p, const QColor& text) {
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, text);
}

} // namespace

void AppearancePalette::rememberSystemPalette() {
    // Only the first call stores anything. It must run before the first `apply`, or it would
    // remember an applied palette in place of the system's.
    if (!systemPalette()) systemPalette() = QApplication::palette();
}

QPalette AppearancePalette::light() {
    // The role colours below are set without naming a group, so they apply to every group;
    // `setDisabled` then overrides the disabled text roles.
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xec, 0xec, 0xec));
    p.setColor(QPalette::WindowText, QColor(0x1d, 0x1d, 0x1f));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xf5, 0xf5, 0xf5));
    p.setColor(QPalette::Text, QColor(0x1d, 0x1d, 0x1f));
    p.setColor(QPalette::Button, QColor(0xf6, 0xf6, 0xf6));
    p.setColor(QPalette::Mid, QColor(0xc6, 0xc6, 0xc8));
    p.setColor(QPalette::ButtonText, QColor(0x1d, 0x1d, 0x1f));
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xe1));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::PlaceholderText, QColor(0x6e, 0x6e, 0x73));
    p.setColor(QPalette::Link, QColor(0x0a, 0x64, 0xd6));
    setDisabled(p, QColor(0xa0, 0xa0, 0xa5));
    return p;
}

QPalette AppearancePalette::dark() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2d));
    p.setColor(QPalette::WindowText, QColor(0xf2, 0xf2, 0xf7));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x20));
    p.setColor(QPalette::AlternateBase, QColor(0x32, 0x32, 0x35));
    p.setColor(QPalette::Text, QColor(0xf2, 0xf2, 0xf7));
    // Dark enough that the chosen segment, in the highlight, stands out from the others.
    p.setColor(QPalette::Button, QColor(0x34, 0x34, 0x37));
    p.setColor(QPalette::Mid, QColor(0x4a, 0x4a, 0x4d));
    p.setColor(QPalette::ButtonText, QColor(0xf2, 0xf2, 0xf7));
    p.setColor(QPalette::BrightText, QColor(0xff, 0x45, 0x3a));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3c));
    p.setColor(QPalette::ToolTipText, QColor(0xf2, 0xf2, 0xf7));
    p.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    p.setColor(QPalette::Link, QColor(0x40, 0x9c, 0xff));
    setDisabled(p, QColor(0x6e, 0x6e, 0x73));
    return p;
}

QPalette AppearancePalette::palette(AppearanceMode mode) {
    switch (mode) {
    case AppearanceMode::light:
        return light();
    case AppearanceMode::dark:
        return dark();
    case AppearanceMode::system:
        break;
    }
    // System mode falls back to the style's standard palette when no system palette was
    // remembered.
    return systemPalette().value_or(QApplication::style()->standardPalette());
}

void AppearancePalette::apply(AppearanceMode mode) {
    QApplication::setPalette(palette(mode));
    // The signal is emitted after the palette is in place, so anything listening reads the new
    // colours.
    applied().emit();
}

Signal<>& AppearancePalette::applied() {
    // There is one signal shared by the whole process, created on first use.
    static Signal<> signal;
    return signal;
}

} // namespace sorrelwick
