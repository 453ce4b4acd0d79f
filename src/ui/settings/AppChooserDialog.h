// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/InstalledApplications.h"

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QAbstractItemModel;
class QFileDialog;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSortFilterProxyModel;

namespace sorrelwick {

/// Asks which application an action opens: the installed applications by name and icon, sorted
/// by name and filtered as the user types, and "Other…" for any program or desktop entry.
class AppChooserDialog final : public QDialog {
public:
    /// Asks the user for a file, starting in `folder`; none when the user cancels.
    using Panel = std::function<std::optional<QString>(QWidget* parent, const QString& folder)>;

    AppChooserDialog(std::vector<InstalledApplication> apps, QWidget* parent = nullptr);
    ~AppChooserDialog() override;

    /// The file of the application chosen: set when the dialog is accepted, none before.
    const std::optional<QString>& chosen() const { return chosen_; }

    /// The icon an entry's Icon key names: an absolute file, else the icon theme's icon of that
    /// name, else one of that name in a "pixmaps" data folder; none when none of them exists.
    static QIcon icon(const QString& key);

    /// The file panel "Other…" runs; a file dialog unless a scope replaced it.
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
    /// The file dialog of the panel, set up but not yet run: it lists folders, `.desktop` entries
    /// and executables, and accepts with "Choose".
    static QFileDialog* fileDialog(QWidget* parent, const QString& folder);

    QLineEdit& searchField() const { return *search_; }
    QListView& list() const { return *list_; }
    QPushButton& chooseButton() const { return *choose_; }
    QPushButton& otherButton() const { return *other_; }
    /// Shown when no application is listed.
    QLabel& emptyNote() const { return *empty_; }
    /// The names listed now, in order.
    QStringList shownNames() const;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void filter(const QString& text);
    void chooseCurrent();
    void chooseOther();
    void followCurrent();

    std::optional<QString> chosen_;
    bool noApps_;
    QLineEdit* search_;
    QListView* list_;
    QAbstractItemModel* apps_ = nullptr;
    QSortFilterProxyModel* shown_;
    QLabel* empty_;
    QPushButton* other_;
    QPushButton* choose_;
};

} // namespace sorrelwick
