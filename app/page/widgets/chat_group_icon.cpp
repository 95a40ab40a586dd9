/*
 * Draws group avatars from member pictures held in one cache for the whole run. Painting works out
 * the cells for the number of pictures, asks the cache for each one and skips those it does not
 * have. A web picture that is missing starts loading, and the caller's callback runs once it has
 * arrived, normally to repaint. Asset pictures are read at once, during the paint. Layout and
 * painting are static, so they also work without a widget.
 */
#include "app/page/widgets/chat_group_icon.h"

#include "common/ui/medias/image_view/gray_filtered.h"
#include "common/ui/medias/image_view/url_image_cache.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/theme/app_theme.h"

#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Member pictures are small; they are kept decoded at this many pixels across.
constexpr int groupIconPicturePixels = 96;

bool isWebPicture(const QString& ref) {
    return ref.startsWith(QLatin1String("http://")) || ref.startsWith(QLatin1String("https://"));
}

QImage decodeGroupIconPicture(QImageReader& reader) {
    const QSize natural = reader.size();
    // A large picture is scaled by the reader as it decodes, to cover 96 x 96: 400 x 200 becomes
    // 192 x 96. If the size is not known beforehand, the picture is read as it is.
    if (natural.isValid() && (natural.width() > groupIconPicturePixels || natural.height() > groupIconPicturePixels)) {
        reader.setScaledSize(natural.scaled(groupIconPicturePixels, groupIconPicturePixels, Qt::KeepAspectRatioByExpanding));
    }
    return reader.read();
}

// Decoded member pictures by reference, shared by every avatar of the run.
struct GroupIconPictures {
    // A null image records a reference that could not be shown. It stays for the run, so find()
    // does not try that reference again.
    QHash<QString, QImage> images;
    // The same pictures as the dark theme shows them, made at first need.
    QHash<QString, QImage> darkImages;
    // The callbacks to run when a web picture's load ends, whether it succeeded or not.
    std::map<QString, std::vector<std::function<void()>>> waiting;

    static GroupIconPictures& instance() {
        static GroupIconPictures pictures;
        return pictures;
    }

    // The result points into the hash and may become invalid at the next insertion, so use it
    // before asking for another picture.
    const QImage* find(const QString& ref, const std::function<void()>& onLoaded) {
        const auto found = images.constFind(ref);
        if (found != images.constEnd()) {
            return found->isNull() ? nullptr : &*found;
        }
        if (!isWebPicture(ref)) {
            // Only asset paths besides web addresses: a reference from server data never opens a
            // local file.
            QImage image;
            if (!ref.isEmpty() && !ref.startsWith(QLatin1Char('/')) && !ref.contains(QLatin1String(".."))) {
                QImageReader reader(assetFilePath(ref));
                image = decodeGroupIconPicture(reader);
            }
            const auto stored = images.insert(ref, image);
            return stored->isNull() ? nullptr : &*stored;
        }
        auto& callbacks = waiting[ref];
        // Taken before the callback is added. While callbacks are waiting for a reference, further
        // calls join the list and start no new load.
        const bool first = callbacks.empty();
        if (onLoaded) {
            callbacks.push_back(onLoaded);
        }
        // The load starts after the callback is stored, so one that finishes at once still finds
        // it.
        if (first) {
            startGuarded(load(ref), QStringLiteral("group icon picture"));
        }
        return nullptr;
    }

    const QImage* findShown(const QString& ref, const std::function<void()>& onLoaded, bool dark) {
        const QImage* picture = find(ref, onLoaded);
        if (picture == nullptr || !dark) {
            return picture;
        }
        auto found = darkImages.constFind(ref);
        if (found == darkImages.constEnd()) {
            // Darkening runs once per picture and not at each paint; load() drops the entry when
            // it stores a new picture.
            found = darkImages.insert(ref, darkenImage(*picture, true));
        }
        return &*found;
    }

    // `ref` is taken by value because the coroutine goes on after the caller's string may be gone.
    static QCoro::Task<void> load(QString ref) {
        const std::optional<QByteArray> bytes = co_await UrlImageCache::instance().load(ref, ChatGroupIconDimens::cacheDays);
        QImage image;
        // No bytes, or bytes that do not decode, leave the image null, and it is stored like that
        // as a failure.
        if (bytes) {
            QImage decoded;
            decoded.loadFromData(*bytes);
            image = decoded.isNull() ? decoded
                                     : decoded.scaled(groupIconPicturePixels, groupIconPicturePixels,
                                                      Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        }
        auto& self = instance();
        self.images.insert(ref, image);
        self.darkImages.remove(ref);
        // The picture is stored first so that a callback can find it. The list is moved out and
        // erased before the calls because a callback may come back into find() and change
        // `waiting`.
        const auto callbacks = std::move(self.waiting[ref]);
        self.waiting.erase(ref);
        for (const auto& callback : callbacks) {
            callback();
        }
    }
};

}  // namespace

ChatGroupIconLayout ChatGroupIconLayout::make(int count, double size) {
    const int n = std::clamp(count, 0, ChatGroupIconDimens::maxPictures);
    ChatGroupIconLayout layout;
    layout.size = size;
    const double b = size / 20;
    // One picture fills the whole square and has rounded corners; none leaves no cells. The
    // content is not moved down in either case.
    if (n < 2) {
        layout.squareRadius = b;
        layout.pictureRadius = 4;
        if (n == 1) {
            layout.cells.append(QRectF(0, 0, size, size));
        }
        return layout;
    }
    layout.squareRadius = ChatGroupIconDimens::radius;
    layout.contentTop = ChatGroupIconDimens::radius;
    const int columns = n <= 4 ? 2 : 3;
    // Each row has a gap `b` between pictures and at both ends. At size 46, b is 2.3, so two
    // columns give pictures of 19.55 and three give about 12.27.
    const double d = columns == 2 ? (size - 3 * b) / 2 : (size - 4 * b) / 3;
    // 2, 5 and 6 pictures make one row fewer than there are columns, so their rows move down by
    // half a picture.
    const double f = (n == 2 || n == 5 || n == 6) ? d / 2 : 0;
    const auto left = [&](int g) { return g * d + (g + 1) * b; };
    // Unlike `left`, this has no leading gap, because `contentTop` already supplies the space
    // above the first row.
    const auto top = [&](int h) { return h * (d + b) + f; };

    int g = 0;
    int h = 0;
    int placed = 0;
    const auto nextRow = [&] {
        g = 0;
        ++h;
    };
    if (n == 3 || n == 7) {
        // The first picture stands alone in the middle. For 3 at size 46, x is 13.225, which puts
        // its centre at 23; for 7, x is the left edge of the middle column.
        const double x = n == 3 ? b + (d + b) / 2 : d + 2 * b;
        layout.cells.append(QRectF(x, 0, d, d));
        placed = 1;
        nextRow();
        for (; placed < n; ++placed) {
            layout.cells.append(QRectF(left(g), top(h), d, d));
            ++g;
            // Seven pictures go in rows of 1, 3 and 3, so the row changes after the fourth. With
            // three, the other two share one row.
            if (n == 7 && placed + 1 == 4) {
                nextRow();
            }
        }
        return layout;
    }
    if (n == 5 || n == 8) {
        const double y = n == 5 ? f : 0;
        for (; placed < 2; ++placed, ++g) {
            // Two pictures in a three-column grid are moved right by half a step, picture plus
            // gap, which centres them.
            layout.cells.append(QRectF(left(g) + d / 2 + b / 2, y, d, d));
        }
        nextRow();
        for (; placed < n; ++placed) {
            layout.cells.append(QRectF(left(g), top(h), d, d));
            ++g;
            // Eight pictures go in rows of 2, 3 and 3. With five, this falls after the last
            // picture and changes nothing.
            if (placed + 1 == 5) {
                nextRow();
            }
        }
        return layout;
    }
    // The counts left here are 2, 4, 6 and 9, which fill their rows completely.
    for (; placed < n; ++placed) {
        layout.cells.append(QRectF(left(g), top(h), d, d));
        ++g;
        if (g == columns) {
            nextRow();
        }
    }
    return layout;
}

ChatGroupIcon::ChatGroupIcon(QStringList images, double size, QWidget* parent)
    : QWidget(parent), _images(std::move(images)), _size(size), _layout(ChatGroupIconLayout::make(_images.size(), size)) {
    setFixedSize(sizeHint());
}

QSize ChatGroupIcon::sizeHint() const {
    // Rounded up so that a fractional size is not cut off: 45.5 gives 46.
    const int side = qCeil(_size);
    return {side, side};
}

void ChatGroupIcon::paint(QPainter& painter, const QPointF& topLeft, const QStringList& images, double size,
                          const std::function<void()>& onLoaded) {
    const ChatGroupIconLayout layout = ChatGroupIconLayout::make(images.size(), size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(ChatGroupIconDimens::color));
    const QRectF square(topLeft, QSizeF(size, size));
    painter.drawRoundedRect(square, layout.squareRadius, layout.squareRadius);
    painter.setClipRect(square);
    // The members' pictures are image views' pictures: darkened in the dark theme, the grey square
    // behind them not.
    const AppTheme* theme = AppTheme::instance();
    const bool dark = theme != nullptr && theme->isDark();
    // There are never more cells than images, so the index is valid. Pictures after the ninth have
    // no cell and are not loaded.
    for (int i = 0; i < layout.cells.size(); ++i) {
        const QImage* picture = GroupIconPictures::instance().findShown(images.at(i), onLoaded, dark);
        // The picture is still loading or has failed; the grey square shows in its place.
        if (picture == nullptr) {
            continue;
        }
        const QRectF cell = layout.cells.at(i).translated(topLeft + QPointF(0, layout.contentTop));
        // Only the layout for a single picture sets this radius; cells of larger groups have
        // square corners.
        if (layout.pictureRadius > 0) {
            // One picture: scaled to cover the square, centred.
            QPainterPath clip;
            clip.addRoundedRect(cell, layout.pictureRadius, layout.pictureRadius);
            painter.save();
            painter.setClipPath(clip, Qt::IntersectClip);
            const QSizeF covered = QSizeF(picture->size()).scaled(cell.size(), Qt::KeepAspectRatioByExpanding);
            painter.drawImage(QRectF(cell.center() - QPointF(covered.width() / 2, covered.height() / 2), covered),
                              *picture);
            painter.restore();
        } else {
            painter.drawImage(cell, *picture);
        }
    }
    painter.restore();
}

void ChatGroupIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The cache may hold this callback after the widget is gone, so it is bound through `_life`
    // and not handed over as a bare lambda on `this`.
    paint(painter, QPointF(0, 0), _images, _size, _life.bind([this] { update(); }));
}
