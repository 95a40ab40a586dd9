#pragma once

#include "common/ui/wheel_picker/wheel_picker_adapter.h"

#include <QList>
#include <QString>
#include <QVariant>

// One entry of a cascading wheel and the entries shown beside it when it is chosen.
struct PickerTreeItem {
    QString text = {};
    QVariant value = {};
    QList<PickerTreeItem> children = {};
    // A Material icon shown before the text.
    QString icon = {};
};

// Cascading wheels over a tree: the first column lists the top entries, each further column the
// children of the entry chosen to its left. A column whose chosen parent has no children is empty.
class TreeDataPickerAdapter : public WheelPickerAdapter {
    Q_OBJECT
public:
    explicit TreeDataPickerAdapter(QList<PickerTreeItem> data);

    // The tree's depth: one column per level.
    int columnCount() const override { return _depth; }
    int getLength() const override;
    QString itemText(int index) const override;
    QString itemIcon(int index) const override;
    // The selection is the picker's; nothing to derive.
    void doShow() override {}
    // Columns right of a moved one start again at their first entry.
    void doSelect(int column, int index) override;

    // The chosen entry of every column that has one, left to right.
    QList<PickerTreeItem> selectedItems() const;
    QList<QVariant> selectedValues() const;

private:
    // The entries of a column under the current selections.
    const QList<PickerTreeItem>* _itemsOf(int column) const;

    QList<PickerTreeItem> _data;
    int _depth = 0;
};
