#include "app/AppViews.h"

#include "ui/app/Windows.h"
#include "ui/menu/MenuView.h"
#include "ui/menu/OnboardingView.h"
#include "ui/settings/SettingsView.h"

#include <QCoreApplication>

namespace sorrelwick {

QWidget* AppViews::menu() {
    auto* view = new MenuView;
    view->settingsRequested.connect([] { Windows::shared().showSettings(); });
    view->quitRequested.connect([] { QCoreApplication::quit(); });
    return view;
}

QWidget* AppViews::settings() {
    return new SettingsView;
}

QWidget* AppViews::welcome(std::function<void()> onDone) {
    return new OnboardingView(std::move(onDone));
}

} // namespace sorrelwick
