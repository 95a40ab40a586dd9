#pragma once

#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"
#include "common/utils/theme/text_util.h"

#include <QColor>

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BaiduSpeechAsr;
class ChatRoomViewConfig;
class QTimer;

// The hold-to-talk hint: a 16 px microphone above "长按"/"Hold" at 8 px, in `color` (the theme's grey
// when none), centred in a column.
QWidget* makeMicrophoneButton(const ChatRoomViewConfig& config, std::optional<QColor> color = std::nullopt);

// The example sentences the input bar's two speech buttons show in the listening dialog: three
// lines, each ending with a line break, the words coloured by their part ("记账 " red, a day blue,
// a category green, an income orange).
StyledText chatSpeechExampleHint();

// Wraps a control with hold-to-talk: a plain click runs the tap action, a hold records speech and
// its release hands the text recognised so far to the result handler. Speech is recorded on phones
// only (at most 30 seconds, the last 10 counted down in the listening dialog); on this desktop a
// release after a hold says so ("您未允许语音功能。") and delivers no text. Each hold delivers at
// most once: a release after the countdown ended the recording does nothing more. With a tap action
// the keyboard reaches it too, and Enter or Space runs the tap action.
class ChatSpeechInputButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxRecordSeconds = 30;
    static constexpr int kCountdownSeconds = 10;

    ChatSpeechInputButton(QWidget* child, std::function<void(std::optional<QString>)> onResult,
                          std::function<void()> onTap = {}, QWidget* parent = nullptr);
    ~ChatSpeechInputButton() override;

    // The text the recogniser keeps up to date (the input bar controller's); the button's own
    // until one is given.
    void setAsrText(Rx<QString>* text);
    // Example sentences for the listening dialog.
    void setHintText(std::optional<StyledText> hint) { _hint = std::move(hint); }
    const std::optional<StyledText>& hintText() const { return _hint; }

    QWidget* child() const { return _child; }
    bool isHolding() const { return _holding; }
    // The countdown the dialog shows: empty while more than 10 seconds remain, then the seconds.
    Rx<QString>& timeProgress() { return _timeProgress; }
    // The recogniser's report of the seconds left; 0 or less ends the hold as a release does.
    void onTimeProgress(int secondsLeft);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static bool _recordsSpeech();
    void _startHold();
    void _finish();
    QCoro::Task<void> _startRecording();
    QCoro::Task<void> _endRecording(QString text);
    Rx<QString>& _text() { return _asrText ? *_asrText : _ownText; }

    QWidget* _child;
    std::function<void(std::optional<QString>)> _onResult;
    std::function<void()> _onTap;
    QTimer* _holdTimer;
    bool _holding = false;
    bool _pressed = false;
    // A drag past the system's distance while pressed, only logged.
    bool _panning = false;
    QPoint _pressAt;
    // The current hold has delivered (or had nothing to deliver).
    bool _finished = false;
    Rx<QString>* _asrText = nullptr;
    Rx<QString> _ownText;
    Rx<QString> _timeProgress;
    std::optional<StyledText> _hint;
    std::shared_ptr<BaiduSpeechAsr> _recogniser;
    Lifetime _life;
};
