/*
 * Builds a zone entry and fixes its offset text through TimeZoneUtil::toText, so an offset of 345
 * is kept as "+05:45".
 */
#include "app/utils/time_zone/time_zone_item.h"

#include "app/utils/time_zone/time_zone_util.h"

TimeZoneItem::TimeZoneItem(int offset, QString name, std::optional<QString> cities, std::optional<QString> nameCn,
                           std::optional<QString> nameEn)
    : offset(offset),
      name(std::move(name)),
      cities(std::move(cities)),
      nameCn(std::move(nameCn)),
      nameEn(std::move(nameEn)),
      _timeZoneText(TimeZoneUtil::toText(offset)) {}
