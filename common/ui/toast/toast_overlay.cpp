/*
 * Draws toasts as child widgets of a window, a new one taking the place of the last.
 * ToastOverlay::show() fades out the current bubble, creates the next and sets its timer. A bubble
 * fades in from its constructor; fadeOut() turns the same animation towards zero and deletes the
 * bubble at its end. Until then it filters its window's events to stay centred and raised.
 */
#include "common/ui/toast/toast_overlay.h"

#include "common/utils/runtime/clock.h"
#include "common/utils/theme/text_styles.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

namespace {
constexpr int paddingX = 20;
constexpr int paddingY = 11;
constexpr int radius = 8;
constexpr int fadeMs = 180;
const QColor errorRed(0xF4, 0x43, 0x36);
const QColor darkGrey = QColor::fromRgba(0xFF424242);
const QColor lightGreen(0x8B, 0xC3, 0x4A);
}  // namespace

ToastBubble::ToastBubble(QWidget* window, const QString& text, ToastKind kind)
    : QWidget(window), _text(text), _kind(kind), _opacity(new QGraphicsOpacityEffect(this)),
      _fade(new QPropertyAnimation(_opacity, "opacity", this)) {
    setObjectName(QStringLiteral("toast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    QFont f = font();
    if (!TextStyles::fontFamily().isEmpty()) {
        f.setFamilies({TextStyles::fontFamily()});
    }
    f.setPixelSize(14);
    setFont(f);
    setGraphicsEffect(_opacity);
    window->installEventFilter(this);
    _place();
    _opacity->setOpacity(0.0);
    _fade->setDuration(fadeMs);
    _fade->setStartValue(0.0);
    _fade->setEndValue(1.0);
    _fade->start();
    _raise();
    QWidget::show();
}

QColor ToastBubble::background() const {
    switch (_kind) {
    case ToastKind::error:
        return errorRed;
    case ToastKind::success:
        return lightGreen;
    case ToastKind::plain:
    case ToastKind::warning:
        break;
    }
    return darkGrey;
}

QColor ToastBubble::foreground() const {
    // White does not read on light green; a near-black does.
    return _kind == ToastKind::success ? QColor(0x1B, 0x2A, 0x10) : QColor(Qt::white);
}

void ToastBubble::fadeOut() {
    // Both the timer and a newer toast can call this for one bubble; the second call must not
    // restart the fade.
    if (_fadingOut) {
        return;
    }
    _fadingOut = true;
    _fade->stop();
    // Starts from the opacity reached so far, so a toast replaced halfway through its fade-in does
    // not flash to full first.
    _fade->setStartValue(_opacity->opacity());
    _fade->setEndValue(0.0);
    connect(_fade, &QPropertyAnimation::finished, this, &QObject::deleteLater);
    _fade->start();
}

void ToastBubble::_raise() {
    raise();
    // The marked siblings go up after the bubble, which puts them above it again.
    for (QWidget* sibling : parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (sibling->property(coversToastsProperty).toBool()) {
            sibling->raise();
        }
    }
}

QRect ToastBubble::_textRect(int width) const {
    return fontMetrics().boundingRect(QRect(0, 0, width, 10000), Qt::AlignCenter | Qt::TextWordWrap, _text);
}

void ToastBubble::_place() {
    const QWidget* window = parentWidget();
    // Text gets 70% of the window less the padding, but at least 120 pixels: a window 1000 wide
    // gives 660, one 200 wide gives 120 instead of 100.
    const int maxText = std::max(120, window->width() * 7 / 10 - 2 * paddingX);
    const QRect textRect = _textRect(maxText);
    QRect area(QPoint(0, 0), QSize(textRect.width() + 2 * paddingX, textRect.height() + 2 * paddingY));
    area.moveCenter(window->rect().center());
    setGeometry(area);
}

bool ToastBubble::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            _place();
        } else if (event->type() == QEvent::ChildAdded) {
            // A new child of the window is stacked on top, so the order has to be restored.
            _raise();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ToastBubble::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect(), radius, radius);
    painter.fillPath(path, background());
    painter.setPen(foreground());
    // The inset takes off the padding that _place() added and the flags match _textRect(), so the
    // text wraps as it was measured.
    painter.drawText(rect().adjusted(paddingX, paddingY, -paddingX, -paddingY), Qt::AlignCenter | Qt::TextWordWrap,
                     _text);
}

ToastOverlay::ToastOverlay(QWidget* window) : _window(window) {}

void ToastOverlay::show(const QString& text, ToastKind kind, int milliseconds) {
    if (_window == nullptr) {
        return;
    }
    if (_current != nullptr) {
        _current->fadeOut();
    }
    auto* bubble = new ToastBubble(_window, text, kind);
    _current = bubble;
    // The callback holds this bubble and not _current, so the timer of a replaced toast cannot end
    // the newer one.
    Clock::singleShot(std::max(0, milliseconds), bubble, [bubble] { bubble->fadeOut(); });
}

ToastBubble* ToastOverlay::current() const {
    return _current != nullptr && !_current->isFadingOut() ? _current.data() : nullptr;
}
