#pragma once

#include "actions/GestureAction.h"
#include "settings/Binding.h"

#include <QWidget>

namespace sorrelwick {

/// Edits one gesture action: the kind pop-up and the one extra control the kind needs.
class ActionEditor final : public QWidget {
public:
    explicit ActionEditor(Binding<GestureAction> action, QWidget* parent = nullptr);
    ~ActionEditor() override;

private:
    Binding<GestureAction> action_;
};

} // namespace sorrelwick
