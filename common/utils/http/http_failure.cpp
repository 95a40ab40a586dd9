#include "common/utils/http/http_failure.h"

#include "common/utils/http/api_exception.h"

QString HttpFailure::toString() const {
    QString text = QStringLiteral("HttpFailure [") + httpFailureKindName(kind) + QStringLiteral("]: ") + message;
    if (socketError) {
        text += QStringLiteral(" (SocketException: ") + *socketError + QStringLiteral(")");
    }
    if (exception) {
        text += QStringLiteral(" ") + exception->toString();
    }
    return text;
}
