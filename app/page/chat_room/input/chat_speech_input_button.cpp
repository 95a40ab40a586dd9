#include "app/page/chat_room/input/chat_speech_input_button.h"

#include "common/ui/toast/toast_utils.h"
#include "common/utils/logger/log.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>

ChatSpeechInputButton::ChatSpeechInputButton(QWidget* child, std::function<void(std::optional<QString>)> onResult,
                                             std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _child(child), _onResult(std::move(onResult)), _onTap(std::move(onTap)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // The child shows; the button takes its presses.
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);
    _holdTimer = new QTimer(this);
    _holdTimer->setSingleShot(true);
    _holdTimer->setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(_holdTimer, &QTimer::timeout, this, [this] { _startHold(); });
}

void ChatSpeechInputButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    _pressed = true;
    _holdTimer->start();
    event->accept();
}

void ChatSpeechInputButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    _pressed = false;
    _holdTimer->stop();
    event->accept();
    if (_holding) {
        Log::d(QStringLiteral("GestureDetector.onLongPressEnd"));
        _finish();
        return;
    }
    if (rect().contains(event->position().toPoint()) && _onTap) {
        _onTap();
    }
}

void ChatSpeechInputButton::_startHold() {
    Log::d(QStringLiteral("GestureDetector.onLongPressStart"));
    _holding = true;
}

void ChatSpeechInputButton::_finish() {
    Log::d(QStringLiteral("_addTaskButtonTapUp"));
    _holding = false;
    // Speech is recorded on phones only; the hold had nothing to deliver.
    ToastUtils::toast(kNoSpeechText);
}
