#pragma once

// Tests on loose values and texts, and the joining of a relative path to a base address.

#include <QString>
#include <QVariant>

// Null, an empty text/list/map, a number equal to 0 (not NaN), or a date-time at the epoch.
// `false` is not empty.
bool isNullOrEmpty(const QVariant& value);

// A non-empty text that parses as JSON.
bool isJson(const QString& text);
// Begins with "https://" or "http://" (case-sensitive).
bool isUrl(const QString& text);
// Begins with "blob:https://" or "blob:http://".
bool isBlobUrl(const QString& text);

// File-name extensions (without the dot), compared lower-cased.
bool isImageExt(const QString& ext);
bool isVideoExt(const QString& ext);
bool isAudioExt(const QString& ext);

// Logs "debugAssert: <message>" at error level when `condition` is false; never stops the program.
bool debugAssert(bool condition, const QString& message);

// Joins `path` to `base`: a full address or an empty base leaves `path` as it is; otherwise exactly
// one "/" ends up between them ("/api/" + "/user" and "/api" + "user" both give "/api/user").
QString expandUrl(const QString& path, const QString& base);
