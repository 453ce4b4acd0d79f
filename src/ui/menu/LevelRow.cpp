// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/menu/LevelRow.h"

#include "menu/MenuModel.h"
#include "ui/SliderKeys.h"
#include "ui/menu/MenuStyle.h"
#include "ui/menu/SymbolButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace sorrelwick {

LevelRow::LevelRow(std::function<void()> onSymbolTap, std::function<void(float)> onChange, QWidget* parent)
    : QWidget(parent), onSymbolTap_(std::move(onSymbolTap)), onChange_(std::move(onChange)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    symbol_ = new SymbolButton(14, 20, this);
    symbol_->setObjectName(QStringLiteral("symbol"));
    // The symbol button is enabled only when a tap action was given, and the click lambda checks
    // again, so an empty action is never called.
    symbol_->setEnabled(static_cast<bool>(onSymbolTap_));
    symbol_->setFocusPolicy(Qt::StrongFocus);
    connect(symbol_, &QToolButton::clicked, this, [this] {
        if (onSymbolTap_) onSymbolTap_();
    });
    row->addWidget(symbol_, 0, Qt::AlignVCenter);

    unavailable_ = menu::label(QString(), menu::callout(), this);
    unavailable_->setObjectName(QStringLiteral("unavailable"));
    menu::makeSecondary(*unavailable_);
    row->addWidget(unavailable_, 1, Qt::AlignVCenter | Qt::AlignLeft);

    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("slider"));
    // The slider runs over whole positions from 0 to sliderScale, so one step is 1/10000 of the
    // range.
    slider_->setRange(0, sliderScale);
    setKeySteps(*slider_);
    slider_->setFocusPolicy(Qt::StrongFocus);
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        // Each position is divided by sliderScale, so position 2500 gives 0.25; without onChange_,
        // a drag moves only the slider.
        if (onChange_) onChange_(static_cast<float>(position) / sliderScale);
    });
    row->addWidget(slider_, 1, Qt::AlignVCenter);

    percent_ = menu::label(QString(), menu::caption(), this);
    percent_->setObjectName(QStringLiteral("percent"));
    percent_->setFixedWidth(26);
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    menu::makeSecondary(*percent_);
    row->addWidget(percent_, 0, Qt::AlignVCenter);
}

void LevelRow::set(const Row& row) {
    symbol_->setSymbol(row.symbol);
    const bool adjustable = row.value.has_value();
    unavailable_->setVisible(!adjustable);
    slider_->setVisible(adjustable);
    percent_->setVisible(adjustable);
    // A row without a value shows only the reason text, and the slider's position and percent text
    // stay as they were.
    if (!adjustable) {
        unavailable_->setText(menu::text(row.unavailable));
        return;
    }
    const QSignalBlocker quiet(slider_); // showing a level is not a change by the user
    // The value is rounded to the nearest position, so 0.33333 × 10000 = 3333.3 gives 3333.
    slider_->setValue(static_cast<int>(std::lround(static_cast<double>(*row.value) * sliderScale)));
    // The percent comes from the given value through MenuModel::percent, not from the rounded
    // slider position.
    percent_->setText(QString::number(MenuModel::percent(*row.value)));
}

} // namespace sorrelwick
