#pragma once

#include "common/utils/runtime/lifetime.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

// The pictures of painted rows: sender and member icons, category icons and thumbnails, decoded
// once and kept small (at most 256 px a side), at most `capacity` of them, the least recently used
// going first. Web pictures come through the shared picture cache; `onLoaded` runs when one arrives
// so that the rows showing it repaint.
class ChatRowImages {
public:
    static constexpr int kMaxSide = 256;

    explicit ChatRowImages(int capacity = 400);
    ChatRowImages(const ChatRowImages&) = delete;
    ChatRowImages& operator=(const ChatRowImages&) = delete;

    std::function<void()> onLoaded;

    // The picture of a web address or asset, tinted (source-in) when a tint is given and darkened
    // to 0.8 when `darken` (the dark theme's look of a picture); null while it loads, for a failure
    // and for anything else.
    QImage image(const QString& ref, std::optional<QColor> tint = std::nullopt, int cacheDays = 7, bool darken = false);
    // Puts a decoded picture in place of a reference (tests, pictures held in memory), its tinted and
    // darkened forms made anew from it.
    void put(const QString& ref, const QImage& image);
    int count() const { return int(_entries.size()); }
    // Web pictures asked for and not arrived (or failed) yet.
    bool loading() const { return _loading > 0; }

private:
    struct Entry {
        QImage image;
        quint64 used = 0;
        bool pending = false;
    };
    Entry& _touch(const QString& key);
    void _store(const QString& key, QImage image);
    void _evict();

    int _capacity;
    quint64 _clock = 0;
    int _loading = 0;
    QHash<QString, Entry> _entries;
    Lifetime _life;
};
