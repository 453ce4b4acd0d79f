// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

#include <functional>
#include <string_view>

class QStandardItemModel;

namespace sorrelwick {

/// A pop-up of entries, each a symbol and a label, in titled sections. Section titles are shown but
/// cannot be chosen. Entries carry a whole-number value; choosing one calls `onChoose` with it.
class SectionedPicker final : public QComboBox {
public:
    explicit SectionedPicker(QWidget* parent = nullptr);

    /// An entry without a symbol keeps the symbols' column free, so the labels line up.
    void addEntry(std::string_view symbol, const QString& label, int value);
    void addSection(const QString& title);

    /// Shows the entry of `value` without calling `onChoose`.
    void showValue(int value);
    std::function<void(int)> onChoose;

    /// The row of `value`'s entry; -1 when there is none.
    int rowOf(int value) const;
    bool isSectionTitle(int row) const;

    static constexpr int symbolSize = 16;

private:
    QStandardItemModel* model_;
};

} // namespace sorrelwick
