// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QSlider;

namespace sorrelwick {

class SymbolButton;

/// One level row of the menu: a symbol button, then a slider over 0...1 with the level in whole
/// percent, or a text saying why the level cannot be adjusted.
class LevelRow final : public QWidget {
public:
    /// What the row shows; the actions are the row's own from construction.
    struct Row {
        std::string_view symbol;
        std::optional<float> value; // none: cannot be adjusted
        std::string_view unavailable;
    };

    /// A row without `onSymbolTap` has its symbol button disabled.
    LevelRow(std::function<void()> onSymbolTap, std::function<void(float)> onChange,
             QWidget* parent = nullptr);

    void set(const Row& row);

    /// Slider positions per unit: fine enough to count as stepless.
    static constexpr int sliderScale = 10000;

private:
    std::function<void()> onSymbolTap_;
    std::function<void(float)> onChange_;
    SymbolButton* symbol_;
    QLabel* unavailable_;
    QSlider* slider_;
    QLabel* percent_;
};

} // namespace sorrelwick
