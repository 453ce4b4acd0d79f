// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/Binding.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QFileDialog;
class QLabel;
class QPushButton;

namespace sorrelwick {

/// Chooses the application an action opens: a `.desktop` entry or an executable, shown with its
/// icon and name. Any other file is refused with a message under the button.
class AppChooser final : public QWidget {
public:
    /// Asks the user for a file, starting in `folder`; none when the user cancels.
    using Panel = std::function<std::optional<QString>(QWidget* parent, const QString& folder)>;

    static constexpr const char* applicationsFolder = "/usr/share/applications";

    explicit AppChooser(Binding<std::optional<std::string>> path, QWidget* parent = nullptr);
    ~AppChooser() override;

    /// Runs the panel; a chosen application becomes the path; a cancel, or a file that is no
    /// application, leaves it as it was.
    void choose();

    /// Shows the binding's current path again, after someone else changed it.
    void refresh();

    /// The file dialog the panel runs, set up but not yet run: it lists folders, `.desktop` entries
    /// and executables, and accepts with "Choose".
    static QFileDialog* fileDialog(QWidget* parent, const QString& folder);
    /// The panel every chooser runs; the file dialog unless a scope replaced it.
    static const Panel& panel();
    /// Replaces the panel for its lifetime (tests never open a real modal dialog).
    class PanelScope {
    public:
        explicit PanelScope(Panel panel);
        ~PanelScope();
        PanelScope(const PanelScope&) = delete;
        PanelScope& operator=(const PanelScope&) = delete;

    private:
        Panel previous_;
    };

    /// What to tell the user when the file at `path` cannot be the application an action opens;
    /// none when it can: a `.desktop` entry of an application, or an executable file.
    static std::optional<QString> refusal(const QString& path);

    /// The file name without its extension.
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
};

} // namespace sorrelwick
