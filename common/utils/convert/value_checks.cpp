/*
 * Answers yes-or-no questions about loose values, texts and file extensions, and joins paths to
 * base addresses. isNullOrEmpty sorts a value by its stored type, using type tests it shares with
 * the value conversions. The extension checks share one lower-casing lookup, and expandUrl relies
 * on isUrl to spot a full address.
 */
#include "common/utils/convert/value_checks.h"

#include "common/utils/convert/value_convert.h"
#include "common/utils/logger/log.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

#include <cmath>
#include <initializer_list>

namespace {
// Only `ext` is lower-cased, so the list entries must be written in lower case to match.
bool isOneOf(const QString& ext, std::initializer_list<const char16_t*> list) {
    if (ext.isEmpty()) {
        return false;
    }
    const QString lower = ext.toLower();
    for (const char16_t* item : list) {
        if (lower == QStringView(item)) {
            return true;
        }
    }
    return false;
}
}  // namespace

bool isNullOrEmpty(const QVariant& value) {
    if (isNullVariant(value)) {
        return true;
    }
    if (value.typeId() == QMetaType::Bool) {
        return false;
    }
    if (isIntegerVariant(value)) {
        return value.toLongLong() == 0;
    }
    if (isFloatingVariant(value)) {
        return value.toDouble() == 0.0;
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isEmpty();
    case QMetaType::QByteArray:
        return value.toByteArray().isEmpty();
    case QMetaType::QDateTime:
        return value.toDateTime().toMSecsSinceEpoch() == 0;
    default:
        break;
    }
    // Maps are kept out of the list branch so that the map test below decides for them.
    if (value.canConvert<QVariantList>() && value.typeId() != QMetaType::QVariantMap &&
        value.typeId() != QMetaType::QVariantHash) {
        return value.toList().isEmpty();
    }
    if (value.canConvert<QVariantMap>()) {
        return value.toMap().isEmpty();
    }
    return false;
}

bool isJson(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    // accept reports malformed text as false instead of throwing; a bare value such as 12 passes
    // too.
    return nlohmann::json::accept(text.toStdString());
}

bool isUrl(const QString& text) {
    return text.startsWith(QStringLiteral("https://")) || text.startsWith(QStringLiteral("http://"));
}

bool isBlobUrl(const QString& text) {
    return text.startsWith(QStringLiteral("blob:https://")) || text.startsWith(QStringLiteral("blob:http://"));
}

bool isImageExt(const QString& ext) {
    return isOneOf(ext, {u"jpg", u"jpeg", u"png", u"bmp", u"gif"});
}

bool isVideoExt(const QString& ext) {
    return isOneOf(ext, {u"avi", u"flv", u"mkv", u"mov", u"mp4", u"mpeg", u"webm", u"wmv"});
}

bool isAudioExt(const QString& ext) {
    return isOneOf(ext, {u"aac", u"midi", u"mp3", u"ogg", u"wav"});
}

// Handing the condition back lets a caller log and branch in one expression.
bool debugAssert(bool condition, const QString& message) {
    if (!condition) {
        Log::e(QStringLiteral("debugAssert: ") + message);
    }
    return condition;
}

QString expandUrl(const QString& path, const QString& base) {
    if (isUrl(path) || base.isEmpty()) {
        return path;
    }
    // A path's leading "/" is dropped, since the base already brings one.
    if (base.endsWith(QChar('/'))) {
        return base + (path.startsWith(QChar('/')) ? path.mid(1) : path);
    }
    // An empty path still gets the separator: "/api" and "" give "/api/".
    return path.startsWith(QChar('/')) ? base + path : base + QChar('/') + path;
}
