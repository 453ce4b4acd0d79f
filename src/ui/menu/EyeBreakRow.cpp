// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/menu/EyeBreakRow.h"

#include "menu/MenuModel.h"
#include "model/Preferences.h"
#include "overlays/EyeBreak.h"
#include "ui/menu/SwitchButton.h"
#include "ui/menu/SymbolButton.h"
#include "ui/overlays/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace sorrelwick {

namespace {

// Every text the row shows besides its caption (MenuModel).
namespace text {
// These constants are string_views of literals, so they stay valid for the whole run while
// menu::text turns them into QStrings.
constexpr std::string_view tooltip = "Every few minutes of screen time, blur the screen for a short rest";
constexpr std::string_view eyeBreaks = "Eye breaks";
constexpr std::string_view takeBreak = "Take a break now";
} // namespace text

} // namespace

// redraw_ is built with this row as its context but watches nothing until the end of the body, so
// no queued redraw can reach caption_ or toggle_ before they exist.
EyeBreakRow::EyeBreakRow(Preferences& prefs, EyeBreak& eye, QWidget* parent)
    : QWidget(parent), prefs_(prefs), eye_(eye), redraw_(this, [this] { redraw(); }) {
    setToolTip(menu::text(text::tooltip));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto* symbol = new SymbolLabel(14, QFont::Normal, this);
    symbol->setObjectName(QStringLiteral("symbol"));
    symbol->setFixedWidth(20);
    symbol->setSymbol("eye");
    row->addWidget(symbol, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(menu::label(menu::text(text::eyeBreaks), menu::body(), this));
    caption_ = menu::label(QString(), menu::caption(), this);
    caption_->setObjectName(QStringLiteral("caption"));
    menu::makeSecondary(*caption_);
    texts->addWidget(caption_);
    row->addLayout(texts);
    row->addStretch(1);

    auto* now = new SymbolButton(12, 20, this);
    now->setObjectName(QStringLiteral("breakNow"));
    now->setSymbol("play.fill");
    now->setToolTip(menu::text(text::takeBreak));
    now->setAccessibleName(now->toolTip());
    now->setFocusPolicy(Qt::StrongFocus);
    // A click starts a break through eye_.begin with an empty optional and changes neither the
    // switch nor the preference.
    connect(now, &QToolButton::clicked, this, [this] { eye_.begin(std::nullopt); });
    row->addWidget(now, 0, Qt::AlignVCenter);

    toggle_ = new SwitchButton(this);
    toggle_->setObjectName(QStringLiteral("eyeBreaks"));
    // Only the user's clicks write the preference; redraw uses setChecked, which does not emit
    // clicked, so showing the stored state never writes it back.
    connect(toggle_, &QAbstractButton::clicked, this, [this](bool on) { prefs_.setEyeBreaks(on); });
    row->addWidget(toggle_, 0, Qt::AlignVCenter);

    // Both signals only queue a redraw on a later turn; the direct call below draws the starting
    // state now.
    redraw_.watch(prefs_.willChange);
    redraw_.watch(eye_.willChange);
    redraw();
}

void EyeBreakRow::redraw() {
    // Every redraw reads the preference, the minutes and the seconds until the next break again,
    // so the caption follows both the settings and EyeBreak.
    toggle_->setChecked(prefs_.eyeBreaks());
    caption_->setText(QString::fromStdString(
        MenuModel::eyeBreakCaption(prefs_.eyeBreaks(), eye_.secondsUntilNext(), prefs_.eyeBreakMinutes())));
}

} // namespace sorrelwick
