#pragma once

// Small tests on image and animation addresses, and where the application's assets live on disk.

#include <QString>

// Begins with "http://" or "https://".
bool isHttpUri(const QString& text);
// Begins with "blob:https://" or "blob:http://".
bool isBlobUrl(const QString& text);
// Begins with "assets/" (an asset of the application).
bool isAssets(const QString& text);
// An animation file: contains "/lottiefiles/" or "/animation/" and ends with ".json", ".zip" or ".ltzip".
bool isAnimationFile(const QString& text);
// A web address gets "?t=" (or "&t=" when it already has a query) and the current minute as
// yyyyMMddHHmm, so that it changes once a minute and defeats stale caches; other texts come back as
// they are.
QString appendUrlMinute(const QString& url);

// The folder that holds the "assets/..." tree (PackageInfoUtil::assetsRoot: "data/app_assets" beside
// the executable unless an AssetsRoot is registered).
QString assetsRoot();
// The file of an asset path ("assets/images/x.png"); the empty text for anything that is not an
// asset path or would leave the assets folder (absolute paths, "..").
QString assetFilePath(const QString& assetPath);
