#include "common/ui/style/focus_ring.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kRadiusProperty = "focusRingRadius";
constexpr const char* kInsetProperty = "focusRingInset";
constexpr double kDefaultRadius = 6;

// The ring itself: a see-through child laid over the whole control, above its children.
class FocusRingView : public QWidget {
public:
    explicit FocusRingView(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QMargins inset = parentWidget() != nullptr ? parentWidget()->property(kInsetProperty).value<QMargins>() : QMargins();
        const QVariant wanted = parentWidget() != nullptr ? parentWidget()->property(kRadiusProperty) : QVariant();
        FocusRing::paint(painter, QRectF(rect().marginsRemoved(inset)), wanted.isValid() ? wanted.toDouble() : kDefaultRadius,
                         palette());
    }
};

FocusRing* installedRing = nullptr;

bool showsItsOwnFocus(const QWidget* widget) {
    if (qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
        qobject_cast<const QLabel*>(widget) != nullptr) {
        return true;
    }
    // An editable text shows its caret; a read-only one scrolls by keys and shows nothing.
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        return !plain->isReadOnly();
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
        return !rich->isReadOnly();
    }
    return false;
}

bool isTabStop(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isEnabled() && widget->focusProxy() == nullptr;
}

bool holdsTabStops(const QWidget* widget) {
    const auto inside = widget->findChildren<QWidget*>();
    return std::any_of(inside.cbegin(), inside.cend(), [widget](const QWidget* child) {
        return isTabStop(child) && !child->isWindow() && child->isVisibleTo(widget);
    });
}

}  // namespace

FocusRing::FocusRing() : QObject(qApp) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { _follow(now); });
    qApp->installEventFilter(this);
}

void FocusRing::install() {
    if (installedRing == nullptr && qApp != nullptr) {
        installedRing = new FocusRing;
        connect(installedRing, &QObject::destroyed, [] { installedRing = nullptr; });
    }
}

bool FocusRing::drawsFor(const QWidget* widget) {
    return widget != nullptr && isTabStop(widget) && !widget->isWindow() && !showsItsOwnFocus(widget) &&
           !passedOverByTab(widget);
}

bool FocusRing::passedOverByTab(const QWidget* widget) {
    return widget != nullptr && !widget->isWindow() &&
           (widget->width() <= 2 * kWidth || widget->height() <= 2 * kWidth || holdsTabStops(widget));
}

void FocusRing::setShape(QWidget* widget, double radius, QMargins inset) {
    if (widget == nullptr) {
        return;
    }
    widget->setProperty(kRadiusProperty, radius);
    widget->setProperty(kInsetProperty, QVariant::fromValue(inset));
    if (shownOn() == widget) {
        installedRing->_ring->update();
    }
}

void FocusRing::paint(QPainter& painter, const QRectF& box, double radius, const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette.color(QPalette::Highlight), kWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal half = kWidth / 2.0;
    const QRectF ring = box.adjusted(half, half, -half, -half);
    const qreal bound = std::min(ring.width(), ring.height()) / 2;
    const qreal corner = radius < 0 ? bound : std::clamp(radius - half, 0.0, bound);
    painter.drawRoundedRect(ring, corner, corner);
    painter.restore();
}

QWidget* FocusRing::shownOn() {
    if (installedRing == nullptr || installedRing->_ring == nullptr || !installedRing->_ring->isVisible()) {
        return nullptr;
    }
    return installedRing->_target;
}

void FocusRing::_follow(QWidget* focus) {
    if (_target != focus) {
        if (_target != nullptr) {
            _target->removeEventFilter(this);
        }
        _target = focus;
        // Its size decides, and a control is often focused before it is laid out.
        if (focus != nullptr) {
            focus->installEventFilter(this);
        }
    }
    if (!_byKeyboard || !drawsFor(focus)) {
        if (_ring != nullptr) {
            _ring->hide();
        }
        return;
    }
    if (_ring == nullptr) {
        _ring = new FocusRingView(focus);
    } else if (_ring->parentWidget() != focus) {
        _ring->setParent(focus);
    }
    _ring->setGeometry(focus->rect());
    _ring->show();
    _ring->raise();
    // The style draws its own focus frame (a tool button's, a push button's) while the window is
    // marked as changing focus by the keyboard; beside the ring that made a double frame.
    if (QWidget* window = focus->window(); window->testAttribute(Qt::WA_KeyboardFocusChange)) {
        window->setAttribute(Qt::WA_KeyboardFocusChange, false);
        focus->update();
    }
}

void FocusRing::_passOver(QWidget* widget, bool next) {
    if (_passStart == nullptr) {
        _passStart = widget;
    } else if (_passStart == widget) {
        // Round the whole chain: nothing to stop at but this.
        _passStart = nullptr;
        return;
    }
    // The key goes on from the widget as if it had been pressed there, before any other key comes.
    QKeyEvent key(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab, next ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::sendEvent(widget, &key);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == _target) {
            _follow(_target);
        }
        break;
    case QEvent::MouseButtonPress:
        // The mouse takes over until the keyboard moves the focus again, for the style's own focus
        // frames (a tool button's) too: Qt keeps a window's keyboard focus change once set.
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            widget->window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
        }
        if (_byKeyboard) {
            _byKeyboard = false;
            _follow(_target);
        }
        break;
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) &&
            passedOverByTab(widget)) {
            _passOver(widget, reason == Qt::TabFocusReason);
        } else {
            _passStart = nullptr;
        }
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && watched->isWidgetType()) {
            _byKeyboard = true;
            // Tab onto the control that has the focus already (the only one of a dialog) changes no
            // focus; the key passes each parent on its way, and one look afterwards is enough.
            if (!std::exchange(_followQueued, true)) {
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        _followQueued = false;
                        _follow(QApplication::focusWidget());
                    },
                    Qt::QueuedConnection);
            }
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
