/*
 * Tells whether a weather answer holds any content, turns its textual temperature into a display
 * string, and picks out the values a charge sends.
 */
#include "app/core/network_api/common/common_response_weather.h"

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
    // The temperature arrives as text: "23.6" is read as 23.6 and formatted as "24°C"; text that
    // is not a number gives null.
    return formatTemperature(toDouble(QVariant(*weather.temperature())));
}

std::optional<QString> CommonResponseWeatherExtension::formatTemperature(std::optional<double> value) {
    if (!value) {
        return std::nullopt;
    }
    return QString::fromStdString(fmt::sprintf("%.0f°C", *value));
}

nlohmann::ordered_json CommonResponseWeatherExtension::toServerMap(const CommonResponseWeather& weather) {
    // The list fixes both the selection and the key order; a missing value keeps its key, with
    // null.
    return weather.toSubsetMap({"icon", "text", "temperature", "windDirection", "windScale", "windSpeed", "rainH1MM",
                                "humidity", "pressure", "dew"},
                               AbsentFields::asNull);
}
