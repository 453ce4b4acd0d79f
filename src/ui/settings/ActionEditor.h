// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/GestureAction.h"
#include "settings/Binding.h"

#include <QWidget>

#include <optional>

class QLineEdit;

namespace sorrelwick {

class SectionedPicker;

/// Edits one gesture action: the kind pop-up and the one extra control the kind needs.
class ActionEditor final : public QWidget {
public:
    explicit ActionEditor(Binding<GestureAction> action, QWidget* parent = nullptr);
    ~ActionEditor() override;

    /// Shows the binding's current action again, after someone else changed it.
    void refresh();

    SectionedPicker& kindPicker() const { return *kinds_; }
    /// The kind's own control (a ShortcutRecorder, AppChooser, QLineEdit or ShortcutNamePicker);
    /// null for the kinds that need none.
    QWidget* kindEditor() const { return kindEditor_; }

    static constexpr const char* websitePlaceholder = "https://example.com";

private:
    void chooseKind(ActionKind kind);
    void buildKindEditor(ActionKind kind);

    Binding<GestureAction> action_;
    SectionedPicker* kinds_;
    QWidget* kindEditor_ = nullptr;
    std::optional<ActionKind> shownKind_;
};

} // namespace sorrelwick
