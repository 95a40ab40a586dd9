/*
 * Feeds wheels from a tree: each column lists the children of the item selected in the column
 * before it. No rows are stored; `_itemsOf` walks from the root along the selected indices
 * whenever a column is asked about. A choice therefore changes the contents of the columns after
 * it, which doSelect resets.
 */
#include "common/ui/wheel_picker/tree_data_picker_adapter.h"

#include "common/ui/wheel_picker/wheel_picker.h"

#include <algorithm>

namespace {
// Counts the levels of the deepest branch: an empty list gives 0, a flat one 1.
int depthOf(const QList<PickerTreeItem>& items) {
    int deepest = 0;
    for (const PickerTreeItem& item : items) {
        deepest = std::max(deepest, depthOf(item.children));
    }
    return items.isEmpty() ? 0 : deepest + 1;
}
}  // namespace

TreeDataPickerAdapter::TreeDataPickerAdapter(QList<PickerTreeItem> data)
    : _data(std::move(data)), _depth(depthOf(_data)) {}

// Gives a pointer into `_data`, not a copy. Null means an earlier column has no valid selection;
// below a leaf the result is an empty list, so callers must handle both.
const QList<PickerTreeItem>* TreeDataPickerAdapter::_itemsOf(int column) const {
    const QList<PickerTreeItem>* items = &_data;
    for (int c = 0; c < column; ++c) {
        const int chosen = selectedOf(c);
        if (chosen < 0 || chosen >= items->size()) {
            return nullptr;
        }
        items = &items->at(chosen).children;
    }
    return items;
}

int TreeDataPickerAdapter::getLength() const {
    const QList<PickerTreeItem>* items = _itemsOf(currentColumn());
    return items != nullptr ? int(items->size()) : 0;
}

QString TreeDataPickerAdapter::itemText(int index) const {
    const QList<PickerTreeItem>* items = _itemsOf(currentColumn());
    return items != nullptr && index >= 0 && index < items->size() ? items->at(index).text : QString();
}

QString TreeDataPickerAdapter::itemIcon(int index) const {
    const QList<PickerTreeItem>* items = _itemsOf(currentColumn());
    return items != nullptr && index >= 0 && index < items->size() ? items->at(index).icon : QString();
}

// The row argument is not used; the picker's own selection is taken as already holding it. Later
// columns go back to row 0, since their old rows belonged to another branch: after a choice in
// column 0, {1, 3, 2} becomes {1, 0, 0}.
void TreeDataPickerAdapter::doSelect(int column, int) {
    if (picker() == nullptr) {
        return;
    }
    QList<int> selects = picker()->selecteds();
    for (int c = column + 1; c < selects.size(); ++c) {
        selects[c] = 0;
    }
    setSelects(selects);
    notifyDataChanged();
}

// Follows the path from the root and stops at a leaf, so the result can have fewer items than the
// tree has levels.
QList<PickerTreeItem> TreeDataPickerAdapter::selectedItems() const {
    QList<PickerTreeItem> chosen;
    const QList<PickerTreeItem>* items = &_data;
    for (int c = 0; c < _depth && items != nullptr; ++c) {
        const int index = selectedOf(c);
        if (index < 0 || index >= items->size()) {
            break;
        }
        chosen << items->at(index);
        items = &items->at(index).children;
    }
    return chosen;
}

QList<QVariant> TreeDataPickerAdapter::selectedValues() const {
    QList<QVariant> values;
    for (const PickerTreeItem& item : selectedItems()) {
        values << item.value;
    }
    return values;
}
