/*
 * Tells a tap from a hold on a wrapped widget and turns the hold into recognised speech, and
 * builds the microphone hint and the example sentences. A press starts a timer: a release before
 * it fires is a tap, and its firing begins the hold. On phones the hold starts a recording
 * coroutine that fills a shared text, and either the release or the end of the countdown finishes
 * it and delivers that text. The holding and finished flags link the mouse handlers to the
 * coroutine, which looks again after its waits because the hold may be over by then.
 */
#include "app/page/chat_room/input/chat_speech_input_button.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/view/chat_room_view_config.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/ui/ai_service/voice_input_dialog_util.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/logger/log.h"
#include "common/utils/permission/permission_util.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/speech/baidu_speech_asr.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/material_swatch.h"
#include "common/ui/views/tap_area.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>

// The box is returned without a parent, so the caller has to place it in a widget or layout that
// will own it.
QWidget* makeMicrophoneButton(const ChatRoomViewConfig& config, std::optional<QColor> color) {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("microphoneHint"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* glyph = new QLabel();
    glyph->setObjectName(QStringLiteral("microphoneGlyph"));
    glyph->setFixedSize(16, 16);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    auto* hint = new QLabel(S::current()->optionHold());
    hint->setObjectName(QStringLiteral("microphoneText"));
    QFont font = hint->font();
    font.setPixelSize(8);
    hint->setFont(font);
    column->addWidget(hint, 0, Qt::AlignHCenter);
    // The glyph is a pixmap drawn in one colour, so a new colour means drawing it again and not
    // just restyling it.
    const auto paint = [glyph, hint](const QColor& ink) {
        glyph->setPixmap(MaterialIcons::pixmap(QStringLiteral("mic"), 16, ink));
        WidgetStyle::setLook(hint, {.text = ink});
    };
    paint(color.value_or(config.ext().gray5A));
    // A colour given by the caller is fixed, so only the default grey follows the theme.
    if (!color) {
        // The theme's grey: a switch of the theme recolours the hint wherever it lives.
        AppTheme::listen(box, [box, paint] { paint(getAppThemeExt(box).gray5A); });
    }
    return box;
}

namespace {

QColor speechHintSwatch(const char* name) {
    for (const MaterialSwatch& swatch : materialColors()) {
        if (swatch.name() == QLatin1String(name)) {
            return swatch.primary();
        }
    }
    // An unknown name gives an invalid colour, so the names used below must exist among the
    // material swatches.
    return {};
}

// Without a colour name the word's colour stays unset, which differs from the invalid colour of a
// failed lookup.
StyledText speechHintWord(const QString& text, const char* colour = nullptr) {
    StyledText word{text, std::nullopt, {}};
    if (colour != nullptr) {
        word.color = speechHintSwatch(colour);
    }
    return word;
}

}  // namespace

StyledText chatSpeechExampleHint() {
    // Examples of what the speech parser reads, in its own language.
    const auto texts = S::current();
    const QString space = QStringLiteral(" ");
    const QString end = QStringLiteral("\n");
    const QString book = texts->roomSpeechHintBook() + space;
    const QString groceries = texts->roomSpeechHintGroceries() + space;
    StyledText hint;
    hint.children = {
        speechHintWord(book, "red"),
        speechHintWord(groceries, "green"),
        speechHintWord(texts->roomSpeechHint31() + end),
        speechHintWord(book, "red"),
        speechHintWord(texts->roomSpeechHintYesterday() + space, "blue"),
        speechHintWord(groceries, "green"),
        speechHintWord(texts->roomSpeechHint52() + end),
        speechHintWord(book, "red"),
        speechHintWord(texts->roomSpeechHintInvestIncome() + space, "orange"),
        speechHintWord(texts->roomSpeechHint1000() + end),
    };
    return hint;
}

ChatSpeechInputButton::ChatSpeechInputButton(QWidget* child, std::function<void(std::optional<QString>)> onResult,
                                             std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _child(child), _onResult(std::move(onResult)), _onTap(std::move(onTap)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the child a child of this button, which then owns it.
    layout->addWidget(child);
    // The child shows; the button takes its presses.
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);
    // Without a tap action the keys do nothing here, so the button stays out of the tab order.
    if (_onTap) {
        setFocusPolicy(Qt::TabFocus);
    }
    _holdTimer = new QTimer(this);
    _holdTimer->setSingleShot(true);
    _holdTimer->setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(_holdTimer, &QTimer::timeout, this, [this] { _startHold(); });
}

ChatSpeechInputButton::~ChatSpeechInputButton() = default;

// The button keeps only the pointer, so the text must outlive its use here; null returns to the
// button's own text. Do not change it during a hold: the recogniser keeps writing to the text it
// was given, while _finish reads the current one.
void ChatSpeechInputButton::setAsrText(Rx<QString>* text) {
    _asrText = text;
}

bool ChatSpeechInputButton::_recordsSpeech() {
    return PlatformUtil::isAndroid() || PlatformUtil::isIOS();
}

void ChatSpeechInputButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    _pressed = true;
    _panning = false;
    _pressAt = event->position().toPoint();
    // The press and drag gestures besides the hold are only logged.
    Log::d(QStringLiteral("GestureDetector.onPanDown"));
    Log::d(QStringLiteral("GestureDetector.onLongPressDown"));
    _holdTimer->start();
    event->accept();
}

// Movement neither stops the hold timer nor rules out a tap; the release decides by its position.
void ChatSpeechInputButton::mouseMoveEvent(QMouseEvent* event) {
    if (_pressed && !_panning &&
        (event->position().toPoint() - _pressAt).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance()) {
        _panning = true;
        Log::d(QStringLiteral("GestureDetector.onPanStart"));
    }
    QWidget::mouseMoveEvent(event);
}

void ChatSpeechInputButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    _pressed = false;
    // Stopped before anything is decided, so a short press cannot turn into a hold after its
    // release.
    _holdTimer->stop();
    event->accept();
    if (_panning) {
        _panning = false;
        Log::d(QStringLiteral("GestureDetector.onPanEnd"));
    }
    // Once the timer has fired, the release belongs to the hold and never runs the tap action,
    // even if the countdown already ended the recording.
    if (_holding) {
        Log::d(QStringLiteral("GestureDetector.onLongPressEnd"));
        Log::d(QStringLiteral("GestureDetector.onLongPressUp"));
        _holding = false;
        // The countdown may have ended this hold already: it delivered then.
        if (!_finished) {
            _finish();
        }
        return;
    }
    // Sliding off the button before letting go cancels the tap.
    if (rect().contains(event->position().toPoint()) && _onTap) {
        _onTap();
    }
}

void ChatSpeechInputButton::keyPressEvent(QKeyEvent* event) {
    // A key kept down taps once; its repeats go to the base class.
    if (TapArea::isTapKey(event) && _onTap && !event->isAutoRepeat()) {
        _onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChatSpeechInputButton::_startHold() {
    Log::d(QStringLiteral("GestureDetector.onLongPressStart"));
    // Both flags are set before the coroutine starts, because it reads _finished to learn whether
    // this hold is already over.
    _holding = true;
    _finished = false;
    if (_recordsSpeech()) {
        // A hold delivers only what it recognised: without the microphone or the speech settings no
        // recording starts, and the text of the last hold must not be sent again.
        _text().set(QString());
        startGuarded(_startRecording(), QStringLiteral("ChatSpeechInputButton.start"));
    }
}

// Every wait here can outlast the hold. A release during one sets _finished, and the coroutine
// then stops without going further.
QCoro::Task<void> ChatSpeechInputButton::_startRecording() {
    const LifeToken life = _life.token();
    if (!co_await PermissionUtil::queryMicrophone()) {
        // The user holds again once the microphone is allowed.
        co_await PermissionUtil::requestMicrophone();
        co_return;
    }
    if (!life.alive() || _finished) {
        co_return;
    }
    const std::optional<SpeechServiceSettings> key = SpeechServiceSettingsExtension::read();
    if (!key) {
        Log::e(QStringLiteral("ChatSpeechInputButton: no speech service settings"));
        co_return;
    }
    BaiduSpeechAsrOptions options;
    options.maxRecordSeonds = kMaxRecordSeconds;
    // The recogniser is shared and may outlive the button, so the callback asks the life token
    // before it touches the button.
    options.onTimeProgress = [this, life](int seconds) {
        if (life.alive()) {
            onTimeProgress(seconds);
        }
    };
    // Held here as well as in the member, since _endRecording may move the member away while this
    // coroutine still waits for the start.
    auto recogniser = std::make_shared<BaiduSpeechAsr>(*key, _text(), options);
    // Stored before the start is awaited, so a release during the start finds the recogniser and
    // can stop it.
    _recogniser = recogniser;
    _timeProgress.set(QString());
    const bool started = co_await recogniser->startRecognition();
    // If the hold ended during the start, _finish has already asked for the dialog to be hidden,
    // so none may be opened now.
    if (!life.alive() || !started || _finished) {
        co_return;
    }
    VoiceInputOptions dialog;
    dialog.hintText = _hint;
    dialog.timeProgress = &_timeProgress;
    dialog.volume = &recogniser->volume();
    startGuarded(VoiceInputDialogUtil::showVoiceInputDialog(this, _text(), dialog),
                 QStringLiteral("ChatSpeechInputButton.dialog"));
}

// With a limit of 10, 11 seconds left shows nothing, 10 shows "10" and 1 shows "1". At 0 the hold
// is finished while the finger may still be down.
void ChatSpeechInputButton::onTimeProgress(int secondsLeft) {
    if (secondsLeft <= 0) {
        if (!_finished) {
            _finish();
        }
    } else if (secondsLeft > kCountdownSeconds) {
        _timeProgress.set(QString());
    } else {
        _timeProgress.set(QString::number(secondsLeft));
    }
}

void ChatSpeechInputButton::_finish() {
    Log::d(QStringLiteral("_addTaskButtonTapUp"));
    // Set first, so that a later release, a further countdown report and a recording still
    // starting all see that this hold is over.
    _finished = true;
    if (!_recordsSpeech()) {
        ToastUtils::toast(S::current()->roomSpeechNotAllowed());
        return;
    }
    // What was recognised up to this moment is what the user meant.
    startGuarded(_endRecording(_text().value()), QStringLiteral("ChatSpeechInputButton.finish"));
}

// The text comes by value, fixed when the hold ended. The recogniser's final result is awaited
// only to let it finish; later changes to the text are not delivered.
QCoro::Task<void> ChatSpeechInputButton::_endRecording(QString text) {
    const LifeToken life = _life.token();
    // Empties the member, so the next hold starts without the old recogniser. The local copy keeps
    // the volume shown by the dialog valid until the dialog was hidden.
    std::shared_ptr<BaiduSpeechAsr> recogniser = std::move(_recogniser);
    co_await VoiceInputDialogUtil::hideVoiceInputDialog(this, _text());
    if (recogniser) {
        co_await recogniser->stopRecording();
        co_await recogniser->waitResult();
    }
    // Also runs when no recording ever started, so the handler must expect an empty string.
    if (life.alive() && _onResult) {
        _onResult(text);
    }
}
