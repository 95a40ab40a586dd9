#include "common/ui/dialog/icon_dialog.h"

#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_pictures.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/runtime/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The success picture through the image view, so the dark theme darkens it like every picture;
// without the bundle (tests, tools) the kit's drawn one goes the same way.
UrlImage* makeSuccessPicture() {
    constexpr int side = 64;
    UrlImageOptions options;
    options.url = KitPictures::assetPath(KitPicture::success);
    options.width = side;
    options.height = side;
    auto* picture = new UrlImage(options);
    picture->setObjectName(QStringLiteral("iconDialogPicture"));
    if (picture->state() == UrlImage::State::failed) {
        picture->showImage(KitPictures::pixmap(KitPicture::success, QSize(side, side), std::nullopt, 2.0).toImage());
    }
    return picture;
}

}  // namespace

IconDialog::IconDialog(QString text, const DialogCloser& closer, QWidget* parent) : QWidget(parent), _closer(closer) {
    setObjectName(QStringLiteral("iconDialog"));
    auto* box = new KitPanel(PaletteColor::c_white, 10, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);

    _countdown = new QLabel(closeText());
    _countdown->setContentsMargins(12, 6, 12, 6);
    WidgetStyle::setTextStyle(_countdown, TextStyleName::f_12_black40);
    _closeButton = new TapArea(_countdown, {.onTap = [this] { _closer.close(); }, .radius = 4});
    column->addWidget(_closeButton, 0, Qt::AlignRight);

    auto* pictureRow = new QHBoxLayout;
    pictureRow->addStretch(1);
    pictureRow->addWidget(makeSuccessPicture());
    pictureRow->addStretch(1);
    column->addLayout(pictureRow);

    auto* label = new QLabel(std::move(text));
    label->setObjectName(QStringLiteral("iconDialogText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(12, 18, 12, 22);
    WidgetStyle::setTextStyle(label, TextStyleName::f_15_black80);
    column->addWidget(label);

    _timer = Clock::instance().createTimer(this);
    connect(_timer, &ClockTimer::timeout, this, &IconDialog::_tick);
    _timer->start(1000);
}

QString IconDialog::closeText() const {
    return KitText::closeAfterSeconds.text().arg(_seconds);
}

bool IconDialog::isCounting() const {
    return _timer != nullptr && _timer->isActive();
}

void IconDialog::_tick() {
    if (!_closer.isOpen()) {
        _stop();
        return;
    }
    --_seconds;
    if (_seconds < 1) {
        _stop();
        _closer.close();
        return;
    }
    _countdown->setText(closeText());
}

void IconDialog::_stop() {
    if (_timer != nullptr) {
        _timer->stop();
    }
}

void IconDialog::hideEvent(QHideEvent* event) {
    // Hidden because the route closed (in any way): the countdown must not close anything later. The
    // route completes right after its widget is hidden, so look once that has happened; a dialog
    // merely covered by a page keeps counting.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!_closer.isOpen()) {
                _stop();
            }
        },
        Qt::QueuedConnection);
    QWidget::hideEvent(event);
}
