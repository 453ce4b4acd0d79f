// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/EyeCarePane.h"

#include "model/Preferences.h"
#include "overlays/EyeBreak.h"
#include "ui/menu/SwitchButton.h"
#include "ui/menu/WrappingLabel.h"
#include "ui/overlays/SymbolLabel.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/WheelGuard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace sorrelwick {

namespace {

// The tab's fixed texts; the times are written by length, minutes and nextBreak below.
namespace text {
constexpr std::string_view eyeBreaks = "Eye breaks";
constexpr std::string_view blurb =
    "After a stretch of screen time, every screen blurs for a short rest, then clears on its "
    "own. Look at something far away while it's blurred: every 20 minutes, 20 feet away, "
    "for 20 seconds is a good habit.";
constexpr std::string_view when = "When";
constexpr std::string_view breakEvery = "Break every";
constexpr std::string_view breakLasts = "Each break lasts";
constexpr std::string_view nextBreak = "Next break";
constexpr std::string_view takeBreak = "Take a Break Now";
constexpr std::string_view tip =
    "Tip: a corner can start one too. Pick \u201CEye break now\u201D for any corner in Gestures.";
constexpr std::string_view footer =
    "Only screen time counts. Step away for two minutes or more and the timer starts over. "
    "During a break, Skip or Esc ends it; \u201C5 more minutes\u201D puts it off.";
} // namespace text

// Builds an empty, named box; its items are put in by fill at each redraw, and the minimum width
// keeps it from shrinking to its shortest text.
QComboBox* picker(const char* name) {
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumWidth(140);
    guardWheel(*box);
    return box;
}

/// Lists `values` as `text` shows them and selects `stored`.
template <class Text>
void fill(QComboBox& box, const std::vector<std::int64_t>& values, std::int64_t stored, Text text) {
    // Clearing, adding and selecting would all emit the box's signals; blocking them keeps a
    // rebuild from reading as a change to anything connected.
    const QSignalBlocker quiet(&box);
    // The scheduler announces every counted second; an open list must not be rebuilt under the user.
    bool same = box.count() == static_cast<int>(values.size());
    // Compares item data one by one; a different count or any different value forces a rebuild.
    // Example: items 20, 30 and values 20, 30, 45 differ in count, so the box is cleared and
    // refilled.
    for (int i = 0; same && i < box.count(); ++i)
        same = box.itemData(i).toLongLong() == values[static_cast<std::size_t>(i)];
    if (!same) {
        box.clear();
        for (std::int64_t v : values)
            box.addItem(menu::text(text(v)), QVariant::fromValue<qlonglong>(v));
    }
    // findData gives -1 when stored is absent, which leaves nothing selected; the lists redraw
    // passes come from options, which always contain the stored value.
    box.setCurrentIndex(box.findData(QVariant::fromValue<qlonglong>(stored)));
}

} // namespace

// Builds three sections top to bottom: the switch with its description, the two pickers with the
// next-break line, and the break-now button with a tip; redraw_ calls redraw when either watched
// source changes.
EyeCarePane::EyeCarePane(Preferences& prefs, EyeBreak& eye, std::vector<std::int64_t> everyChoices,
                         std::vector<std::int64_t> lengthChoices, QWidget* parent)
    : QWidget(parent), prefs_(prefs), eye_(eye), everyChoices_(std::move(everyChoices)),
      lengthChoices_(std::move(lengthChoices)), redraw_(this, [this] { redraw(); }) {
    form::Page page = form::page(this);

    // 1. The switch, with what a break is.
    auto* intro = new form::Section;
    auto* about = new QWidget;
    auto* aboutRow = new QHBoxLayout(about);
    aboutRow->setContentsMargins(0, 4, 0, 4);
    aboutRow->setSpacing(14);
    auto* symbol = new SymbolLabel(26, QFont::Light, about);
    symbol->setSymbol("eye");
    symbol->setFixedWidth(34);
    symbol->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    menu::setAccentText(*symbol, form::teal(), QPalette::Base);
    aboutRow->addWidget(symbol, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(menu::label(menu::text(text::eyeBreaks), menu::headline(), about));
    auto* blurb = new WrappingLabel(menu::text(text::blurb), about);
    blurb->setObjectName(QStringLiteral("blurb"));
    blurb->setFont(menu::body());
    menu::makeSecondary(*blurb);
    texts->addWidget(blurb);
    aboutRow->addLayout(texts, 1);
    on_ = new SwitchButton(about);
    on_->setObjectName(QStringLiteral("eyeBreaks"));
    on_->setAccessibleName(QStringLiteral("Eye breaks"));
    // clicked is emitted only by the user, not by setChecked in redraw, so showing the stored
    // state never writes it back.
    connect(on_, &QAbstractButton::clicked, this, [this](bool on) { prefs_.setEyeBreaks(on); });
    aboutRow->addWidget(on_, 0, Qt::AlignTop);
    intro->addRow(form::freeRow(about));
    page.column->addWidget(intro);

    // 2. When.
    auto* when = new form::Section(menu::text(text::when));
    // Kept so redraw can disable the whole section, pickers included, while breaks are off.
    when_ = when;
    every_ = picker("breakEvery");
    // activated fires only on a user's choice, not on fill's setCurrentIndex; each item's data is
    // the value, so the index need not match the choices list.
    connect(every_, &QComboBox::activated, this,
            [this](int i) { prefs_.setEyeBreakMinutes(every_->itemData(i).toLongLong()); });
    when->addRow(form::row(menu::text(text::breakEvery), every_));
    length_ = picker("breakLength");
    connect(length_, &QComboBox::activated, this,
            [this](int i) { prefs_.setEyeBreakSeconds(length_->itemData(i).toLongLong()); });
    when->addRow(form::row(menu::text(text::breakLasts), length_));
    // Empty until the first redraw writes the countdown.
    next_ = menu::label({}, menu::body());
    next_->setObjectName(QStringLiteral("nextBreak"));
    menu::makeSecondary(*next_);
    when->addRow(form::row(menu::text(text::nextBreak), next_));
    page.column->addWidget(when);

    // 3. A break now.
    auto* now = new form::Section;
    auto* nowContent = new QWidget;
    auto* nowRow = new QHBoxLayout(nowContent);
    nowRow->setContentsMargins(0, 0, 0, 0);
    auto* take = form::button(menu::text(text::takeBreak), "takeBreak", nowContent);
    // Starts a break through EyeBreak directly; no preference changes.
    connect(take, &QPushButton::clicked, this, [this] { eye_.begin(std::nullopt); });
    nowRow->addWidget(take, 0, Qt::AlignVCenter);
    nowRow->addStretch(1);
    auto* tip = new WrappingLabel(menu::text(text::tip), nowContent);
    tip->setObjectName(QStringLiteral("tip"));
    tip->setFont(menu::callout());
    tip->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    menu::makeSecondary(*tip);
    nowRow->addWidget(tip, 1, Qt::AlignVCenter);
    now->addRow(form::freeRow(nowContent));
    now->setFooter(menu::text(text::footer));
    page.column->addWidget(now);
    page.column->addStretch(1);

    // Preference changes update the switch and pickers; EyeBreak's changes update the countdown
    // line.
    redraw_.watch(prefs_.willChange);
    redraw_.watch(eye_.willChange);
    // Without this first call the pickers would stay empty and the switch unset until something
    // changed.
    redraw();
}

EyeCarePane::~EyeCarePane() = default;

// Up to 59 gives seconds, 60 gives the singular, and above that integer division drops the
// remainder: 150 gives "2 minutes", 30 gives "30 seconds".
std::string EyeCarePane::length(std::int64_t seconds) {
    if (seconds <= 59) return std::to_string(seconds) + " seconds";
    if (seconds == 60) return "1 minute";
    return std::to_string(seconds / 60) + " minutes";
}

std::string EyeCarePane::minutes(std::int64_t minutes) {
    return std::to_string(minutes) + " minutes";
}

// Rounds the minutes left up before choosing the text. Example: 61 s gives ceil(1.02) = 2, "in 2
// minutes"; 60 s gives exactly 1, which is not above 1, so "in less than a minute"; zero or a
// negative time also lands there.
std::string EyeCarePane::nextBreak(bool on, double secondsUntilNext) {
    if (!on) return "Off";
    const double m = std::ceil(secondsUntilNext / 60.0);
    if (m > 1) return "in " + std::to_string(static_cast<std::int64_t>(m)) + " minutes";
    return "in less than a minute";
}

// A stored value set elsewhere and not among the choices is appended at the end, so the box can
// still show it. Example: choices 20, 30, 45 with stored 25 give 20, 30, 45, 25.
std::vector<std::int64_t> EyeCarePane::options(const std::vector<std::int64_t>& choices,
                                               std::int64_t stored) {
    std::vector<std::int64_t> all = choices;
    if (std::find(choices.begin(), choices.end(), stored) == choices.end()) all.push_back(stored);
    return all;
}

// Reads everything afresh from the preferences and EyeBreak at each call; fill rebuilds a box only
// when its list of values changed, so the countdown ticking leaves the pickers alone.
void EyeCarePane::redraw() {
    const bool on = prefs_.eyeBreaks();
    on_->setChecked(on);
    when_->setEnabled(on);
    fill(*every_, options(everyChoices_, prefs_.eyeBreakMinutes()), prefs_.eyeBreakMinutes(), &minutes);
    fill(*length_, options(lengthChoices_, prefs_.eyeBreakSeconds()), prefs_.eyeBreakSeconds(), &length);
    next_->setText(menu::text(nextBreak(on, eye_.secondsUntilNext())));
}

} // namespace sorrelwick
