// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SliderKeys.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

namespace sorrelwick {

namespace {

/// The steps of a slider's range, in its units.
struct KeySteps {
    int arrow;
    int page;
    int fine;

    static KeySteps of(int minimum, int maximum) {
        const auto part = [range = maximum - minimum](double fraction) {
            return std::max(1, static_cast<int>(std::lround(range * fraction)));
        };
        const int arrow = part(0.05);
        return {arrow, std::max(2 * arrow, part(0.2)), part(0.01)};
    }
};

/// The arrows go through the slider's own key handling, with the step for the keys in place of
/// the single step, which Qt also multiplies by the lines of a wheel notch.
class ArrowSteps final : public QObject {
public:
    explicit ArrowSteps(QAbstractSlider& slider) : QObject(&slider), slider_(slider) {
        slider.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &slider_ || event->type() != QEvent::KeyPress || busy_) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                           key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (!arrow || (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)) return false;
        const KeySteps steps = KeySteps::of(slider_.minimum(), slider_.maximum());
        busy_ = true;
        const int usual = slider_.singleStep();
        slider_.setSingleStep(modifiers == Qt::ShiftModifier ? steps.fine : steps.arrow);
        QKeyEvent plain(QEvent::KeyPress, key->key(), key->modifiers() & Qt::KeypadModifier, key->text(),
                        key->isAutoRepeat(), static_cast<quint16>(key->count()));
        QApplication::sendEvent(&slider_, &plain);
        slider_.setSingleStep(usual);
        busy_ = false;
        event->setAccepted(plain.isAccepted());
        return true;
    }

private:
    QAbstractSlider& slider_;
    bool busy_ = false;
};

} // namespace

void setKeySteps(QAbstractSlider& slider) {
    const KeySteps steps = KeySteps::of(slider.minimum(), slider.maximum());
    // A notch of the wheel scrolls that many single steps.
    const int lines = std::max(1, QApplication::wheelScrollLines());
    slider.setSingleStep(std::max(1, static_cast<int>(std::lround(double(steps.arrow) / lines))));
    slider.setPageStep(steps.page);
    new ArrowSteps(slider);
}

} // namespace sorrelwick
