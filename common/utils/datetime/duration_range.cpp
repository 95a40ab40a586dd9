/*
 * Writes both ends with DurationHelper::toText, for example "[1:00:00.000000, 2:30:00.000000]".
 */
#include "common/utils/datetime/duration_range.h"

QString DurationRange::toString() const {
    return QStringLiteral("[") + DurationHelper::toText(begin) + QStringLiteral(", ") + DurationHelper::toText(end) +
           QStringLiteral("]");
}
