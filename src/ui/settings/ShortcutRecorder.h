// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/KeyCombo.h"
#include "settings/Binding.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace sorrelwick {

class SymbolButton;

/// Records a key combination: a click starts recording, the next key press becomes the combination
/// (Escape alone cancels), and that press reaches nothing else in the application. A key that
/// cannot be pressed later is not taken: the recorder says so and keeps waiting.
class ShortcutRecorder final : public QWidget {
public:
    explicit ShortcutRecorder(Binding<std::optional<KeyCombo>> combo, QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    void start();
    void stop();
    bool recording() const { return recording_; }
    /// Whether the key monitor is installed.
    bool monitoring() const { return monitor_ != nullptr; }

    /// Shows the binding's current combination again, after someone else changed it.
    void refresh();

    QPushButton& recordButton() const { return *record_; }
    SymbolButton& clearButton() const { return *clear_; }
    /// Says that the last key pressed while recording cannot be used; hidden otherwise.
    QLabel& message() const { return *message_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    class Monitor;
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);

    Binding<std::optional<KeyCombo>> combo_;
    bool recording_ = false;
    bool unusableKey_ = false;
    std::unique_ptr<Monitor> monitor_;
    QPushButton* record_;
    SymbolButton* clear_;
    QLabel* message_;
};

} // namespace sorrelwick
