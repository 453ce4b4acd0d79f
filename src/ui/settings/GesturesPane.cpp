// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/GesturesPane.h"

#include "model/Preferences.h"
#include "settings/ZoneModel.h"
#include "ui/FocusRing.h"
#include "ui/menu/MenuStyle.h"
#include "ui/overlays/Symbols.h"
#include "ui/settings/PadEditor.h"
#include "ui/settings/SummaryRow.h"
#include "ui/settings/ZoneInspector.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

#include <QVBoxLayout>
#include <algorithm>

namespace sorrelwick {

namespace {

// The tab's own texts; the zones' and presets' texts are the settings model's.
namespace text {
constexpr std::string_view hint = "Click any part of the touchpad to choose what it does.";
constexpr std::string_view setUp = "SET UP";
constexpr std::string_view presets = "Presets";
constexpr std::string_view presetsTip = "Start from a ready-made setup.";
constexpr std::string_view nothingSetUp = "Nothing is set up yet.";
constexpr std::string_view usePreset = "Use a preset?";
constexpr std::string_view useBefore = "Use \u201c";
constexpr std::string_view useAfter = "\u201d?";
constexpr std::string_view replaced =
    " Your current gestures are replaced; you can change any of them afterwards.";
} // namespace text

/// The right column's faint backdrop.
class Tint final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), menu::primary(*this, 0.025));
    }
};

/// A symbol as a button icon, drawn sharp at twice the size for scaled screens.
QIcon symbolIcon(std::string_view name, int size, const QColor& color) {
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(color);
    p.setFont(Symbols::font(size, QFont::Normal));
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, Symbols::text(name));
    return QIcon(pixmap);
}

QIcon presetsIcon(const QWidget& button) {
    return symbolIcon("wand.and.stars", 10, button.palette().color(QPalette::ButtonText));
}

/// A borderless menu button whose arrow follows its label, level with the text; a style puts the
/// arrow of such a button low in its corner.
class MenuButton final : public QToolButton {
public:
    using QToolButton::QToolButton;

    QSize sizeHint() const override { return QToolButton::sizeHint() + QSize(arrowRoom, 0); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // A borderless button shows its panel only under the pointer or while pressed.
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On))
            p.drawPrimitive(QStyle::PE_PanelButtonTool, option);
        option.rect.setRight(option.rect.right() - arrowRoom);
        p.drawControl(QStyle::CE_ToolButtonLabel, option);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(
            QPen(palette().color(QPalette::ButtonText), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF middle(width() - arrowRoom / 2.0 - 1, height() / 2.0);
        const QPointF arrow[] = {middle + QPointF(-3, -1.5), middle + QPointF(0, 1.5),
                                 middle + QPointF(3, -1.5)};
        p.drawPolyline(arrow, 3);
        focusRing::paint(p, *this, QRectF(rect()), 4);
    }

private:
    static constexpr int arrowRoom = 10;
};

/// The summary's list, which shows whole rows only: the last row in view is never cut in half.
class RowList final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    /// A row's height and the space under it.
    void setPitch(int pitch, int spacing) {
        pitch_ = pitch;
        spacing_ = spacing;
        verticalScrollBar()->setSingleStep(pitch);
        fitRows();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        fitRows();
        QScrollArea::resizeEvent(event);
    }

private:
    void fitRows() {
        if (pitch_ <= 0) return;
        const int room = height();
        const int whole = std::max(1, (room + spacing_) / pitch_) * pitch_ - spacing_;
        setViewportMargins(0, 0, 0, std::max(0, room - whole));
    }

    int pitch_ = 0;
    int spacing_ = 0;
};

QScrollArea* verticalScroll(QWidget* parent, QScrollArea* scroll = nullptr) {
    if (!scroll) scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab and the arrows go through what it holds, and it follows the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    return scroll;
}

} // namespace

GesturesPane::GesturesPane(Preferences& prefs, Binding<PadZone> selection, QWidget* parent)
    : QWidget(parent), prefs_(prefs), selection_(std::move(selection)) {
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    // Left column: the pad, the hint and the summary.
    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("leftColumn"));
    left->setFixedWidth(leftWidth);
    auto* stack = new QVBoxLayout(left);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(12);
    // The pad writes the selection through the pane, which then follows it.
    pad_ = new PadEditor(
        prefs_, Binding<PadZone>([this] { return selection_.get(); }, [this](PadZone zone) { select(zone); }),
        left);
    pad_->setObjectName(QStringLiteral("pad"));
    // Paused gestures dim the pad without disabling it: it still takes clicks.
    padOpacity_ = new QGraphicsOpacityEffect(pad_);
    padOpacity_->setOpacity(0.5);
    pad_->setGraphicsEffect(padOpacity_);
    stack->addWidget(pad_, 0, Qt::AlignLeft);

    auto* hint = menu::label(menu::text(text::hint), menu::caption(), left);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setAlignment(Qt::AlignHCenter);
    menu::makeSecondary(*hint);
    stack->addWidget(hint);

    auto* summary = new QWidget(left);
    summary->setObjectName(QStringLiteral("summary"));
    auto* list = new QVBoxLayout(summary);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(2);
    auto* header = new QWidget(summary);
    header->setObjectName(QStringLiteral("summaryHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 0, 0, 4);
    auto* setUp = menu::label(menu::text(text::setUp), menu::font(10, QFont::DemiBold), header);
    setUp->setObjectName(QStringLiteral("setUp"));
    menu::makeSecondary(*setUp);
    headerRow->addWidget(setUp, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    presets_ = new MenuButton(header);
    presets_->setObjectName(QStringLiteral("presets"));
    presets_->setText(menu::text(text::presets));
    presets_->setFont(menu::caption());
    presets_->setIcon(presetsIcon(*presets_));
    presets_->setIconSize(QSize(10, 10));
    presets_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    presets_->setAutoRaise(true);
    presets_->setPopupMode(QToolButton::InstantPopup);
    presets_->setToolTip(menu::text(text::presetsTip));
    presets_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* presetMenu = new QMenu(presets_);
    presetMenu->setObjectName(QStringLiteral("presetsMenu"));
    for (GestureMap::Preset preset : GestureMap::Preset::allCases()) {
        // A menu reads "&" as a shortcut mark.
        QString label = menu::text(preset.label());
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = presetMenu->addAction(label);
        connect(item, &QAction::triggered, this, [this, preset] { choosePreset(preset); });
    }
    presets_->setMenu(presetMenu);
    headerRow->addWidget(presets_, 0, Qt::AlignVCenter);
    list->addWidget(header);

    nothingSetUp_ = menu::label(menu::text(text::nothingSetUp), menu::callout(), summary);
    nothingSetUp_->setObjectName(QStringLiteral("nothingSetUp"));
    nothingSetUp_->setMargin(8);
    menu::makeSecondary(*nothingSetUp_);
    list->addWidget(nothingSetUp_);

    auto* rowsScroll = new RowList(summary);
    verticalScroll(summary, rowsScroll);
    rowsScroll->setObjectName(QStringLiteral("rowsScroll"));
    auto* rowsWidget = new QWidget;
    rowsWidget->setObjectName(QStringLiteral("rows"));
    auto* rows = new QVBoxLayout(rowsWidget);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    // One row per zone in the summary's order; a zone that is off hides its row.
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const PadZone zone = zones[i];
        rows_[i] = new SummaryRow(
            info(prefs_, zone), false, [this, zone] { select(zone); }, rowsWidget);
        rows_[i]->setObjectName(QString::fromStdString(zone.name()));
        rows->addWidget(rows_[i]);
    }
    rows->addStretch(1);
    rowsScroll->setPitch(rows_[0]->sizeHint().height() + rows->spacing(), rows->spacing());
    rowsScroll->setWidget(rowsWidget);
    rowsWidget->setAutoFillBackground(false);
    rowsScroll->viewport()->setAutoFillBackground(false);
    list->addWidget(rowsScroll, 1);
    stack->addWidget(summary, 1);
    columns->addWidget(left);

    columns->addWidget(menu::divider(this, Qt::Vertical));

    // Right column: the selected zone's inspector on a faint backdrop.
    auto* right = verticalScroll(this);
    right->setObjectName(QStringLiteral("rightColumn"));
    right->setViewport(new Tint);
    right->viewport()->setAutoFillBackground(false);
    inspectorHost_ = new QWidget;
    inspectorHost_->setObjectName(QStringLiteral("inspectorHost"));
    inspectorLayout_ = new QVBoxLayout(inspectorHost_);
    inspectorLayout_->setContentsMargins(20, 20, 20, 20);
    right->setWidget(inspectorHost_);
    inspectorHost_->setAutoFillBackground(false);
    columns->addWidget(right, 1);

    redraw();
    redraw_.emplace(this, prefs_.willChange, [this] { redraw(); });
}

GesturesPane::~GesturesPane() = default;

double GesturesPane::padOpacity() const {
    return padOpacity_->isEnabled() ? padOpacity_->opacity() : 1.0;
}

std::vector<SummaryRow*> GesturesPane::summaryRows() const {
    std::vector<SummaryRow*> shown;
    for (SummaryRow* row : rows_)
        if (!row->isHidden()) shown.push_back(row);
    return shown;
}

void GesturesPane::changeEvent(QEvent* event) {
    // The icon is a picture: it follows a change between light and dark by being drawn again.
    if (event->type() == QEvent::PaletteChange && presets_) presets_->setIcon(presetsIcon(*presets_));
    QWidget::changeEvent(event);
}

SummaryRow* GesturesPane::row(PadZone zone) const {
    for (std::size_t i = 0; i < zones.size(); ++i)
        if (zones[i] == zone) return rows_[i];
    return nullptr;
}

void GesturesPane::redraw() {
    const PadZone selected = selection_.get();
    if (!inspector_ || inspector_->zone() != selected) showInspector(selected);
    bool any = false;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        ZoneInfo zoneInfo = info(prefs_, zones[i]);
        const bool on = zoneInfo.isOn;
        rows_[i]->setState(std::move(zoneInfo), zones[i] == selected);
        rows_[i]->setVisible(on);
        any = any || on;
    }
    // The summary is one stop of Tab: the selected zone's row, else the first row shown.
    SummaryRow* stop = nullptr;
    for (SummaryRow* shown : summaryRows()) {
        if (!stop) stop = shown;
        if (shown->selected()) {
            stop = shown;
            break;
        }
    }
    for (SummaryRow* row : rows_)
        row->setFocusPolicy(row == stop ? Qt::StrongFocus : Qt::ClickFocus);
    nothingSetUp_->setVisible(!any);
    padOpacity_->setEnabled(!prefs_.enabled());
}

void GesturesPane::select(PadZone zone) {
    selection_.set(zone);
    pad_->redraw();
    redraw();
}

void GesturesPane::showInspector(PadZone zone) {
    delete inspector_;
    inspector_ = new ZoneInspector(prefs_, zone, inspectorHost_);
    inspector_->setObjectName(QStringLiteral("inspector"));
    inspectorLayout_->addWidget(inspector_, 0, Qt::AlignTop);
    orderTabs();
}

void GesturesPane::orderTabs() {
    // From the pad Tab goes to what the chosen zone does, then back to the summary's presets and rows.
    std::vector<QWidget*> chain(pad_->tiles().begin(), pad_->tiles().end());
    for (QWidget* stop : inspector_->tabStops())
        chain.push_back(stop);
    chain.push_back(presets_);
    chain.insert(chain.end(), rows_.begin(), rows_.end());
    for (std::size_t i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void GesturesPane::choosePreset(GestureMap::Preset preset) {
    delete dialog_;
    pendingPreset_ = preset;
    dialog_ = new QMessageBox(this);
    dialog_->setObjectName(QStringLiteral("presetDialog"));
    // A title bar has room for a short question; the preset's name goes in the text.
    dialog_->setWindowTitle(menu::text(text::usePreset));
    dialog_->setText(menu::text(text::useBefore) + menu::text(preset.label()) + menu::text(text::useAfter));
    dialog_->setInformativeText(menu::text(preset.detail()) + menu::text(text::replaced));
    QPushButton* use = dialog_->addButton(QMessageBox::Ok);
    use->setObjectName(QStringLiteral("use"));
    dialog_->addButton(QMessageBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    dialog_->setDefaultButton(use);
    QMessageBox* box = dialog_;
    connect(box, &QDialog::finished, this, [this, box, use] {
        if (box->clickedButton() == use && pendingPreset_) prefs_.setMap(pendingPreset_->map());
        pendingPreset_.reset();
        if (dialog_ == box) dialog_ = nullptr;
        box->deleteLater();
    });
    dialog_->open();
}

} // namespace sorrelwick
