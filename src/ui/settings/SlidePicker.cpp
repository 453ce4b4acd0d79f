// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SlidePicker.h"

#include "ui/menu/MenuStyle.h"
#include "ui/settings/SectionedPicker.h"

#include <QVBoxLayout>

namespace sorrelwick {

namespace {

// The picker's section titles; its entries are the targets' labels.
namespace text {
constexpr std::string_view levels = "Levels";
constexpr std::string_view steppers = "Step through (press keys)";
} // namespace text

} // namespace

SlidePicker::SlidePicker(Binding<SlideTarget> target, QWidget* parent)
    : QWidget(parent), target_(std::move(target)), picker_(new SectionedPicker(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picker_, 0, Qt::AlignLeft);

    // Off comes first, before any section title, followed by the Levels section and then the
    // Steppers section.
    const SlideTarget off = SlideTarget::off;
    picker_->addEntry(off.symbol(), menu::text(off.label()), off);
    picker_->addSection(menu::text(text::levels));
    for (SlideTarget t : SlideTarget::levels())
        picker_->addEntry(t.symbol(), menu::text(t.label()), t);
    picker_->addSection(menu::text(text::steppers));
    for (SlideTarget t : SlideTarget::steppers())
        picker_->addEntry(t.symbol(), menu::text(t.label()), t);

    // The picker reports the int of the chosen entry. That int is turned back into a SlideTarget,
    // so it must be a value that an entry was added with.
    picker_->onChoose = [this](int value) {
        target_.set(SlideTarget(static_cast<SlideTarget::Value>(value)));
        // Showing the binding's value after setting it keeps the picker on what was actually
        // stored.
        refresh();
    };
    refresh();
}

SlidePicker::~SlidePicker() = default;

void SlidePicker::refresh() {
    picker_->showValue(target_.get());
}

} // namespace sorrelwick
