// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/FeelPane.h"

#include "model/Preferences.h"
#include "ui/SliderKeys.h"
#include "ui/menu/MenuStyle.h"
#include "ui/menu/SwitchButton.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/WheelGuard.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace sorrelwick {

namespace {

// Every text the tab shows; the pickers' options are their settings' labels.
namespace text {
constexpr std::string_view sliding = "Sliding";
constexpr std::string_view speed = "Speed";
constexpr std::string_view slow = "Slow";
constexpr std::string_view fast = "Fast";
constexpr std::string_view smallSteps = "Always use small steps";
constexpr std::string_view smallStepsCaption = "Without this, hold Shift+Alt while sliding for small steps.";
constexpr std::string_view reverse = "Reverse direction";
constexpr std::string_view keepStill = "Keep the pointer still while sliding";
constexpr std::string_view edges = "Edges";
constexpr std::string_view edgeWidth = "Edge width";
constexpr std::string_view thin = "Thin";
constexpr std::string_view wide = "Wide";
constexpr std::string_view activeArea = "Side edges work on";
constexpr std::string_view onlyWhileHolding = "Only while holding";
constexpr std::string_view feedback = "Feedback";
constexpr std::string_view haptics = "Haptic tick";
constexpr std::string_view hud = "Show on-screen indicator";
constexpr std::string_view glow = "Light up the screen edge during gestures";
} // namespace text

// The range is in integer steps of the setting; the fixed width gives both sliders one length, so
// together with between's equal text widths they line up.
QSlider* slider(const char* name, int min, int max) {
    auto* s = new QSlider(Qt::Horizontal);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    setKeySteps(*s);
    s->setFixedWidth(220);
    guardWheel(*s);
    return s;
}

/// "Slow" ── slider ── "Fast", the texts small and secondary. The texts of both sliders take the
/// same width, so the sliders line up under each other whatever their words.
QWidget* between(std::string_view low, QSlider* s, std::string_view high) {
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* lowText = form::secondary(menu::text(low), w);
    auto* highText = form::secondary(menu::text(high), w);
    const QFontMetrics metrics(lowText->font());
    // Measures all four end words, in the labels' font, and fixes both labels of every slider to
    // the widest plus one pixel, so each slider starts at the same x whatever words its ends
    // carry.
    int width = 0;
    for (std::string_view word : {text::slow, text::fast, text::thin, text::wide})
        width = std::max(width, metrics.horizontalAdvance(menu::text(word)));
    for (QLabel* label : {lowText, highText})
        label->setFixedWidth(width + 1);
    lowText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    highText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(lowText, 0, Qt::AlignVCenter);
    // The slider is made without a parent; it becomes the row's child here.
    s->setParent(w);
    layout->addWidget(s, 0, Qt::AlignVCenter);
    layout->addWidget(highText, 0, Qt::AlignVCenter);
    return w;
}

SwitchButton* toggle(const char* name) {
    auto* b = new SwitchButton;
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

template <class E>
QComboBox* picker(const char* name) {
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    // Items follow allCases order, so the box's index i is the i-th case; the activated handlers
    // map an index back through allCases on that basis.
    for (E e : E::allCases())
        box->addItem(menu::text(e.label()));
    guardWheel(*box);
    return box;
}

template <class E>
QStringList labels() {
    QStringList list;
    for (E e : E::allCases())
        list << menu::text(e.label());
    return list;
}

// Clamps to the slider's range, scales to steps and rounds to the nearest. Example: 3.0 with speed
// limits clamps to 2.5 and gives 2500; edge width 0.074 times 100 is 7.4 and gives 7.
int step(double value, int scale, double min, double max) {
    return static_cast<int>(std::lround(std::clamp(value, min, max) * scale));
}

} // namespace

// redraw_ calls redraw whenever the preferences are about to change, so the controls follow
// changes made anywhere.
FeelPane::FeelPane(Preferences& prefs, QWidget* parent)
    : QWidget(parent), prefs_(prefs), redraw_(this, prefs.willChange, [this] { redraw(); }) {
    form::Page page = form::page(this);

    auto* sliding = new form::Section(menu::text(text::sliding));
    // With these limits the speed slider runs from 400 to 2500 thousandths.
    speed_ = slider("speed", step(speedMin, speedScale, speedMin, speedMax),
                    step(speedMax, speedScale, speedMin, speedMax));
    connect(speed_, &QSlider::valueChanged, this,
            [this](int v) { prefs_.setSensitivity(static_cast<double>(v) / speedScale); });
    speed_->setAccessibleName(menu::text(text::speed));
    sliding->addRow(form::row(menu::text(text::speed), between(text::slow, speed_, text::fast)));
    precise_ = toggle("preciseSliding");
    // clicked, unlike toggled, does not fire on setChecked, so redraw's updates do not write back.
    connect(precise_, &QAbstractButton::clicked, this, [this](bool on) { prefs_.setPreciseSliding(on); });
    sliding->addRow(form::row(menu::text(text::smallSteps), precise_, menu::text(text::smallStepsCaption)));
    reverse_ = toggle("reverse");
    connect(reverse_, &QAbstractButton::clicked, this, [this](bool on) { prefs_.setReverse(on); });
    sliding->addRow(form::row(menu::text(text::reverse), reverse_));
    freeze_ = toggle("freezeCursor");
    connect(freeze_, &QAbstractButton::clicked, this, [this](bool on) { prefs_.setFreezeCursor(on); });
    sliding->addRow(form::row(menu::text(text::keepStill), freeze_));
    page.column->addWidget(sliding);

    auto* edges = new form::Section(menu::text(text::edges));
    // The edge slider runs from 3 to 15 hundredths.
    edgeWidth_ = slider("edgeWidth", step(edgeWidthMin, edgeWidthScale, edgeWidthMin, edgeWidthMax),
                        step(edgeWidthMax, edgeWidthScale, edgeWidthMin, edgeWidthMax));
    connect(edgeWidth_, &QSlider::valueChanged, this,
            [this](int v) { prefs_.setEdgeWidth(static_cast<double>(v) / edgeWidthScale); });
    edgeWidth_->setAccessibleName(menu::text(text::edgeWidth));
    edges->addRow(form::row(menu::text(text::edgeWidth), between(text::thin, edgeWidth_, text::wide)));
    area_ = picker<ActiveArea>("activeArea");
    connect(area_, &QComboBox::activated, this,
            [this](int i) { prefs_.setActiveArea(ActiveArea::allCases()[static_cast<std::size_t>(i)]); });
    edges->addRow(form::row(menu::text(text::activeArea), area_));
    modifier_ = picker<RequiredModifier>("requiredModifier");
    connect(modifier_, &QComboBox::activated, this, [this](int i) {
        prefs_.setRequiredModifier(RequiredModifier::allCases()[static_cast<std::size_t>(i)]);
    });
    edges->addRow(form::row(menu::text(text::onlyWhileHolding), modifier_));
    page.column->addWidget(edges);

    auto* feedback = new form::Section(menu::text(text::feedback));
    // Its labels and the chosen callback both use allCases order, as the combo boxes do.
    haptics_ = new form::Segmented(labels<HapticStrength>());
    haptics_->setObjectName(QStringLiteral("haptics"));
    haptics_->setFixedWidth(260);
    haptics_->chosen = [this](int i) {
        prefs_.setHaptics(HapticStrength::allCases()[static_cast<std::size_t>(i)]);
    };
    feedback->addRow(form::row(menu::text(text::haptics), haptics_));
    hud_ = toggle("showHUD");
    connect(hud_, &QAbstractButton::clicked, this, [this](bool on) { prefs_.setShowHUD(on); });
    feedback->addRow(form::row(menu::text(text::hud), hud_));
    glow_ = toggle("edgeGlow");
    connect(glow_, &QAbstractButton::clicked, this, [this](bool on) { prefs_.setEdgeGlow(on); });
    feedback->addRow(form::row(menu::text(text::glow), glow_));
    page.column->addWidget(feedback);
    page.column->addStretch(1);

    // Fills every control from the stored preferences once they exist.
    redraw();
}

FeelPane::~FeelPane() = default;

void FeelPane::redraw() {
    {
        // Showing a value is not choosing one: a stored value off the slider's range stays stored.
        const QSignalBlocker a(speed_), b(edgeWidth_);
        // Example: a stored sensitivity of 3.0 shows the slider at 2500, yet with valueChanged
        // blocked the stored 3.0 is kept.
        speed_->setValue(step(prefs_.sensitivity(), speedScale, speedMin, speedMax));
        edgeWidth_->setValue(step(prefs_.edgeWidth(), edgeWidthScale, edgeWidthMin, edgeWidthMax));
    }
    // setChecked and setCurrentIndex emit neither clicked nor activated, the only signals these
    // controls write from, so they need no blocker.
    precise_->setChecked(prefs_.preciseSliding());
    reverse_->setChecked(prefs_.reverse());
    freeze_->setChecked(prefs_.freezeCursor());
    area_->setCurrentIndex(static_cast<int>(prefs_.activeArea().index()));
    modifier_->setCurrentIndex(static_cast<int>(prefs_.requiredModifier().index()));
    haptics_->setCurrent(static_cast<int>(prefs_.haptics().index()));
    hud_->setChecked(prefs_.showHUD());
    glow_->setChecked(prefs_.edgeGlow());
}

} // namespace sorrelwick
