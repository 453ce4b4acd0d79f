// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/AppChooser.h"

#include "platform/InstalledApplications.h"
#include "ui/menu/MenuStyle.h"
#include "ui/overlays/Symbols.h"
#include "ui/settings/AppChooserDialog.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorrelwick {
namespace {

// Every text the chooser shows.
namespace text {
constexpr std::string_view choose = "Choose App\u2026";
constexpr std::string_view change = "Change\u2026";
// Each "After" text follows the file name that refusal puts after an opening curly quote, so it
// starts with the closing one.
constexpr std::string_view cannotFindAfter = "\u201D can't be found.";
constexpr std::string_view notAnAppAfter =
    "\u201D isn't an app. Choose a program, or an app's .desktop file.";
} // namespace text

constexpr int iconSize = 22;

// The suffix is compared case-sensitively: "Foo.DESKTOP" does not count as an entry.
bool isDesktopEntry(const QFileInfo& file) {
    return file.suffix() == QLatin1String("desktop");
}

// Only a `.desktop` path is looked up in the shared installed applications, and it yields a value
// only when that list knows the entry.
std::optional<InstalledApplication> entryAt(const QString& path) {
    if (!isDesktopEntry(QFileInfo(path))) return std::nullopt;
    return Shared<InstalledApplications>::get().entry(path.toStdString());
}

/// The last component without its extension; a trailing slash still names it, a leading dot is
/// part of it.
QString fileName(const QString& path) {
    // Example: "/usr/bin/tool.sh/" loses its slash, then everything through the last slash, giving
    // "tool.sh", then ".sh", giving "tool".
    QString name = path;
    // The size test keeps a lone "/" from being chopped to nothing; "/" then ends up as an empty
    // name.
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    // With no slash lastIndexOf gives -1, so nothing is removed.
    name.remove(0, name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at 0 is kept: ".profile" stays ".profile".
    if (dot > 0) name.truncate(dot);
    return name;
}

} // namespace

AppChooser::AppChooser(Binding<std::optional<std::string>> path, QWidget* parent)
    : QWidget(parent), path_(std::move(path)), icon_(new QLabel(this)), name_(new QLabel(this)),
      button_(new QPushButton(this)), message_(new QLabel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* layout = new QHBoxLayout;
    layout->setSpacing(8);
    layout->addWidget(icon_, 0, Qt::AlignVCenter);
    layout->addWidget(name_, 0, Qt::AlignVCenter);
    layout->addWidget(button_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    column->addLayout(layout);
    column->addWidget(message_);
    icon_->setFixedSize(iconSize, iconSize);
    name_->setTextFormat(Qt::PlainText);
    message_->setObjectName(QStringLiteral("message"));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setFont(menu::caption());
    menu::makeSecondary(*message_);
    // Hidden until take refuses a file.
    message_->hide();
    connect(button_, &QPushButton::clicked, this, &AppChooser::choose);
    refresh();
}

AppChooser::~AppChooser() = default;

void AppChooser::choose() {
    // dialog_ is a QPointer, so it turns null once the dialog is deleted; while it lives, a second
    // click brings it forward instead of opening another.
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    dialog_ = new AppChooserDialog(Shared<InstalledApplications>::get().list(), this);
    AppChooserDialog* dialog = dialog_;
    // The lambda holds its own pointer and deletes the dialog later on every outcome, so the next
    // choose opens a new one.
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        if (result == QDialog::Accepted && dialog->chosen()) take(*dialog->chosen());
        dialog->deleteLater();
    });
    // Modal to the settings window only: the rest of the program keeps working.
    dialog->open();
}

void AppChooser::take(const QString& chosen) {
    // An empty answer is ignored without touching the message.
    if (chosen.isEmpty()) return;
    // "Other…" lets a path be typed: anything may come back.
    if (const std::optional<QString> why = refusal(chosen)) {
        // On refusal the path stays as it was and only the message changes.
        message_->setText(*why);
        message_->show();
        return;
    }
    message_->hide();
    // Accepted: the old message is hidden, the path stored, and the row redrawn from the binding.
    path_.set(chosen.toStdString());
    refresh();
}

std::optional<QString> AppChooser::refusal(const QString& path) {
    const QFileInfo file(path);
    // A path ending in a slash has an empty file name, so the whole path is quoted instead:
    // "/tmp/x/" is shown as it is.
    const QString name = file.fileName().isEmpty() ? path : file.fileName();
    if (!file.exists()) return QStringLiteral("\u201C") + name + menu::text(text::cannotFindAfter);
    const bool app =
        file.isFile() && (isDesktopEntry(file) ? entryAt(path).has_value() : file.isExecutable());
    if (app) return std::nullopt;
    return QStringLiteral("\u201C") + name + menu::text(text::notAnAppAfter);
}

void AppChooser::refresh() {
    const std::optional<std::string> path = path_.get();
    // With no path only the button shows, reading "Choose App…".
    icon_->setVisible(path.has_value());
    name_->setVisible(path.has_value());
    button_->setText(menu::text(path ? text::change : text::choose));
    if (!path) return;
    const QString file = QString::fromStdString(*path);
    name_->setText(appName(file));
    // The pixmap is asked for at the widget's device pixel ratio, so it stays sharp on
    // high-density screens.
    icon_->setPixmap(appIcon(file).pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
}

QString AppChooser::appName(const QString& path) {
    if (const std::optional<InstalledApplication> entry = entryAt(path))
        return QString::fromStdString(entry->name);
    return fileName(path);
}

QIcon AppChooser::appIcon(const QString& path) {
    // An entry whose icon cannot be resolved falls through to the file's own icon.
    if (const std::optional<InstalledApplication> entry = entryAt(path)) {
        QIcon icon = AppChooserDialog::icon(QString::fromStdString(entry->icon));
        if (!icon.isNull()) return icon;
    }
    QIcon icon = QFileIconProvider().icon(QFileInfo(path));
    // Without an icon theme a file may have no icon at all; the action's own symbol stands in.
    if (icon.pixmap(iconSize).isNull())
        icon = Symbols::icon("app.badge", iconSize, QGuiApplication::palette().color(QPalette::WindowText));
    return icon;
}

} // namespace sorrelwick
