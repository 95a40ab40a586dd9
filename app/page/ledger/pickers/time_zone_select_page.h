#pragma once

#include "app/page/ledger/pickers/search_list_page.h"
#include "app/utils/time_zone/time_zone_item.h"
#include "common/utils/operation/operation_value.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// One zone of the picker: its name and places on the left, its offset on the right, bold and in the
// highlight colour when it is the device's offset as the row is drawn. A tap anywhere selects it.
class TimeZoneRow : public QWidget {
    Q_OBJECT
public:
    TimeZoneRow(const TimeZoneItem& item, std::function<void()> onTap, QWidget* parent = nullptr);

    const TimeZoneItem& item() const { return _item; }
    // Whether the offset is drawn as the device's.
    bool isDeviceZone() const { return _deviceZone; }

private:
    TimeZoneItem _item;
    bool _deviceZone = false;
};

// The time-zone picker: the device's zone and the one now chosen on top, then every zone, filtered
// by the search text.
class TimeZoneSelectPage : public SearchListPage {
    Q_OBJECT
public:
    using OnSelect = std::function<void(const TimeZoneItem& item)>;

    TimeZoneSelectPage(OnSelect onSelect, QList<int> favouriteOffsets, DialogCloser closer = {},
                       QWidget* parent = nullptr);

    const QList<TimeZoneItem>& zones() const { return _zones; }

    // The device's current offset in whole minutes (it follows daylight-saving time).
    static int deviceOffset();
    // The device's offset, then `current` when given and different.
    static QList<int> favouriteOffsets(int device, std::optional<int> current);
    // The first zone of each offset; an offset without a zone gives none.
    static QList<TimeZoneItem> favouritesOf(const QList<TimeZoneItem>& zones, const QList<int>& offsets);
    // The zones whose places, offset text or names contain the query (see SearchListPage::queryOf),
    // in list order; an empty query keeps every zone.
    static QList<TimeZoneItem> filter(const QList<TimeZoneItem>& zones, const QString& query);

protected:
    QList<QWidget*> makeFavouriteRows() override;
    QList<QWidget*> makeRows(const QString& query) override;

private:
    QWidget* _row(const TimeZoneItem& item);

    OnSelect _onSelect;
    QList<int> _favouriteOffsets;
    QList<TimeZoneItem> _zones;
};

// Opens the time-zone picker in the bottom dialog at 0.8 of the window height with the offset now
// chosen (minutes, or none); `submit` with the chosen offset, or none when it was closed otherwise.
QCoro::Task<std::optional<OperationValue<int>>> showTimeZoneSelectDialog(std::optional<int> current);
