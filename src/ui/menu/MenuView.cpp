// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/menu/MenuView.h"

#include "model/Preferences.h"
#include "overlays/EyeBreak.h"
#include "platform/DefaultsStore.h"
#include "ui/menu/EyeBreakRow.h"
#include "ui/menu/GestureCheatSheet.h"
#include "ui/menu/LevelRow.h"
#include "ui/menu/SegmentButton.h"
#include "ui/menu/SwitchButton.h"
#include "ui/menu/WrappingLabel.h"
#include "ui/overlays/SymbolLabel.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorrelwick {

namespace {

// Every text the menu window shows.
namespace text {
constexpr std::string_view title = "Sorrelwick";
constexpr std::string_view controls = "Controls";
constexpr std::string_view gestures = "Gestures";
constexpr std::string_view edgeLight = "Edge light";
constexpr std::string_view edgeLightTip = "A soft light on the screen edge while a gesture runs";
constexpr std::string_view noOutput = "No adjustable output";
constexpr std::string_view noDisplay = "No built-in display";
constexpr std::string_view noKeyboardLight = "No keyboard light";
constexpr std::string_view noTrackpad = "No touchpad found";
constexpr std::string_view lookAgain = "Look again";
constexpr std::string_view needsAccess = "Screenshots and media keys need input access";
constexpr std::string_view grantAccess = "Grant Access\u2026";
constexpr std::string_view settings = "Settings\u2026";
constexpr std::string_view quit = "Quit";
constexpr std::string_view gesturesOn = "Edge gestures are on";
constexpr std::string_view gesturesPaused = "Edge gestures are paused";
} // namespace text

/// A symbol and a text, for a warning.
QWidget* symbolText(const char* symbol, const QString& text, QWidget* parent) {
    // Builds a borderless row with the symbol pinned to the top, so it stays beside the first line
    // when the WrappingLabel wraps onto several lines. The text takes all spare width (stretch 1).
    // Callers restyle the children after the call, so this function sets only the font.
    auto* w = new QWidget(parent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* s = new SymbolLabel(12, QFont::Normal, w);
    s->setSymbol(symbol);
    row->addWidget(s, 0, Qt::AlignTop);
    auto* t = new WrappingLabel(text, w);
    t->setFont(menu::callout());
    t->setObjectName(QStringLiteral("text"));
    row->addWidget(t, 1);
    return w;
}

// Creates one picker segment. `place` marks it as the first or last of the pair, and the caller
// adds it to an exclusive QButtonGroup.
SegmentButton* segment(const QString& text, SegmentButton::Place place, QWidget* parent) {
    auto* b = new SegmentButton(text, parent);
    b->setPlace(place);
    b->setFont(menu::callout());
    return b;
}

} // namespace

// Delegates with empty Services, so prefs, store and eye fall back to their shared instances and
// the model gets default Ports. No page is forced.
MenuView::MenuView(QWidget* parent) : MenuView(Services{}, std::nullopt, parent) {}

// Builds the widget tree top to bottom, then starts watching prefs and model and draws once. The
// fallbacks are bound as references, so the shared instances must outlive this view. redraw_ is
// constructed here, but it gets its sources only at the end of the body, after every widget
// pointer that redraw reads has been set.
MenuView::MenuView(Services services, std::optional<MenuPage> forcePage, QWidget* parent)
    : QWidget(parent), prefs_(services.prefs ? *services.prefs : Preferences::shared()),
      store_(services.store ? *services.store : DefaultsStore::standard()), model_(std::move(services.model)),
      forcePage_(forcePage), redraw_(this, [this] { redraw(); }) {
    // `eye` is not stored as a member. It is only handed to EyeBreakRow below, and null falls back
    // to EyeBreak::shared().
    EyeBreak& eye = services.eye ? *services.eye : EyeBreak::shared();
    // The width is fixed, so the adjustSize call in redraw can only change the height. The
    // wrapping warning texts wrap within this width.
    setFixedWidth(290);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(12);

    // 1. Header.
    auto* header = new QHBoxLayout;
    header->addWidget(menu::label(menu::text(text::title), menu::headline(), this), 0, Qt::AlignVCenter);
    header->addStretch(1);
    master_ = new SwitchButton(this);
    master_->setObjectName(QStringLiteral("master"));
    // Only a user click writes the preference. redraw uses setChecked, which does not emit
    // clicked, so refreshing the switch from prefs never writes back.
    connect(master_, &QAbstractButton::clicked, this, [this](bool on) { prefs_.setEnabled(on); });
    header->addWidget(master_, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    // 2. Page picker, two segments that fill the width.
    auto* picker = new QHBoxLayout;
    picker->setSpacing(0);
    controlsSegment_ = segment(menu::text(text::controls), SegmentButton::Place::first, this);
    controlsSegment_->setObjectName(QStringLiteral("controlsSegment"));
    gesturesSegment_ = segment(menu::text(text::gestures), SegmentButton::Place::last, this);
    gesturesSegment_->setObjectName(QStringLiteral("gesturesSegment"));
    // The exclusive group keeps one segment checked at a time. redraw re-checks the segment from
    // the stored page on every pass.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(controlsSegment_);
    group->addButton(gesturesSegment_);
    connect(controlsSegment_, &QPushButton::clicked, this, [this] {
        // The choice is written to the store first, and redraw reads it back through page(), so
        // the store is the one source of the picked page. With forcePage_ set, the checked segment
        // changes but the shown page does not.
        MenuPage(MenuPage::controls).store(store_);
        redraw();
    });
    connect(gesturesSegment_, &QPushButton::clicked, this, [this] {
        MenuPage(MenuPage::gestures).store(store_);
        redraw();
    });
    picker->addWidget(controlsSegment_, 1);
    picker->addWidget(gesturesSegment_, 1);
    stack->addLayout(picker);

    // 3. The page. The Controls page's three parts sit 12 apart, as children of the window's stack.
    controls_ = new QWidget(this);
    controls_->setObjectName(QStringLiteral("controls"));
    auto* controls = new QVBoxLayout(controls_);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(12);
    auto* levels = new QVBoxLayout;
    levels->setSpacing(8);
    // Only the volume row gets a click action, which toggles mute. Brightness and keyboard pass an
    // empty callback. Each slider's float goes straight to the model.
    volume_ =
        new LevelRow([this] { model_.toggleMute(); }, [this](float v) { model_.setVolume(v); }, controls_);
    volume_->setObjectName(QStringLiteral("volume"));
    brightness_ = new LevelRow(
        {}, [this](float v) { model_.setBrightness(v); }, controls_);
    brightness_->setObjectName(QStringLiteral("brightness"));
    keyboard_ = new LevelRow(
        {}, [this](float v) { model_.setKeyboard(v); }, controls_);
    keyboard_->setObjectName(QStringLiteral("keyboard"));
    levels->addWidget(volume_);
    levels->addWidget(brightness_);
    levels->addWidget(keyboard_);
    controls->addLayout(levels);

    edgeLight_ = new QWidget(controls_);
    edgeLight_->setObjectName(QStringLiteral("edgeLight"));
    edgeLight_->setToolTip(menu::text(text::edgeLightTip));
    auto* edgeRow = new QHBoxLayout(edgeLight_);
    edgeRow->setContentsMargins(0, 0, 0, 0);
    edgeRow->setSpacing(10);
    // A fixed width of 20 gives the symbol the same column whichever of the two beacon symbols
    // redraw sets.
    edgeLightSymbol_ = new SymbolLabel(14, QFont::Normal, edgeLight_);
    edgeLightSymbol_->setObjectName(QStringLiteral("symbol"));
    edgeLightSymbol_->setFixedWidth(20);
    edgeRow->addWidget(edgeLightSymbol_, 0, Qt::AlignVCenter);
    edgeRow->addWidget(menu::label(menu::text(text::edgeLight), menu::body(), edgeLight_), 0,
                       Qt::AlignVCenter);
    edgeRow->addStretch(1);
    edgeLightSwitch_ = new SwitchButton(edgeLight_);
    edgeLightSwitch_->setObjectName(QStringLiteral("edgeGlow"));
    connect(edgeLightSwitch_, &QAbstractButton::clicked, this, [this](bool on) { prefs_.setEdgeGlow(on); });
    edgeRow->addWidget(edgeLightSwitch_, 0, Qt::AlignVCenter);
    controls->addWidget(edgeLight_);

    eyeBreak_ = new EyeBreakRow(prefs_, eye, controls_);
    eyeBreak_->setObjectName(QStringLiteral("eyeBreak"));
    controls->addWidget(eyeBreak_);
    stack->addWidget(controls_);

    // The cheat sheet's settings request is forwarded to this view's own settingsRequested, so
    // listeners connect in one place for both buttons.
    gestures_ = new GestureCheatSheet(prefs_, this);
    gestures_->setObjectName(QStringLiteral("cheatSheet"));
    gestures_->settingsRequested.connect([this] { settingsRequested(); });
    stack->addWidget(gestures_);

    // 4. Warnings.
    warningsDivider_ = menu::divider(this);
    warningsDivider_->setObjectName(QStringLiteral("warningsDivider"));
    stack->addWidget(warningsDivider_);
    warnings_ = new QWidget(this);
    warnings_->setObjectName(QStringLiteral("warnings"));
    auto* warnings = new QVBoxLayout(warnings_);
    warnings->setContentsMargins(0, 0, 0, 0);
    warnings->setSpacing(6);

    trackpadWarning_ = new QWidget(warnings_);
    trackpadWarning_->setObjectName(QStringLiteral("trackpadWarning"));
    auto* trackpad = new QVBoxLayout(trackpadWarning_);
    trackpad->setContentsMargins(0, 0, 0, 0);
    trackpad->setSpacing(6);
    auto* noTrackpad =
        symbolText("exclamationmark.triangle.fill", menu::text(text::noTrackpad), trackpadWarning_);
    // findChildren searches recursively, so the accent colour reaches both the symbol and the
    // wrapping text. The row widget itself is left unstyled.
    for (QWidget* child : noTrackpad->findChildren<QWidget*>())
        menu::setAccentText(*child, QColor(255, 149, 0));
    trackpad->addWidget(noTrackpad);
    auto* lookAgain = new QPushButton(menu::text(text::lookAgain), trackpadWarning_);
    lookAgain->setObjectName(QStringLiteral("lookAgain"));
    lookAgain->setAutoDefault(false);
    lookAgain->setFont(menu::callout());
    connect(lookAgain, &QPushButton::clicked, this, [this] { model_.lookAgain(); });
    trackpad->addWidget(lookAgain, 0, Qt::AlignLeft);
    warnings->addWidget(trackpadWarning_);

    accessibilityWarning_ = new QWidget(warnings_);
    accessibilityWarning_->setObjectName(QStringLiteral("accessibilityWarning"));
    auto* access = new QVBoxLayout(accessibilityWarning_);
    access->setContentsMargins(0, 0, 0, 0);
    access->setSpacing(6);
    auto* needs = symbolText("lock.fill", menu::text(text::needsAccess), accessibilityWarning_);
    // The same recursive pass applies the secondary style to the lock warning's symbol and text.
    for (QWidget* child : needs->findChildren<QWidget*>())
        menu::makeSecondary(*child);
    access->addWidget(needs);
    auto* grant = new QPushButton(menu::text(text::grantAccess), accessibilityWarning_);
    grant->setObjectName(QStringLiteral("grantAccess"));
    grant->setAutoDefault(false);
    grant->setFont(menu::callout());
    connect(grant, &QPushButton::clicked, this, [this] { model_.requestAccessibility(); });
    access->addWidget(grant, 0, Qt::AlignLeft);
    warnings->addWidget(accessibilityWarning_);
    stack->addWidget(warnings_);

    // 5, 6. Divider and the bottom row.
    stack->addWidget(menu::divider(this));
    auto* bottom = new QHBoxLayout;
    auto* settings = new QPushButton(menu::text(text::settings), this);
    settings->setObjectName(QStringLiteral("settings"));
    settings->setAutoDefault(false);
    // Ctrl+Comma and Ctrl+Q are button shortcuts with Qt's default window scope, so they fire only
    // while this window is active.
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(settings, &QPushButton::clicked, this, [this] { settingsRequested(); });
    bottom->addWidget(settings);
    bottom->addStretch(1);
    auto* quit = new QPushButton(menu::text(text::quit), this);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setAutoDefault(false);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QPushButton::clicked, this, [this] {
        // Quitting directly is the fallback. Once any slot is connected to quitRequested, this
        // click does not quit, and the connected slot decides what happens.
        if (quitRequested.size() == 0)
            QCoreApplication::quit();
        else
            quitRequested();
    });
    bottom->addWidget(quit);
    stack->addLayout(bottom);

    // Watching starts only now, when every widget redraw touches exists. The direct redraw after
    // it fills in the first state.
    redraw_.watch(prefs_.willChange);
    redraw_.watch(model_.willChange);
    redraw();
}

MenuView::~MenuView() = default;

// Reads the store on every call rather than caching, so a choice written by a segment click is
// seen at once.
MenuPage MenuView::page() const {
    return MenuPage::stored(store_);
}

// Pushes the current state of prefs_ and model_ into the widgets. It only sets values and
// visibility and writes nothing back, so it can run any number of times.
void MenuView::redraw() {
    master_->setChecked(prefs_.enabled());
    master_->setToolTip(prefs_.enabled() ? menu::text(text::gesturesOn) : menu::text(text::gesturesPaused));
    const MenuPage stored = page();
    controlsSegment_->setChecked(stored == MenuPage::controls);
    gesturesSegment_->setChecked(stored == MenuPage::gestures);
    // The picker is one stop of Tab, the chosen page; the arrows pick the other.
    controlsSegment_->setFocusPolicy(stored == MenuPage::controls ? Qt::TabFocus : Qt::NoFocus);
    gesturesSegment_->setFocusPolicy(stored == MenuPage::gestures ? Qt::TabFocus : Qt::NoFocus);

    // Example: with gestures stored and forcePage_ set to controls, the Gestures segment is
    // checked but the controls page is shown.
    const bool showControls = shownPage() == MenuPage::controls;
    controls_->setVisible(showControls);
    gestures_->setVisible(!showControls);

    // The row is fed volumeShown, while muted only picks the symbol. The third field hands the row
    // its "no …" text from the table above.
    volume_->set({model_.muted() ? "speaker.slash.fill" : "speaker.wave.2.fill", model_.volumeShown(),
                  text::noOutput});
    brightness_->set({"sun.max.fill", model_.brightness(), text::noDisplay});
    keyboard_->set({"light.max", model_.keyboard(), text::noKeyboardLight});
    edgeLightSymbol_->setSymbol(prefs_.edgeGlow() ? "light.beacon.max.fill" : "light.beacon.min");
    edgeLightSwitch_->setChecked(prefs_.edgeGlow());

    const bool warn = model_.showsWarnings();
    warningsDivider_->setVisible(warn);
    warnings_->setVisible(warn);
    // Each warning follows its own flag. If showsWarnings is false, both stay hidden inside the
    // hidden block regardless.
    trackpadWarning_->setVisible(!model_.trackpadFound());
    accessibilityWarning_->setVisible(!model_.accessibility());
    // Only when the view is a top-level window with a layout does it resize itself, since the
    // visibility changes above alter its height. When embedded, the parent sizes it.
    if (isWindow() && layout()) adjustSize();
}

void MenuView::showEvent(QShowEvent* event) {
    // The model is refreshed before drawing and before the base showEvent runs, so the view opens
    // on fresh values.
    model_.refresh();
    redraw();
    QWidget::showEvent(event);
}

} // namespace sorrelwick
