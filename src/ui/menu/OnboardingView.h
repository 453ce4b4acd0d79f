// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "menu/OnboardingModel.h"
#include "ui/menu/MenuStyle.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace sorrelwick {

class Preferences;
class Scheduler;
class SymbolLabel;

/// The welcome window's content: the drawn trackpad and its legend, six tips, the Accessibility
/// box (checked every 1.5 s while shown) and the finishing button, which runs `onDone` and nothing
/// else. Closing the window does not run it.
class OnboardingView final : public QWidget {
public:
    /// One tip: a coloured bar beside a title and a line of text.
    struct Tip {
        QColor color;
        QString title;
        QString text;
    };
    static std::vector<Tip> tips();

    /// `granted` asks for the Accessibility permission; empty means the shared Permissions.
    explicit OnboardingView(std::function<void()> onDone, Preferences& prefs, Scheduler& scheduler,
                            std::function<bool()> granted = {}, QWidget* parent = nullptr);
    explicit OnboardingView(std::function<void()> onDone, QWidget* parent = nullptr);

    const OnboardingModel& model() const { return model_; }
    void redraw();

    /// Room kept for a window manager's title bar and frame above and below the view.
    static constexpr int titleBarAllowance = 48;
    /// Keeps the view within `available` pixels of height (the screen's work area less the
    /// window frame): the body scrolls when it is taller, the finishing row stays in view.
    /// Built for the primary screen.
    void fitHeight(int available);

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> onDone_;
    OnboardingModel model_;
    SymbolLabel* seal_;
    menu::PaletteFollower* sealColor_ = nullptr;
    QLabel* boxTitle_;
    QPushButton* openSettings_;
    QPushButton* done_;
    QScrollArea* body_;
    QWidget* content_;
    QWidget* finishArea_;
    int available_ = 100000;
    bool fitQueued_ = false;
};

} // namespace sorrelwick
