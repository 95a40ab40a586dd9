/*
 * Shows a picture that arrives from an asynchronous task. A load puts the view into its loading
 * state and starts a guarded coroutine, which hands the result to setImage; that settles on the
 * picture or the failure text, and paintEvent draws according to the state. The generation counter
 * ties a coroutine to the load that started it, so a result from an earlier load cannot replace a
 * newer one.
 */
#include "common/ui/medias/image_widgets/image_preview_view.h"

#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/media/selected_file_controller.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/rx.h"

#include <QPainter>

namespace {
constexpr int kSpinStepMs = 80;
}

ImagePreviewView* ImagePreviewView::ofFile(const SelectedFile& file, QWidget* parent) {
    if (!SelectedFileExtension::hasImagePreview(file)) {
        return nullptr;
    }
    auto* view = new ImagePreviewView(Fit::cover, parent);
    view->setFixedSize(40, 40);
    view->load(SelectedFileExtension::getImageSource(file));
    return view;
}

ImagePreviewView* ImagePreviewView::ofSelection(SelectedFileController& controller, QWidget* parent) {
    auto* view = new ImagePreviewView(Fit::contain, parent);
    view->load(controller.toImageSource());
    observeReactive(view, {&controller.changes()}, [&controller, view] { view->load(controller.toImageSource()); });
    return view;
}

ImagePreviewView::ImagePreviewView(Fit fit, QWidget* parent)
    : QWidget(parent), _fit(fit), _spinTimer(Clock::instance().createTimer(this)) {
    connect(_spinTimer, &ClockTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees make a turn, 960 ms at 80 ms a step; the remainder keeps the
        // angle between 0 and 330.
        _angle = (_angle + 30) % 360;
        update();
    });
}

void ImagePreviewView::load(QCoro::Task<QImage> task) {
    _setLoading();
    // The counter rises before the coroutine starts, so a load still waiting holds an older
    // number: after a second load, a result carrying 1 meets a counter of 2 and is dropped.
    startGuarded(_await(std::move(task), ++_generation), QStringLiteral("ImagePreviewView.load"));
}

QCoro::Task<void> ImagePreviewView::_await(QCoro::Task<QImage> task, int generation) {
    const QImage image = co_await _life.guard(std::move(task));
    if (_generation == generation) {
        setImage(image);
    }
}

void ImagePreviewView::_setLoading() {
    _state = State::loading;
    // While a load runs, image() gives a null image and not the previous picture.
    _image = QImage();
    _spinTimer->start(kSpinStepMs);
    update();
}

void ImagePreviewView::setImage(const QImage& image) {
    _spinTimer->stop();
    _image = image;
    _state = image.isNull() ? State::failed : State::image;
    update();
}

QString ImagePreviewView::failedText() const {
    return KitText::loadFailed.text();
}

void ImagePreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    switch (_state) {
    case State::loading: {
        // Leaves 2 pixels free on either side for the pen: a box of 40 gets the full 16, a box of
        // 12 gets 8.
        const qreal side = std::min<qreal>(16.0, std::min(box.width(), box.height()) - 4);
        QRectF ring(0, 0, side, side);
        ring.moveCenter(box.center());
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the minus sign makes the
        // ring turn clockwise; 270 degrees leave a quarter open.
        painter.drawArc(ring, -_angle * 16, 270 * 16);
        break;
    }
    case State::failed: {
        QFont font = painter.font();
        font.setPixelSize(std::max(8, static_cast<int>(box.height() / 4)));
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, failedText());
        break;
    }
    case State::image: {
        // An 80 x 40 picture in a 40 x 40 box stays 80 x 40 under cover, with the overhang clipped
        // below, and becomes 40 x 20 under contain.
        const QSizeF size = QSizeF(_image.size()).scaled(
            box.size(), _fit == Fit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(box.center());
        painter.setClipRect(box);
        painter.drawImage(target, _image);
        break;
    }
    }
}
