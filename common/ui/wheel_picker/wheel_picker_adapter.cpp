/*
 * Connects an adapter to its picker and supplies the defaults for weight and icon. Selections are
 * kept in the picker, so the methods here read and write them through _picker; without one, reads
 * give 0 and writes do nothing.
 */
#include "common/ui/wheel_picker/wheel_picker_adapter.h"

#include "common/ui/wheel_picker/wheel_picker.h"

#include <algorithm>

WheelPickerAdapter::~WheelPickerAdapter() = default;

double WheelPickerAdapter::columnWeight(int) const {
    return 1;
}

void WheelPickerAdapter::setColumn(int index) {
    _column = std::max(0, index + 1);
}

QString WheelPickerAdapter::itemIcon(int) const {
    return {};
}

WheelItem WheelPickerAdapter::buildItem(int index) const {
    return WheelItem{itemText(index), itemIcon(index), _picker != nullptr && _picker->selected(_column) == index};
}

void WheelPickerAdapter::initSelects() {
    if (_picker != nullptr && _picker->selecteds().isEmpty()) {
        _picker->setSelecteds(QList<int>(columnCount(), 0));
    }
}

void WheelPickerAdapter::notifyDataChanged() {
    // The picker answers this signal with refresh, which calls doShow, so a doShow that notified
    // again would recurse without end.
    Q_EMIT dataChanged();
}

int WheelPickerAdapter::selectedOf(int column) const {
    return _picker != nullptr ? _picker->selected(column) : 0;
}

void WheelPickerAdapter::setSelects(const QList<int>& selects) {
    if (_picker != nullptr) {
        _picker->setSelecteds(selects);
    }
}
