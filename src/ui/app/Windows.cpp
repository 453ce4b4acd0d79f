// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/Windows.h"

#include "core/Scheduler.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace sorrelwick {

/// The window around a root view: titled, closable and minimisable, sized by its view.
class Windows::Host final : public QWidget {
public:
    Host(QWidget* root, std::function<void(QWidget*)> onClose)
        : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint),
          onClose_(std::move(onClose)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(root);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        root_ = root;
    }

    QWidget* root() const { return root_; }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        if (onClose_) onClose_(this);
    }

private:
    std::function<void(QWidget*)> onClose_;
    QPointer<QWidget> root_;
};

Windows::Windows(RootFactory settings, WelcomeFactory welcome, std::function<void()> onWelcomed,
                 Scheduler& scheduler)
    : settingsRoot_(std::move(settings)), welcomeRoot_(std::move(welcome)),
      onWelcomed_(std::move(onWelcomed)), scheduler_(scheduler) {}

Windows::~Windows() {
    delete settings_.data();
    delete onboarding_.data();
}

void Windows::showSettings() {
    show(settings_, settingsRoot_, settingsTitle);
}

void Windows::showOnboarding() {
    QPointer<Windows> self(this);
    show(
        onboarding_,
        [this, self] {
            return welcomeRoot_([self] {
                // The view may outlive a torn-down window manager by a turn: hold it weakly.
                if (!self) return;
                if (self->onWelcomed_) self->onWelcomed_();
                if (self && self->onboarding_) self->onboarding_->close();
            });
        },
        onboardingTitle);
}

void Windows::show(QPointer<QWidget>& slot, const RootFactory& build, const char* title) {
    if (!slot) {
        auto* host = new Host(build(), [this](QWidget* w) { closed(w); });
        host->setWindowTitle(QString::fromUtf8(title));
        fit(*host);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            QRect frame = host->frameGeometry();
            frame.moveCenter(available.center());
            // Never above the work area: the title bar is how the window is moved and closed.
            frame.moveTop(std::max(frame.top(), available.top()));
            host->move(frame.topLeft());
        }
        slot = host;
    } else {
        fit(*slot);
    }
    slot->setWindowState(slot->windowState() & ~Qt::WindowMinimized);
    slot->show();
    slot->raise();
    slot->activateWindow();
}

namespace {

/// What the window manager's frame adds to a window: its own once it is framed, else that of
/// another window of ours it framed, else the allowance.
QSize frameRoom(const QWidget& window) {
    const auto added = [](const QWidget& w) { return w.frameGeometry().size() - w.size(); };
    if (window.isVisible() && !added(window).isNull()) return added(window);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const bool framed = w->windowType() == Qt::Window && !(w->windowFlags() & Qt::FramelessWindowHint);
        if (w != &window && framed && w->isVisible() && !added(*w).isNull()) return added(*w);
    }
    return Windows::frameAllowance;
}

} // namespace

void Windows::fit(QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    auto* root = static_cast<Host&>(window).root();
    if (screen && root) {
        const QSize room = (screen->availableGeometry().size() - frameRoom(window)).expandedTo(QSize(1, 1));
        // A view that fits, or fits itself (the welcome view), is left as it is.
        const QSize wanted = root->sizeHint();
        if (wanted.boundedTo(room) != wanted) root->setMaximumSize(room);
    }
    window.adjustSize();
}

void Windows::closed(QWidget* window) {
    QPointer<QWidget> closing(window);
    QPointer<Windows> self(this);
    scheduler_.async([self, closing] {
        // Opened again before this turn came: it stays.
        if (!self || !closing || closing->isVisible()) return;
        if (self->settings_ == closing) self->settings_ = nullptr;
        if (self->onboarding_ == closing) self->onboarding_ = nullptr;
        delete closing.data();
    });
}

std::vector<std::pair<std::string, QWidget*>> Windows::windowsForSnapshot() const {
    return {{"settings", settings_.data()}, {"onboarding", onboarding_.data()}};
}

template <>
Windows& Shared<Windows>::fallback() {
    static Windows none([] { return new QWidget; }, [](std::function<void()>) { return new QWidget; }, {},
                        Scheduler::main());
    return none;
}

} // namespace sorrelwick
