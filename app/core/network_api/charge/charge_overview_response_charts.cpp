/*
 * Supplies the code of the chart row records and splits a location row's joined text into a place.
 */
#include "app/core/network_api/charge/charge_overview_response_charts.h"

QB_RECORD_IMPL(ChargeOverviewResponseChartsDay, CHARGE_OVERVIEW_RESPONSE_CHARTS_DAY_FIELDS)
QB_RECORD_IMPL(ChargeOverviewResponseChartsCategory, CHARGE_OVERVIEW_RESPONSE_CHARTS_CATEGORY_FIELDS)
QB_RECORD_IMPL(ChargeOverviewResponseChartsMember, CHARGE_OVERVIEW_RESPONSE_CHARTS_MEMBER_FIELDS)
QB_RECORD_IMPL(ChargeOverviewResponseChartsTextField, CHARGE_OVERVIEW_RESPONSE_CHARTS_TEXT_FIELD_FIELDS)
QB_RECORD_IMPL(ChargeOverviewResponseChartsLocation, CHARGE_OVERVIEW_RESPONSE_CHARTS_LOCATION_FIELDS)
QB_RECORD_IMPL(ChargeOverviewResponseCharts, CHARGE_OVERVIEW_RESPONSE_CHARTS_FIELDS)

std::optional<LocationResult> parseChartsLocationText(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    // Empty parts are kept, so each part holds its position: "A||||C" gives country "A", an empty
    // province and city "C".
    const QStringList parts = text->split(QStringLiteral("||"));
    // A part beyond the end is null instead of an invalid index, so "A||B" simply has no city.
    const auto part = [&](qsizetype index) -> std::optional<QString> {
        return index < parts.size() ? std::optional<QString>(parts.at(index)) : std::nullopt;
    };
    const auto country = part(0);
    const auto province = part(1);
    const auto city = part(2);
    const auto blank = [](const std::optional<QString>& p) { return !p || p->isEmpty(); };
    // Catches texts made of separators only, such as "||||", which are not empty but name no
    // place.
    if (blank(country) && blank(province) && blank(city)) {
        return std::nullopt;
    }
    return LocationResult([&](LocationResultBuilder& b) {
        b.country() = country;
        b.province() = province;
        b.city() = city;
    });
}
