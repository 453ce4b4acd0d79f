// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Color.h"
#include "core/Signal.h"
#include "ui/Contrast.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <functional>
#include <set>
#include <string_view>
#include <utility>

namespace sorrelwick::menu {

// Text styles of the windows, in points of the window (one point, one pixel at scale 1).
inline QFont font(int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}
inline QFont body() {
    return font(13);
}
inline QFont title2() {
    return font(17);
}
inline QFont headline() {
    return font(13, QFont::Bold);
}
inline QFont callout() {
    return font(12);
}
inline QFont caption() {
    return font(10);
}

inline QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

/// A rounded patch of a zone's colour: the legend's swatches and the welcome tips' bars.
class ColorPatch final : public QWidget {
public:
    ColorPatch(QColor color, QSize size, double opacity, double radius, QWidget* parent)
        : QWidget(parent), color_(color), radius_(radius) {
        color_.setAlphaF(static_cast<float>(opacity));
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawRoundedRect(QRectF(rect()), radius_, radius_);
    }

private:
    QColor color_;
    double radius_;
};

inline QColor qcolor(const Color& c, double opacity = 1.0) {
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                            static_cast<float>(c.blue), static_cast<float>(c.alpha * opacity));
}

/// The text colour at `opacity`: the primary colour's tints follow the light or dark palette.
inline QColor primary(const QWidget& w, double opacity = 1.0) {
    QColor c = w.palette().color(QPalette::WindowText);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

inline void setTextColor(QWidget& w, const QColor& c) {
    QPalette p = w.palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    w.setPalette(p);
}

/// Keeps colours of a widget that are derived from the application's palette in step with it:
/// `apply` runs now and again whenever the palette changes (an Appearance switch), so nothing
/// keeps the colour of the theme it was built in. Owned by the widget.
class PaletteFollower final : public QObject {
public:
    using Apply = std::function<void(QWidget&, const QPalette&)>;

    PaletteFollower(QWidget& w, Apply apply) : QObject(&w), widget_(w), apply_(std::move(apply)) {
        w.installEventFilter(this);
        ApplicationWatch::install();
        followers().insert(this);
        reapply();
    }
    ~PaletteFollower() override { followers().erase(this); }
    void reapply() {
        if (applying_) return;
        applying_ = true;
        apply_(widget_, QApplication::palette(&widget_));
        applying_ = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &widget_ &&
            (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange))
            reapply();
        return false;
    }

private:
    static std::set<PaletteFollower*>& followers() {
        static std::set<PaletteFollower*> all;
        return all;
    }

    /// A widget whose palette is its own (set colours, a style sheet) hears nothing when the
    /// application's palette changes; the application object always does, so one watcher there
    /// tells every follower.
    class ApplicationWatch final : public QObject {
    public:
        static void install() {
            static ApplicationWatch* watch = qApp ? new ApplicationWatch(*qApp) : nullptr;
            (void)watch;
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
                const std::set<PaletteFollower*> now = followers();
                for (PaletteFollower* f : now)
                    if (followers().count(f)) f->reapply();
            }
            return false;
        }

    private:
        explicit ApplicationWatch(QObject& app) : QObject(&app) { app.installEventFilter(this); }
    };

    QWidget& widget_;
    Apply apply_;
    bool applying_ = false;
};

inline PaletteFollower* followPalette(QWidget& w, PaletteFollower::Apply apply) {
    return new PaletteFollower(w, std::move(apply));
}

/// How much of the text colour secondary text keeps: faded, yet read at 4.5 to 1 on the window,
/// on the form's panels and on the light tints the views put behind text.
constexpr double secondaryOpacity = 0.7;

/// The secondary text colour of a palette: its text colour, faded.
inline QColor secondary(const QPalette& p) {
    QColor c = p.color(QPalette::WindowText);
    c.setAlphaF(static_cast<float>(secondaryOpacity));
    return c;
}

inline void makeSecondary(QWidget& w) {
    followPalette(w, [](QWidget& widget, const QPalette& p) { setTextColor(widget, secondary(p)); });
}

/// Texts and symbols in a status or warning colour (green, orange, teal) on the palette's `ground`:
/// the colour itself where it stands out enough, else a shade of it that does, so it reads in the
/// light and the dark appearance alike. `needed` is 3 to 1 for symbols and large text.
inline void setAccentText(QWidget& w, QColor accent, QPalette::ColorRole ground = QPalette::Window,
                          double needed = contrast::text) {
    followPalette(w, [accent, ground, needed](QWidget& widget, const QPalette& p) {
        setTextColor(widget, contrast::readable(accent, p.color(ground), needed));
    });
}

inline QLabel* label(const QString& text, const QFont& f, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setFont(f);
    return l;
}

/// A one-point line between parts of a window in the palette's mid tone, which the light and the
/// dark palette each set; a style's sunken line takes the palette's light tone, white in both.
class Divider final : public QFrame {
public:
    Divider(Qt::Orientation orientation, QWidget* parent) : QFrame(parent) {
        setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), palette().color(QPalette::Mid));
    }
};

inline QFrame* divider(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Horizontal) {
    return new Divider(orientation, parent);
}

/// Calls `redraw` on a later turn of the event loop after the signal fires: the domain announces
/// a change before it stores it. Bursts of changes redraw once.
class Redraw {
public:
    Redraw(QObject* context, std::function<void()> redraw) : context_(context), redraw_(std::move(redraw)) {}
    ~Redraw() {
        for (auto& d : disconnects_)
            d();
    }
    Redraw(const Redraw&) = delete;
    Redraw& operator=(const Redraw&) = delete;

    template <class... A>
    void watch(Signal<A...>& signal) {
        const auto id = signal.connect([this](A...) { queue(); });
        disconnects_.push_back([&signal, id] { signal.disconnect(id); });
    }

private:
    void queue() {
        if (queued_) return;
        queued_ = true;
        QMetaObject::invokeMethod(
            context_,
            [this] {
                queued_ = false;
                redraw_();
            },
            Qt::QueuedConnection);
    }

    QObject* context_;
    std::function<void()> redraw_;
    std::vector<std::function<void()>> disconnects_;
    bool queued_ = false;
};

} // namespace sorrelwick::menu
