#pragma once

#include "actions/SlideTarget.h"
#include "settings/Binding.h"

#include <QWidget>

namespace sorrelwick {

/// Chooses what a slide edge drives.
class SlidePicker final : public QWidget {
public:
    explicit SlidePicker(Binding<SlideTarget> target, QWidget* parent = nullptr);
    ~SlidePicker() override;

private:
    Binding<SlideTarget> target_;
};

} // namespace sorrelwick
