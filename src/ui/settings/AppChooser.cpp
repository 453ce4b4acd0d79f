// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/AppChooser.h"

#include "ui/menu/MenuStyle.h"
#include "ui/overlays/Symbols.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTextStream>
#include <QVBoxLayout>

#include <memory>

namespace sorrelwick {
namespace {

constexpr int iconSize = 22;

bool isDesktopEntry(const QFileInfo& file) {
    return file.suffix() == QLatin1String("desktop");
}

/// Keeps folders, `.desktop` entries and executables in the panel's list.
class ApplicationFiles final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!files) return true;
        const QFileInfo file = files->fileInfo(files->index(row, 0, parent));
        return file.isDir() || isDesktopEntry(file) || file.isExecutable();
    }
};

std::optional<QString> runFileDialog(QWidget* parent, const QString& folder) {
    const std::unique_ptr<QFileDialog> dialog(AppChooser::fileDialog(parent, folder));
    if (dialog->exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.front();
}

AppChooser::Panel& currentPanel() {
    static AppChooser::Panel panel = runFileDialog;
    return panel;
}

/// A key of the entry's "[Desktop Entry]" group; none when the file has no such key.
std::optional<QString> entryKey(const QString& path, QLatin1String key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    QTextStream in(&file);
    bool inEntry = false;
    std::optional<QString> value;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith('[')) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry) continue;
        const qsizetype eq = line.indexOf('=');
        if (eq > 0 && QStringView(line).left(eq).trimmed() == key) value = line.mid(eq + 1).trimmed();
    }
    return value;
}

/// The Icon key of the entry's "[Desktop Entry]" group; empty when there is none.
QString iconKey(const QString& path) {
    return entryKey(path, QLatin1String("Icon")).value_or(QString());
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
    message_->hide();
    connect(button_, &QPushButton::clicked, this, &AppChooser::choose);
    refresh();
}

AppChooser::~AppChooser() = default;

void AppChooser::choose() {
    const std::optional<QString> chosen = panel()(this, QString::fromLatin1(applicationsFolder));
    if (!chosen || chosen->isEmpty()) return;
    // The panel lets a path be typed: anything may come back.
    if (const std::optional<QString> why = refusal(*chosen)) {
        message_->setText(*why);
        message_->show();
        return;
    }
    message_->hide();
    path_.set(chosen->toStdString());
    refresh();
}

std::optional<QString> AppChooser::refusal(const QString& path) {
    const QFileInfo file(path);
    const QString name = file.fileName().isEmpty() ? path : file.fileName();
    if (!file.exists()) return QStringLiteral("\u201C") + name + QStringLiteral("\u201D can't be found.");
    const bool app = file.isFile() && (isDesktopEntry(file) ? entryKey(path, QLatin1String("Type")) ==
                                                                  QLatin1String("Application")
                                                            : file.isExecutable());
    if (app) return std::nullopt;
    return QStringLiteral("\u201C") + name +
           QStringLiteral("\u201D isn't an app. Choose a program, or an app's .desktop file.");
}

void AppChooser::refresh() {
    const std::optional<std::string> path = path_.get();
    icon_->setVisible(path.has_value());
    name_->setVisible(path.has_value());
    button_->setText(path ? QStringLiteral("Change…") : QStringLiteral("Choose App…"));
    if (!path) return;
    const QString file = QString::fromStdString(*path);
    name_->setText(appName(file));
    icon_->setPixmap(appIcon(file).pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
}

QFileDialog* AppChooser::fileDialog(QWidget* parent, const QString& folder) {
    auto* dialog = new QFileDialog(parent, QStringLiteral("Choose App"), folder);
    // The filter model needs Qt's own dialog; a desktop's native one ignores it.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setProxyModel(new ApplicationFiles(dialog));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    return dialog;
}

const AppChooser::Panel& AppChooser::panel() {
    return currentPanel();
}

AppChooser::PanelScope::PanelScope(Panel panel)
    : previous_(std::exchange(currentPanel(), std::move(panel))) {}

AppChooser::PanelScope::~PanelScope() {
    currentPanel() = std::move(previous_);
}

QString AppChooser::appName(const QString& path) {
    // A trailing slash still names the last component; a leading dot is part of the name.
    QString name = path;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name.remove(0, name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) name.truncate(dot);
    return name;
}

QIcon AppChooser::appIcon(const QString& path) {
    const QFileInfo file(path);
    if (isDesktopEntry(file)) {
        const QString name = iconKey(path);
        if (QDir::isAbsolutePath(name)) {
            QIcon icon(name);
            if (!icon.pixmap(iconSize).isNull()) return icon;
        } else if (!name.isEmpty()) {
            QIcon icon = QIcon::fromTheme(name);
            if (!icon.isNull()) return icon;
        }
    }
    QIcon icon = QFileIconProvider().icon(file);
    // Without an icon theme a file may have no icon at all; the action's own symbol stands in.
    if (icon.pixmap(iconSize).isNull())
        icon = Symbols::icon("app.badge", iconSize, QGuiApplication::palette().color(QPalette::WindowText));
    return icon;
}

} // namespace sorrelwick
