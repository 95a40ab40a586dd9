#pragma once

#include "app/core/network_api/common/common_response_weather.h"

#include <QColor>
#include <QList>
#include <QScrollArea>
#include <QString>

#include <optional>

// The colour a temperature is shown in.
enum class WeatherTone { red, orange, primary, blue, plain };

// One value cell: a caption over a value.
struct WeatherCell {
    QString caption;
    QString value;
    WeatherTone tone = WeatherTone::primary;
    bool operator==(const WeatherCell&) const = default;
};

// What the line shows: the icon's asset path (empty: no icon) and the cells left to right.
struct WeatherWidgetData {
    QString iconAsset;
    QList<WeatherCell> cells;
    bool isEmpty() const { return iconAsset.isEmpty() && cells.isEmpty(); }
};

// A weather record as one sideways-scrolling line of small captioned values: icon, sky and
// temperature, wind, humidity, dew point, pressure in atmospheres and, for developers only, the
// update time. Nothing for no record or an empty one.
class WeatherWidget : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kIconSize = 32;
    static constexpr int kIconGap = 18;
    static constexpr int kCellGap = 16;

    // `developerMode`: the developer switch is on or the user is a super administrator; see
    // developerMode().
    WeatherWidget(std::optional<CommonResponseWeather> weather, bool developerMode, QWidget* parent = nullptr);

    const WeatherWidgetData& data() const { return _data; }

    static WeatherWidgetData lineData(const std::optional<CommonResponseWeather>& weather, bool developerMode);
    static WeatherTone temperatureTone(double celsius);
    static QColor toneColor(WeatherTone tone);
    // The icon name comes from the server: only [A-Za-z0-9_-]{1,32} is looked up, and only among the
    // bundle's weather pictures. Empty when refused or missing.
    static QString iconAsset(const QString& icon);
    // The developer switch of this run, or `superAdministrator`.
    static bool developerMode(bool superAdministrator);

protected:
    // A plain wheel moves the line sideways.
    void wheelEvent(QWheelEvent* event) override;

private:
    WeatherWidgetData _data;
};
