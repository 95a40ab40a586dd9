/*
 * Works on one weather answer: checks it for content, formats its temperature for display and
 * builds the map a charge sends, key by key.
 */
#include "app/core/network_api/common_response_weather.h"

#include "common/utils/convert/value_convert.h"

#include <fmt/printf.h>

QB_RECORD_IMPL(CommonResponseWeather, COMMON_RESPONSE_WEATHER_FIELDS)

namespace {
bool isNullOrEmpty(const std::optional<QString>& text) {
    return !text || text->isEmpty();
}
}  // namespace

bool CommonResponseWeatherExtension::isEmpty(const CommonResponseWeather& weather) {
    return isNullOrEmpty(weather.icon()) && isNullOrEmpty(weather.text()) && !weather.temperature();
}

std::optional<QString> CommonResponseWeatherExtension::temperatureText(const CommonResponseWeather& weather) {
    if (!weather.temperature()) {
        return std::nullopt;
    }
    return formatTemperature(toDouble(QVariant(*weather.temperature())));
}

std::optional<QString> CommonResponseWeatherExtension::formatTemperature(std::optional<double> value) {
    if (!value) {
        return std::nullopt;
    }
    // No decimals are kept, so the value is rounded: 23.6 becomes "24°C" and -3.2 becomes "-3°C".
    return QString::fromStdString(fmt::sprintf("%.0f°C", *value));
}

nlohmann::ordered_json CommonResponseWeatherExtension::toServerMap(const CommonResponseWeather& weather) {
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    const auto put = [&](const char* key, const std::optional<QString>& value) {
        // Both arms are spelt out as JSON values because the conditional needs one common type. A
        // default-constructed value is null, so an absent field keeps its key, while an empty text
        // stays an empty string.
        map[key] = value ? nlohmann::ordered_json(value->toStdString()) : nlohmann::ordered_json();
    };
    // The map keeps insertion order, so the order of these calls is the key order of the result.
    put("icon", weather.icon());
    put("text", weather.text());
    put("temperature", weather.temperature());
    put("windDirection", weather.windDirection());
    put("windScale", weather.windScale());
    put("windSpeed", weather.windSpeed());
    put("rainH1MM", weather.rainH1MM());
    put("humidity", weather.humidity());
    put("pressure", weather.pressure());
    put("dew", weather.dew());
    return map;
}
