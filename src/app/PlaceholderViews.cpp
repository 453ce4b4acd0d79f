/*
 * Builds three simple Qt views, each starting from column(). column() makes a padded vertical
 * layout topped by a wrapping label and hands the layout back through its reference parameter, so
 * menu() and welcome() can add buttons under the text. Each returned widget has no parent, so the
 * caller owns it. The menu's buttons open the settings window through Windows::shared() or end the
 * event loop, and the welcome button runs the caller's onDone.
 */
#include "app/PlaceholderViews.h"

#include "ui/app/Windows.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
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

QWidget* PlaceholderViews::menu() {
    QVBoxLayout* layout = nullptr;
    QWidget* view = column(QStringLiteral("Sorrelwick"), layout);
    auto* settings = new QPushButton(QStringLiteral("Settings…"));
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    // With the view as the context object, the connection is dropped once the view is destroyed.
    QObject::connect(settings, &QPushButton::clicked, view, [] { Windows::shared().showSettings(); });
    auto* quit = new QPushButton(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    QObject::connect(quit, &QPushButton::clicked, view, [] { QCoreApplication::quit(); });
    layout->addWidget(settings);
    layout->addWidget(quit);
    return view;
}

QWidget* PlaceholderViews::settings() {
    QVBoxLayout* layout = nullptr;
    return column(QStringLiteral("The settings are not part of this build yet."), layout);
}

QWidget* PlaceholderViews::welcome(std::function<void()> onDone) {
    QVBoxLayout* layout = nullptr;
    QWidget* view =
        column(QStringLiteral("Sorrelwick turns the edges, corners and taps of your touchpad into controls."),
               layout);
    auto* done = new QPushButton(QStringLiteral("Get Started"));
    // An empty onDone leaves the button doing nothing when clicked.
    QObject::connect(done, &QPushButton::clicked, view, [onDone = std::move(onDone)] {
        if (onDone) onDone();
    });
    layout->addWidget(done);
    return view;
}

} // namespace sorrelwick
