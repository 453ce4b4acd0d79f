// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsView.h"

#include "actions/Permissions.h"
#include "model/Preferences.h"
#include "ui/app/ProgramIcon.h"
#include "ui/menu/MenuStyle.h"
#include "ui/menu/SwitchButton.h"
#include "ui/overlays/SymbolLabel.h"
#include "ui/settings/EyeCarePane.h"
#include "ui/settings/FeelPane.h"
#include "ui/settings/GeneralPane.h"
#include "ui/settings/GesturesPane.h"
#include "ui/settings/SettingsForm.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace sorrelwick {

namespace {

// Every text the window's header and banner show; the tabs' titles are SettingsTab's.
namespace text {
// Plain texts, passed through menu::text where they are shown.
constexpr std::string_view product = "Sorrelwick";
constexpr std::string_view on = "On";
constexpr std::string_view paused = "Paused";
constexpr std::string_view pause = "Pause Sorrelwick";
constexpr std::string_view turnOn = "Turn Sorrelwick on";
constexpr std::string_view needsAccess =
    "Shortcuts, screenshots, window moves and media keys need input access.";
constexpr std::string_view allow = "Allow\u2026";
} // namespace text

/// The program's icon: the application's window icon when it has one, else the packaged picture.
class AppIcon final : public QWidget {
public:
    // A 34-point square in the header.
    explicit AppIcon(QWidget* parent) : QWidget(parent) { setFixedSize(34, 34); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The application's window icon wins when it is set; otherwise ProgramIcon paints the
        // packaged picture into the same square.
        const QIcon icon = QGuiApplication::windowIcon();
        if (!icon.isNull())
            icon.paint(&p, rect());
        else
            ProgramIcon::paint(p, QRectF(rect()));
    }
};

/// A filled circle in its palette's text colour.
class Dot final : public QWidget {
public:
    // Seven points across. Its colour comes from its palette, which the header's dotColor_
    // callback sets.
    explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(7, 7); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::WindowText));
        p.drawEllipse(QRectF(rect()));
    }
};

// Built in SettingsTabs::allCases order, so the segment at index i stands for allCases[i].
QStringList tabTitles() {
    QStringList titles;
    for (SettingsTab tab : SettingsTabs::allCases)
        titles << menu::text(SettingsTabs::title(tab));
    return titles;
}

// Relies on each tab's enum value being its place in allCases, which is also its place among the
// picker's segments.
int indexOf(SettingsTab tab) {
    return static_cast<int>(tab);
}

} // namespace

// Uses default ports and the shared settings, opens on the Gestures tab and selects the right-edge
// zone.
SettingsView::SettingsView(QWidget* parent)
    : SettingsView(SettingsPorts{}, Preferences::shared(), SettingsTab::gestures, PadZone::right(), parent) {}

SettingsView::SettingsView(Preferences& prefs, SettingsTab tab, PadZone selection, QWidget* parent)
    : SettingsView(SettingsPorts{}, prefs, tab, selection, parent) {}

// accessibility_ is read here and again on each show and each return to the application. redraw_
// redraws the header whenever the settings change.
SettingsView::SettingsView(SettingsPorts ports, Preferences& prefs, SettingsTab tab, PadZone selection,
                           QWidget* parent)
    : QWidget(parent), prefs_(prefs), ports_(std::move(ports)), tab_(tab), selection_(selection),
      accessibility_(ports_.permissionsService().accessibilityGranted()),
      redraw_(this, prefs.willChange, [this] { redraw(); }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // 1. Header.
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(18, 12, 18, 12);
    row->setSpacing(12);
    auto* icon = new AppIcon(header);
    icon->setObjectName(QStringLiteral("appIcon"));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    auto* product = menu::label(menu::text(text::product), menu::font(15, QFont::DemiBold), header);
    product->setObjectName(QStringLiteral("productName"));
    // The product name keeps its full width when the header is squeezed.
    product->setMinimumWidth(product->sizeHint().width());
    names->addWidget(product);
    auto* stateRow = new QHBoxLayout;
    stateRow->setSpacing(5);
    dot_ = new Dot(header);
    dot_->setObjectName(QStringLiteral("stateDot"));
    // Green while the settings are enabled, else the palette's secondary colour; redraw reapplies
    // it after each settings change.
    dotColor_ = menu::followPalette(*dot_, [this](QWidget& dot, const QPalette& p) {
        menu::setTextColor(dot, prefs_.enabled() ? form::green() : menu::secondary(p));
    });
    stateRow->addWidget(dot_, 0, Qt::AlignVCenter);
    state_ = menu::label({}, menu::caption(), header);
    state_->setObjectName(QStringLiteral("stateText"));
    menu::makeSecondary(*state_);
    stateRow->addWidget(state_, 0, Qt::AlignVCenter);
    stateRow->addStretch(1);
    names->addLayout(stateRow);
    row->addLayout(names);
    row->addStretch(1);
    picker_ = new form::Segmented(tabTitles(), header);
    picker_->setObjectName(QStringLiteral("tabPicker"));
    picker_->setFixedWidth(350);
    // The segment index maps back through allCases; choosing the tab already shown does nothing.
    picker_->chosen = [this](int i) { setTab(SettingsTabs::allCases[static_cast<std::size_t>(i)]); };
    row->addWidget(picker_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    auto* switchFrame = new QWidget(header);
    // The switch sits right-aligned in a frame fixed at 50 points wide.
    switchFrame->setFixedWidth(50);
    auto* switchRow = new QHBoxLayout(switchFrame);
    switchRow->setContentsMargins(0, 0, 0, 0);
    master_ = new SwitchButton(switchFrame);
    master_->setObjectName(QStringLiteral("master"));
    master_->setAccessibleName(QStringLiteral("Sorrelwick"));
    // The switch only writes the setting. The dot, the state text, the tooltip and the switch
    // itself are updated through redraw.
    connect(master_, &QAbstractButton::clicked, this, [this](bool on) { prefs_.setEnabled(on); });
    switchRow->addWidget(master_, 0, Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(switchFrame, 0, Qt::AlignVCenter);
    column->addWidget(header);

    // 2. The Accessibility banner.
    QColor tint = form::orange();
    // The banner's ground is the orange at 12% opacity; the lock symbol uses the full orange.
    tint.setAlphaF(0.12f);
    banner_ = new form::Tint(tint, this);
    banner_->setObjectName(QStringLiteral("accessBanner"));
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(18, 8, 18, 8);
    bannerRow->setSpacing(10);
    auto* lock = new SymbolLabel(13, QFont::Normal, banner_);
    lock->setSymbol("lock.fill");
    menu::setAccentText(*lock, form::orange());
    bannerRow->addWidget(lock, 0, Qt::AlignVCenter);
    auto* needs = menu::label(menu::text(text::needsAccess), menu::callout(), banner_);
    needs->setObjectName(QStringLiteral("text"));
    bannerRow->addWidget(needs, 0, Qt::AlignVCenter);
    bannerRow->addStretch(1);
    auto* allow = form::button(menu::text(text::allow), "allow", banner_);
    allow->setFont(menu::callout());
    connect(allow, &QPushButton::clicked, this,
            [this] { ports_.permissionsService().requestAccessibility(); });
    bannerRow->addWidget(allow, 0, Qt::AlignVCenter);
    column->addWidget(banner_);

    // 3, 4. The divider and the pane.
    auto* line = menu::divider(this);
    line->setObjectName(QStringLiteral("divider"));
    column->addWidget(line);
    // A screen with less room than the window's size (a small laptop, a large scale) gets a
    // smaller window: the panes scroll what they hold, and below their least size the pane
    // scrolls as a whole, under the header.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("paneScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The area itself takes no focus, so Tab moves among the pane's controls.
    scroll->setFocusPolicy(Qt::NoFocus);
    paneArea_ = new QWidget;
    paneArea_->setObjectName(QStringLiteral("paneArea"));
    auto* paneLayout = new QVBoxLayout(paneArea_);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    // buildPane puts each pane into paneArea_'s layout, one at a time.
    scroll->setWidget(paneArea_);
    column->addWidget(scroll, 1);

    // Esc and Ctrl+W close the window, as they close a desktop's settings windows.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(keys, this);
        // With WindowShortcut, either key works wherever the focus is in this window, and it
        // closes the top-level window holding the view.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { window()->close(); });
    }

    // Coming back from the system's settings is when a granted permission shows.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) readAccessibility();
    });

    // The pane is built before the first redraw, which marks the tab's segment and shows or hides
    // the banner.
    buildPane();
    redraw();
    // Its size as a window of its own; one that holds it follows the size hint.
    resize(sizeHint());
}

SettingsView::~SettingsView() = default;

QSize SettingsView::sizeHint() const {
    return {width, height};
}

void SettingsView::setTab(SettingsTab tab) {
    // Picking the shown tab again is no switch: its pane keeps its state.
    if (tab == tab_) return;
    // Any other tab replaces the pane, and the old pane's state goes with it.
    tab_ = tab;
    buildPane();
    redraw();
}

void SettingsView::showEvent(QShowEvent* event) {
    // Each show rereads the permission, so a grant made while the window was hidden shows at once.
    readAccessibility();
    QWidget::showEvent(event);
}

void SettingsView::readAccessibility() {
    accessibility_ = ports_.permissionsService().accessibilityGranted();
    redraw();
}

void SettingsView::buildPane() {
    // The old pane is deleted with everything it held, so each visit to a tab gets a freshly built
    // pane.
    delete pane_;
    Preferences& shared = Preferences::shared();
    switch (tab_) {
    case SettingsTab::gestures: {
        // The binding reads and writes selection_ on the view, so the chosen zone outlives the
        // Gestures pane and comes back when the tab is shown again.
        Binding<PadZone> selection([this] { return selection_; },
                                   [this](PadZone zone) { selection_ = zone; });
        // A handed-in builder replaces GesturesPane; either way, the pane gets the shared settings
        // object and the binding.
        pane_ = ports_.gesturesPane ? ports_.gesturesPane(shared, std::move(selection))
                                    : new GesturesPane(shared, std::move(selection));
        break;
    }
    case SettingsTab::feel:
        pane_ = new FeelPane(shared);
        break;
    case SettingsTab::eyes:
        // The choice lists are copied into the containers the pane takes.
        pane_ = new EyeCarePane(shared, ports_.eyeBreak(), {everyChoices.begin(), everyChoices.end()},
                                {lengthChoices.begin(), lengthChoices.end()});
        break;
    case SettingsTab::general:
        pane_ = new GeneralPane(shared, ports_);
        break;
    }
    pane_->setObjectName(QStringLiteral("pane"));
    // The pane is reparented into paneArea_ and then shown, because a child added to a visible
    // parent stays hidden until it is shown.
    pane_->setParent(paneArea_);
    paneArea_->layout()->addWidget(pane_);
    pane_->show();
}

void SettingsView::redraw() {
    const bool on = prefs_.enabled();
    dotColor_->reapply();
    dot_->update();
    // The state text and the switch's tooltip both follow the enabled setting.
    state_->setText(menu::text(on ? text::on : text::paused));
    picker_->setCurrent(indexOf(tab_));
    master_->setChecked(on);
    master_->setToolTip(menu::text(on ? text::pause : text::turnOn));
    // The banner shows only while input access is not granted.
    banner_->setVisible(!accessibility_);
}

} // namespace sorrelwick
