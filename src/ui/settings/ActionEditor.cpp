#include "ui/settings/ActionEditor.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace sorrelwick {

ActionEditor::ActionEditor(Binding<GestureAction> action, QWidget* parent)
    : QWidget(parent), action_(std::move(action)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QComboBox);
}

ActionEditor::~ActionEditor() = default;

} // namespace sorrelwick
