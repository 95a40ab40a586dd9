#pragma once

// The kind of a file by its extension (without the dot), compared lower-cased.

#include <QString>

bool isImageExt(const QString& ext);
bool isVideoExt(const QString& ext);
bool isAudioExt(const QString& ext);
