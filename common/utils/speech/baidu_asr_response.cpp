/*
 * Reads the speech service's JSON messages into records and sorts them by `type` and error number;
 * a message that cannot be read becomes a warning and an empty optional instead of an exception.
 */
#include "common/utils/speech/baidu_asr_response.h"

#include "common/utils/logger/log.h"

#include <exception>

QB_RECORD_IMPL(BaiduAsrResponse, BAIDU_ASR_RESPONSE_FIELDS)

std::optional<BaiduAsrResponse> BaiduAsrResponseExtension::parse(const QString& message) {
    try {
        return BaiduAsrResponse::fromJson(message);
    } catch (const std::exception& error) {
        Log::w(QStringLiteral("speech message ignored: ") + QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

bool BaiduAsrResponseExtension::isMidText(const BaiduAsrResponse& response) {
    return response.type() == QLatin1String("MID_TEXT");
}

bool BaiduAsrResponseExtension::isFinText(const BaiduAsrResponse& response) {
    return response.type() == QLatin1String("FIN_TEXT");
}

bool BaiduAsrResponseExtension::isError(const BaiduAsrResponse& response) {
    // A missing error number counts as 0, that is, as no error.
    return response.errNo().value_or(0) != 0;
}
