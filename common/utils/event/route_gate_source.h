#pragma once

#include "common/utils/convert/enum_lookup.h"

// Where a request to open a route came from.
enum class RouteGateSource {
    weixin,  // the application was opened from the WeChat app with extra information
};
QB_ENUM_NAMES(RouteGateSource, weixin)
