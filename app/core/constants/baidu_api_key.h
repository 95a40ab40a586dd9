#pragma once

#include "common/utils/data_model/record.h"

// The speech-recognition service's credentials: an application id of 8 decimal digits and an API key
// of 24 letters and digits. They are never part of the build; see `baiduApiKey` (network_constants.h).
// Both are masked in the text form.
#define BAIDU_API_KEY_FIELDS(F)           \
    F(QString, appId, required, secret)   \
    F(QString, apiKey, required, secret)
QB_RECORD(BaiduApiKey, BAIDU_API_KEY_FIELDS)

class BaiduApiKeyExtension {
public:
    // Whether both values have the service's form.
    static bool isWellFormed(const BaiduApiKey& key);
};
