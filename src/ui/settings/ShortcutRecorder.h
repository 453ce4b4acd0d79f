#pragma once

#include "actions/KeyCombo.h"
#include "settings/Binding.h"

#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;

namespace sorrelwick {

class SymbolButton;

/// Records a key combination: a click starts recording, the next key press becomes the combination
/// (Escape alone cancels), and that press reaches nothing else in the application.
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

protected:
    void hideEvent(QHideEvent* event) override;

private:
    class Monitor;
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);

    Binding<std::optional<KeyCombo>> combo_;
    bool recording_ = false;
    std::unique_ptr<Monitor> monitor_;
    QPushButton* record_;
    SymbolButton* clear_;
};

} // namespace sorrelwick
