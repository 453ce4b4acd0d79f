// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/ActionEditor.h"

#include "ui/menu/MenuStyle.h"
#include "ui/settings/AppChooser.h"
#include "ui/settings/SectionedPicker.h"
#include "ui/settings/ShortcutNamePicker.h"
#include "ui/settings/ShortcutRecorder.h"
#include "ui/settings/TabOrder.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace sorrelwick {
namespace {

/// A binding to one parameter of the action: a write replaces only that field.
template <class T>
Binding<T> field(const Binding<GestureAction>& action, T GestureAction::*member) {
    // The getter goes back through the binding on every read, so it always sees the action as it
    // is now, not as it was when the field was made.
    return Binding<T>([action, member] { return action.get().*member; },
                      [action, member](T value) {
                          // The whole action is fetched again at write time, so a change another
                          // control made to a different field in the meantime is kept; only
                          // `member` is replaced.
                          GestureAction a = action.get();
                          a.*member = std::move(value);
                          action.set(std::move(a));
                      });
}

} // namespace

// The picker is item 0 of the layout and a stretch follows it; buildKindEditor inserts the kind's
// control at index 1, between them.
ActionEditor::ActionEditor(Binding<GestureAction> action, QWidget* parent)
    : QWidget(parent), action_(std::move(action)), kinds_(new SectionedPicker(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(kinds_, 0, Qt::AlignLeft);
    layout->addStretch(1);

    // The "none" entry goes in before any section, so it heads the pop-up outside every group.
    kinds_->addEntry({}, menu::text(ActionKind(ActionKind::none).label()), ActionKind::none);
    for (ActionKind::Group group : ActionKind::Group::allCases()) {
        kinds_->addSection(menu::text(group.rawValue()));
        for (ActionKind kind : ActionKind::kinds(group))
            kinds_->addEntry(kind.symbol(), menu::text(kind.label()), kind);
    }
    // The picker reports the int it was given with each entry, which is cast back to the kind's
    // value.
    kinds_->onChoose = [this](int value) { chooseKind(ActionKind(static_cast<ActionKind::Value>(value))); };
    // shownKind_ starts empty, so this first refresh never matches the action's kind and always
    // builds its control.
    refresh();
}

ActionEditor::~ActionEditor() = default;

// Only the kind is replaced; the shortcut, path, URL and name stay in the action, so switching
// back to a kind shows its earlier value again.
void ActionEditor::chooseKind(ActionKind kind) {
    GestureAction a = action_.get();
    a.kind = kind;
    action_.set(std::move(a));
    refresh();
}

// A changed kind builds a fresh control that reads the binding itself; an unchanged kind only asks
// the existing control to reread its value, so it keeps its focus.
void ActionEditor::refresh() {
    const GestureAction action = action_.get();
    kinds_->showValue(action.kind);
    if (shownKind_ != action.kind) {
        buildKindEditor(action.kind);
        return;
    }
    // At most one cast succeeds, since kindEditor_ is one of four types or null, and dynamic_cast
    // of null gives null.
    if (auto* recorder = dynamic_cast<ShortcutRecorder*>(kindEditor_)) recorder->refresh();
    if (auto* chooser = dynamic_cast<AppChooser*>(kindEditor_)) chooser->refresh();
    if (auto* picker = dynamic_cast<ShortcutNamePicker*>(kindEditor_)) picker->refresh();
    if (auto* website = dynamic_cast<QLineEdit*>(kindEditor_)) {
        const QString url = QString::fromStdString(action.url.value_or(std::string()));
        // Writing only on a difference leaves the cursor alone while the user types; setText does
        // not emit textEdited, so it does not write back.
        if (website->text() != url) website->setText(url);
    }
}

void ActionEditor::buildKindEditor(ActionKind kind) {
    // A new control for every kind: a recorder that goes takes its key monitor with it.
    delete kindEditor_;
    // Cleared before the switch, so a kind with no control leaves kindEditor() null.
    kindEditor_ = nullptr;
    // Recorded even for kinds with no control, so refresh does not rebuild on every call.
    shownKind_ = kind;
    switch (kind) {
    case ActionKind::keyboardShortcut:
        kindEditor_ = new ShortcutRecorder(field(action_, &GestureAction::shortcut), this);
        break;
    case ActionKind::openApp:
        kindEditor_ = new AppChooser(field(action_, &GestureAction::appPath), this);
        break;
    case ActionKind::openURL: {
        auto* website = new QLineEdit(this);
        website->setPlaceholderText(QString::fromLatin1(websitePlaceholder));
        website->setText(QString::fromStdString(action_.get().url.value_or(std::string())));
        // Stored as typed; the action trims and completes it when it runs.
        connect(website, &QLineEdit::textEdited, this,
                [url = field(action_, &GestureAction::url)](const QString& text) {
                    // An emptied field stores no URL rather than an empty string.
                    url.set(text.isEmpty() ? std::nullopt : std::optional(text.toStdString()));
                });
        kindEditor_ = website;
        break;
    }
    case ActionKind::runShortcut:
        kindEditor_ =
            new ShortcutNamePicker(field(action_, &GestureAction::shortcutName),
                                   ShortcutNamePicker::cache().value_or(std::vector<std::string>()), this);
        break;
    default:
        // Kinds without a control skip the insert and the tab order.
        return;
    }
    // Index 1 places the control under the picker and above the trailing stretch.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, kindEditor_);
    // Made after the pop-up's neighbours further down: Tab would reach it last.
    sortTabOrder(*this);
}

} // namespace sorrelwick
