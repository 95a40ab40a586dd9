/*
 * Lets the user pick a time zone by its offset from UTC in minutes. The page takes the zone list
 * once and makes its rows from it through favouritesOf and filter, as SearchListPage asks for
 * them. A tap hands the row's item to the page's callback and then closes the dialog;
 * showTimeZoneSelectDialog wraps this as a task that ends with the chosen offset. Favourites and
 * highlight go by offset alone, so zones with equal offsets are not told apart there.
 */
#include "app/page/ledger/pickers/time_zone_select_page.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/utils/time_zone/time_zone_util.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/views/elided_label.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/runtime/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace {

QLabel* timeZoneRowLabel(const QString& text, const AppTextStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    style.applyTo(label);
    label->setMinimumWidth(10);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// A line cut with an ellipsis at the width the row gives it.
ElidedLabel* timeZoneElidedLabel(const QString& text, QWidget* parent) {
    auto* label = new ElidedLabel(text, 1, parent);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

}  // namespace

TimeZoneRow::TimeZoneRow(const TimeZoneItem& item, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _item(item) {
    setObjectName(QStringLiteral("timeZoneRow"));
    const AppThemeExtension& ext = getAppThemeExt(this);
    // Every zone with the device's offset is marked, not just one. It is decided once here; a row
    // already built does not follow a later clock change.
    _deviceZone = item.offset == TimeZoneSelectPage::deviceOffset();
    auto* panel = new KitPanel(std::nullopt, 0);
    panel->setBottomLine(PaletteColor::c_grayF0);
    auto* line = new QHBoxLayout(panel);
    line->setContentsMargins(16, 8, 16, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = timeZoneElidedLabel(item.name, panel);
    ext.f_15_black06().applyTo(name);
    name->setObjectName(QStringLiteral("timeZoneName"));
    texts->addWidget(name);
    if (item.cities && !item.cities->isEmpty()) {
        auto* cities = timeZoneElidedLabel(*item.cities, panel);
        ext.f_12_gray99().applyTo(cities);
        cities->setObjectName(QStringLiteral("timeZoneCities"));
        texts->addWidget(cities);
    }
    line->addLayout(texts, 1);
    AppTextStyle offsetStyle = ext.f_17_black11();
    if (_deviceZone) {
        offsetStyle.fontWeight = QFont::Bold;
        offsetStyle.color = ext.green09;
    }
    auto* offset = timeZoneRowLabel(item.timeZoneText(), offsetStyle, panel);
    offset->setObjectName(QStringLiteral("timeZoneOffset"));
    // Undoes the ignored width from timeZoneRowLabel: the offset keeps the width of its text, and
    // the name column, with stretch 1, takes what is left.
    offset->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    line->addWidget(offset);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new TapArea(panel, {.onTap = std::move(onTap)}, this));
}

TimeZoneSelectPage::TimeZoneSelectPage(OnSelect onSelect, QList<int> favouriteOffsets, DialogCloser closer,
                                       QWidget* parent)
    : SearchListPage(S::current()->accountTimeZone(), false, std::move(closer), parent),
      _onSelect(std::move(onSelect)),
      _favouriteOffsets(std::move(favouriteOffsets)),
      _zones(TimeZoneUtil::getAllTimeZoneList()) {
    setObjectName(QStringLiteral("timeZoneSelectPage"));
    // Called here and not in the base constructor, where the overrides could not be reached yet;
    // _zones and _favouriteOffsets are already set.
    populate();
}

int TimeZoneSelectPage::deviceOffset() {
    // offsetFromUtc counts seconds: 19800 gives 330 minutes, and -12600 gives -210.
    return Clock::instance().now().offsetFromUtc() / 60;
}

QList<int> TimeZoneSelectPage::favouriteOffsets(int device, std::optional<int> current) {
    QList<int> offsets{device};
    // With device 480, a current of 540 gives 480, 540; a current of 480 or none gives 480 alone,
    // so no favourite appears twice.
    if (current && *current != device) {
        offsets << *current;
    }
    return offsets;
}

QList<TimeZoneItem> TimeZoneSelectPage::favouritesOf(const QList<TimeZoneItem>& zones, const QList<int>& offsets) {
    QList<TimeZoneItem> favourites;
    // The order follows the offsets, not the zone list, so the device's zone comes first.
    for (const int offset : offsets) {
        const auto found = std::find_if(zones.begin(), zones.end(),
                                        [offset](const TimeZoneItem& zone) { return zone.offset == offset; });
        if (found != zones.end()) {
            favourites << *found;
        }
    }
    return favourites;
}

QList<TimeZoneItem> TimeZoneSelectPage::filter(const QList<TimeZoneItem>& zones, const QString& query) {
    if (query.isEmpty()) {
        return zones;
    }
    // Only the zone's text is lowered here, so the query must already be in queryOf's form:
    // "Tokyo" would find nothing through this check, "tokyo" can. An absent text is no match.
    const auto has = [&query](const std::optional<QString>& text) {
        return text && text->toLower().contains(query);
    };
    QList<TimeZoneItem> kept;
    for (const TimeZoneItem& zone : zones) {
        if (has(zone.cities) || zone.timeZoneText().contains(query) || has(zone.nameCn) || has(zone.nameEn)) {
            kept << zone;
        }
    }
    return kept;
}

QList<QWidget*> TimeZoneSelectPage::makeFavouriteRows() {
    QList<QWidget*> rows;
    for (const TimeZoneItem& zone : favouritesOf(_zones, _favouriteOffsets)) {
        rows << _row(zone);
    }
    return rows;
}

QList<QWidget*> TimeZoneSelectPage::makeRows(const QString& query) {
    QList<QWidget*> rows;
    for (const TimeZoneItem& zone : filter(_zones, query)) {
        rows << _row(zone);
    }
    return rows;
}

QWidget* TimeZoneSelectPage::_row(const TimeZoneItem& item) {
    // The item is captured by value, as the loops' zones are gone by the time of a tap. The
    // callback runs before the close, because closing ends the wait in showTimeZoneSelectDialog,
    // which then reads the result.
    return new TimeZoneRow(item, [this, item] {
        if (_onSelect) {
            _onSelect(item);
        }
        closeDialog();
    });
}

QCoro::Task<std::optional<OperationValue<int>>> showTimeZoneSelectDialog(std::optional<int> current) {
    // Shared by this coroutine and the page's callback, so the slot stays valid whichever of them
    // ends first. It stays empty when no row is tapped.
    auto chosen = std::make_shared<std::optional<OperationValue<int>>>();
    const QList<int> favourites = TimeZoneSelectPage::favouriteOffsets(TimeZoneSelectPage::deviceOffset(), current);
    co_await SearchListPage::showInDialog(
        QStringLiteral("TimeZoneSelectDialog"),
        [chosen, favourites](const DialogContext& context) -> QWidget* {
            return new TimeZoneSelectPage(
                [chosen](const TimeZoneItem& item) {
                    *chosen = OperationValue<int>{OperationEnum::submit, item.offset};
                },
                favourites, context.closer);
        });
    co_return *chosen;
}
