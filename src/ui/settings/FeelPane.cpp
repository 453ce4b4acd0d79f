#include "ui/settings/FeelPane.h"

#include "model/Preferences.h"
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

QSlider* slider(const char* name, int min, int max) {
    auto* s = new QSlider(Qt::Horizontal);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    s->setSingleStep(1);
    s->setPageStep(std::max(1, (max - min) / 10));
    s->setFixedWidth(220);
    guardWheel(*s);
    return s;
}

/// "Slow" ── slider ── "Fast", the texts small and secondary. The texts of both sliders take the
/// same width, so the sliders line up under each other whatever their words.
QWidget* between(const char* low, QSlider* s, const char* high) {
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* lowText = form::secondary(QString::fromUtf8(low), w);
    auto* highText = form::secondary(QString::fromUtf8(high), w);
    const QFontMetrics metrics(lowText->font());
    int width = 0;
    for (const char* word : {"Slow", "Fast", "Thin", "Wide"})
        width = std::max(width, metrics.horizontalAdvance(QString::fromUtf8(word)));
    for (QLabel* text : {lowText, highText})
        text->setFixedWidth(width + 1);
    lowText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    highText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(lowText, 0, Qt::AlignVCenter);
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

int step(double value, int scale, double min, double max) {
    return static_cast<int>(std::lround(std::clamp(value, min, max) * scale));
}

} // namespace

FeelPane::FeelPane(Preferences& prefs, QWidget* parent)
    : QWidget(parent), prefs_(prefs), redraw_(this, prefs.willChange, [this] { redraw(); }) {
    form::Page page = form::page(this);

    auto* sliding = new form::Section(QStringLiteral("Sliding"));
    speed_ = slider("speed", step(speedMin, speedScale, speedMin, speedMax),
                    step(speedMax, speedScale, speedMin, speedMax));
    connect(speed_, &QSlider::valueChanged, this,
            [this](int v) { prefs_.setSensitivity(static_cast<double>(v) / speedScale); });
    speed_->setAccessibleName(QStringLiteral("Speed"));
    sliding->addRow(form::row(QStringLiteral("Speed"), between("Slow", speed_, "Fast")));
    precise_ = toggle("preciseSliding");
    connect(precise_, &QAbstractButton::clicked, this, [this](bool on) { prefs_.setPreciseSliding(on); });
    sliding->addRow(
        form::row(QStringLiteral("Always use small steps"), precise_,
                  QStringLiteral("Without this, hold \u21E7\u2325 while sliding for small steps.")));
    reverse_ = toggle("reverse");
    connect(reverse_, &QAbstractButton::clicked, this, [this](bool on) { prefs_.setReverse(on); });
    sliding->addRow(form::row(QStringLiteral("Reverse direction"), reverse_));
    freeze_ = toggle("freezeCursor");
    connect(freeze_, &QAbstractButton::clicked, this, [this](bool on) { prefs_.setFreezeCursor(on); });
    sliding->addRow(form::row(QStringLiteral("Keep the pointer still while sliding"), freeze_));
    page.column->addWidget(sliding);

    auto* edges = new form::Section(QStringLiteral("Edges"));
    edgeWidth_ = slider("edgeWidth", step(edgeWidthMin, edgeWidthScale, edgeWidthMin, edgeWidthMax),
                        step(edgeWidthMax, edgeWidthScale, edgeWidthMin, edgeWidthMax));
    connect(edgeWidth_, &QSlider::valueChanged, this,
            [this](int v) { prefs_.setEdgeWidth(static_cast<double>(v) / edgeWidthScale); });
    edgeWidth_->setAccessibleName(QStringLiteral("Edge width"));
    edges->addRow(form::row(QStringLiteral("Edge width"), between("Thin", edgeWidth_, "Wide")));
    area_ = picker<ActiveArea>("activeArea");
    connect(area_, &QComboBox::activated, this,
            [this](int i) { prefs_.setActiveArea(ActiveArea::allCases()[static_cast<std::size_t>(i)]); });
    edges->addRow(form::row(QStringLiteral("Side edges work on"), area_));
    modifier_ = picker<RequiredModifier>("requiredModifier");
    connect(modifier_, &QComboBox::activated, this, [this](int i) {
        prefs_.setRequiredModifier(RequiredModifier::allCases()[static_cast<std::size_t>(i)]);
    });
    edges->addRow(form::row(QStringLiteral("Only while holding"), modifier_));
    page.column->addWidget(edges);

    auto* feedback = new form::Section(QStringLiteral("Feedback"));
    haptics_ = new form::Segmented(labels<HapticStrength>());
    haptics_->setObjectName(QStringLiteral("haptics"));
    haptics_->setFixedWidth(260);
    haptics_->chosen = [this](int i) {
        prefs_.setHaptics(HapticStrength::allCases()[static_cast<std::size_t>(i)]);
    };
    feedback->addRow(form::row(QStringLiteral("Haptic tick"), haptics_));
    hud_ = toggle("showHUD");
    connect(hud_, &QAbstractButton::clicked, this, [this](bool on) { prefs_.setShowHUD(on); });
    feedback->addRow(form::row(QStringLiteral("Show on-screen indicator"), hud_));
    glow_ = toggle("edgeGlow");
    connect(glow_, &QAbstractButton::clicked, this, [this](bool on) { prefs_.setEdgeGlow(on); });
    feedback->addRow(form::row(QStringLiteral("Light up the screen edge during gestures"), glow_));
    page.column->addWidget(feedback);
    page.column->addStretch(1);

    redraw();
}

FeelPane::~FeelPane() = default;

void FeelPane::redraw() {
    {
        // Showing a value is not choosing one: a stored value off the slider's range stays stored.
        const QSignalBlocker a(speed_), b(edgeWidth_);
        speed_->setValue(step(prefs_.sensitivity(), speedScale, speedMin, speedMax));
        edgeWidth_->setValue(step(prefs_.edgeWidth(), edgeWidthScale, edgeWidthMin, edgeWidthMax));
    }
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
