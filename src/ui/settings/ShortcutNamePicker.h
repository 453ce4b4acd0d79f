// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/Binding.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;

namespace sorrelwick {

class BackgroundQueue;
class SymbolButton;

/// The name of the Shortcut an action runs: typed, or chosen from the user's Shortcuts. The list
/// of names is read once per process, off the main thread, and shared by every picker.
class ShortcutNamePicker final : public QWidget {
public:
    /// Lists the user's Shortcut names; blocks while the tool runs.
    using Lister = std::function<std::vector<std::string>()>;

    ShortcutNamePicker(Binding<std::optional<std::string>> name, std::vector<std::string> names,
                       QWidget* parent = nullptr);
    ~ShortcutNamePicker() override;

    /// The names the first finished listing found; none until then (unlike an empty list, which
    /// means there are no Shortcuts). Main thread only.
    static const std::optional<std::vector<std::string>>& cache();

    const std::vector<std::string>& names() const { return names_; }

    /// Shows the binding's current name again, after someone else changed it.
    void refresh();

    /// Lists with `lister` on `queue` (the thread pool when null) for its lifetime; when it ends
    /// the cache is forgotten, so each test starts as a fresh process does.
    class ListingScope {
    public:
        explicit ListingScope(Lister lister, BackgroundQueue* queue = nullptr);
        ~ListingScope();
        ListingScope(const ListingScope&) = delete;
        ListingScope& operator=(const ListingScope&) = delete;

    private:
        Lister previousLister_;
        BackgroundQueue* previousQueue_;
    };

    QLineEdit& field() const { return *field_; }
    SymbolButton& menuButton() const { return *menuButton_; }
    QMenu& menu() const { return *menu_; }
    QLabel& caption() const { return *caption_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setNames(std::vector<std::string> names);

    Binding<std::optional<std::string>> name_;
    std::vector<std::string> names_;
    QLineEdit* field_;
    SymbolButton* menuButton_;
    QMenu* menu_;
    QLabel* caption_;
};

} // namespace sorrelwick
