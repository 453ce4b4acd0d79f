// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/Binding.h"
#include "ui/settings/AppChooserDialog.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace sorrelwick {

/// Chooses the application an action opens: an installed application's `.desktop` entry, or any
/// program or entry through "Other…", shown with its icon and name. Any other file is refused
/// with a message under the button.
class AppChooser final : public QWidget {
public:
    explicit AppChooser(Binding<std::optional<std::string>> path, QWidget* parent = nullptr);
    ~AppChooser() override;

    /// Opens the list of installed applications over the window; a chosen application becomes the
    /// path; a cancel, or a file that is no application, leaves it as it was.
    void choose();
    /// The list while it is open.
    AppChooserDialog* dialog() const { return dialog_; }
    /// What `choose` does with the dialog's answer.
    void take(const QString& chosen);

    /// Shows the binding's current path again, after someone else changed it.
    void refresh();

    /// What to tell the user when the file at `path` cannot be the application an action opens;
    /// none when it can: a `.desktop` entry of an application, or an executable file.
    static std::optional<QString> refusal(const QString& path);

    /// The name the application at `path` is shown by: an entry's own name, else the file name
    /// without its extension.
    static QString appName(const QString& path);
    /// A `.desktop` entry's own icon where it names one, else the file's icon.
    static QIcon appIcon(const QString& path);

    QLabel& iconLabel() const { return *icon_; }
    QLabel& nameLabel() const { return *name_; }
    QPushButton& button() const { return *button_; }
    /// Why the last file chosen was refused; hidden when it was not.
    QLabel& message() const { return *message_; }

private:
    Binding<std::optional<std::string>> path_;
    QLabel* icon_;
    QLabel* name_;
    QPushButton* button_;
    QLabel* message_;
    QPointer<AppChooserDialog> dialog_;
};

} // namespace sorrelwick
