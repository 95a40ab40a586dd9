#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QElapsedTimer;
class QTimer;

// Wraps a control with hold-to-talk: a plain click runs the tap action, a hold is the gesture that
// records speech, whose recognised text goes to the result handler. Speech is recorded on phones
// only: here a release after a hold says so ("您未允许语音功能。") and delivers no text.
class ChatSpeechInputButton : public QWidget {
    Q_OBJECT
public:
    static inline const QString kNoSpeechText = QStringLiteral("您未允许语音功能。");

    ChatSpeechInputButton(QWidget* child, std::function<void(std::optional<QString>)> onResult,
                          std::function<void()> onTap = {}, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }
    bool isHolding() const { return _holding; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _startHold();
    void _finish();

    QWidget* _child;
    std::function<void(std::optional<QString>)> _onResult;
    std::function<void()> _onTap;
    QTimer* _holdTimer;
    bool _holding = false;
    bool _pressed = false;
};
