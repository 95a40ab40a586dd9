#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A zipped animation file (".zip", ".ltzip", dotLottie) opened in memory. Archives come from the
// web as well as from the bundle, so their entry names and sizes are outside input: nothing is
// ever written to disk, the entry count and the total unpacked size are capped, and an entry is
// read only up to what the caps leave.
class LottieArchive {
public:
    static constexpr int maxEntries = 64;
    static constexpr qint64 maxUnpackedBytes = 16LL * 1024 * 1024;

    // Whether the bytes start like a zip archive.
    static bool isZip(const QByteArray& bytes);

    // The animation's JSON: the first ".json" entry under "animations/", else the first ".json"
    // entry other than "manifest.json". None (with the reason in `error`) for a broken archive,
    // one without an animation, or one over the caps.
    static std::optional<QByteArray> animationJson(const QByteArray& archive, QString* error = nullptr);
};
