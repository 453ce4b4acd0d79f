// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QTextItem>
#include <QTransform>
#include <QWidget>

#include <climits>
#include <vector>

namespace sorrelwick::testing {

/// One text as it was drawn: what, by which widget, in which pen, font and opacity, and where, in
/// the coordinates of the widget the drawing began on.
struct PaintedText {
    QString text;
    QPointer<QWidget> widget;
    QColor pen;
    double opacity = 1;
    QFont font;
    QRectF box;
};

/// A paint device that keeps the texts drawn on it and nothing else, so that the texts a widget
/// paints itself (tiles, summary rows) are read as well as those it holds in properties.
class TextCatcher final : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<PaintedText>& painted() const { return engine_.painted; }
    QStringList texts() const {
        QStringList out;
        for (const PaintedText& t : engine_.painted)
            out.push_back(t.text);
        return out;
    }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 4000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 1000;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    struct Engine final : QPaintEngine {
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & DirtyPen) pen = state.pen().color();
            if (state.state() & DirtyOpacity) opacity = state.opacity();
            if (state.state() & DirtyTransform) transform = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawEllipse(const QRect&) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawPoints(const QPoint*, int) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            // A widget's painter works on the widget, redirected here.
            QWidget* by = painter() ? dynamic_cast<QWidget*>(painter()->device()) : nullptr;
            const QRectF box(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            painted.push_back({item.text(), by, pen, opacity, item.font(), transform.mapRect(box)});
        }
        Type type() const override { return QPaintEngine::User; }

        std::vector<PaintedText> painted;
        QColor pen;
        double opacity = 1;
        QTransform transform;
    };
    mutable Engine engine_;
};

} // namespace sorrelwick::testing
