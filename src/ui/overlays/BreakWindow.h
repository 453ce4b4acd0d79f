// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Signal.h"
#include "overlays/BreakWindowSurface.h"
#include "ui/RedrawOnChange.h"
#include "ui/overlays/WindowFade.h"

#include <QImage>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace sorrelwick {

class EyeBreak;

/// One screen's rest overlay: black at 0.28 over a blurred picture of the screen, and on the main
/// screen the column of texts, the countdown and the two buttons.
class BreakView final : public QWidget {
public:
    static constexpr double dim = 0.28;
    /// The dark material the dim lies on: the blurred screen darkened, so that the white texts
    /// read (4.5:1 and more) even over a white window.
    static constexpr double material = 0.55;
    /// The footer's white; over the darkest material above a white window it still gives 4.5:1.
    static constexpr double footerOpacity = 0.7;
    static constexpr std::string_view eyeSymbol = "eye";

    BreakView(EyeBreak& eye, bool showControls, QImage background, QWidget* parent = nullptr);
    ~BreakView() override;
    BreakView(const BreakView&) = delete;
    BreakView& operator=(const BreakView&) = delete;

    /// Reads the countdown now (it otherwise follows on the next turn of the event loop).
    void refresh();
    bool showsControls() const { return showControls_; }
    bool hasBackground() const { return !background_.isNull(); }

    /// A picture blurred enough that nothing on it can be read; null stays null.
    static QImage blurred(const QImage& picture);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    EyeBreak& eye_;
    bool showControls_;
    QImage background_;
    QLabel* countdown_ = nullptr;
    std::optional<RedrawOnChange> redraw_;
};

/// The top-level window of one screen during a break; Esc ends the break.
class BreakWindow final : public QWidget, public BreakWindowSurface {
public:
    BreakWindow(EyeBreak& eye, const QRect& geometry, bool showControls, QImage background);
    ~BreakWindow() override;
    BreakWindow(const BreakWindow&) = delete;
    BreakWindow& operator=(const BreakWindow&) = delete;

    void show(bool makeKey) override;
    void fadeTo(double alpha, double seconds) override;
    void orderOut() override;

    BreakView& view() { return *view_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    EyeBreak& eye_;
    BreakView* view_;
    WindowFade fade_;
};

/// Builds each screen's break window, with a blurred picture of that screen taken just before.
class BreakWindows final : public BreakWindowFactory {
public:
    /// The break the windows' buttons and Esc act on; without one no window is made.
    void attach(EyeBreak& eye) { eye_ = &eye; }
    /// Without pictures every screen is only dimmed (for tests and when grabbing is unwanted).
    void setGrabScreens(bool grab) { grab_ = grab; }

    std::unique_ptr<BreakWindowSurface> make(const Rect& frame, bool showControls) override;

private:
    EyeBreak* eye_ = nullptr;
    bool grab_ = true;
};

} // namespace sorrelwick
