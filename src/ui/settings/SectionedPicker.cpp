// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SectionedPicker.h"

#include "ui/Contrast.h"
#include "ui/menu/MenuStyle.h"
#include "ui/overlays/Symbols.h"
#include "ui/settings/WheelGuard.h"

#include <QPainter>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace sorrelwick {
namespace {

// Only entries carry a value, and only section titles carry the title flag. Titles and separators
// have no valid value, so they are never chosen or found by rowOf.
constexpr int valueRole = Qt::UserRole + 1;
constexpr int titleRole = Qt::UserRole + 2;

/// Draws the section titles itself, in the secondary colour: the pop-up's own delegate draws them
/// as the entries that cannot be chosen they are, in the faint colour of disabled text.
class TitleDelegate final : public QStyledItemDelegate {
public:
    // Wraps the delegate the combo box had before, kept in entries_, and hands it every row that
    // is not a title, so entries are drawn as before.
    TitleDelegate(QAbstractItemDelegate* entries, QObject* parent)
        : QStyledItemDelegate(parent), entries_(entries) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!index.data(titleRole).toBool()) {
            entries_->paint(p, option, index);
            return;
        }
        const QColor ground = option.palette.color(QPalette::Window);
        p->save();
        p->fillRect(option.rect, ground);
        p->setFont(qvariant_cast<QFont>(index.data(Qt::FontRole)));
        // The secondary colour is first laid over the ground and then adjusted until it reads
        // against that ground.
        p->setPen(contrast::readable(contrast::over(menu::secondary(option.palette), ground), ground));
        p->drawText(option.rect.adjusted(titleInset, 0, -titleInset, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(Qt::DisplayRole).toString());
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Titles are measured by the entries' delegate too, so title rows are sized as the
        // pop-up's other rows are.
        return entries_->sizeHint(option, index);
    }

private:
    // Where the pop-up's entries start their symbols.
    static constexpr int titleInset = 8;
    QPointer<QAbstractItemDelegate> entries_;
};

} // namespace

SectionedPicker::SectionedPicker(QWidget* parent) : QComboBox(parent), model_(new QStandardItemModel(this)) {
    setModel(model_);
    // itemDelegate() is read before it is replaced, so the wrapper gets the pop-up's own delegate.
    setItemDelegate(new TitleDelegate(itemDelegate(), this));
    setIconSize(QSize(symbolSize, symbolSize));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMaxVisibleItems(40);
    guardWheel(*this);
    // activated comes only from the user's choice, so showValue's setCurrentIndex never reaches
    // onChoose. A row without a valid value is ignored.
    connect(this, &QComboBox::activated, this, [this](int row) {
        const QVariant value = itemData(row, valueRole);
        if (value.isValid() && onChoose) onChoose(value.toInt());
    });
}

void SectionedPicker::addEntry(std::string_view symbol, const QString& label, int value) {
    QColor color = palette().color(QPalette::Text);
    // An empty symbol still gets an icon, the plus drawn fully transparent, so its label starts
    // where the others do.
    if (symbol.empty()) color = Qt::transparent;
    auto* item = new QStandardItem(Symbols::icon(symbol.empty() ? "plus" : symbol, symbolSize, color), label);
    item->setData(value, valueRole);
    model_->appendRow(item);
}

void SectionedPicker::addSection(const QString& title) {
    // Each section after the first starts with a separator appended at the end of the model; like
    // the title, it has no value.
    if (model_->rowCount() > 0) insertSeparator(model_->rowCount());
    auto* item = new QStandardItem(title);
    // With no flags, the title cannot be selected or chosen.
    item->setFlags(Qt::NoItemFlags);
    item->setData(true, titleRole);
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    f.setPixelSize(11);
    item->setFont(f);
    model_->appendRow(item);
}

void SectionedPicker::showValue(int value) {
    const int row = rowOf(value);
    // A missing value gives row -1, which clears the shown entry; a row already shown is left
    // alone.
    if (row != currentIndex()) setCurrentIndex(row);
}

int SectionedPicker::rowOf(int value) const {
    for (int row = 0; row < model_->rowCount(); ++row) {
        const QVariant v = model_->item(row)->data(valueRole);
        // When values repeat, the first row with the value wins.
        if (v.isValid() && v.toInt() == value) return row;
    }
    return -1;
}

bool SectionedPicker::isSectionTitle(int row) const {
    const QStandardItem* item = model_->item(row);
    // item() gives nullptr for a row outside the model, which reads as not a title.
    return item && item->data(titleRole).toBool();
}

} // namespace sorrelwick
