/*
 * Keeps decoded row pictures in one hash, keyed by reference, and orders them by a counter that
 * rises with each use. A request for a darkened or tinted form looks for its own key first, then
 * calls the same method with that option dropped, and stores what it derives from the simpler
 * form. Assets are read at once, while a web picture starts a background load and shows as null
 * until its entry is filled. Storing a picture also trims the hash to its capacity.
 */
#include "app/page/chat_room/view/chat_row_images.h"

#include "common/ui/medias/image_view/gray_filtered.h"
#include "common/ui/medias/image_view/url_image_cache.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/runtime/guarded_task.h"

#include <QPainter>

namespace {

// Shrinks only, keeping the proportions: 1024 by 512 becomes 256 by 128, and 40 by 40 keeps its
// size. The format has an alpha channel, which tinting relies on.
QImage rowImageSmall(QImage image) {
    if (image.isNull()) {
        return image;
    }
    if (image.width() > ChatRowImages::kMaxSide || image.height() > ChatRowImages::kMaxSide) {
        image = image.scaled(ChatRowImages::kMaxSide, ChatRowImages::kMaxSide, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Source-in keeps the picture's alpha and replaces its colours. Painting detaches the copy, so the
// cached plain picture stays unchanged.
QImage rowImageTinted(const QImage& image, const QColor& tint) {
    QImage tinted = image;
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), tint);
    return tinted;
}

}  // namespace

ChatRowImages::ChatRowImages(int capacity) : _capacity(capacity) {}

ChatRowImages::Entry& ChatRowImages::_touch(const QString& key) {
    Entry& entry = _entries[key];
    entry.used = ++_clock;
    return entry;
}

// The separator belongs to the prefix so that replacing "a" leaves the forms of "ab" alone.
void ChatRowImages::put(const QString& ref, const QImage& image) {
    // Its tinted and darkened forms were made from the picture it replaces.
    const QString derived = ref + QLatin1Char('|');
    _entries.removeIf([&derived](const auto& entry) { return entry.key().startsWith(derived); });
    _store(ref, rowImageSmall(image));
}

void ChatRowImages::_store(const QString& key, QImage image) {
    Entry& entry = _touch(key);
    entry.image = std::move(image);
    entry.pending = false;
    _evict();
}

// Entries still loading are passed over, so the hash may exceed its capacity until they arrive;
// the loop stops when only such entries are left.
void ChatRowImages::_evict() {
    while (_entries.size() > _capacity) {
        auto oldest = _entries.end();
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            if (!it->pending && (oldest == _entries.end() || it->used < oldest->used)) {
                oldest = it;
            }
        }
        if (oldest == _entries.end()) {
            return;
        }
        _entries.erase(oldest);
    }
}

QImage ChatRowImages::image(const QString& ref, std::optional<QColor> tint, int cacheDays, bool darken) {
    if (ref.isEmpty()) {
        return {};
    }
    if (darken) {
        // Without a tint the key is "ref||dark"; it still begins with "ref|", which is what put()
        // removes by.
        const QString key = ref + QLatin1Char('|') + (tint ? tint->name(QColor::HexArgb) : QString()) +
                            QStringLiteral("|dark");
        if (auto found = _entries.find(key); found != _entries.end()) {
            found->used = ++_clock;
            return found->image;
        }
        const QImage shown = image(ref, tint, cacheDays);
        // A null is not stored under the derived key, so the form is made on a later request, once
        // the plain picture is there.
        if (shown.isNull()) {
            return {};
        }
        QImage darkened = darkenImage(shown, true);
        _store(key, darkened);
        return darkened;
    }
    if (tint) {
        const QString key = ref + QLatin1Char('|') + tint->name(QColor::HexArgb);
        if (auto found = _entries.find(key); found != _entries.end()) {
            found->used = ++_clock;
            return found->image;
        }
        const QImage plain = image(ref, std::nullopt, cacheDays);
        if (plain.isNull()) {
            return {};
        }
        QImage tinted = rowImageTinted(plain, *tint);
        _store(key, tinted);
        return tinted;
    }
    // This also finds loading and failed entries, whose null image is returned without starting
    // another load.
    if (auto found = _entries.find(ref); found != _entries.end()) {
        found->used = ++_clock;
        return found->image;
    }
    if (isAssets(ref)) {
        const QString file = assetFilePath(ref);
        QImage loaded;
        if (!file.isEmpty()) {
            loaded.load(file);
        }
        _store(ref, rowImageSmall(loaded));
        return _entries.value(ref).image;
    }
    if (!isHttpUri(ref)) {
        // Rows show web pictures and assets only: a stored charge never makes us read a local file.
        _store(ref, QImage());
        return {};
    }
    _touch(ref).pending = true;
    ++_loading;
    // The lambda captures nothing and takes its values as parameters, because the coroutine can
    // outlive both the lambda object and the caller's `ref`.
    startGuarded(
        [](ChatRowImages* self, LifeToken life, QString url, int days) -> QCoro::Task<void> {
            const std::optional<QByteArray> bytes = co_await life.guard(UrlImageCache::instance().load(url, days));
            --self->_loading;
            QImage decoded;
            if (bytes) {
                decoded.loadFromData(*bytes);
            }
            // A failed download or undecodable data is stored as a null picture, and onLoaded runs
            // for it too.
            self->_store(url, rowImageSmall(decoded));
            if (self->onLoaded) {
                self->onLoaded();
            }
        }(this, _life.token(), ref, cacheDays),
        QStringLiteral("ChatRowImages"));
    return {};
}
