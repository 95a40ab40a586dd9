#pragma once

#include "app/core/controller/chat_results.h"
#include "app/core/network_api/common/common_response_weather.h"

#include <qcoro/qcorotask.h>

#include <optional>

// The shared data the chat asks for: icons and exchange rates, and the weather at a place. The
// application registers the common controller's answers; this default loads nothing.
class ChatCommonData {
public:
    virtual ~ChatCommonData();

    // Icons and exchange rates; `commonDataFailed` when either did not load.
    virtual QCoro::Task<ChatSyncResult<>> autoLoadCommon(bool forced);
    virtual QCoro::Task<std::optional<CommonResponseWeather>> getWeather(double latitude, double longitude);
};
