// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/ZoneInfo.h"
#include "ui/settings/ClickableWidget.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace sorrelwick {

/// One switched-on zone in the Gestures tab's summary: its icon chip, title and what it does.
/// The whole row is a button that selects the zone; Up and Down select the rows shown above and
/// below it and take the focus there.
class SummaryRow final : public ClickableWidget {
public:
    static constexpr int titleWidth = 130;

    SummaryRow(ZoneInfo info, bool selected, std::function<void()> action, QWidget* parent = nullptr);

    /// What the row shows; set at every redraw of the summary.
    void setState(ZoneInfo info, bool selected);

    const ZoneInfo& info() const { return info_; }
    bool selected() const { return selected_; }
    bool isCurrent() const override { return selected_; }
    /// Of the primary colour behind the row.
    double backgroundOpacity() const;
    /// The action as drawn: one line, cut short with an ellipsis when it does not fit.
    QString shownAction() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int actionLeft() const;

    ZoneInfo info_;
    bool selected_;
};

} // namespace sorrelwick
