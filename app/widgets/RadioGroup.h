#pragma once

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace ombrel::widgets {

// A captioned group of radio buttons, one per item, laid out in one or more columns
// (filled column by column) and spread evenly over the group's height. At most one item
// is selected; none at all is possible too (index -1).
//
// `clicked` comes only when the user selects an item (mouse or keyboard); setting the
// index or the items from code never emits it. The item texts are the `items` property,
// so a window translation that walks the properties translates them item by item; the
// radio buttons inside are an implementation detail.
class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)
    Q_PROPERTY(int columns READ columns WRITE setColumns)

public:
    explicit RadioGroup(QWidget* parent = nullptr);

    // Keeps the selected index; when the list got shorter than it, the last item is
    // selected instead.
    void setItems(const QStringList& items);
    QStringList items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }

    void setItemIndex(int index);  // beyond the last -> last; < 0 -> none; never emits clicked
    int itemIndex() const;         // -1 = none

    void setColumns(int columns);  // at least 1
    int columns() const { return columns_; }

    // The radio button of an item (nullptr outside 0..count()-1), e.g. for a test's click.
    QAbstractButton* itemButton(int index) const;

signals:
    void clicked();  // only when the user clicks an item (and selects it)

private:
    void rebuildButtons();
    void arrangeButtons();
    void userSelected(int index);

    QStringList items_;
    int columns_ = 1;
    int index_ = -1;
    QButtonGroup* group_;
    QGridLayout* grid_;
    std::vector<QRadioButton*> buttons_;
};

}  // namespace ombrel::widgets
