#include "app/page/chat_room/input/chat_charge_panel.h"

#include "app/core/controller/chat_room_controller.h"
#include "app/core/init/app_global_vars.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/page/chat_room/input/bottom_panel_space.h"
#include "app/page/chat_room/input/calculator/charge_calculator.h"
#include "app/page/chat_room/input/chat_charge_category.h"
#include "app/page/chat_room/input/chat_charge_category_bar.h"
#include "app/page/chat_room/input/chat_charge_utils.h"
#include "app/page/chat_room/input/chat_input_bar_controller.h"
#include "app/page/chat_room/input/chat_speech_input_button.h"
#include "app/page/chat_room/view/chat_room_view_config.h"
#include "app/utils/location/baidu_location_util.h"
#include "app/page/widgets/charge_kind_colors.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/logger/log.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/platform_import/device_info_util.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/scalable_font_size.h"
#include "common/ui/tablet/padding_widget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

std::optional<QDateTime>& lastAcceptedSend() {
    static std::optional<QDateTime> stamp;
    return stamp;
}

constexpr int kPanelTextSize = 15;
constexpr int kKindTextSize = 13;
constexpr int kStripWidth = 4;
constexpr int kStripInset = 3;

int panelScreenWidth(const QWidget* widget) {
    return screenSizeOf(widget).width();
}

}  // namespace

// ---- the send stamp ----

bool ChargeSendGuard::tryAccept(const QDateTime& now) {
    std::optional<QDateTime>& stamp = lastAcceptedSend();
    if (stamp && std::abs(stamp->msecsTo(now)) <= kWindowMs) {
        return false;
    }
    stamp = now;
    return true;
}

void ChargeSendGuard::reset() {
    lastAcceptedSend().reset();
}

// ---- the kind button ----

ChargeKindButton::ChargeKindButton(ChatInputBarController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setShape(this, 4);
}

void ChargeKindButton::paintEvent(QPaintEvent*) {
    const AppThemeExtension& theme = getAppThemeExt(this);
    const ChargeKind kind = _controller.chargeKind();
    const bool expense = kind == ChargeKind::expense;
    // The kind's tint on its pale fill.
    const QColor fill = expense ? theme.greenDD : theme.creamFF;
    const QColor ink = expense ? theme.expenseGreen : theme.incomeYellow;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
    // The strip: the upper half lights for an expense, the lower half for an income.
    const double half = (height() - 2 * kStripInset) / 2.0;
    const QColor white = Qt::white;
    painter.setBrush(expense ? theme.expenseGreen : white);
    painter.drawRoundedRect(QRectF(0, kStripInset, kStripWidth, half), 2, 2);
    painter.setBrush(!expense ? theme.incomeYellow : white);
    painter.drawRoundedRect(QRectF(0, kStripInset + half, kStripWidth, half), 2, 2);
    QFont font = this->font();
    font.setPixelSize(kKindTextSize);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(rect().adjusted(kStripWidth, 0, 0, 0), Qt::AlignCenter, ChargeKindExtension::toText(kind));
}

void ChargeKindButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        return;
    }
    toggle();
}

void ChargeKindButton::keyPressEvent(QKeyEvent* event) {
    if (TapArea::isTapKey(event)) {
        if (!event->isAutoRepeat()) {
            toggle();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChargeKindButton::toggle() {
    _controller.tryVibrate();
    _controller.setChargeKind(_controller.chargeKind() == ChargeKind::income ? ChargeKind::expense : ChargeKind::income);
}

// ---- the amount field ----

ChargeAmountField::ChargeAmountField(ChatInputBarController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
    setMinimumHeight(ChatChargePanel::kSendHeight);
    ChatRoomViewConfig config;
    config.update(parent);
    _hint = makeMicrophoneButton(config);
    _hint->setParent(this);
    // The hold belongs to the field around it.
    _hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* part : _hint->findChildren<QWidget*>()) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    _hint->adjustSize();
}

void ChargeAmountField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _hint->move(width() - kRightInset - _hint->width(), (height() - _hint->height()) / 2);
}

QFont ChargeAmountField::_font() const {
    QFont font = this->font();
    font.setPixelSize(kPanelTextSize);
    return font;
}

QString ChargeAmountField::categoryText() const {
    return _controller.selectedCategoryName();
}

QString ChargeAmountField::amountText(int available) const {
    const ChargeCurrency currency = _controller.chargeCurrency();
    const QString money = QStringLiteral(" ") + _controller.chargeMoneyText() + QStringLiteral(" ");
    const QString named = money + ChatCurrencyExtension::toText(currency);
    const QFontMetrics metrics(_font());
    if (metrics.horizontalAdvance(named) + metrics.horizontalAdvance(categoryText()) > available - 16) {
        return money + ChatCurrencyExtension::toSymbol(currency);
    }
    return named;
}

void ChargeAmountField::paintEvent(QPaintEvent*) {
    const AppThemeExtension& theme = getAppThemeExt(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.whiteAlt);
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
    const int screen = panelScreenWidth(this);
    const int available = std::min(width(), screen);
    // The text ends 6 px before the hold hint.
    const QRect inner = rect().adjusted(kLeftInset, 0, -(kRightInset + _hint->width() + 6), 0);
    painter.setFont(_font());
    const QFontMetrics metrics(_font());
    const QString amount = amountText(available);
    // A few pixels of slack: shaping may measure the run slightly wider than its advance.
    const int amountWidth = std::min(metrics.horizontalAdvance(amount) + 4, inner.width());
    // The category name gives way first.
    const QString category =
        metrics.elidedText(categoryText(), Qt::ElideRight, std::max(0, inner.width() - amountWidth));
    painter.setPen(theme.black11);
    painter.drawText(QRect(inner.left(), 0, inner.width() - amountWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     category);
    painter.setPen(_controller.chargeColor());
    painter.drawText(QRect(inner.right() - amountWidth + 1, 0, amountWidth, height()),
                     Qt::AlignVCenter | Qt::AlignRight, metrics.elidedText(amount, Qt::ElideLeft, amountWidth));
}

// ---- the panel ----

ChatChargePanel::ChatChargePanel(ChatInputBarController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
    // As high as its parts, never stretched.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The option bar and its rows come here.
    _optionBarSlot = new QWidget(this);
    auto* options = new QVBoxLayout(_optionBarSlot);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(0);
    if (const auto* maker = ServiceRegistry::instance().find<ChargeOptionBarMaker>(); maker && maker->make) {
        options->addWidget(maker->make(_controller, _optionBarSlot));
    }
    column->addWidget(_optionBarSlot);

    _inputRow = new QWidget(this);
    _inputRow->setFixedHeight(kInputRowHeight);
    auto* row = new QHBoxLayout(_inputRow);
    row->setContentsMargins(kPadding, (kInputRowHeight - kSendHeight) / 2, kPadding, (kInputRowHeight - kSendHeight) / 2);
    row->setSpacing(8);
    _amount = new ChargeAmountField(_controller);
    _amountButton = new ChatSpeechInputButton(
        _amount,
        [this](std::optional<QString> text) {
            const auto room = _controller.roomController();
            _controller.setCharge(room && text ? room->textToCharge(text, false) : std::nullopt);
        },
        [this] { _controller.setDescUnFocus(); }, _inputRow);
    _amountButton->setAsrText(&_controller.asrText);
    // The keypad types the amount this field shows; the field itself is no Tab stop.
    _amountButton->setFocusPolicy(Qt::NoFocus);
    row->addWidget(_amountButton, 1);
    auto* sendLabel = new QLabel(chargeEntrySendText());
    sendLabel->setAlignment(Qt::AlignCenter);
    sendLabel->setFixedSize(kSendWidth, kSendHeight);
    _send = new TapArea(sendLabel, TapArea::Options{[this] { onSendTap(); }}, _inputRow);
    row->addWidget(_send);
    // The kind button lies over the amount field's left inset.
    _kind = new ChargeKindButton(_controller, _amountButton);
    _kind->move(0, 0);
    _kind->raise();
    // Left to right: the kind, then the send button.
    QWidget::setTabOrder(_kind, _send);
    column->addWidget(_inputRow);

    _bottom = new QWidget(this);
    auto* bottom = new QVBoxLayout(_bottom);
    bottom->setContentsMargins(kPadding, 0, kPadding, kPadding);
    bottom->setSpacing(0);
    auto* top = new QHBoxLayout();
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(kCalculatorMargin);
    _grid = new ChatKeyboardCategory(_controller, _bottom);
    top->addWidget(_grid, 1);
    _calculator = new ChargeCalculator(_bottom);
    connect(_calculator, &ChargeCalculator::changed, this,
            [this](const std::optional<Decimal>& amount, const QString& expression) {
                _onCalculatorChanged(amount, expression);
            });
    top->addWidget(_calculator, 0, Qt::AlignTop);
    // A click in the panel beside a control that takes it (an option button, a chip, a category)
    // gives the keys to the keypad, not to the page around the panel (focusInEvent). No focus proxy:
    // Tab would stop at the panel and land on the keypad, passing over the controls above it.
    setFocusPolicy(Qt::ClickFocus);
    bottom->addLayout(top);
    _bar = new ChatChargeCategoryBar(_controller, _bottom);
    bottom->addWidget(_bar);
    column->addWidget(_bottom);
    // Half the space the room's bottom bars keep free, followed as the window and the preview change.
    auto* bottomSpace = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    column->addItem(bottomSpace);
    _bottomSpace = new BottomPanelSpace(this, [column, bottomSpace](double offset) {
        bottomSpace->changeSize(0, int(offset / 2), QSizePolicy::Minimum, QSizePolicy::Fixed);
        column->invalidate();
    });

    connect(&_controller.inputStateData, &RxBase::changed, this, [this] { _sync(); });
    connect(&AppGlobalVars::keyboardVisible(), &RxBase::changed, this, [this] { _sync(); });
    AppTheme::listen(this, [this] { _applyTheme(); });
    _applyTheme();
    _sync();
}

int ChatChargePanel::calculatorWidth(int width) {
    return std::min(int((width - 2 * kPadding - kCalculatorMargin) * 0.5), kCalculatorMaxWidth);
}

int ChatChargePanel::gridColumns(int width, double fontScale) {
    const int calculator = calculatorWidth(width);
    return int(std::floor((width - 2 * kPadding - calculator) / (kCategoryCell * fontScale)));
}

int ChatChargePanel::_availableWidth() const {
    return std::min(width(), panelScreenWidth(this));
}

void ChatChargePanel::onSendTap() {
    startGuarded(_submit(), QStringLiteral("ChatChargePanel.send"));
}

QCoro::Task<void> ChatChargePanel::_submit() {
    // Runs up to its first wait at once: a second press within the guard window sends nothing.
    if (!ChargeSendGuard::tryAccept(Clock::instance().now())) {
        Log::d(QStringLiteral("ChatChargePanel: send within the guard window"));
        co_return;
    }
    const LifeToken life = _life.token();
    // The submission told the user what did not go.
    logFailure(co_await life.guard(_controller.doSubmitCharge()), QStringLiteral("submitting the charge"));
    // The next charge is typed straight away, whatever the send moved the focus to.
    _takeKeys(true);
}

void ChatChargePanel::_takeKeys(bool claim) {
    if (!isVisible() || !_bottom->isVisible() || _controller.chargeDescFocusNode.hasFocus()) {
        return;
    }
    // Claimed as the panel opens and after a send; otherwise taken only where nobody holds the keys
    // or a tap inside the panel took them, never from a field elsewhere or a control of the panel.
    // The window's own focus widget: it holds while another window (a popup) is active.
    QWidget* focus = window()->focusWidget();
    // A control of the panel the keyboard went to (a chip chosen by Enter: it has the ring) keeps them.
    const bool keyboardsPlace = focus != nullptr && FocusRing::shownOn() == focus;
    if (focus != _calculator && (claim || focus == nullptr || (isAncestorOf(focus) && !keyboardsPlace))) {
        _calculator->setFocus(Qt::OtherFocusReason);
    }
}

void ChatChargePanel::_onCalculatorChanged(const std::optional<Decimal>& amount, const QString& expression) {
    Log::d((amount ? amount->toString() : QString()) + QStringLiteral(", ") + expression);
    // No amount (the keypad cleared) leaves the entry without one.
    _controller.rebuildData([&](ChatInputStateDataBuilder& b) {
        b.chargeMoney() = amount;
        b.chargeMoneyExpression() = expression;
    });
}

void ChatChargePanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter sends from the keypad only: on any other control of the panel it is that control's
        // (a button opens its row) and sends nothing the user did not choose.
        QWidget* focus = window()->focusWidget();
        if (focus == _calculator || focus == this) {
            startGuarded(_submit(), QStringLiteral("ChatChargePanel.enter"));
        }
        event->accept();
        return;
    }
    if (_calculator->handleKey(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChatChargePanel::_layoutBottom() {
    const int width = _availableWidth();
    const int calculator = calculatorWidth(width);
    const int columns = gridColumns(width, ScalableFontSize::scalingFactorValue());
    _barShown = DeviceInfoUtil::instance().isMobileUIMode(window()) && _controller.checkNeedShowCategoryBar(columns);
    _calculator->setFixedWidth(std::max(calculator, 0));
    _calculator->setTotalHeight(_barShown ? ChargeCalculator::kHeightWithCategoryBar : ChargeCalculator::kHeight);
    _grid->setFixedHeight(kBottomHeight);
    _grid->setBarShown(_barShown);
    _bar->setVisible(_barShown);
    _bar->setFixedHeight(kBarHeight);
    auto* margins = static_cast<QVBoxLayout*>(_bottom->layout());
    margins->setContentsMargins(kPadding, 0, kPadding, _barShown ? 0 : kPadding);
    _bottom->setFixedHeight(kBottomHeight + (_barShown ? kBarHeight : 0) + kPadding);
}

void ChatChargePanel::_startLocating() {
    // With the location switch on, the panel starts the device's location as it builds (once a run:
    // a running client is left alone). Platforms without a position (the desktop) start nothing.
    if (!_controller.chargeLocationEnabled() || !BaiduLocationUtil::isSupportedPlatform() ||
        BaiduLocationUtil::hasClient()) {
        return;
    }
    startGuarded(loggedFailure(BaiduLocationUtil::startLocation(), QStringLiteral("locating for the charge")),
                 QStringLiteral("ChatChargePanel.locate"));
}

void ChatChargePanel::_sync() {
    _startLocating();
    const bool shown = _controller.inputBarWorkingKind() == ChatInputBarWorkingKind::charge;
    QWidget* focus = QApplication::focusWidget();
    const bool hadKeys = !shown && isVisible() && focus != nullptr && isAncestorOf(focus);
    // Shown, the panel takes the keys (showEvent).
    setVisible(shown);
    if (!shown) {
        if (hadKeys) {
            Q_EMIT closedWithKeys();
        }
        return;
    }
    // On phones the memo's keyboard takes the bottom part's place.
    _bottom->setVisible(!(AppGlobalVars::keyboardVisible().value() && !PlatformUtil::isDesktop()));
    // The keypad shows the entry, whoever changed it last.
    _calculator->setEntry(_controller.state().chargeMoneyExpression(), _controller.chargeMoney());
    _calculator->setExpressionColor(_controller.chargeColor());
    _calculator->setClickFeedback(!_controller.chargeOption().noClickVibrateAndSound().value_or(false));
    _layoutBottom();
    _applyTheme();
    // The memo let go of the keys (or nobody holds them): back to the keypad.
    _takeKeys(false);
}

void ChatChargePanel::_applyTheme() {
    if (auto* label = _send->findChild<QLabel*>()) {
        QFont font = label->font();
        font.setPixelSize(kPanelTextSize);
        label->setFont(font);
        label->setText(chargeEntrySendText());
        WidgetStyle::setLook(label, {.text = QColor(Qt::white), .background = _controller.chargeColor(), .radius = 6});
    }
    _amount->update();
    _kind->update();
}

void ChatChargePanel::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    _calculator->setFocus(event->reason());
}

void ChatChargePanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The keyboard types the amount from the moment the panel shows (opened, or its room shown again).
    _takeKeys(true);
    // The window's shape decides between the phone and the tablet layout: follow its resizes.
    if (_watchedWindow != window()) {
        if (_watchedWindow) {
            _watchedWindow->removeEventFilter(this);
        }
        _watchedWindow = window();
        _watchedWindow->installEventFilter(this);
    }
    _layoutBottom();
}

bool ChatChargePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _watchedWindow && event->type() == QEvent::Resize) {
        _layoutBottom();
    }
    return QWidget::eventFilter(watched, event);
}

void ChatChargePanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _layoutBottom();
}
