/*
 * Turns mouse and key events on a wrapped child into a tap or a long press. A left press sets
 * `_pressed` and, when there is a long-press action, starts a timer; if the timer fires before the
 * release, `_longPressed` keeps that release from tapping as well. Hover affects only the ink in
 * paintEvent. A tap may delete the area, so state, repaint and event are settled before it runs
 * and nothing of the area is touched afterwards.
 */
#include "common/ui/views/tap_area.h"

#include "common/ui/style/focus_ring.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/runtime/clock.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

TapArea::TapArea(QWidget* child, Options options, QWidget* parent)
    : QWidget(parent), _child(child), _options(std::move(options)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    if (_options.backdrop) {
        _options.feedback = false;
        setCursor(Qt::ArrowCursor);
    } else {
        setCursor(Qt::PointingHandCursor);
    }
    _takeTabStop();
    setAttribute(Qt::WA_Hover);
    if (_options.radius > 0) {
        FocusRing::setShape(this, _options.radius);
    }
}

void TapArea::setOnTap(std::function<void()> onTap) {
    _options.onTap = std::move(onTap);
    _takeTabStop();
}

void TapArea::_takeTabStop() {
    // Only an area the keys can tap is a Tab stop: one that only holds (a row's title that resets
    // it) would be a stop on which Enter does nothing.
    // A dimmed backdrop that closes a sheet is no control of its own.
    setFocusPolicy(_options.onTap && !_options.backdrop ? Qt::TabFocus : Qt::NoFocus);
}

// Without an action the child comes back as it is and the other options are dropped.
QWidget* TapArea::around(QWidget* child, Options options) {
    if (!options.onTap && !options.onLongPress) {
        return child;
    }
    return new TapArea(child, std::move(options));
}

void TapArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    _pressed = true;
    _longPressed = false;
    // Ties the timer to this press. Press at 0 ms, release at 100, press again at 300: the first
    // timer fires at 500 with generation 1 against 2 and does nothing, the second runs the action
    // at 800 if still held.
    const int generation = ++_pressGeneration;
    if (_options.onLongPress) {
        Clock::singleShot(longPressMs, this, [this, generation] {
            if (_pressed && generation == _pressGeneration) {
                _longPressed = true;
                _options.onLongPress();
            }
        });
    }
    update();
    event->accept();
}

void TapArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    _pressed = false;
    update();
    event->accept();
    if (!_longPressed && rect().contains(event->position().toPoint()) && _options.onTap) {
        // A copy: the action may delete this area.
        const auto onTap = _options.onTap;
        if (_options.queued) {
            // With this area as the context, Qt drops the queued call if the area is deleted
            // first.
            QMetaObject::invokeMethod(this, onTap, Qt::QueuedConnection);
        } else {
            onTap();
        }
    }
}

void TapArea::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    QWidget::enterEvent(event);
}

void TapArea::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    QWidget::leaveEvent(event);
}

bool TapArea::isTapKey(const QKeyEvent* event) {
    const int key = event->key();
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

void TapArea::keyPressEvent(QKeyEvent* event) {
    if (isTapKey(event) && _options.onTap) {
        // Copied as in mouseReleaseEvent: the call may destroy `_options` while it runs.
        const auto onTap = _options.onTap;
        onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TapArea::paintEvent(QPaintEvent*) {
    if (!_options.feedback || (!_pressed && !_hovered)) {
        return;
    }
    // A widget paints before its children, so the ink lies under the child and shows where the
    // child is see-through.
    const QColor ink = KitStyle::ink(_pressed);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), _options.radius, _options.radius);
    painter.fillPath(path, ink);
}
