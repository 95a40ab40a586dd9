#pragma once

#include "common/utils/data_model/record.h"

// The current weather at a position, as the server's weather call returns it. Every value, numbers
// included, travels as text.
#define COMMON_RESPONSE_WEATHER_FIELDS(F) \
    F(QString, updateTime, optional)      \
    F(QString, country, optional)         \
    F(QString, location, optional)        \
    F(QString, text, optional)            \
    F(QString, icon, optional)            \
    F(QString, temperature, optional)     \
    F(QString, windDegree, optional)      \
    F(QString, windDirection, optional)   \
    F(QString, windScale, optional)       \
    F(QString, windSpeed, optional)       \
    F(QString, windGust, optional)        \
    F(QString, rainH1MM, optional)        \
    F(QString, pressure, optional)        \
    F(QString, humidity, optional)        \
    F(QString, dew, optional)             \
    F(QString, cloud, optional)
QB_RECORD(CommonResponseWeather, COMMON_RESPONSE_WEATHER_FIELDS)

class CommonResponseWeatherExtension {
public:
    // No icon, no text (null or empty) and no temperature.
    static bool isEmpty(const CommonResponseWeather& weather);
    static bool isNotEmpty(const CommonResponseWeather& weather) { return !isEmpty(weather); }
    // The temperature read as a number and formatted; null when absent or not a number.
    static std::optional<QString> temperatureText(const CommonResponseWeather& weather);
    // Whole degrees Celsius ("24°C"); null for null.
    static std::optional<QString> formatTemperature(std::optional<double> value);
    // The ten keys a charge sends, in order, each the field's text or null.
    static nlohmann::ordered_json toServerMap(const CommonResponseWeather& weather);
};
