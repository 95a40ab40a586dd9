/*
 * Wraps a WheelPicker around an adapter and, on desktops, replaces its left-button mouse drags
 * with a stepping rule. The event filter takes those events before the picker sees them: a press
 * goes to dragStart, which notes column and row, and moves go to dragUpdate, which turns the
 * distance into a row and hands it to WheelPicker::select. The filter is installed by makePicker,
 * so the rule does not apply before that call.
 */
#include "common/ui/wheel_picker/wrapped_picker.h"

#include "common/utils/logger/log.h"
#include "common/utils/platform_import/platform_util.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScreen>

#include <cmath>

WrappedPicker::WrappedPicker(std::shared_ptr<WheelPickerAdapter> adapter, PaletteColor backgroundColor,
                             PaletteColor containerColor, PaletteColor headerColor, double height, bool looping,
                             SelectionCallback onSelect, TextStyleName selectedTextStyle, TextStyleName textStyle)
    : _adapter(std::move(adapter)) {
    Q_UNUSED(containerColor);
    Q_UNUSED(headerColor);  // the picker has no header
    _picker = new WheelPicker(_adapter);
    // The picker becomes the parent, so Qt deletes this object along with the widget.
    setParent(_picker);
    _picker->setBackgroundColor(backgroundColor);
    _picker->setTextStyles(selectedTextStyle, textStyle);
    _picker->setLooping(looping);
    _picker->setFixedHeight(std::max(0, int(std::lround(height))));
    if (onSelect) {
        connect(_picker, &WheelPicker::selectionChanged, this, std::move(onSelect));
    }
}

WheelPicker* WrappedPicker::makePicker() {
    // Desktops share the mouse; elsewhere drags are the wheel's own.
    if (PlatformUtil::isDesktop()) {
        _picker->installEventFilter(this);
    }
    return _picker;
}

int WrappedPicker::columnCount() const {
    return _adapter->columnCount();
}

int WrappedPicker::dragSteps(double startY, double y) {
    // Half a row height, 20 pixels, makes one step: 45 pixels up is 2.25 and gives 2. Because of
    // floor, 19 pixels up is still 0 while a single pixel down is already -1.
    return int(std::floor((startY - y) / WheelPicker::kItemHeight * 2));
}

void WrappedPicker::dragStart(double x, double y) {
    _dragStartY = y;
    double width = _measuredWidth.value_or(0);
    // The event filter stores the real width before calling, so the screen's width serves calls
    // that come before any measurement.
    if (!_measuredWidth) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        width = screen != nullptr ? screen->geometry().width() : _picker->width();
    }
    _hitColumn = WheelPicker::columnAt(x, width, _picker->columnWeights());
    if (_hitColumn >= 0 && _hitColumn < columnCount()) {
        _startIndex = _picker->selected(_hitColumn);
    }
}

void WrappedPicker::dragUpdate(double y) {
    const int steps = dragSteps(_dragStartY, y);
    if (steps == 0 || _hitColumn < 0 || _hitColumn >= columnCount()) {
        return;
    }
    // The length is read from the adapter itself, which needs the column cursor set first.
    _adapter->setColumn(_hitColumn - 1);
    const int length = _adapter->getLength();
    // Steps count from the row selected at the press, so repeated moves do not add up: from row 3,
    // 45 pixels up gives row 5 however many events arrive. A row outside the column is dropped,
    // not clamped.
    const int index = _startIndex + steps;
    if (index < 0 || index >= length || index == _picker->selected(_hitColumn)) {
        return;
    }
    Log::d(QStringLiteral("picker drag from %1 to %2, %3 steps, %4:%5")
               .arg(_dragStartY)
               .arg(y)
               .arg(steps)
               .arg(_hitColumn)
               .arg(index));
    // The same path as a scroll of the wheel: stored, told to the adapter, reported to the owner.
    _picker->select(_hitColumn, index);
}

bool WrappedPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _picker) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::Resize:
            _measuredWidth = _picker->width();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A finger on a touch screen drives the wheel itself.
            if (mouse->pointingDevice() != nullptr &&
                mouse->pointingDevice()->type() == QInputDevice::DeviceType::TouchScreen) {
                break;
            }
            if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
                _mouseDown = true;
                _measuredWidth = _picker->width();
                dragStart(mouse->position().x(), mouse->position().y());
                // Returning true keeps the press from the picker, whose own drag and fling
                // therefore do not start.
                return true;
            }
            // Moves without a captured press, such as hovering, pass through to the picker.
            if (event->type() == QEvent::MouseMove && _mouseDown) {
                dragUpdate(mouse->position().y());
                return true;
            }
            if (event->type() == QEvent::MouseButtonRelease && _mouseDown && mouse->button() == Qt::LeftButton) {
                _mouseDown = false;
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}
