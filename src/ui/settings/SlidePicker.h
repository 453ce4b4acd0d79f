// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/SlideTarget.h"
#include "settings/Binding.h"

#include <QWidget>

namespace sorrelwick {

class SectionedPicker;

/// Chooses what a slide edge drives.
class SlidePicker final : public QWidget {
public:
    explicit SlidePicker(Binding<SlideTarget> target, QWidget* parent = nullptr);
    ~SlidePicker() override;

    /// Shows the binding's current target again, after someone else changed it.
    void refresh();

    SectionedPicker& picker() const { return *picker_; }

private:
    Binding<SlideTarget> target_;
    SectionedPicker* picker_;
};

} // namespace sorrelwick
