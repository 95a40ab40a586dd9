/*
 * Shows one picture, vector animation or short text in a widget, chosen from a text reference,
 * with tint, darkening, rounded corners and a caption. _build clears what the last reference left,
 * classifies the new one, and then either draws an asset at once or starts a coroutine that loads,
 * decodes and ends in _setImage, _showAnimation or _setState. _setState runs the spinner and
 * cursor, asks for a repaint and emits the change, and paintEvent draws by state. The _generation
 * counter ties these together: each new load or handed-in picture raises it, and a coroutine that
 * wakes with an older number leaves without touching the view. Pictures, animation frames and
 * drawn colours share the matrix from _filter, so a theme change alters them alike.
 */
#include "common/ui/medias/image_view/url_image.h"

#include "common/ui/icons/material_icons.h"
#include "common/ui/medias/animation/lottie_animation.h"
#include "common/ui/medias/animation/lottie_view.h"
#include "common/ui/medias/image_view/gray_filtered.h"
#include "common/ui/medias/image_view/image_loading.h"
#include "common/ui/medias/image_view/url_image_cache.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/material_swatch.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// Each step turns the ring by 30 degrees, so a full turn takes 12 steps or 600 ms.
constexpr int kSpinStepMs = 50;
constexpr int kDefaultSide = 40;
constexpr int kErrorIconSide = 24;

// Without a primary screen a fixed size stands in, so progressRect still has numbers to work with.
QSize screenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->size() : QSize(1280, 720);
}

// Material red, shade 300.
QColor errorRed() {
    return materialColors().at(2).shade(300);
}

}  // namespace

// The choice depends on the platform alone, so it stays the same while the program runs and needs
// no place in the render key.
ChangeColorMode currentChangeColorMode() {
    return PlatformUtil::isWeb() ? ChangeColorMode::filter : ChangeColorMode::blend;
}

UrlImage::UrlImage(UrlImageOptions options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)), _spinTimer(Clock::instance().createTimer(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(_spinTimer, &ClockTimer::timeout, this, [this] {
        _spinAngle = (_spinAngle + 30) % 360;
        update();
    });
    // A picture is filtered again at its next paint, so dropping the key is enough for it. An
    // animation view holds its own copy of the filter and must be handed the new one.
    AppTheme::listen(this, [this] {
        _renderedKey.clear();
        _filterAnimation();
        update();
    });
    // The spin timer must exist by now, because _build reaches _setState, which starts or stops
    // it. The states emitted here reach nobody, as no one can have connected yet.
    _build();
}

UrlImage::~UrlImage() = default;

void UrlImage::setOptions(UrlImageOptions options) {
    _options = std::move(options);
    _build();
}

void UrlImage::reload() {
    _build();
}

void UrlImage::showImage(const QImage& image) {
    // Raising the number makes a load still under way drop its result instead of replacing this
    // picture. The kind and tint of the last reference stay in force, so they also decide whether
    // a null picture gets the error icon and the retry.
    ++_generation;
    _clearAnimation();
    _setImage(image);
}

void UrlImage::_build() {
    // From here on, coroutines started for the earlier reference count as overtaken, even if the
    // reference is the same.
    ++_generation;
    _clearAnimation();
    _image = QImage();
    _renderedKey.clear();
    _text.clear();
    _received = 0;
    // A total of -1 means unknown, which keeps _paintRing on the spinning arc until a real total
    // is reported.
    _total = -1;
    _resolved = resolveImageRef(_options.url, _options.defaultUrl, _options.color, _options.defaultColor);
    _kind = classifyImageRef(_resolved.reference);

    // A fixed width or height sets both the minimum and the maximum. Both are opened again first,
    // or a side fixed by earlier options would stay fixed after new options leave it unset.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const int caption = _options.title.trimmed().isEmpty() ? 0 : captionHeight;
    if (_options.width) {
        setFixedWidth(static_cast<int>(std::lround(*_options.width)));
    }
    if (_options.height) {
        // The height option counts for the picture alone: a height of 100 with a title gives a
        // view 130 high, with 30 for the caption.
        setFixedHeight(static_cast<int>(std::lround(*_options.height)) + caption);
    }
    setCursor(Qt::ArrowCursor);

    switch (_kind) {
    case UrlImageKind::empty:
        _setState(State::empty);
        break;
    case UrlImageKind::asset:
        // Assets are drawn within this call, so they go straight to image or failed and never pass
        // through loading.
        _renderAsset();
        break;
    case UrlImageKind::web:
        // The loading state has to come before the task is made. A QCoro task runs at once up to
        // its first real wait, so setting loading afterwards could overwrite a result that was
        // already there.
        _setState(State::loading);
        startGuarded(_loadWeb(_generation), QStringLiteral("UrlImage.web"));
        break;
    case UrlImageKind::local:
        _setState(State::loading);
        startGuarded(_loadLocal(_generation), QStringLiteral("UrlImage.local"));
        break;
    case UrlImageKind::animationAsset:
        _setState(State::loading);
        startGuarded(_loadAnimationAsset(_generation), QStringLiteral("UrlImage.animation"));
        break;
    case UrlImageKind::animationWeb:
        _setState(State::loading);
        startGuarded(_loadAnimationWeb(_generation), QStringLiteral("UrlImage.animation"));
        break;
    case UrlImageKind::animationOther:
        // The reference itself becomes the visible text, so nothing is loaded for this kind.
        _text = _resolved.reference;
        _setState(State::text);
        break;
    }
    // The new options may change the size hint even where no picture has arrived yet, so the
    // layout has to ask again.
    updateGeometry();
    update();
}

void UrlImage::_setState(State state) {
    _state = state;
    // showProgress silences only plain web pictures; local files and both kinds of animation spin
    // regardless of it.
    const bool spinning = state == State::loading && (_kind != UrlImageKind::web || _options.showProgress);
    // A timer already running is left alone, so going from one load straight to the next does not
    // disturb its rhythm.
    if (spinning && !_spinTimer->isActive()) {
        _spinTimer->start(kSpinStepMs);
    } else if (!spinning) {
        _spinTimer->stop();
    }
    // The hand appears just where mouseReleaseEvent accepts a retry. A local file that failed
    // shows the error icon too, but keeps the arrow because a tap does nothing there.
    if (state == State::failed && (_kind == UrlImageKind::web || _kind == UrlImageKind::animationWeb)) {
        setCursor(Qt::PointingHandCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
    update();
    // Emitted on each call, even when the state is the same as before, for instance when a vector
    // asset is drawn again after a resize. State and cursor are already set, so a listener reads
    // the new values.
    Q_EMIT stateChanged(state);
}

void UrlImage::_setImage(const QImage& image) {
    _image = image;
    // The render key does not tell one picture from another. Without clearing it, renderedImage
    // would go on returning the previous picture with the same tint.
    _renderedKey.clear();
    updateGeometry();
    _setState(image.isNull() ? State::failed : State::image);
}

QRect UrlImage::pictureRect() const {
    const int caption = _options.title.trimmed().isEmpty() ? 0 : captionHeight;
    // A view lower than its caption gets an empty picture area instead of a negative height.
    return QRect(0, 0, width(), std::max(0, height() - caption));
}

QSize UrlImage::_targetPixels() const {
    const QRect box = pictureRect();
    if (box.isEmpty()) {
        // An empty box gives an invalid size, not a zero one.
        return {};
    }
    // Decoding works in device pixels: a box of 100 by 50 at a ratio of 1.5 asks for 150 by 75.
    return box.size() * devicePixelRatioF();
}

void UrlImage::_renderAsset() {
    const QRect box = pictureRect();
    QSizeF logical;
    // The real box wins, and the options serve only while it is empty. A side missing from the
    // options is passed as 0, and with neither side given the size stays invalid.
    if (!box.isEmpty()) {
        logical = QSizeF(box.size());
    } else if (_options.width || _options.height) {
        logical = QSizeF(_options.width.value_or(0), _options.height.value_or(0));
    }
    const QImage image = ImageLoading::renderAsset(_resolved.reference, logical, devicePixelRatioF());
    if (image.isNull()) {
        Log::w(QStringLiteral("image: no asset ") + _resolved.reference);
    }
    // A null picture ends in the failed state, for which paintEvent draws no icon when the kind is
    // an asset, so the area stays blank.
    _setImage(image);
}

QCoro::Task<void> UrlImage::_loadWeb(int generation) {
    const auto life = _life.token();
    auto report = life.bind([this, generation](qint64 received, qint64 total) {
        // Progress of an overtaken download is ignored, so its numbers do not mix with those of
        // the current one.
        if (generation == _generation) {
            _received = received;
            _total = total;
            update();
        }
    });
    // Tasks are made before they are awaited: GCC 12 destroys argument temporaries inside a co_await
    // expression twice.
    QCoro::Task<std::optional<QByteArray>> loading =
        life.guard(UrlImageCache::instance().load(_resolved.reference, _options.cacheDays, report));
    const std::optional<QByteArray> bytes = co_await std::move(loading);
    // setOptions, reload or showImage may have run during the wait, so the number is compared
    // after each co_await and before the view is changed.
    if (generation != _generation) {
        co_return;
    }
    if (!bytes) {
        // A null picture is the shared way to say the load failed; _setImage turns it into the
        // failed state.
        _setImage(QImage());
        co_return;
    }
    // The target size is read after the download, so a layout that happened meanwhile is taken
    // into account.
    QCoro::Task<QImage> decoding = life.guard(ImageLoading::decode(*bytes, _targetPixels()));
    const QImage image = co_await std::move(decoding);
    if (generation == _generation) {
        _setImage(image);
    }
}

QCoro::Task<void> UrlImage::_loadLocal(int generation) {
    const auto life = _life.token();
    QCoro::Task<QImage> reading = life.guard(ImageLoading::readLocalImage(_resolved.reference, _targetPixels()));
    const QImage image = co_await std::move(reading);
    if (generation == _generation) {
        _setImage(image);
    }
}

QCoro::Task<void> UrlImage::_loadAnimationAsset(int generation) {
    const auto life = _life.token();
    // A short pause first, so a view built in a batch shows its indicator before the parse.
    QCoro::Task<void> pause = life.guard(Clock::delay(5));
    co_await std::move(pause);
    if (generation != _generation) {
        co_return;
    }
    QString error;
    std::shared_ptr<LottieAnimation> animation;
    const QString file = assetFilePath(_resolved.reference);
    QFile source(file);
    // The empty path is tested first and the file is opened last, so a missing asset, a folder and
    // an unreadable file all end in the same message.
    if (file.isEmpty() || !QFileInfo(file).isFile() || !source.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("no such asset");
    } else {
        // At most maxAssetBytes are read; a longer file reaches the parser cut short.
        animation = LottieAnimation::fromFileBytes(source.read(ImageLoading::maxAssetBytes), &error);
    }
    if (!animation) {
        Log::e(QStringLiteral("animation %1: %2").arg(_resolved.reference, error));
        // An asset that cannot be shown gives a translated text instead of the error icon. The
        // state is text, so a tap does not retry it.
        _text = KitText::loadFailed.text();
        _setState(State::text);
        co_return;
    }
    _showAnimation(animation);
}

QCoro::Task<void> UrlImage::_loadAnimationWeb(int generation) {
    const auto life = _life.token();
    QCoro::Task<std::optional<QByteArray>> loading =
        life.guard(UrlImageCache::instance().load(_resolved.reference, _options.cacheDays));
    const std::optional<QByteArray> bytes = co_await std::move(loading);
    if (generation != _generation) {
        co_return;
    }
    QString error;
    const std::shared_ptr<LottieAnimation> animation =
        bytes ? LottieAnimation::fromFileBytes(*bytes, &error) : nullptr;
    if (!animation) {
        // Only a parse error is logged here. When no bytes came there is no parser message to add,
        // and a failed download has been logged by the cache.
        if (bytes) {
            Log::w(QStringLiteral("animation from the web: ") + error);
        }
        _setState(State::failed);
        co_return;
    }
    _showAnimation(animation);
}

void UrlImage::_showAnimation(const std::shared_ptr<LottieAnimation>& animation) {
    _clearAnimation();
    // The view is a child of this widget and is destroyed with it at the latest.
    _animationView = new LottieView(animation, _options.fit, this);
    _animationView->setGeometry(pictureRect());
    // Like a picture: inside the rounded corners and through the same filter.
    _animationView->setCornerRadius(_options.radius.value_or(0));
    // The filter goes in before the view is shown and played, so no unfiltered frame flashes up in
    // the dark theme.
    _filterAnimation();
    _animationView->show();
    _animationView->play();
    _setState(State::animation);
}

void UrlImage::_clearAnimation() {
    if (_animationView) {
        // deleteLater takes effect only when the event loop comes round. Hiding the view now keeps
        // the old animation from showing until then, and clearing the pointer keeps other methods
        // from using it.
        _animationView->hide();
        _animationView->deleteLater();
        _animationView = nullptr;
    }
}

void UrlImage::_filterAnimation() {
    if (!_animationView) {
        return;
    }
    const auto matrix = _filter();
    if (!matrix) {
        // An empty filter removes the one left from before, for example when the theme turns light
        // again.
        _animationView->setFrameFilter({});
    } else {
        _animationView->setFrameFilter(
            [matrix = *matrix](const QImage& frame) { return applyColorMatrix(frame, matrix); });
    }
}

bool UrlImage::darkened() const {
    // An explicit switch wins in both directions: false keeps the picture bright even in the dark
    // theme.
    if (_options.darkenMode) {
        return *_options.darkenMode;
    }
    const AppTheme* theme = AppTheme::instance();
    return theme != nullptr && theme->isDark();
}

// The filter everything in the picture's place goes through: the tint's matrix where the tint is a
// filter (at 0.8 while darkening), else the darkening; none when neither applies.
std::optional<ColorMatrix> UrlImage::_filter() const {
    const bool darken = darkened();
    if (_resolved.tint && currentChangeColorMode() == ChangeColorMode::filter) {
        return changeColorMatrix(*_resolved.tint, darken ? std::optional<double>(0.8) : std::nullopt);
    }
    // In blend mode the tint is not part of the matrix, since renderedImage paints it into the
    // picture before this darkening is applied.
    if (darken) {
        return brightnessAdjust();
    }
    return std::nullopt;
}

QColor UrlImage::filteredColor(const QColor& colour) const {
    const auto matrix = _filter();
    return matrix ? applyColorMatrix(colour, *matrix) : colour;
}

QImage UrlImage::renderedImage() const {
    if (_image.isNull()) {
        return {};
    }
    const bool darken = darkened();
    const std::optional<QColor> tint = _resolved.tint;
    // A darkened picture with an opaque tint gives a key such as 1|#ff2196f3|5. Repaints with the
    // same key reuse the finished picture instead of going through its pixels again.
    const QString key = QStringLiteral("%1|%2|%3").arg(darken).arg(tint ? tint->name(QColor::HexArgb) : QString()).arg(int(_options.colorBlendMode));
    if (key == _renderedKey && !_rendered.isNull()) {
        return _rendered;
    }
    QImage out = _image;
    // The tint goes on before the matrix, so it is darkened along with the picture. The empty box
    // gets the same result by passing its tint through filteredColor.
    if (tint && currentChangeColorMode() == ChangeColorMode::blend) {
        // QPainter cannot draw on indexed images, and source-in needs an alpha channel to keep the
        // picture's shape: a pixel with alpha 0 stays clear, and one at half alpha takes half the
        // tint.
        out = out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&out);
        painter.setCompositionMode(_options.colorBlendMode);
        painter.fillRect(QRect(QPoint(), out.size()), *tint);
    }
    if (const auto matrix = _filter()) {
        out = applyColorMatrix(out, *matrix);
    }
    // The ratio is set again after filtering because _paintPicture divides by it: 200 pixels at a
    // ratio of 2 must still be drawn 100 wide.
    out.setDevicePixelRatio(_image.devicePixelRatio());
    _rendered = out;
    _renderedKey = key;
    return _rendered;
}

QSize UrlImage::sizeHint() const {
    const int caption = _options.title.trimmed().isEmpty() ? 0 : captionHeight;
    QSizeF picture = _image.isNull() ? QSizeF() : QSizeF(_image.size()) / _image.devicePixelRatio();
    // The size of a running animation takes the place of the picture's size.
    if (_animationView && _animationView->animation()) {
        picture = QSizeF(_animationView->animation()->size());
    }
    // With no picture and no options the hint is 40 by 40, and with only a width of 100 it is 100
    // by 100. A width of 200 and a picture of 400 by 300 give 150 for the height, before the
    // caption. A height given alone does not scale the width.
    double w = _options.width.value_or(picture.isEmpty() ? kDefaultSide : picture.width());
    double h = 0;
    if (_options.height) {
        h = *_options.height;
    } else if (_options.width && !picture.isEmpty()) {
        h = *_options.width * picture.height() / picture.width();
    } else {
        h = picture.isEmpty() ? w : picture.height();
    }
    return QSize(static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)) + caption);
}

bool UrlImage::hasHeightForWidth() const {
    // A fixed height leaves nothing to derive. An animation does not count here, only a loaded
    // picture does.
    return !_options.height && !_image.isNull();
}

int UrlImage::heightForWidth(int width) const {
    if (_options.height || _image.isNull() || _image.width() == 0) {
        return -1;
    }
    const int caption = _options.title.trimmed().isEmpty() ? 0 : captionHeight;
    // A picture of 400 by 300 in a width of 300 needs 225, or 255 with a caption.
    return static_cast<int>(std::lround(double(width) * _image.height() / _image.width())) + caption;
}

void UrlImage::resizeEvent(QResizeEvent*) {
    if (_animationView) {
        _animationView->setGeometry(pictureRect());
    }
    // Vector assets are drawn again at the new size, so they stay sharp.
    if (_kind == UrlImageKind::asset && _resolved.reference.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        _renderAsset();
    }
}

void UrlImage::mouseReleaseEvent(QMouseEvent* event) {
    // The whole view takes the tap, caption included, but a release outside it is passed on and
    // retries nothing.
    if (_state == State::failed && event->button() == Qt::LeftButton &&
        (_kind == UrlImageKind::web || _kind == UrlImageKind::animationWeb) && rect().contains(event->pos())) {
        event->accept();
        reload();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

QRectF UrlImage::progressRect() const {
    const QSize screen = screenSize();
    // The ring is measured by the options, with the screen standing in for a missing side, and not
    // by the laid-out box. Options of 300 by 120 give 20, and 60 by 60 would give 10 and is raised
    // to 15.
    const double w = _options.width.value_or(screen.width());
    const double h = _options.height.value_or(screen.height());
    const double side = std::max(std::min(w, h) / 6.0, 15.0);
    QRectF ring(0, 0, side, side);
    ring.moveCenter(QRectF(pictureRect()).center());
    return ring;
}

QRect UrlImage::errorIconRect() const {
    const QRect box = pictureRect();
    // The icon shrinks with a small box but not below 8: a box 16 high gives 16, and one 4 high
    // gives 8, which the clip then cuts.
    const int side = std::min({kErrorIconSide, std::max(box.width(), 8), std::max(box.height(), 8)});
    QRect icon(0, 0, side, side);
    icon.moveCenter(box.center());
    return icon;
}

void UrlImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect box = pictureRect();
    const double radius = _options.radius.value_or(0);
    if (radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(box), radius, radius);
        painter.setClipPath(clip);
    } else {
        painter.setClipRect(box);
    }
    switch (_state) {
    case State::empty:
        // In filter mode an empty reference draws nothing, because there the tint only recolours a
        // picture and none exists.
        if (_resolved.tint && currentChangeColorMode() == ChangeColorMode::blend) {
            painter.fillRect(box, filteredColor(*_resolved.tint));
        }
        break;
    case State::image:
        _paintPicture(painter, box);
        break;
    case State::loading:
        // The same condition as in _setState, so an arc is not drawn where the timer leaves it
        // standing still.
        if (_kind != UrlImageKind::web || _options.showProgress) {
            _paintRing(painter);
        }
        break;
    case State::failed:
        if (_kind == UrlImageKind::web || _kind == UrlImageKind::animationWeb || _kind == UrlImageKind::local) {
            _paintErrorIcon(painter);
        }
        break;
    case State::text: {
        const AppTheme* theme = AppTheme::instance();
        QFont font = painter.font();
        // The text follows the box within limits: a height of 40 gives 10 pixels, 20 gives 9 and
        // 100 gives 14.
        font.setPixelSize(std::clamp(box.height() / 4, 9, 14));
        painter.setFont(font);
        painter.setPen(filteredColor(theme != nullptr ? theme->c_black60() : QColor(0, 0, 0, 153)));
        painter.drawText(box, Qt::AlignCenter | Qt::TextWrapAnywhere, _text);
        break;
    }
    case State::animation:
        // The child view paints the frames itself, on top of this widget.
        break;
    }
    // The caption lies below the picture's box and would be cut away by its clip.
    painter.setClipping(false);
    _paintCaption(painter);
}

void UrlImage::_paintPicture(QPainter& painter, const QRect& box) {
    const QImage picture = renderedImage();
    if (picture.isNull()) {
        return;
    }
    const QSizeF logical = QSizeF(picture.size()) / picture.devicePixelRatio();
    // A fit that fills the box can give a rectangle larger than it; the clip set in paintEvent
    // cuts off the rest.
    painter.drawImage(fittedRect(logical, QRectF(box), _options.fit), picture);
}

void UrlImage::_paintRing(QPainter& painter) {
    // Drawn one unit inside the square, so that the pen of width 2 does not reach past its edge.
    const QRectF ring = progressRect().adjusted(1, 1, -1, -1);
    QPen pen(filteredColor(QColor(0x9E, 0x9E, 0x9E)), 2);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // An unknown total of -1 and a zero total both fall through to the spinning arc, which also
    // avoids dividing by zero. So does a total smaller than what has already arrived.
    if (_kind == UrlImageKind::web && _total > 0 && _total >= _received) {
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting at
        // 90 degrees with a negative span fills clockwise from the top: 500 of 1000 bytes give
        // -2880, half a circle.
        const int span = static_cast<int>(std::lround(360.0 * 16 * _received / _total));
        painter.drawArc(ring, 90 * 16, -span);
    } else {
        // Three quarters of a circle, whose start moves clockwise as the angle grows.
        painter.drawArc(ring, -_spinAngle * 16, 270 * 16);
    }
}

void UrlImage::_paintErrorIcon(QPainter& painter) {
    const QRectF icon = QRectF(errorIconRect());
    const QColor red = filteredColor(errorRed());
    const QPixmap font =
        MaterialIcons::pixmap(QStringLiteral("error"), static_cast<int>(icon.width()), red, devicePixelRatioF());
    if (!font.isNull()) {
        painter.drawPixmap(icon.topLeft(), font);
        return;
    }
    // Without the icon font, the same glyph drawn: a filled circle with an exclamation mark cut out.
    const qreal unit = icon.width() / 24.0;
    QPainterPath glyph;
    // The shape is laid out on a grid of 24 units: an icon 24 wide gets a circle 20 across, a bar
    // of 2 by 6 and a dot of 2 by 2.
    glyph.addEllipse(icon.adjusted(2 * unit, 2 * unit, -2 * unit, -2 * unit));
    QPainterPath mark;
    mark.addRect(QRectF(icon.left() + 11 * unit, icon.top() + 7 * unit, 2 * unit, 6 * unit));
    mark.addRect(QRectF(icon.left() + 11 * unit, icon.top() + 15 * unit, 2 * unit, 2 * unit));
    // The mark is a hole, not a second colour, so whatever lies behind the view shows through it.
    painter.fillPath(glyph.subtracted(mark), red);
}

void UrlImage::_paintCaption(QPainter& painter) {
    const QString title = _options.title.trimmed();
    if (title.isEmpty()) {
        return;
    }
    const int w = width();
    // The text keeps 15 percent clear on each side: a view 200 wide leaves 140 for it.
    const int margin = static_cast<int>(std::lround(w * 0.15));
    const QRect area(margin, height() - captionHeight, std::max(0, w - 2 * margin), captionHeight);
    const AppTheme* theme = AppTheme::instance();
    const TextStyleName styleName = _options.titleStyle.value_or(TextStyleName::f_12_black60);
    QFont font = painter.font();
    QColor colour(0, 0, 0, 153);
    if (theme != nullptr) {
        const TextStyle style = theme->textStyle(styleName);
        font = style.font();
        colour = style.color;
    }
    painter.setFont(font);
    // The caption's colour does not go through filteredColor, as it stands outside the picture and
    // takes its colour from the theme.
    painter.setPen(colour);
    // A title too long for the area is cut with an ellipsis to fit its single line.
    const QString elided = QFontMetrics(font).elidedText(_options.title, Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, elided);
}
