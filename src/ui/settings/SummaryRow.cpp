// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SummaryRow.h"

#include "ui/Contrast.h"
#include "ui/FocusRing.h"
#include "ui/menu/MenuStyle.h"
#include "ui/settings/SymbolChip.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>

namespace sorrelwick {

namespace {

// These are the horizontal and vertical padding, the chip's square side and the gap between
// columns, all in pixels.
constexpr int padX = 8;
constexpr int padY = 3;
constexpr int chip = 22;
constexpr int gap = 10;

} // namespace

SummaryRow::SummaryRow(ZoneInfo info, bool selected, std::function<void()> action, QWidget* parent)
    : ClickableWidget(std::move(action), parent), info_(std::move(info)), selected_(selected) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(menu::text(info_.title));
    setAccessibleDescription(menu::text(info_.action));
}

void SummaryRow::setState(ZoneInfo info, bool selected) {
    // Nothing changed, so skip the accessibility update and the repaint.
    if (info == info_ && selected == selected_) return;
    info_ = std::move(info);
    selected_ = selected;
    setAccessibleName(menu::text(info_.title));
    setAccessibleDescription(menu::text(info_.action));
    update();
}

void SummaryRow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Keys other than Up and Down, and rows without a parent, keep the ClickableWidget behaviour.
    if ((key != Qt::Key_Up && key != Qt::Key_Down) || !parentWidget()) {
        ClickableWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // The rows are the list's children in the summary's order; hidden ones are zones that are off.
    SummaryRow* next = nullptr;
    // For Up, the loop remembers the last visible row seen and stops on reaching this one. For
    // Down, passed turns true at this row, and the first visible row after it is taken.
    bool passed = false;
    for (QObject* child : parentWidget()->children()) {
        auto* row = dynamic_cast<SummaryRow*>(child);
        if (row == this) {
            passed = true;
            if (key == Qt::Key_Down) continue;
            break;
        }
        if (!row || row->isHidden()) continue;
        if (key == Qt::Key_Up) next = row;
        if (key == Qt::Key_Down && passed) {
            next = row;
            break;
        }
    }
    if (!next) return;
    // press runs the row's action as a click would, so the arrow keys move the selection as well
    // as the focus.
    next->press();
    next->setFocus(Qt::OtherFocusReason);
    // The nearest QScrollArea ancestor, if any, scrolls just enough to show the new row.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            scroll->ensureWidgetVisible(next, 0, 0);
            break;
        }
}

double SummaryRow::backgroundOpacity() const {
    // A selected row gets a fixed tint whether hovered or not. An unselected row is tinted only
    // under the pointer.
    if (selected_) return 0.08;
    return hover() ? 0.04 : 0.0;
}

int SummaryRow::actionLeft() const {
    // The action text starts after the chip and a title column of fixed width titleWidth, with a
    // gap on each side.
    return padX + chip + gap + titleWidth + gap;
}

QString SummaryRow::shownAction() const {
    const QFontMetrics metrics(menu::callout());
    // The width left for the action is clamped at 0 and cut at the right with an ellipsis.
    return metrics.elidedText(menu::text(info_.action), Qt::ElideRight,
                              std::max(0, width() - actionLeft() - padX));
}

QSize SummaryRow::sizeHint() const {
    const int text = QFontMetrics(menu::callout()).height();
    // Room is asked for 120 pixels of action text. The height is the taller of chip and text line
    // plus padding, e.g. a 17-pixel line gives max(22, 17) + 6 = 28.
    return {actionLeft() + 120 + padX, std::max(chip, text) + 2 * padY};
}

QSize SummaryRow::minimumSizeHint() const {
    // At the minimum width no room is left for the action, which then elides to nothing.
    return {actionLeft() + padX, sizeHint().height()};
}

void SummaryRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(rect());
    if (backgroundOpacity() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(menu::primary(*this, backgroundOpacity()));
        p.drawRoundedRect(whole, 7, 7);
    }
    const double middle = whole.center().y();
    const QColor color = menu::qcolor(info_.color);
    // The row's tint laid over the window colour gives the chip the colour actually behind it.
    const QColor behind =
        contrast::over(menu::primary(*this, backgroundOpacity()), palette().color(QPalette::Window));
    SymbolChip::paint(p, QRectF(padX, middle - chip / 2.0, chip, chip), 6, 11, info_.symbol, color, behind);

    p.setFont(menu::callout());
    const QFontMetrics metrics(p.font());
    // Only the top and height of this band are used: one text line centred on the row's middle.
    const QRectF line(0, middle - metrics.height() / 2.0, 0, metrics.height());
    p.setPen(menu::primary(*this));
    p.drawText(QRectF(padX + chip + gap, line.top(), titleWidth, line.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               metrics.elidedText(menu::text(info_.title), Qt::ElideRight, titleWidth));
    p.setPen(menu::primary(*this, menu::secondaryOpacity));
    p.drawText(QRectF(actionLeft(), line.top(), width() - actionLeft() - padX, line.height()),
               Qt::AlignLeft | Qt::AlignVCenter, shownAction());
    // The focus ring is drawn last, on top of the row's content.
    focusRing::paint(p, *this, whole, 7);
}

} // namespace sorrelwick
