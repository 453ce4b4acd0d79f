// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/overlays/BreakWindow.h"

#include "overlays/EyeBreak.h"
#include "platform/qt/ScreenSpace.h"
#include "ui/overlays/CompositorHints.h"
#include "ui/overlays/OverlayStack.h"
#include "ui/overlays/OverlayStyle.h"
#include "ui/overlays/SymbolLabel.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace sorrelwick {

namespace {

// Makes one centred, word-wrapped text in the overlay's system font. It is plain text, so the
// content is never read as markup. opacity becomes the alpha of overlay::primary, and name becomes
// the object name.
QLabel* text(QWidget* parent, const QString& content, int pixelSize, QFont::Weight weight, double opacity,
             const char* name) {
    auto* label = new QLabel(content, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(overlay::systemFont(pixelSize, weight));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, overlay::primary(opacity));
    label->setPalette(palette);
    return label;
}

/// A large button on the dark overlay: a light translucent capsule with room around its title.
QPushButton* button(QWidget* parent, const QString& title, const char* name) {
    auto* b = new QPushButton(title, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFont(overlay::systemFont(17, QFont::Medium));
    // Hover and press brighten the capsule's white. Focus thickens the border to 2 px, so the
    // focused button stands out.
    b->setStyleSheet(QStringLiteral("QPushButton { color: white; background: rgba(255, 255, 255, 46); "
                                    "border: 1px solid rgba(255, 255, 255, "
                                    "64); border-radius: 12px; padding: 11px 26px; min-width: 72px; }"
                                    "QPushButton:hover { background: rgba(255, 255, 255, 66); }"
                                    "QPushButton:pressed { background: rgba(255, 255, 255, 90); }"
                                    "QPushButton:focus { border: 2px solid rgba(255, 255, 255, 217); }"));
    b->setCursor(Qt::PointingHandCursor);
    // Tab focus only: a click never takes focus, so the focus border appears only through the
    // keyboard.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

} // namespace

// Without controls the view only paints the picture and the dim. It builds no layout and watches
// no countdown, so countdown_ stays null and refresh() does nothing.
BreakView::BreakView(EyeBreak& eye, bool showControls, QImage background, QWidget* parent)
    : QWidget(parent), eye_(eye), showControls_(showControls), background_(std::move(background)) {
    if (!showControls_) return;

    auto* outer = new QVBoxLayout(this);
    auto* column = new QVBoxLayout();
    column->setSpacing(18);
    // Equal stretches above and below centre the column vertically.
    outer->addStretch(1);
    outer->addLayout(column);
    outer->addStretch(1);

    auto* eyeLabel = new SymbolLabel(54, QFont::Light, this);
    eyeLabel->setObjectName(QStringLiteral("eye"));
    eyeLabel->setSymbol(eyeSymbol);
    QPalette palette = eyeLabel->palette();
    palette.setColor(QPalette::WindowText, overlay::primary(0.9));
    eyeLabel->setPalette(palette);
    column->addWidget(eyeLabel);
    column->addWidget(text(this, QStringLiteral("Rest your eyes"), 40, QFont::DemiBold, 1, "headline"));
    column->addWidget(text(this, QStringLiteral("Look at something far away and blink a few times."), 15,
                           QFont::Normal, 0.75, "advice"));

    countdown_ = text(this, QString(), 64, QFont::Medium, 1, "countdown");
    countdown_->setContentsMargins(0, 6, 0, 0);
    column->addWidget(countdown_);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->addStretch(1);
    QPushButton* skip = button(this, QStringLiteral("Skip"), "skip");
    QPushButton* snooze = button(this, QStringLiteral("5 more minutes"), "snooze");
    buttons->addWidget(skip);
    buttons->addWidget(snooze);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Skip ends the break and snooze defers it; both act on the same EyeBreak that Esc ends.
    connect(skip, &QPushButton::clicked, this, [this] { eye_.end(); });
    connect(snooze, &QPushButton::clicked, this, [this] { eye_.snooze(); });

    column->addWidget(
        text(this,
             QStringLiteral("Esc also skips. Change how often in Sorrelwick \u203A Settings \u203A "
                            "Eye care."),
             12, QFont::Normal, footerOpacity, "hint"));

    // Only views with controls follow eye_.willChange. The immediate refresh fills the countdown
    // before the first change arrives.
    redraw_.emplace(this, eye_.willChange, [this] { refresh(); });
    refresh();
}

BreakView::~BreakView() = default;

void BreakView::refresh() {
    // countdown_ is null on views made without controls.
    if (countdown_) countdown_->setText(QString::fromStdString(EyeBreak::countdown(eye_.remaining())));
}

// A null picture returns a null image. Otherwise the picture is converted to RGB32 and shrunk by
// thirds at most three times while wider than 32. For example, a width of 2560 becomes 853, 284,
// then 95; a width of 90 stops at 30 after one step. The small result is returned as is, and
// paintEvent stretches it.
QImage BreakView::blurred(const QImage& picture) {
    if (picture.isNull()) return {};
    // Shrinking by steps averages the pixels; smooth scaling back up then reads as a blur.
    QImage small = picture.convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < 3 && small.width() > 32; ++i)
        small = small.scaled(small.size() / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return small;
}

void BreakView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The small picture is stretched over the whole view. Smooth scaling turns the upscale into
    // the blur.
    if (!background_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(rect()), background_);
    }
    // Black at material 0.55, then black at dim 0.28 on top. Together they leave 0.45 × 0.72 ≈
    // 0.32 of the picture's brightness.
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, static_cast<float>(material)));
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, static_cast<float>(dim)));
}

BreakWindow::~BreakWindow() {
    // Undoes the overlay::join made in the constructor.
    overlay::leave(*this);
}

BreakWindow::BreakWindow(EyeBreak& eye, const QRect& geometry, bool showControls, QImage background)
    : eye_(eye) {
    overlay::join(*this, overlay::Layer::eyeBreak);
    // The flags are final before askNoShadow, which creates the native window and needs them
    // settled.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Rest your eyes"));
    // Screens without controls show without activating or taking focus, so only the window with
    // controls takes keys.
    if (!showControls) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    }
    setGeometry(geometry);
    // Covering its screen, it would only shade the neighbouring screen's edge.
    overlay::askNoShadow(*this, overlay::NoShadow::property);
    // Starts fully transparent; fadeTo brings it in.
    setWindowOpacity(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new BreakView(eye, showControls, std::move(background), this);
    layout->addWidget(view_);
}

void BreakWindow::show(bool makeKey) {
    // raise puts it above other windows. Only with makeKey does it take activation and keyboard
    // focus, which Esc needs to reach keyPressEvent.
    QWidget::show();
    raise();
    if (makeKey) {
        activateWindow();
        setFocus(Qt::ActiveWindowFocusReason);
    }
}

void BreakWindow::fadeTo(double alpha, double seconds) {
    fade_.run(*this, alpha, seconds);
}

void BreakWindow::orderOut() {
    hide();
}

// Esc ends the break; any other key goes to QWidget's handling.
void BreakWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        eye_.end();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The frame is converted to Qt geometry through ScreenSpace. The screen holding the geometry's
// centre is grabbed whole and blurred. If no screen holds that centre, or grabbing is off, the
// window has no picture and is only dimmed.
std::unique_ptr<BreakWindowSurface> BreakWindows::make(const Rect& frame, bool showControls) {
    if (!eye_) return nullptr; // nothing to act on: no window
    const QRect geometry = ScreenSpace::current().toQt(frame);
    QImage picture;
    if (grab_) {
        // Taken before any break window of this break shows on it.
        if (QScreen* screen = QGuiApplication::screenAt(geometry.center()))
            picture = BreakView::blurred(screen->grabWindow(0).toImage());
    }
    return std::make_unique<BreakWindow>(*eye_, geometry, showControls, std::move(picture));
}

} // namespace sorrelwick
