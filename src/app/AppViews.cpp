#include "app/AppViews.h"

#include "ui/app/Windows.h"
#include "ui/menu/MenuView.h"
#include "ui/menu/OnboardingView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace sorrelwick {

namespace {

QWidget* column(const QString& text, QVBoxLayout*& layout) {
    auto* view = new QWidget;
    layout = new QVBoxLayout(view);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setMinimumWidth(260);
    layout->addWidget(label);
    return view;
}

} // namespace

QWidget* AppViews::menu() {
    auto* view = new MenuView;
    view->settingsRequested.connect([] { Windows::shared().showSettings(); });
    view->quitRequested.connect([] { QCoreApplication::quit(); });
    return view;
}

QWidget* AppViews::settings() {
    QVBoxLayout* layout = nullptr;
    return column(QStringLiteral("The settings are not part of this build yet."), layout);
}

QWidget* AppViews::welcome(std::function<void()> onDone) {
    return new OnboardingView(std::move(onDone));
}

} // namespace sorrelwick
