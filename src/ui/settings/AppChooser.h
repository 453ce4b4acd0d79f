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
/// icon and name.
class AppChooser final : public QWidget {
public:
    /// Asks the user for a file, starting in `folder`; none when the user cancels.
    using Panel = std::function<std::optional<QString>(QWidget* parent, const QString& folder)>;

    static constexpr const char* applicationsFolder = "/usr/share/applications";

    explicit AppChooser(Binding<std::optional<std::string>> path, QWidget* parent = nullptr);
    ~AppChooser() override;

    /// Runs the panel; a chosen file becomes the path, a cancel leaves it as it was.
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

    /// The file name without its extension.
    static QString appName(const QString& path);
    /// A `.desktop` entry's own icon where it names one, else the file's icon.
    static QIcon appIcon(const QString& path);

    QLabel& iconLabel() const { return *icon_; }
    QLabel& nameLabel() const { return *name_; }
    QPushButton& button() const { return *button_; }

private:
    Binding<std::optional<std::string>> path_;
    QLabel* icon_;
    QLabel* name_;
    QPushButton* button_;
};

} // namespace sorrelwick
