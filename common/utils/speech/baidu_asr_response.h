#pragma once

#include "common/utils/data_model/record.h"

#include <QString>

#include <optional>

// One message of the speech-recognition service. Only `type` and `result` are used; the other
// fields are read so that a message whose fields have other types is refused as a whole.
#define BAIDU_ASR_RESPONSE_FIELDS(F)                          \
    F(qint64, errNo, optional, jsonKey("err_no"))             \
    F(QString, errMsg, optional, jsonKey("err_msg"))          \
    F(qint64, logId, optional, jsonKey("log_id"))             \
    F(QString, sn, optional)                                  \
    F(QString, type, optional)                                \
    F(QString, result, optional)                              \
    F(qint64, startTime, optional, jsonKey("start_time"))     \
    F(qint64, endTime, optional, jsonKey("end_time"))         \
    F(qint64, productId, optional, jsonKey("product_id"))     \
    F(QString, productLine, optional, jsonKey("product_line"))
QB_RECORD(BaiduAsrResponse, BAIDU_ASR_RESPONSE_FIELDS)

class BaiduAsrResponseExtension {
public:
    // The message read from the service's text; none (and a warning in the log) when it is not a
    // JSON object or a field has another type.
    static std::optional<BaiduAsrResponse> parse(const QString& message);

    // A partial result of the sentence in progress.
    static bool isMidText(const BaiduAsrResponse& response);
    // The final result of one sentence.
    static bool isFinText(const BaiduAsrResponse& response);
    // The service reports a failed recognition.
    static bool isError(const BaiduAsrResponse& response);
};
