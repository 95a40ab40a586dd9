#include "common/utils/logger/log_time.h"

QString LogTime::dateTimeText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}
