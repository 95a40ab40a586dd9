/*
 * Covers a host widget with a dimmed layer that takes the focus, and manages that layer's
 * lifetime. The overlay follows its host through an event filter and repaints as a looping
 * animation changes its angle. The controller either updates the present overlay or replaces it,
 * and the page-stack indicator forwards to a controller with the main page stack as host. Closing
 * has a fixed order: focus goes back first, then the layer hides, then it is deleted.
 */
#include "common/ui/loading/loading_overlay.h"

#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/ui/router/page_stack.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

LoadingOverlay::LoadingOverlay(QWidget* host, const QString& text)
    : QWidget(host), _text(text), _spin(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("loadingOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(host->rect());
    host->installEventFilter(this);
    // The ring only turns for the eye; nothing waits for it.
    _spin->setStartValue(0);
    _spin->setEndValue(360);
    _spin->setDuration(900);
    _spin->setLoopCount(-1);
    connect(_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _angle = v.toInt();
        update();
    });
    _spin->start();
    setFocusPolicy(Qt::StrongFocus);
    raise();
    show();
    // Read before setFocus() below, which would make the overlay itself the remembered widget.
    _focusBefore = window()->focusWidget();
    setFocus();
}

void LoadingOverlay::giveBackFocus() {
    // Hidden with the focus, Qt would pass it on to the next control of the window, wherever that is.
    if (!hasFocus()) {
        return;
    }
    if (_focusBefore != nullptr && _focusBefore != this && _focusBefore->isVisible() && _focusBefore->isEnabled()) {
        _focusBefore->setFocus(Qt::OtherFocusReason);
    } else {
        clearFocus();
    }
}

void LoadingOverlay::setText(const QString& text) {
    _text = text;
    update();
}

bool LoadingOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    // A child added later is stacked above its siblings, so the overlay has to climb back on top.
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded) {
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void LoadingOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 0x40));

    QFont font = painter.font();
    font.setPixelSize(14);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int ring = 36;
    const int padding = 20;
    const int textWidth = metrics.horizontalAdvance(_text);
    // Three paddings in height: above the ring, between ring and text, below the text. A text 100
    // wide and 17 high gives 140 by 113.
    const QSize box(std::max(ring, textWidth) + 2 * padding, ring + metrics.height() + 3 * padding);
    QRect panel(QPoint(0, 0), box);
    panel.moveCenter(rect().center());

    QPainterPath path;
    path.addRoundedRect(panel, 10, 10);
    painter.fillPath(path, QColor(0x42, 0x42, 0x42, 0xE6));

    const QRect ringRect(panel.center().x() - ring / 2, panel.top() + padding, ring, ring);
    QPen pen{QColor(Qt::white)};
    pen.setWidth(4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // drawArc() counts sixteenths of a degree, counter-clockwise when positive, so the negated
    // angle turns the ring clockwise. At 90 the arc starts at -1440 and spans 4320, leaving a
    // quarter open.
    painter.drawArc(ringRect, -_angle * 16, 270 * 16);

    painter.drawText(QRect(panel.left(), ringRect.bottom() + padding, panel.width(), metrics.height()),
                     Qt::AlignCenter, _text);
}

void LoadingOverlayController::show(QWidget* host, const QString& text) {
    if (_overlay != nullptr && _overlay->parentWidget() == host) {
        _overlay->setText(text);
        _overlay->raise();
        return;
    }
    // Another host, or a null one, closes the present overlay first; with a null host nothing new
    // appears.
    hide();
    if (host != nullptr) {
        _overlay = new LoadingOverlay(host, text);
    }
}

void LoadingOverlayController::hide() {
    if (_overlay != nullptr) {
        _overlay->giveBackFocus();
        _overlay->hide();
        _overlay->deleteLater();
        // Deletion waits for the event loop; clearing the pointer now makes isShowing() false at
        // once and lets show() build a fresh overlay.
        _overlay = nullptr;
    }
}

void PageStackLoadingIndicator::showLoading() {
    const QString text = KitText::loading.text();
    _controller.show(PageStack::main(), text);
}

void PageStackLoadingIndicator::hideLoading() {
    _controller.hide();
}

bool PageStackLoadingIndicator::isShowing() const {
    return _controller.isShowing();
}
