/*
 * Builds and runs the input area at the bottom of a chat room: category shortcuts, a row for
 * typing or talking, and the charge panel under it. The controller holds the state; taps, swipes
 * and recognised speech only call it, and its change signal brings control back to _sync, which
 * decides what is visible. Typed text takes the same way, copied from the text controller into the
 * state. The charge button's face is a widget of its own that _sync feeds with a colour and a
 * first-charge flag.
 */
#include "app/page/chat_room/input/chat_input_bar.h"

#include "app/core/init/assets_lib.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/input/bottom_panel_space.h"
#include "app/page/chat_room/input/chat_charge_panel.h"
#include "app/page/chat_room/input/chat_charge_utils.h"
#include "app/page/chat_room/input/chat_input_bar_controller.h"
#include "app/page/chat_room/input/chat_input_bar_shortcut.h"
#include "app/page/chat_room/input/chat_speech_input_button.h"
#include "app/page/chat_room/input/input_text_edit.h"
#include "app/page/widgets/animated_decorations.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <utility>

namespace {

constexpr int kChargeButtonRadius = 6;
constexpr int kChargeIconSize = 18;
// Passed to setPixelSize, so the unit is pixels.
constexpr int kTextPointSize = 15;
// A wheel turn of at least one notch (120 units) counts as a swipe.
constexpr int kWheelNotch = 120;

}  // namespace

// ---- the charge button's face ----

namespace {

// "记一笔" and the waveform, in white, centred.
class ChargeButtonLabel : public QWidget {
public:
    // The weight is fixed for the label's lifetime, which is why ChargeButtonFace builds a new
    // label when its first-charge flag changes.
    explicit ChargeButtonLabel(bool bold) : _bold(bold) {}

    // Shared by sizeHint and paintEvent so that the measured width and the painted text agree.
    // Changing the font in only one of them would clip or misplace the text.
    QFont labelFont() const {
        QFont font = this->font();
        font.setPixelSize(kTextPointSize);
        font.setWeight(_bold ? QFont::Bold : QFont::Normal);
        return font;
    }
    QSize sizeHint() const override {
        // Text, a gap of 2 and the icon: a text 45 pixels wide asks for 45 + 2 + 18 = 65.
        return {QFontMetrics(labelFont()).horizontalAdvance(S::current()->chargeOne()) + 2 + kChargeIconSize, 40};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = Qt::white;
        const QFont font = labelFont();
        painter.setFont(font);
        painter.setPen(ink);
        const QString text = S::current()->chargeOne();
        const int textWidth = QFontMetrics(font).horizontalAdvance(text);
        // Text and icon are centred as one group. In a width of 100 with a text of 45, the text
        // starts at (100 - 65) / 2 = 17 and the icon at 17 + 45 + 2 = 64.
        const int left = (width() - (textWidth + 2 + kChargeIconSize)) / 2;
        painter.drawText(QRect(left, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        const QPixmap wave =
            MaterialIcons::pixmap(QStringLiteral("graphic_eq"), kChargeIconSize, ink, devicePixelRatioF());
        if (!wave.isNull()) {
            painter.drawPixmap(left + textWidth + 2, (height() - kChargeIconSize) / 2, wave);
        }
    }

private:
    bool _bold;
};

}  // namespace

// The side margins of 14 set here are the 28 that sizeHint adds to the label's width; change both
// together.
ChargeButtonFace::ChargeButtonFace(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(40);
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(14, 0, 14, 0);
    _buildLabel();
}

void ChargeButtonFace::_buildLabel() {
    // The old label goes whole, with the effect around it (hidden first: its loop stops).
    if (QWidget* old = _attention != nullptr ? static_cast<QWidget*>(_attention) : _label) {
        _row->removeWidget(old);
        old->hide();
        // Deletion waits for the event loop, so the old widget is taken out of the layout and
        // hidden first and does not share the row with its successor.
        old->deleteLater();
    }
    _label = new ChargeButtonLabel(_firstCharge);
    // It paints its text itself; readers (and the picture checks) find it by name.
    _label->setAccessibleName(S::current()->chargeOne());
    // The old wrapper is already due for deletion. Left in place, this pointer would be picked as
    // the old widget on the next rebuild.
    _attention = nullptr;
    if (_firstCharge) {
        // A new user's eye is drawn to it.
        _attention = AnimationWraper::wrapAnimationFadeInFadeOut(_label);
        _row->addWidget(_attention);
    } else {
        _row->addWidget(_label);
    }
}

QSize ChargeButtonFace::sizeHint() const {
    // Measured on the label itself, also when the fading wrapper is the widget in the row. A label
    // of 65 gives 65 + 28 = 93.
    return {_label->sizeHint().width() + 28, 40};
}

void ChargeButtonFace::setLook(const QColor& color, bool firstCharge) {
    // Compared before the fields are overwritten. _sync calls this on each state change, so an
    // unchanged look must cost neither a rebuild nor a repaint.
    const bool changed = _color != color || _firstCharge != firstCharge;
    _color = color;
    if (_firstCharge != firstCharge) {
        _firstCharge = firstCharge;
        _buildLabel();
        // Bold and normal text differ in width, so the surrounding layout has to ask for the size
        // hint again.
        updateGeometry();
    }
    if (changed) {
        update();
    }
}

void ChargeButtonFace::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_color);
    painter.drawRoundedRect(QRectF(rect()), kChargeButtonRadius, kChargeButtonRadius);
}

// ---- the bar ----

ChatInputBar::ChatInputBar(ChatInputBarController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
    // Must come first: the handlers and the two calls below use the widgets made here. It also
    // creates the panel before the bar connects to the state, and Qt calls slots in the order of
    // connection, which _sync relies on when it places the keys.
    _build();
    connect(&_controller.inputStateData, &RxBase::changed, this, [this] { _sync(); });
    connect(&_controller.textController, &InputTextController::textChanged, this, [this] { _storeInputText(); });
    AppTheme::listen(this, [this] { _applyTheme(); });
    // Each location fix is shown in the panel as it arrives.
    eventBus().onMessage<XEvent::location>(this, [this](const auto&) { update(); });
    _applyTheme();
    _sync();
}

ChatInputBar::~ChatInputBar() = default;

void ChatInputBar::_build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignBottom);

    _shortcuts = new ChatInputBarShortcut(_controller, this);
    // Whether the shortcut row shows depends on it having buttons, so a change in them needs a new
    // _sync even when the controller's state stays the same.
    connect(_shortcuts, &ChatInputBarShortcut::changed, this, [this] { _sync(); });
    column->addWidget(_shortcuts);

    _idleRow = new QWidget(this);
    _idleRow->setObjectName(QStringLiteral("idleRow"));
    _idleRow->setMinimumHeight(kRowMinHeight);
    // The callback below captures this layout and rewrites all four margins on each change of the
    // free space. An offset of 20 gives a bottom margin of 28.
    auto* row = new QHBoxLayout(_idleRow);
    // Above the space the room's bottom bars keep free, followed as the window and the preview change.
    _bottomSpace = new BottomPanelSpace(
        _idleRow, [row](double offset) { row->setContentsMargins(8, 8, 8, 8 + int(offset)); });
    row->setSpacing(8);

    _switchButton = new QToolButton(_idleRow);
    _switchButton->setAutoRaise(true);
    // Eight pixels more than the icon each way, which leaves a clickable border of 4 around it.
    _switchButton->setFixedSize(kSwitchSize + 8, kSwitchSize + 8);
    _switchButton->setIconSize(QSize(kSwitchSize, kSwitchSize));
    _switchButton->setCursor(Qt::PointingHandCursor);
    connect(_switchButton, &QToolButton::clicked, this, [this] { onSwitchTap(); });
    row->addWidget(_switchButton, 0, Qt::AlignBottom);

    InputTextEdit::Options textOptions;
    textOptions.maxLength = kTextMaxLength;
    textOptions.minHeight = kTextMinHeight;
    textOptions.maxHeight = kTextMaxHeight;
    textOptions.onKey = [this](int key, Qt::KeyboardModifiers modifiers) {
        return _controller.onTextFieldKeyPress(key, modifiers);
    };
    _textField = new InputTextEdit(_controller.textController, _controller.textFocusNode, textOptions, _idleRow);
    row->addWidget(_textField, 1, Qt::AlignBottom);

    _holdLabel = new QLabel(S::current()->holdToTalk());
    _holdLabel->setAlignment(Qt::AlignCenter);
    _holdLabel->setFixedHeight(kHoldHeight);
    _holdButton = new ChatSpeechInputButton(
        _holdLabel, [this](std::optional<QString> text) { _controller.doSubmitSpeech(text); }, {}, _idleRow);
    _holdButton->setHintText(chatSpeechExampleHint());
    row->addWidget(_holdButton, 1, Qt::AlignBottom);

    _chargeFace = new ChargeButtonFace();
    _chargeButton = new ChatSpeechInputButton(
        _chargeFace,
        [this](std::optional<QString> text) {
            // Without a room or a text, setCharge is still called, but with an empty charge.
            const auto room = _controller.roomController();
            _controller.setCharge(room && text ? room->textToCharge(text, false) : std::nullopt);
        },
        [this] { _controller.setCharge(); }, _idleRow);
    // The button receives a pointer into the controller, so the controller has to outlive it, as
    // the bar's own reference also requires.
    _chargeButton->setAsrText(&_controller.asrText);
    _chargeButton->setHintText(chatSpeechExampleHint());
    row->addWidget(_chargeButton, 0, Qt::AlignBottom);

    auto* sendLabel = new QLabel(chargeEntrySendText());
    sendLabel->setAlignment(Qt::AlignCenter);
    sendLabel->setFixedSize(kSendWidth, kTextMinHeight);
    auto* send = new TapArea(sendLabel, TapArea::Options{[this] {
                                 // The text is handed over as it stands; nothing is trimmed or
                                 // checked for emptiness here.
                                 startGuarded(_controller.doSubmitText(_controller.textController.text()),
                                              QStringLiteral("ChatInputBar.send"));
                             }},
                             _idleRow);
    _sendButton = send;
    row->addWidget(send, 0, Qt::AlignBottom);
    column->addWidget(_idleRow);

    _panel = new ChatChargePanel(_controller, this);
    // The panel hears of a new state first and hides; the bar places the keys it had (_sync).
    connect(_panel, &ChatChargePanel::closedWithKeys, this, [this] { _keysFromPanel = true; });
    column->addWidget(_panel);
}

// Runs at construction, on a theme change and at the end of each _sync, so it must be repeatable
// and must not change the controller's state. Texts are set again along with the colours.
void ChatInputBar::_applyTheme() {
    const AppThemeExtension& theme = getAppThemeExt(this);
    const qreal ratio = devicePixelRatioF();
    const bool speech = _controller.inputBarIdleKind() == ChatInputBarIdleKind::speech;
    // The icon shows the mode a tap leads to, not the present one: the text picture while in
    // speech mode, and the other way round.
    _switchButton->setIcon(QIcon(tintedAssetPicture(
        speech ? QStringLiteral("assets/images/input_text.png") : QStringLiteral("assets/images/input_speech.png"),
        kSwitchSize, theme.black11, ratio)));
    QFont text = font();
    text.setPixelSize(kTextPointSize);
    _textField->setFont(text);
    WidgetStyle::setLook(_textField,
                         {.text = theme.black11, .background = theme.whiteAlt, .radius = 4, .padding = QMargins(4, 2, 4, 2)});
    _holdLabel->setFont(text);
    _holdLabel->setText(S::current()->holdToTalk());
    WidgetStyle::setLook(_holdLabel, {.text = theme.black11, .background = theme.whiteAlt, .radius = 4});
    // Only the tap area is kept as a member, so the label is looked up inside it.
    if (auto* label = _sendButton->findChild<QLabel*>()) {
        label->setFont(text);
        label->setText(chargeEntrySendText());
        WidgetStyle::setLook(label, {.text = QColor(Qt::white), .background = theme.blueStandard, .radius = 4});
    }
    update();
}

// Derives the visibility of the bar's rows and buttons from the controller's state, without regard
// to what was shown before. A new control should get its visibility here, since a setting made
// elsewhere can be undone by the next state change.
void ChatInputBar::_sync() {
    const ChatInputBarKind kind = _controller.inputBarKind();
    const auto working = _controller.inputBarWorkingKind();
    const bool idle = kind == ChatInputBarKind::idle;
    const bool speech = _controller.inputBarIdleKind() == ChatInputBarIdleKind::speech;
    // An absent working kind equals neither value, so outside idle the row shows only for text or
    // speech and gives way for other work, such as a charge.
    const bool rowShown = idle || working == ChatInputBarWorkingKind::text || working == ChatInputBarWorkingKind::speech;
    // All conditions must hold. An unset hideCategoryShortCut counts as false, so the shortcuts
    // are shown unless hiding was chosen.
    const bool shortcutsShown = idle && _controller.recentCategoriesIsNotEmpty() &&
                                !_controller.chargeOption().hideCategoryShortCut().value_or(false) &&
                                !_shortcuts->buttons().isEmpty();
    _shortcuts->setVisible(shortcutsShown);
    _idleRow->setVisible(rowShown);
    _textField->setVisible(!speech);
    _holdButton->setVisible(speech);
    // The charge and send buttons share the right end of the row and exclude each other: one needs
    // idle, the other needs work on a text.
    _chargeButton->setVisible(idle);
    _sendButton->setVisible(!idle && working == ChatInputBarWorkingKind::text);
    // The attention effect is tied to idle as well as to the first charge, so it does not run
    // behind a hidden button.
    _chargeFace->setLook(_controller.chargeColor(), idle && !_controller.hasEverCharged());
    _applyTheme();
    // A closed panel leaves the keys on the button that opens it again, not on whatever follows the
    // panel in the window (a shortcut, the list beside the room).
    if (idle && std::exchange(_keysFromPanel, false)) {
        // The flag is read only when idle, so a panel that closes into another state leaves it set
        // for the next idle _sync. Exchanging it for false makes this happen once; otherwise each
        // later state change would pull the focus here.
        _chargeButton->setFocus(Qt::OtherFocusReason);
    }
}

void ChatInputBar::_storeInputText() {
    const QString text = _controller.textController.text();
    // Skips the rebuild when the state already holds this text, which also ends the round trip if
    // a state change writes the field. A state without text counts as empty, so an empty field
    // does not create an entry.
    if (_controller.state().inputText().value_or(QString()) == text) {
        return;
    }
    _controller.rebuildData([&](ChatInputStateDataBuilder& b) { b.inputText() = text; });
}

void ChatInputBar::onSwitchTap() {
    if (_controller.inputBarIdleKind() == ChatInputBarIdleKind::text) {
        _controller.rebuildData([](ChatInputStateDataBuilder& b) { b.inputBarIdleKind() = ChatInputBarIdleKind::speech; });
        _controller.setIdle();
    } else {
        _controller.rebuildData([](ChatInputStateDataBuilder& b) {
            // Both kinds change in one rebuild, so listeners do not see text mode without its
            // working kind.
            b.inputBarIdleKind() = ChatInputBarIdleKind::text;
            b.inputBarWorkingKind() = ChatInputBarWorkingKind::text;
        });
        // Requested after the rebuild, because the text field stays hidden in speech mode until
        // _sync shows it.
        _controller.textFocusNode.requestFocus();
    }
}

// Shared by drag and wheel. A downward swipe ends the work in progress and an upward one starts a
// charge; a downward swipe at rest, an upward one during work and sideways swipes do nothing.
void ChatInputBar::applySwipe(SwipeKind kind) {
    const bool working = _controller.inputBarWorkingKind().has_value();
    if (kind == SwipeKind::upToDown && working) {
        _controller.setIdle();
    } else if (kind == SwipeKind::downToUp && !working) {
        _controller.setCharge();
    }
}

void ChatInputBar::paintEvent(QPaintEvent*) {
    const AppThemeExtension& theme = getAppThemeExt(this);
    QPainter painter(this);
    painter.fillRect(rect(), theme.grayF6);
    // The separating line follows the top of the input row, below the shortcuts when they show,
    // and is left out while the row is hidden.
    if (_idleRow->isVisible()) {
        const int top = _idleRow->geometry().top();
        painter.fillRect(QRect(0, top, width(), 1), theme.grayD8);
    }
}

void ChatInputBar::mousePressEvent(QMouseEvent* event) {
    // Global coordinates keep the distance right even if the bar moves or changes its height
    // during the drag.
    _dragStart = event->globalPosition();
    _dragTime.start();
    event->accept();
}

void ChatInputBar::mouseReleaseEvent(QMouseEvent* event) {
    // A release without a recorded press is ignored. The timer is invalidated below, so one press
    // yields at most one swipe.
    if (!_dragTime.isValid()) {
        return;
    }
    // At least 1 ms is assumed, which avoids a division by zero on an instant release. Moving up
    // 60 pixels in 200 ms gives -60 / 0.2 = -300 pixels per second.
    const double seconds = std::max<qint64>(_dragTime.elapsed(), 1) / 1000.0;
    const QPointF velocity = (event->globalPosition() - _dragStart) / seconds;
    _dragTime.invalidate();
    applySwipe(toSwipeKind(velocity));
}

void ChatInputBar::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // Each event is judged alone and must be mainly vertical: a turn of (0, 120) passes, while
    // (120, 120) and (0, 60) are ignored and left to the parent widget.
    if (std::abs(delta.y()) < kWheelNotch || std::abs(delta.y()) <= std::abs(delta.x())) {
        event->ignore();
        return;
    }
    // Turning the wheel towards oneself moves the content up, as a finger swiping up does.
    applySwipe(delta.y() < 0 ? SwipeKind::downToUp : SwipeKind::upToDown);
    event->accept();
}
