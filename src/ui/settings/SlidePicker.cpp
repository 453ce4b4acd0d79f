#include "ui/settings/SlidePicker.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace sorrelwick {

SlidePicker::SlidePicker(Binding<SlideTarget> target, QWidget* parent)
    : QWidget(parent), target_(std::move(target)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QComboBox);
}

SlidePicker::~SlidePicker() = default;

} // namespace sorrelwick
