// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/menu/MenuStyle.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace sorrelwick {

class EyeBreak;
class Preferences;
class SwitchButton;

/// The Eye care tab: the eye-break switch, how often and how long, when the next one comes, and a
/// break at once.
class EyeCarePane final : public QWidget {
public:
    EyeCarePane(Preferences& prefs, EyeBreak& eye, std::vector<std::int64_t> everyChoices,
                std::vector<std::int64_t> lengthChoices, QWidget* parent = nullptr);
    ~EyeCarePane() override;

    /// A break length: "10 seconds", "1 minute", "2 minutes" (whole minutes, remainder dropped).
    static std::string length(std::int64_t seconds);
    /// An interval: "20 minutes".
    static std::string minutes(std::int64_t minutes);
    /// "Off", "in 12 minutes" or "in less than a minute", from the minutes left rounded up.
    static std::string nextBreak(bool on, double secondsUntilNext);
    /// The choices, then the stored value when it is not one of them.
    static std::vector<std::int64_t> options(const std::vector<std::int64_t>& choices, std::int64_t stored);

    void redraw();

private:
    Preferences& prefs_;
    EyeBreak& eye_;
    std::vector<std::int64_t> everyChoices_;
    std::vector<std::int64_t> lengthChoices_;
    SwitchButton* on_;
    QWidget* when_;
    QComboBox* every_;
    QComboBox* length_;
    QLabel* next_;
    menu::Redraw redraw_;
};

} // namespace sorrelwick
