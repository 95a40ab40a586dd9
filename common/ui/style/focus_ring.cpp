#include "common/ui/style/focus_ring.h"

#include "common/ui/style/key_place.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

// What controls said of their ring, dropped with them.
struct RingLook {
    FocusRing::Shape shape;
    bool drawnByItself = false;
};

QHash<const QWidget*, RingLook>& ringLooks() {
    static QHash<const QWidget*, RingLook> looks;
    return looks;
}

RingLook& ringLookOf(QWidget* widget) {
    auto& looks = ringLooks();
    if (!looks.contains(widget)) {
        QObject::connect(widget, &QObject::destroyed, [widget] { ringLooks().remove(widget); });
    }
    return looks[widget];
}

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
        const FocusRing::Shape shape = FocusRing::shapeOf(parentWidget());
        FocusRing::paint(painter, QRectF(rect().marginsRemoved(shape.inset)), shape.radius, palette());
    }
};

FocusRing* installedRing = nullptr;

bool showsItsOwnFocus(const QWidget* widget) {
    // An editable text shows its caret and a label its focused link; a read-only field (one that
    // opens a chooser, a text that scrolls by keys) shows nothing of its own.
    return ringLooks().value(widget).drawnByItself || KeyPlace::typesText(widget) ||
           qobject_cast<const QLabel*>(widget) != nullptr;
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

// A popup (a menu) has the keys and `widget` is not in it: the popup shows its own focus.
bool coveredByPopup(const QWidget* widget) {
    const QWidget* popup = QApplication::activePopupWidget();
    return popup != nullptr && popup != widget && !popup->isAncestorOf(widget);
}

}  // namespace

FocusRing::FocusRing() : QObject(qApp) {
    // The focus widget of now, not the one the signal names: a slot before this one (the page stack
    // holding the keys in an overlay) may have moved the focus again meanwhile.
    connect(qApp, &QApplication::focusChanged, this, [this] { _follow(); });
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
    // A text field holding buttons of its own (a password's eye) is a stop itself, before them.
    const bool field = qobject_cast<const QLineEdit*>(widget) != nullptr;
    return widget != nullptr && !widget->isWindow() &&
           (widget->width() <= 2 * kWidth || widget->height() <= 2 * kWidth || (!field && holdsTabStops(widget)));
}

void FocusRing::setShape(QWidget* widget, Shape shape) {
    if (widget == nullptr) {
        return;
    }
    ringLookOf(widget).shape = shape;
    if (shownOn() == widget) {
        installedRing->_ring->update();
    }
}

FocusRing::Shape FocusRing::shapeOf(const QWidget* widget) {
    return ringLooks().value(widget).shape;
}

void FocusRing::setDrawnByItself(QWidget* widget) {
    if (widget != nullptr) {
        ringLookOf(widget).drawnByItself = true;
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
    // A thin line of the highlight's own text colour just inside it: the ring shows on a control
    // filled with the highlight's colour too (a green button under a green ring).
    const QRectF inner = ring.adjusted(half + 0.5, half + 0.5, -half - 0.5, -half - 0.5);
    if (inner.width() > 0 && inner.height() > 0) {
        const qreal innerCorner = std::max<qreal>(0, corner - half - 0.5);
        painter.setPen(QPen(palette.color(QPalette::HighlightedText), 1));
        painter.drawRoundedRect(inner, innerCorner, innerCorner);
    }
    painter.restore();
}

QWidget* FocusRing::shownOn() {
    if (installedRing == nullptr || installedRing->_ring == nullptr || !installedRing->_ring->isVisible()) {
        return nullptr;
    }
    return installedRing->_target;
}

bool FocusRing::byKeyboard() {
    return installedRing != nullptr && installedRing->_byKeyboard;
}

void FocusRing::_follow() {
    QWidget* focus = QApplication::focusWidget();
    _target = focus;
    if (!_byKeyboard || !drawsFor(focus) || coveredByPopup(focus)) {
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

bool FocusRing::_passOver(QWidget* widget, bool next) {
    if (_passStart == nullptr) {
        _passStart = widget;
    } else if (_passStart == widget) {
        // Round the whole chain: nothing to stop at but this.
        _passStart = nullptr;
        return false;
    }
    // The key goes on from the widget as if it had been pressed there, before any other key comes.
    QKeyEvent key(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab, next ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::sendEvent(widget, &key);
    return QApplication::focusWidget() != widget;
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    // The application's filter sees every object's events once; the focused control's among them.
    switch (event->type()) {
    case QEvent::Resize:
        // Its size decides, and a control is often focused before it is laid out.
        if (watched == _target) {
            _follow();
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
            _follow();
        }
        break;
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) &&
            passedOverByTab(widget)) {
            // Moved on: the widget has lost the focus again, so it must not take this FocusIn as
            // its own after its FocusOut.
            if (_passOver(widget, reason == Qt::TabFocusReason)) {
                return true;
            }
        } else {
            _passStart = nullptr;
            // A scroll area scrolls to the control Tab reaches in it only when the key went through
            // the area (Qt's own step); a key from outside it (the page itself has the keys as it
            // opens) reached a control the user may not see.
            if (widget != nullptr && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
                KeyPlace::bringIntoView(widget);
            }
        }
        // The control that opened a popup gets the keys back as it closes.
        if (reason == Qt::PopupFocusReason && watched == _target) {
            _follow();
        }
        break;
    }
    case QEvent::FocusOut:
        // A popup took the keys: the focus stays on the control beneath, its ring goes.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason && watched == _target) {
            _follow();
        }
        break;
    case QEvent::KeyPress: {
        const auto* press = static_cast<QKeyEvent*>(event);
        const int key = press->key();
        // Tab, the keys that move among a group's members (a list's rows, a grid's cells), and the
        // menu key or Shift+F10 (a menu opened by them starts with its first entry under the keys):
        // the keyboard is in use again.
        const bool moves = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Up || key == Qt::Key_Down ||
                           key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End ||
                           key == Qt::Key_Menu || (key == Qt::Key_F10 && press->modifiers() == Qt::ShiftModifier);
        if (moves && watched->isWidgetType()) {
            _byKeyboard = true;
            // Tab onto the control that has the focus already (the only one of a dialog) changes no
            // focus; the key passes each parent on its way, and one look afterwards is enough.
            if (!std::exchange(_followQueued, true)) {
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        _followQueued = false;
                        _follow();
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
