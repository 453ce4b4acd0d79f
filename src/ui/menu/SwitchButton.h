// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>

namespace sorrelwick {

/// A small on/off switch without a label: a capsule track with a round knob, and room around it
/// for the focus ring. Space and Return flip it. Give it an accessible name: it shows none.
class SwitchButton final : public QAbstractButton {
public:
    explicit SwitchButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {30 + 2 * ringRoom, 18 + 2 * ringRoom}; }

    /// The margin around the track where the focus ring is drawn.
    static constexpr int ringRoom = 2;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace sorrelwick
