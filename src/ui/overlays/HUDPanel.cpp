// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/overlays/HUDPanel.h"

#include "overlays/HUDModel.h"
#include "platform/qt/ScreenSpace.h"
#include "ui/overlays/CompositorHints.h"
#include "ui/overlays/HUDView.h"
#include "ui/overlays/OverlayStack.h"
#include "ui/overlays/OverlayStyle.h"

#include <QPainter>
#include <QVBoxLayout>

#include <stdexcept>

namespace sorrelwick {

namespace {

/// The panel's backdrop: the dark, slightly see-through rounded card under the content.
class Backdrop final : public QWidget {
public:
    Backdrop() {
        overlay::makeOverlay(*this);
        setWindowTitle(QStringLiteral("HUD"));
        // A compositor's shadow is the window's rectangle, not the rounded card.
        overlay::askNoShadow(*this, overlay::NoShadow::propertyAndType);
        overlay::join(*this, overlay::Layer::hud);
    }
    // Leaves the overlay order before the widget goes, because overlay::raise keeps calling raise
    // on every listed window that is shown.
    ~Backdrop() override { overlay::leave(*this); }
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // An alpha of 222 out of 255 leaves the card slightly see-through; outside the rounded
        // corners the window stays transparent because makeOverlay gives it a translucent
        // background.
        p.setBrush(QColor(30, 30, 33, 222));
        p.drawRoundedRect(QRectF(rect()), HUDPanel::cornerRadius, HUDPanel::cornerRadius);
    }
};

} // namespace

HUDPanel::HUDPanel() = default;
HUDPanel::~HUDPanel() = default;

QWidget& HUDPanel::window() {
    if (window_) return *window_;
    // attach() must come first: view(), setFrame, orderFront, orderOut and fadeTo all go through
    // here and throw until a model is set.
    if (!model_) throw std::logic_error("HUDPanel used before a model was attached");
    window_ = std::make_unique<Backdrop>();
    // A placeholder size that stays until setFrame. The window starts fully transparent, so
    // showing it before any fade shows nothing.
    window_->resize(64, 240);
    window_->setWindowOpacity(0);
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The controller sizes the panel; the content fits in, whatever its texts would like.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // The view is a Qt child of the backdrop and is deleted with window_; view_ is only a pointer
    // to it.
    view_ = new HUDView(*model_, window_.get());
    layout->addWidget(view_);
    return *window_;
}

HUDView& HUDPanel::view() {
    // Builds the window if needed, which is the only place view_ gets set.
    window();
    return *view_;
}

void HUDPanel::setFrame(const Rect& frame) {
    window().setGeometry(ScreenSpace::current().toQt(frame));
}

void HUDPanel::orderFront() {
    QWidget& w = window();
    w.show();
    // Raised after show, so overlay::raise can put any shown eye-break window back over the HUD.
    overlay::raise(w);
}

void HUDPanel::orderOut() {
    window().hide();
}

void HUDPanel::fadeTo(double alpha, double seconds) {
    // Builds the window first if needed, so an early fade acts on the real window.
    fade_.run(window(), alpha, seconds);
}

} // namespace sorrelwick
