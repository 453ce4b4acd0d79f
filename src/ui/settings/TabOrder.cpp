// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/TabOrder.h"

#include <QWidget>

#include <vector>

namespace sorrelwick {

void sortTabOrder(QWidget& root) {
    std::vector<QWidget*> stops;
    const auto add = [&](QWidget* w) {
        if (w->window() == root.window() && (w->focusPolicy() & Qt::TabFocus)) stops.push_back(w);
    };
    add(&root);
    // Children come before their own children: the order of the tree, top to bottom.
    for (QWidget* w : root.findChildren<QWidget*>())
        add(w);
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

} // namespace sorrelwick
