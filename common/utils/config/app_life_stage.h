#pragma once

#include "common/utils/convert/enum_lookup.h"

// How far start-up has come, and whether the home screen is showing. Ordered: stages are compared by
// their position.
enum class AppLifeStage {
    none,
    initializing,
    initialized,
    showing,
    showSplash,
    dataLoading,
    dataLoaded,
    gotoLogin,
    gotoHome,
    homeShowed,
};
QB_ENUM_NAMES(AppLifeStage, none, initializing, initialized, showing, showSplash, dataLoading, dataLoaded,
              gotoLogin, gotoHome, homeShowed)
