/*
 * Builds placeholder views from a single description. Each factory for a view fills a `Spec` with
 * what differs from its defaults, and the constructor turns it into a centred column. The same
 * action serves a tap on the text and the reload button. The factories return widgets without a
 * parent, so the caller has to place or delete them. The progress line is a separate widget that
 * shares nothing with the column.
 */
#include "common/ui/views/empty_view.h"

#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/common_widget.h"
#include "common/utils/locale/kit_texts.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

QString emptyViewText() {
    return KitText::emptyContent.text();
}

class Picture : public QWidget {
public:
    Picture(KitPicture picture, QSize size) : _picture(picture) { setFixedSize(size); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The pixel ratio is read at each paint, so the picture follows a change of screen
        // density.
        painter.drawPixmap(0, 0, KitPictures::pixmap(_picture, size(), std::nullopt, devicePixelRatioF()));
    }

private:
    KitPicture _picture;
};

// The endless progress line.
class LoadingLine : public QWidget {
public:
    LoadingLine() {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Only for the eye: nothing waits on where the line is.
        auto* run = new QVariantAnimation(this);
        run->setStartValue(0.0);
        run->setEndValue(1.0);
        run->setDuration(1600);
        // -1 repeats without end; the animation is a child of the line and goes with it.
        run->setLoopCount(-1);
        run->setEasingCurve(QEasingCurve::InOutCubic);
        connect(run, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            _t = v.toDouble();
            update();
        });
        run->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), KitStyle::color(PaletteColor::c_bg_grayF2));
        const double segment = width() * 0.35;
        // `_t` carries the segment from just outside the left edge to just outside the right one.
        // At width 200 the segment is 70 wide: x is -70 at 0, 65 (the middle) at 0.5 and 200 at 1,
        // so the jump back to the start is not seen.
        const double x = -segment + (width() + segment) * _t;
        painter.fillRect(QRectF(x, 0, segment, height()), KitStyle::color(PaletteColor::c_yellow));
    }

private:
    double _t = 0;
};

// The reload button's look: always the active one.
Rx<bool>& alwaysActive() {
    // Static, so the reference stays valid for as long as any button may use it; the views share
    // this one value.
    static Rx<bool> active(true);
    return active;
}

}  // namespace

EmptyView::EmptyView(Spec spec) : _text(spec.text), _showImage(spec.showImage), _imageSize(spec.imageSize) {
    setObjectName(QStringLiteral("emptyView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 20, 0, 20);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignHCenter);
    // A centred column: picture, 10 px, text (and the reload button) stay together however much
    // room the view is given.
    column->addStretch(1);
    if (spec.showImage) {
        column->addWidget(new Picture(spec.picture, spec.imageSize), 0, Qt::AlignHCenter);
        column->addSpacing(10);
    }
    // Made without a parent; adding it, or the widget wrapped round it, to the column brings it
    // into the view.
    _label = new QLabel(_text);
    _label->setAlignment(Qt::AlignCenter);
    _label->setWordWrap(true);
    WidgetStyle::setTextStyle(_label, TextStyleName::f_12_black40);
    // What goes into the column: the label itself, or the wrapper that makes it respond to taps.
    // `_label` keeps pointing at the label either way.
    QWidget* text = _label;
    if (spec.action) {
        _label->setCursor(Qt::PointingHandCursor);
        // The action is not moved from here, because the reload button below needs it too.
        text = wrapGestureDetector(_label, spec.action);
    }
    column->addWidget(text, 0, Qt::AlignHCenter);
    if (spec.reload) {
        column->addSpacing(24);
        _reload = new UserFormSubmitButton(alwaysActive(), KitText::reload.text(), spec.action, 40, 160);
        column->addWidget(_reload, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

EmptyView* EmptyView::empty(bool showImage, const QString& text) {
    // The other fields keep their `Spec` defaults. Designated initialisers must follow the order
    // in which `Spec` declares its fields.
    return new EmptyView({.text = text.isEmpty() ? emptyViewText() : text, .showImage = showImage});
}

EmptyView* EmptyView::emptySmall() {
    return new EmptyView({.text = emptyViewText(), .imageSize = {145, 124}});
}

EmptyView* EmptyView::emptyText() {
    return new EmptyView({.text = emptyViewText(), .showImage = false});
}

EmptyView* EmptyView::loading() {
    return new EmptyView({.text = KitText::loading.text(), .showImage = false});
}

EmptyView* EmptyView::network(std::function<void()> action, bool showImage) {
    // The picture is set even without `showImage`; the constructor then simply does not use it.
    return new EmptyView({.text = KitText::networkErrorReload.text(),
                          .reload = true,
                          .showImage = showImage,
                          .picture = KitPicture::notNetwork,
                          .action = std::move(action)});
}

QWidget* EmptyView::loadingLine() {
    return new LoadingLine;
}
