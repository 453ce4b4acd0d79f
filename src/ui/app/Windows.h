// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Shared.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sorrelwick {

class Scheduler;

/// Opens the settings and welcome windows on demand, one of each at most. A closed window is
/// dropped on the next turn of the main queue, with its root view, so the next opening builds
/// both afresh. Main thread only.
class Windows final : public QObject {
public:
    using RootFactory = std::function<QWidget*()>;
    /// Builds the welcome view; it calls `onDone` from its finishing buttons.
    using WelcomeFactory = std::function<QWidget*(std::function<void()> onDone)>;

    static constexpr const char* settingsTitle = "Sorrelwick Settings";
    /// Room kept around a window for the frame a window manager draws (its title bar above all),
    /// while no window of ours has shown how big it is.
    static constexpr QSize frameAllowance{16, 48};
    static constexpr const char* onboardingTitle = "Welcome to Sorrelwick";

    /// `onWelcomed` runs first when the welcome view reports it is done (the app sets
    /// `hasOnboarded` there).
    Windows(RootFactory settings, WelcomeFactory welcome, std::function<void()> onWelcomed,
            Scheduler& scheduler);
    ~Windows() override;

    /// The instance the composition root installed; else one with empty views.
    static Windows& shared() { return Shared<Windows>::get(); }

    void showSettings();
    void showOnboarding();

    QWidget* settings() const { return settings_; }
    QWidget* onboarding() const { return onboarding_; }
    /// ("settings", window or none), ("onboarding", window or none), in this order.
    std::vector<std::pair<std::string, QWidget*>> windowsForSnapshot() const;

private:
    class Host;
    void show(QPointer<QWidget>& slot, const RootFactory& build, const char* title);
    /// Keeps the window's view within the screen's work area, less the frame: a view larger
    /// than that is given less and scrolls.
    static void fit(QWidget& window);
    void closed(QWidget* window);

    RootFactory settingsRoot_;
    WelcomeFactory welcomeRoot_;
    std::function<void()> onWelcomed_;
    Scheduler& scheduler_;
    QPointer<QWidget> settings_;
    QPointer<QWidget> onboarding_;
};

template <>
Windows& Shared<Windows>::fallback();

} // namespace sorrelwick
