// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace sorrelwick {

/// The window the menu view shows in: a frameless pop-up hanging from the tray item, or an
/// ordinary window where there is no tray. A pop-up has no frame and, without a compositor, no
/// shadow either: it then draws a 1-pixel edge of its own, so that it does not melt into a window
/// of the same colour behind it.
class MenuWindow final : public QWidget {
public:
    /// Holds `content`; a pop-up unless `popup` is false.
    MenuWindow(QWidget* content, bool popup);

    /// Draws the edge (the content moves in by its width) or not.
    void setEdge(bool edge);
    bool hasEdge() const { return edge_; }
    /// The edge's colour in `palette`: the text colour, a third of the way from the window's.
    static QColor edgeColor(const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool edge_ = false;
};

} // namespace sorrelwick
