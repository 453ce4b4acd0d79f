// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/MenuWindow.h"

#include <QPainter>
#include <QVBoxLayout>

namespace sorrelwick {

// `Qt::WA_DeleteOnClose` means closing the window also deletes it. `SetFixedSize` makes the window
// take its content's size hint, so it resizes whenever the content does.
MenuWindow::MenuWindow(QWidget* content, bool popup)
    : QWidget(nullptr, popup ? Qt::Popup | Qt::FramelessWindowHint : Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Sorrelwick"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void MenuWindow::setEdge(bool edge) {
    if (edge == edge_) return;
    edge_ = edge;
    // A one-pixel margin all round moves the content in, leaving the outermost pixels free for the
    // edge that `paintEvent` draws.
    const int width = edge ? 1 : 0;
    layout()->setContentsMargins(width, width, width, width);
    update();
}

QColor MenuWindow::edgeColor(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window), text = palette.color(QPalette::WindowText);
    // Follows light and dark palettes alike, and stands out from a window of the same colour.
    const auto mix = [](int from, int to) { return from + (to - from) / 3; };
    return QColor(mix(window.red(), text.red()), mix(window.green(), text.green()),
                  mix(window.blue(), text.blue()));
}

void MenuWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!edge_) return;
    QPainter p(this);
    p.setPen(edgeColor(palette()));
    p.setBrush(Qt::NoBrush);
    // Shrinking the rect by one on the right and bottom keeps the one-pixel outline on the
    // widget's last column and row.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace sorrelwick
