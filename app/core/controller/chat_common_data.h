#pragma once

#include "app/core/network_api/common/common_response_weather.h"

#include <qcoro/qcorotask.h>

#include <optional>

// The shared data the chat asks for: icons and exchange rates, and the weather at a place. The
// application registers the common controller's answers; this default loads nothing.
class ChatCommonData {
public:
    virtual ~ChatCommonData();

    virtual QCoro::Task<void> autoLoadCommon(bool forced);
    virtual QCoro::Task<std::optional<CommonResponseWeather>> getWeather(double latitude, double longitude);

    // The registered implementation, else the default.
    static ChatCommonData& instance();
};
