/*
 * Writes an event out as one text in which a missing value reads "null" and an empty one stays
 * blank.
 */
#include "app/utils/sse_client/sse_event_model.h"

namespace {

QString sseModelText(const std::optional<QString>& value) {
    return value.value_or(QStringLiteral("null"));
}

}  // namespace

QString SSEModel::toString() const {
    return QStringLiteral("SSE:\r\n id=") + sseModelText(id) + QStringLiteral(", event=") + sseModelText(event) +
           QStringLiteral(", \r\n") + sseModelText(data);
}
