// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/WarmUp.h"

#include <QImage>
#include <QWidget>

#include <memory>

namespace sorrelwick {

void warmUp(QWidget* view) {
    // Taking ownership first means the view is deleted on every return, including the early one
    // for a null view.
    const std::unique_ptr<QWidget> owned(view);
    if (!owned) return;
    owned->ensurePolished();
    owned->adjustSize();
    QImage picture(owned->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    owned->render(&picture);
}

} // namespace sorrelwick
