// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/overlays/GlowWindow.h"

#include "platform/qt/ScreenSpace.h"
#include "ui/overlays/CompositorHints.h"
#include "ui/overlays/OverlayStack.h"
#include "ui/overlays/OverlayStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRegion>
#include <QVariantAnimation>

#include <cstddef>

namespace sorrelwick {

namespace {

QColor toQColor(const Color& c) {
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                            static_cast<float>(c.blue), static_cast<float>(c.alpha));
}

void setStops(QGradient& g, const GlowLayer& layer) {
    for (std::size_t i = 0; i < layer.colors.size(); ++i) {
        const double at = i < layer.locations.size()
                              ? layer.locations[i]
                              : static_cast<double>(i) / std::max<std::size_t>(1, layer.colors.size() - 1);
        g.setColorAt(at, toQColor(layer.colors[i]));
    }
}

/// A layer's rectangle in the window, top-left origin (the scene is bottom-left, y up).
QRectF layerRect(const GlowLayer& layer, double windowHeight) {
    const Rect r(layer.position.x - layer.bounds.width / 2, layer.position.y - layer.bounds.height / 2,
                 layer.bounds.width, layer.bounds.height);
    return ScreenSpace::flipWithin(r, windowHeight);
}

} // namespace

class GlowCanvas final : public QWidget {
public:
    GlowCanvas() : animation_(new QVariantAnimation(this)) {
        overlay::makeOverlay(*this);
        setWindowTitle(QStringLiteral("Glow"));
        // A shadow would draw a grey line along the whole window, far from the light.
        overlay::askNoShadow(*this, overlay::NoShadow::propertyAndType);
        overlay::join(*this, overlay::Layer::glow);
        connect(animation_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { setOpacity(v.toDouble()); });
    }
    ~GlowCanvas() override { overlay::leave(*this); }
    GlowCanvas(const GlowCanvas&) = delete;
    GlowCanvas& operator=(const GlowCanvas&) = delete;

    void setScene(const GlowScene& scene) {
        const bool placed = scene.windowFrame != scene_.windowFrame;
        scene_ = scene;
        // Asked of the server only when the glow is placed, not for every move along the edge.
        if (placed) setPlain(!overlay::compositorRunning());
        if (placed) setGeometry(ScreenSpace::current().toQt(scene.windowFrame));
        followShape();
        followOpacity();
        update();
    }

    /// Shown by the glow's logic (it may still be kept off screen: see `followOpacity`).
    void setWanted(bool wanted) {
        wanted_ = wanted;
        if (!wanted) {
            hide();
            return;
        }
        setPlain(!overlay::compositorRunning()); // a compositor may have come or gone meanwhile
        show();
        followOpacity();
        overlay::raise(*this);
    }
    bool plain() const { return plain_; }

    void fadeTo(double target, double seconds) {
        animation_->stop();
        resetKeyframes();
        model_ = target;
        const int ms = static_cast<int>(seconds * 1000);
        if (ms <= 0) {
            setOpacity(target);
            return;
        }
        animation_->setDuration(ms);
        animation_->setStartValue(opacity_);
        animation_->setEndValue(target);
        animation_->start();
    }

    void pulse(double seconds) {
        animation_->stop();
        resetKeyframes();
        model_ = 0; // the layers' state after the flash
        for (int i = 0; i < 4; ++i)
            animation_->setKeyValueAt(GlowSurface::pulseKeyTimes[i], GlowSurface::pulseValues[i]);
        animation_->setDuration(std::max(1, static_cast<int>(seconds * 1000)));
        animation_->start();
    }

    void removeAllAnimations() {
        animation_->stop();
        setOpacity(model_);
    }

    double opacity() const { return opacity_; }
    bool animating() const { return animation_->state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (opacity_ <= 0) return;
        if (plain_) {
            paintPlain();
            return;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setOpacity(opacity_);
        const double h = scene_.contentFrame.height();

        if (!scene_.blob.hidden && !scene_.blob.colors.empty()) {
            // A radial gradient filling the ellipse inscribed in the layer's bounds.
            const QRectF r = layerRect(scene_.blob, h);
            p.save();
            p.translate(r.center());
            p.scale(std::max(1.0, r.width() / 2), std::max(1.0, r.height() / 2));
            QRadialGradient g(QPointF(0, 0), 1);
            setStops(g, scene_.blob);
            p.setBrush(g);
            p.drawEllipse(QPointF(0, 0), 1, 1);
            p.restore();
        }
        if (!scene_.core.hidden && !scene_.core.colors.empty()) {
            const QRectF r = layerRect(scene_.core, h);
            const GlowLayer& c = scene_.core;
            // Unit points of the layer, y up, to the window's y down.
            const QPointF from(r.left() + c.startPoint.x * r.width(),
                               r.bottom() - c.startPoint.y * r.height());
            const QPointF to(r.left() + c.endPoint.x * r.width(), r.bottom() - c.endPoint.y * r.height());
            QLinearGradient g(from, to);
            setStops(g, c);
            p.setBrush(g);
            p.drawRoundedRect(r, c.cornerRadius, c.cornerRadius);
        }
    }

private:
    void setOpacity(double o) {
        opacity_ = o;
        followOpacity();
        update();
    }

    QRectF coreRect() const { return layerRect(scene_.core, scene_.contentFrame.height()); }

    // Without a compositor nothing on screen can be see-through: what is not drawn in full colour
    // would show as black, so only the bright line shows, in a window cut to its shape.
    void setPlain(bool plain) {
        if (plain == plain_) return;
        plain_ = plain;
        shape_ = QRect();
        if (!plain_) clearMask();
        followShape();
        update();
    }

    void followShape() {
        if (!plain_) return;
        const QRect core = coreRect().toAlignedRect();
        if (core == shape_) return;
        shape_ = core;
        setMask(QRegion(core));
    }

    /// Without a compositor opacity cannot be shown: the line is on while the glow is more than
    /// half lit and the window is off screen otherwise, so no unlit pixel ever shows.
    void followOpacity() {
        if (!plain_ || !wanted_) return;
        const bool lit = opacity_ > 0.5 && !scene_.core.hidden && !scene_.core.colors.empty();
        if (lit == isVisible()) return;
        if (!lit) {
            hide();
            return;
        }
        show();
        overlay::raise(*this);
    }

    void paintPlain() {
        if (scene_.core.hidden || scene_.core.colors.empty()) return;
        const Color& middle = scene_.core.colors[scene_.core.colors.size() / 2];
        QPainter p(this);
        p.fillRect(coreRect().toAlignedRect(), toQColor(middle.withAlpha(1)));
    }
    void resetKeyframes() { animation_->setKeyValues({}); }

    GlowScene scene_;
    bool plain_ = false;  // no compositor: the solid line alone
    QRect shape_;         // the window's shape while plain
    bool wanted_ = false; // ordered front by the glow's logic
    double opacity_ = 0;  // as drawn
    double model_ = 0;    // where the last fade or flash leaves it
    QVariantAnimation* animation_;
};

GlowWindow::GlowWindow() = default;
GlowWindow::~GlowWindow() = default;

GlowCanvas& GlowWindow::canvas() {
    if (!canvas_) canvas_ = std::make_unique<GlowCanvas>();
    return *canvas_;
}

QWidget& GlowWindow::window() {
    return canvas();
}

std::uint64_t GlowWindow::windowNumber() {
    // The X11 window id under xcb; creating it makes the native window without showing it.
    return static_cast<std::uint64_t>(canvas().winId());
}

void GlowWindow::apply(const GlowScene& scene) {
    canvas().setScene(scene);
}

void GlowWindow::orderFront() {
    canvas().setWanted(true);
}

void GlowWindow::orderOut() {
    canvas().setWanted(false);
}

void GlowWindow::fadeTo(double opacity, double seconds) {
    canvas().fadeTo(opacity, seconds);
}

void GlowWindow::pulse(double seconds) {
    canvas().pulse(seconds);
}

void GlowWindow::removeAllAnimations() {
    canvas().removeAllAnimations();
}

double GlowWindow::opacity() const {
    return canvas_ ? canvas_->opacity() : 0;
}

bool GlowWindow::drawsLineOnly() const {
    return canvas_ && canvas_->plain();
}

bool GlowWindow::animating() const {
    return canvas_ && canvas_->animating();
}

} // namespace sorrelwick
