#pragma once

#include <QAbstractButton>

namespace sorrelwick {

/// A small on/off switch without a label: a capsule track with a round knob.
class SwitchButton final : public QAbstractButton {
public:
    explicit SwitchButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {30, 18}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace sorrelwick
