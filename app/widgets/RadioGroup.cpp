#include "app/widgets/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <algorithm>

namespace ombrel::widgets {

RadioGroup::RadioGroup(QWidget* parent)
    : QGroupBox(parent), group_(new QButtonGroup(this)), grid_(nullptr) {
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idClicked, this, &RadioGroup::userSelected);
    arrangeButtons();
}

void RadioGroup::setItems(const QStringList& items) {
    const bool sameCount = items.size() == items_.size();
    items_ = items;
    if (sameCount) {
        // A translation only swaps the texts; the buttons, their focus and layout stay.
        for (int i = 0; i < count(); ++i) buttons_[static_cast<std::size_t>(i)]->setText(items_[i]);
        return;
    }
    rebuildButtons();
    setItemIndex(index_);
}

void RadioGroup::setItemIndex(int index) {
    index_ = index < 0 ? -1 : std::min(index, count() - 1);
    if (index_ >= 0) {
        buttons_[static_cast<std::size_t>(index_)]->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button go; lift the rule for a moment.
    group_->setExclusive(false);
    for (QRadioButton* button : buttons_) button->setChecked(false);
    group_->setExclusive(true);
}

int RadioGroup::itemIndex() const {
    return index_;
}

void RadioGroup::setColumns(int columns) {
    columns = std::max(1, columns);
    if (columns == columns_) return;
    columns_ = columns;
    arrangeButtons();
}

QAbstractButton* RadioGroup::itemButton(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return buttons_[static_cast<std::size_t>(index)];
}

void RadioGroup::rebuildButtons() {
    // deleteLater: this may run inside a click handler of one of these very buttons.
    for (QRadioButton* button : buttons_) {
        group_->removeButton(button);
        button->hide();
        button->deleteLater();
    }
    buttons_.clear();
    for (int i = 0; i < count(); ++i) {
        auto* button = new QRadioButton(items_[i], this);
        button->setObjectName(QStringLiteral("item%1").arg(i));
        group_->addButton(button, i);
        buttons_.push_back(button);
    }
    arrangeButtons();
}

void RadioGroup::arrangeButtons() {
    // A fresh grid: QGridLayout keeps the rows and stretches of removed items.
    delete grid_;
    grid_ = new QGridLayout(this);
    // Tight, as the window's small groups were laid out for the classic radio group.
    grid_->setContentsMargins(6, 2, 4, 2);
    grid_->setVerticalSpacing(0);
    const int rows = std::max(1, (count() + columns_ - 1) / columns_);
    for (int i = 0; i < count(); ++i)
        grid_->addWidget(buttons_[static_cast<std::size_t>(i)], i % rows, i / rows);
    for (int row = 0; row < rows; ++row) grid_->setRowStretch(row, 1);
    for (int column = 0; column < columns_; ++column) grid_->setColumnStretch(column, 1);
    for (QRadioButton* button : buttons_) button->show();
}

void RadioGroup::userSelected(int index) {
    // A click on the item that is already selected changes nothing and is no event.
    if (index == index_) return;
    index_ = index;
    emit clicked();
}

}  // namespace ombrel::widgets
