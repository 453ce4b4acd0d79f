// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/menu/OnboardingView.h"

#include "actions/Permissions.h"
#include "model/Preferences.h"
#include "ui/menu/MenuStyle.h"
#include "ui/menu/TrackpadMap.h"
#include "ui/menu/WrappingLabel.h"
#include "ui/overlays/SymbolLabel.h"

#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace sorrelwick {

namespace {

// The welcome window's texts besides its tips (below) and the permission box's changing title and
// button (OnboardingModel).
namespace text {
constexpr std::string_view welcome = "Welcome to Sorrelwick";
constexpr std::string_view subtitle = "The edges of your touchpad are now controls.";
constexpr std::string_view why =
    "Needed for screenshots, media keys, window snapping and key combos, and to stop "
    "corner taps from clicking the window underneath. Volume and brightness work "
    "without it.";
constexpr std::string_view howToAllow = "Open Input Access Help";
constexpr std::string_view livesIn = "Sorrelwick lives in the tray.";
} // namespace text

// Builds one tip row: a 6×30 colour patch pinned to the top, beside a column of a demi-bold title
// over a wrapping secondary text. The text column takes the spare width.
QWidget* tipRow(const OnboardingView::Tip& tip, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    h->addWidget(new menu::ColorPatch(tip.color, QSize(6, 30), 0.8, 3, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = menu::label(tip.title, menu::font(12, QFont::DemiBold), row);
    title->setObjectName(QStringLiteral("tipTitle"));
    auto* text = new WrappingLabel(tip.text, row);
    text->setFont(menu::callout());
    menu::makeSecondary(*text);
    texts->addWidget(title);
    texts->addWidget(text);
    h->addLayout(texts, 1);
    return row;
}

} // namespace

// Builds the six tips fresh on each call, in display order. Each bar colour comes from one of
// TrackpadMap's colour functions.
std::vector<OnboardingView::Tip> OnboardingView::tips() {
    return {
        {TrackpadMap::volumeColor(), QStringLiteral("Right edge: volume"),
         QStringLiteral("Slide up or down.")},
        {TrackpadMap::brightnessColor(), QStringLiteral("Left edge: brightness"),
         QStringLiteral("Slide up or down.")},
        {TrackpadMap::keyboardColor(), QStringLiteral("Top edge: keyboard light"),
         QStringLiteral("Slide sideways.")},
        {TrackpadMap::mediaColor(), QStringLiteral("Bottom edge: media"),
         QStringLiteral("Swipe to skip a track, double-tap to play or pause.")},
        {TrackpadMap::cornerColor(), QStringLiteral("Corners"),
         QStringLiteral("Top-right: double-tap mutes, triple-tap takes a screenshot.")},
        {TrackpadMap::swipeInColor(), QStringLiteral("Make it yours"),
         QStringLiteral("Click any part of the touchpad in Settings to change what it does, or pick a "
                        "ready-made preset.")},
    };
}

// Delegates with Preferences::shared(), Scheduler::main() and no `granted` function.
OnboardingView::OnboardingView(std::function<void()> onDone, QWidget* parent)
    : OnboardingView(std::move(onDone), Preferences::shared(), Scheduler::main(), {}, parent) {}

// Puts everything except the finishing row in a scroll area and places that row below it, outside
// the scroll area. It then wires model changes to redraw and fits the height to the primary
// screen. Because the done button lives outside body_, scrolling never moves it.
OnboardingView::OnboardingView(std::function<void()> onDone, Preferences& prefs, Scheduler& scheduler,
                               std::function<bool()> granted, QWidget* parent)
    : QWidget(parent), onDone_(std::move(onDone)), model_(std::move(granted), scheduler) {
    setFixedWidth(500);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Everything but the finishing row scrolls when the screen is too short for it, so the title
    // bar and the button stay on the screen.
    body_ = new QScrollArea(this);
    body_->setObjectName(QStringLiteral("body"));
    body_->setFrameShape(QFrame::NoFrame);
    body_->setWidgetResizable(true);
    body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // content_ is created without a parent. setWidget below hands it to the scroll area, which
    // then owns it.
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("content"));
    auto* page = new QVBoxLayout(content_);
    page->setContentsMargins(28, 28, 28, 0);
    page->setSpacing(18);
    // At the view's width from the start, so wrapped texts never measure themselves narrower.
    body_->resize(500, 1000);
    body_->setWidget(content_);
    outer->addWidget(body_);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(6);
    auto* title = menu::label(menu::text(text::welcome), menu::font(24, QFont::Bold), content_);
    title->setObjectName(QStringLiteral("title"));
    auto* subtitle = menu::label(menu::text(text::subtitle), menu::body(), content_);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    menu::makeSecondary(*subtitle);
    heading->addWidget(title, 0, Qt::AlignHCenter);
    heading->addWidget(subtitle, 0, Qt::AlignHCenter);
    page->addLayout(heading);

    auto* map = new TrackpadMap(prefs, content_);
    map->setObjectName(QStringLiteral("map"));
    map->setFixedSize(300, 188);
    page->addWidget(map, 0, Qt::AlignHCenter);
    auto* legend = new MapLegend(content_);
    legend->setObjectName(QStringLiteral("legend"));
    page->addWidget(legend, 0, Qt::AlignHCenter);

    auto* tipsBox = new QWidget(content_);
    tipsBox->setObjectName(QStringLiteral("tips"));
    tipsBox->setFixedWidth(400);
    auto* tipList = new QVBoxLayout(tipsBox);
    tipList->setContentsMargins(0, 0, 0, 0);
    tipList->setSpacing(10);
    for (const Tip& tip : tips())
        tipList->addWidget(tipRow(tip, tipsBox));
    page->addWidget(tipsBox, 0, Qt::AlignHCenter);

    auto* box = new QGroupBox(content_);
    box->setObjectName(QStringLiteral("accessibilityBox"));
    box->setFixedWidth(420);
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(6 + 6, 6 + 6, 6 + 6, 6 + 6); // the box's own padding plus the inset
    boxRow->setSpacing(12);
    seal_ = new SymbolLabel(menu::title2().pixelSize(), QFont::Normal, box);
    seal_->setObjectName(QStringLiteral("seal"));
    boxRow->addWidget(seal_, 0, Qt::AlignTop);
    // The lambda picks one of two accents by the model's accessibility state and adjusts it to be
    // readable against the palette's window colour. The follower is kept so redraw can reapply it
    // when the state changes.
    sealColor_ = menu::followPalette(*seal_, [this](QWidget& seal, const QPalette& p) {
        const QColor accent = model_.accessibility() ? QColor(52, 199, 89) : QColor(255, 149, 0);
        menu::setTextColor(seal, contrast::readable(accent, p.color(QPalette::Window)));
    });
    auto* boxTexts = new QVBoxLayout;
    boxTexts->setSpacing(4);
    boxTitle_ = menu::label(QString(), menu::headline(), box);
    boxTitle_->setObjectName(QStringLiteral("boxTitle"));
    boxTexts->addWidget(boxTitle_);
    auto* why = new WrappingLabel(menu::text(text::why), box);
    why->setObjectName(QStringLiteral("why"));
    why->setFont(menu::callout());
    menu::makeSecondary(*why);
    boxTexts->addWidget(why);
    openSettings_ = new QPushButton(menu::text(text::howToAllow), box);
    openSettings_->setObjectName(QStringLiteral("openSettings"));
    openSettings_->setAutoDefault(false);
    // This help button is hidden in redraw once access is on.
    connect(openSettings_, &QPushButton::clicked, this, [] { Permissions::shared().requestAccessibility(); });
    boxTexts->addSpacing(4);
    boxTexts->addWidget(openSettings_, 0, Qt::AlignLeft);
    boxRow->addLayout(boxTexts, 1);
    page->addWidget(box, 0, Qt::AlignHCenter);

    // This area is a direct child of the view, below body_. Its size hint is subtracted from the
    // available height in fitHeight.
    auto* finishArea = new QWidget(this);
    auto* finishLayout = new QVBoxLayout(finishArea);
    finishLayout->setContentsMargins(28, 18, 28, 28);
    auto* finish = new QWidget(finishArea);
    finish->setObjectName(QStringLiteral("finish"));
    finish->setFixedWidth(420);
    auto* finishRow = new QHBoxLayout(finish);
    finishRow->setContentsMargins(0, 0, 0, 0);
    auto* lives = menu::label(menu::text(text::livesIn), menu::callout(), finish);
    menu::makeSecondary(*lives);
    finishRow->addWidget(lives);
    finishRow->addStretch(1);
    done_ = new QPushButton(finish);
    done_->setObjectName(QStringLiteral("done"));
    done_->setDefault(true);
    connect(done_, &QPushButton::clicked, this, [this] {
        // The callback runs only if one was given. An empty onDone_ makes the button do nothing.
        if (onDone_) onDone_();
    });
    finishRow->addWidget(done_);
    finishLayout->addWidget(finish, 0, Qt::AlignHCenter);
    outer->addWidget(finishArea);
    finishArea_ = finishArea;

    // Return finishes, as the default button of a dialog would.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // Return and the keypad Enter both go through done_->click, so they take the same path as
        // a mouse click.
        connect(shortcut, &QShortcut::activated, done_, &QPushButton::click);
    }

    // Every model change redraws. The direct call fills the box and the button text before the
    // first change arrives.
    model_.changed.connect([this] { redraw(); });
    redraw();

    // From here on, layout requests on content_ reach eventFilter and trigger a refit.
    content_->installEventFilter(this);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, 100000 leaves the height in effect unbounded, the same as
    // available_'s default. Example: a work area 900 pixels tall gives 900 − 48 = 852.
    fitHeight(screen ? screen->availableGeometry().height() - titleBarAllowance : 100000);
}

void OnboardingView::fitHeight(int available) {
    available_ = available;
    // activate makes the layout compute now, so the heights read below are current.
    content_->layout()->activate();
    // Wrapped texts: the content's height at the view's width, not a guess from its size hint.
    int content = content_->hasHeightForWidth() ? content_->heightForWidth(width()) : -1;
    // heightForWidth gives -1 when unsupported. Zero or less falls back to the size hint.
    if (content <= 0) content = content_->sizeHint().height();
    // room never drops below 120, so a very short screen still shows part of the body. Example:
    // 852 available with an 80-pixel finishing row gives a room of 772. Content of 1100 then
    // yields a body of 772 that scrolls, while content of 600 yields 600.
    const int room = std::max(120, available_ - finishArea_->sizeHint().height());
    const int body = std::min(content, room);
    // Skips the call when body_ is already fixed at that height, so repeated fits change nothing.
    if (body_->height() != body || body_->minimumHeight() != body) body_->setFixedHeight(body);
}

bool OnboardingView::eventFilter(QObject* watched, QEvent* event) {
    // Wrapped texts learn their height once laid out: fit again after each layout change.
    if (watched == content_ && event->type() == QEvent::LayoutRequest && !fitQueued_) {
        fitQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The flag is cleared before fitting, so a layout request raised by this fit can
                // queue one more pass.
                fitQueued_ = false;
                fitHeight(available_);
            },
            Qt::QueuedConnection);
    }
    // The event always continues to the base filter, so the layout request itself still proceeds.
    return QWidget::eventFilter(watched, event);
}

void OnboardingView::redraw() {
    // All the box's changing parts come from the model: the symbol, the title and the done
    // button's text. The help button shows only while access is off.
    const bool on = model_.accessibility();
    seal_->setSymbol(model_.symbol());
    // reapply is needed because the seal's colour depends on the accessibility state, not only on
    // the palette.
    sealColor_->reapply();
    boxTitle_->setText(menu::text(model_.title()));
    openSettings_->setVisible(!on);
    done_->setText(menu::text(model_.doneTitle()));
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // start and stop bracket the visible time: checking begins after the base show and ends before
    // the base hide.
    model_.start();
}

void OnboardingView::hideEvent(QHideEvent* event) {
    model_.stop();
    QWidget::hideEvent(event);
}

} // namespace sorrelwick
