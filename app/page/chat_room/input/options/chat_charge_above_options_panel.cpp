/*
 * Draws the strip of option buttons and, under it, the rows of the open options. A tap or key
 * changes the controller's state in clickAboveOption, and the state's change signal leads to
 * refresh, which lays out buttons and rows anew from that state. A drag goes through HoldToReorder
 * to moveOption, which saves the order and calls refresh itself. refresh also fills _order and
 * _rowCount, which the hit test, the event filter and the next tap read, so these hold the values
 * of the last refresh. Buttons and rows are kept in maps by option and reused between passes.
 */
#include "app/page/chat_room/input/options/chat_charge_above_options_panel.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/chat_room_controller.h"
#include "app/core/init/app_global_vars.h"
#include "app/core/model/chat/charge_global_option.h"
#include "app/core/room/chat_room.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/page/chat_room/input/chat_charge_utils.h"
#include "app/page/chat_room/input/chat_input_bar_controller.h"
#include "app/page/chat_room/input/options/option_bar_rules.h"
#include "app/page/chat_room/input/options/option_row_frame.h"
#include "common/ui/tablet/window_size_follower.h"
#include "common/ui/views/arrow_keys.h"
#include "common/ui/views/hold_to_reorder.h"
#include "common/ui/style/key_place.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/theme/app_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kIconGap = 3;
constexpr int kLabelFontSize = 13;
constexpr int kLineDrop = 5;
constexpr int kLineInset = 2;
constexpr int kButtonPadding = 8;

}  // namespace

// ---- a button ----

ChargeOptionButton::ChargeOptionButton(const ChatRoomViewConfig& config, ChargePanelAboveOption option, QWidget* parent)
    : QWidget(parent), _config(config), _option(option) {
    setObjectName(QStringLiteral("optionButton:") + enumName(option));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(ChatChargeAboveOptionsPanel::kStripHeight);
}

// The size is fixed here whatever the style says, but the style depends on _changed, so measuring
// and painting must both go through this method to agree.
QFont ChargeOptionButton::_font() const {
    QFont font = (_changed ? _config.changedOptionTextStyle : _config.unselectOptionTextStyle).font();
    font.setPixelSize(kLabelFontSize);
    return font;
}

// The fields are stored before the width is taken, because sizeHint reads the text, the style flag
// and the limit.
void ChargeOptionButton::set(const QString& text, bool changed, bool open, int maxLabelWidth) {
    _text = text;
    _changed = changed;
    _open = open;
    _maxLabelWidth = maxLabelWidth;
    setFixedWidth(sizeHint().width());
    update();
}

QSize ChargeOptionButton::sizeHint() const {
    const int label = std::min(QFontMetrics(_font()).horizontalAdvance(_text) + 1, _maxLabelWidth);
    // A label of 31 gives 8 * 2 + 16 + 3 + 31 = 66. A label of 10 would give 45, so the room for
    // the line, 43 + 16 = 59, wins.
    return QSize(std::max(kButtonPadding * 2 + kIconSize + kIconGap + label, kLineWidth + kButtonPadding * 2),
                 ChatChargeAboveOptionsPanel::kStripHeight);
}

void ChargeOptionButton::paintEvent(QPaintEvent*) {
    const AppThemeExtension& ext = _config.ext();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = ext.green09;
    // The picture's colour tells whether the row is open, while the label's style tells whether
    // the option has a changed value.
    const QPixmap icon =
        ChargePanelOptionView::toIcon(_option, _open ? accent : _config.iconColor(), kIconSize, devicePixelRatioF());
    const QFont font = _font();
    const QFontMetrics metrics(font);
    // With a height of 46 and a font 18 high, top is 12: the picture starts at 13 and the line at
    // 12 + 18 + 5 = 35.
    const int top = (height() - metrics.height()) / 2 - 2;
    const int x = kButtonPadding;
    painter.drawPixmap(QPointF(x, top + (metrics.height() - kIconSize) / 2.0), icon);
    painter.setFont(font);
    painter.setPen((_changed ? _config.changedOptionTextStyle : _config.unselectOptionTextStyle).color);
    const int labelX = x + kIconSize + kIconGap;
    const int labelWidth = width() - labelX - kButtonPadding;
    painter.drawText(QRect(labelX, top, labelWidth, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(_text, Qt::ElideRight, labelWidth));
    if (_open) {
        painter.fillRect(QRectF(x + kLineInset, top + metrics.height() + kLineDrop, kLineWidth, 1), accent);
    }
}

// ---- the bar ----

ChatChargeAboveOptionsPanel::ChatChargeAboveOptionsPanel(ChatInputBarController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
    setObjectName(QStringLiteral("chargeOptionBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    _config.update(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _strip = new QScrollArea(this);
    _strip->setFrameShape(QFrame::NoFrame);
    _strip->setFixedHeight(kStripHeight);
    _strip->setWidgetResizable(true);
    _strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The buttons take the keys, not the strip around them (Enter there sent the charge).
    _strip->setFocusPolicy(Qt::NoFocus);
    _keys = new ArrowKeys(this);
    auto* stripBox = new SplitBox(_config);
    stripBox->installEventFilter(this);
    _buttons = new QHBoxLayout(stripBox);
    _buttons->setContentsMargins(0, 0, 0, 0);
    _buttons->setSpacing(0);
    _buttons->addStretch(1);
    _strip->setWidget(stripBox);
    // The strip box paints its own background. Opaque, as the scroll area makes its viewport and
    // content, they would keep what lies behind them from being painted, and a sheet rounding its
    // top corners would show black there.
    _strip->viewport()->setAutoFillBackground(false);
    stripBox->setAutoFillBackground(false);
    column->addWidget(_strip);

    _rowsBox = new QWidget(this);
    _rowsBox->installEventFilter(this);
    _rows = new QVBoxLayout(_rowsBox);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(0);
    column->addWidget(_rowsBox);

    HoldToReorder::Hooks hooks;
    hooks.indexAt = [this](const QPoint& global) { return _indexAt(global); };
    hooks.move = [this](int from, int to) { moveOption(from, to); };
    // An index of -1, for a press on no known button, is turned away by the range check.
    hooks.tap = [this](int index) {
        if (index >= 0 && index < _order.size()) {
            clickAboveOption(_order.at(index));
        }
    };
    _reorder = new HoldToReorder(std::move(hooks), this);
    connect(&_controller.inputStateData, &RxBase::changed, this, [this] { refresh(); });
    connect(&AppGlobalVars::keyboardVisible(), &RxBase::changed, this, [this] { refresh(); });
    AppTheme::listen(this, [this] { refresh(); });
    // How many rows fit follows the window's height as the window is resized.
    WindowSizeFollower::follow(this, [this](QSize) { refresh(); });
    refresh();
}

// Worked out from the controller on each call, so it can be newer than _order, which holds the
// order of the last refresh.
QList<ChargePanelAboveOption> ChatChargeAboveOptionsPanel::aboveOptionsList() const {
    return ChargeGlobalOptionExtension::getChargeAboveOptionsSort(_controller.chargeOption(),
                                                                   _controller.hasLocationOption());
}

ChargeOptionButton* ChatChargeAboveOptionsPanel::button(ChargePanelAboveOption option) const {
    const auto found = _buttonOf.find(option);
    // A button whose option has left the order stays in the map, hidden, and counts as absent
    // here.
    return found == _buttonOf.end() || !_order.contains(option) ? nullptr : found->second;
}

ChargeOptionRow* ChatChargeAboveOptionsPanel::row(ChargePanelAboveOption option) const {
    const auto found = _rowOf.find(option);
    return found == _rowOf.end() ? nullptr : found->second;
}

QList<ChargeOptionRow*> ChatChargeAboveOptionsPanel::shownRows() const {
    QList<ChargeOptionRow*> out;
    // Walks _order because the map sorts by enum value, not by place in the strip.
    for (const ChargePanelAboveOption option : _order) {
        if (ChargeOptionRow* shown = row(option)) {
            out.append(shown);
        }
    }
    return out;
}

void ChatChargeAboveOptionsPanel::clickAboveOption(ChargePanelAboveOption option) {
    // Taken from the state as it is before the rebuild, with the row count of the last refresh;
    // both fields then go into one rebuild.
    const ChargeOptionRules::Toggle toggle = ChargeOptionRules::toggle(option, _controller.state(), _rowCount);
    _controller.rebuildData([&](ChatInputStateDataBuilder& b) {
        b.chargeLastActiveOption() = toggle.last;
        b.chargeActiveOptions() =
            ImmutableList<ChargePanelAboveOption>(std::vector<ChargePanelAboveOption>(toggle.active.begin(), toggle.active.end()));
    });
    if (_controller.isEditMode()) {
        // The editor sheet keeps the ledger's stored bar in step.
        if (const auto room = _controller.roomController()) {
            room->room()->setAboveOptionVisible(option, toggle.opened);
        }
    }
    _controller.setDescUnFocus();
}

void ChatChargeAboveOptionsPanel::moveOption(int from, int to) {
    QList<ChargePanelAboveOption> order = aboveOptionsList();
    // `to` may equal the size, which means a drop behind the last button; `from` must name a
    // button.
    if (from < 0 || from >= order.size() || to < 0 || to > order.size()) {
        return;
    }
    ChargeGlobalOptionExtension::reorderChargeAboveOptions(order, from, to);
    if (ChatController* chat = _controller.services().chat) {
        chat->rebuildChargeOption([&](ChargeGlobalOptionBuilder& b) {
            b.chargeAboveOptionsSort() =
                ImmutableList<ChargePanelAboveOption>(std::vector<ChargePanelAboveOption>(order.begin(), order.end()));
        });
    }
    // The order is saved in the chat controller's option, which the constructor does not listen
    // to, so the strip is redrawn from here.
    refresh();
}

void ChatChargeAboveOptionsPanel::refresh() {
    // A refresh set off by the work below is dropped, so _order and the maps do not change under
    // the loops. A return added further down must reset the flag, or the panel stops refreshing.
    if (_refreshing) {
        return;
    }
    _refreshing = true;
    _config.update(this);
    const auto room = _controller.chatRoom();
    _order = aboveOptionsList();
    const ChargeGlobalOption settings = _controller.chargeOption();
    _rowCount = ChargeOptionRules::calcMaxShowOptions(settings.optionAlwaysSingleMode().value_or(false), _config.screenHeight,
                                                  0, room && room->timeZoneDifferent());
    const ChatInputStateData& state = _controller.state();
    // The rows that show: open ones, and on a phone with its keyboard up only the memo.
    const bool keyboard = AppGlobalVars::keyboardVisible().value() && !PlatformUtil::isDesktop();
    QList<ChargePanelAboveOption> shown;
    // With a row count of 1 or less, canShow looks at the last active option alone. On a window
    // too low for a row, a tap leaves the active list empty but the last option set, and this
    // check keeps its row away.
    if (!state.chargeActiveOptions().isEmpty()) {
        for (const ChargePanelAboveOption option : _order) {
            if (ChargeOptionRules::canShow(option, state, _rowCount) &&
                (!keyboard || option == ChargePanelAboveOption::desc)) {
                shown.append(option);
            }
        }
    }
    // Unlike the shown list, this one ignores the keyboard, so buttons stay lit and the title
    // width holds while the keyboard hides rows.
    QList<ChargePanelAboveOption> open;
    for (const ChargePanelAboveOption option : _order) {
        if (ChargeOptionRules::canShow(option, state, _rowCount)) {
            open.append(option);
        }
    }
    _titleWidth = ChargeOptionRules::calcTitleWidth(open, QApplication::font());

    // The strip, in order.
    while (_buttons->count() > 0) {
        delete _buttons->takeAt(0);
    }
    for (auto& [option, widget] : _buttonOf) {
        widget->setVisible(_order.contains(option));
    }
    for (const ChargePanelAboveOption option : _order) {
        ChargeOptionButton*& widget = _buttonOf[option];
        if (widget == nullptr) {
            widget = new ChargeOptionButton(_config, option, _strip->widget());
            widget->installEventFilter(this);
        }
        // A title width of 50 gives 62, so the limits stay at 70, and 90 for the time; a title
        // width of 84 gives 96 for both.
        const int limit = std::max(_titleWidth + 12, option == ChargePanelAboveOption::time ? 90 : 70);
        widget->set(ChargeOptionRules::getItemText(_controller, option), ChargeOptionRules::hasValue(_controller, option),
                    open.contains(option), limit);
        _buttons->addWidget(widget);
    }
    _buttons->addStretch(1);
    QList<QWidget*> members;
    for (const ChargePanelAboveOption option : _order) {
        members.append(_buttonOf[option]);
    }
    _keys->setMembers(members);

    // The rows: kept while they show (the memo keeps its focus and cursor), in the strip's order.
    for (auto it = _rowOf.begin(); it != _rowOf.end();) {
        if (!shown.contains(it->first)) {
            it->second->hide();
            it->second->deleteLater();
            it = _rowOf.erase(it);
        } else {
            ++it;
        }
    }
    while (_rows->count() > 0) {
        delete _rows->takeAt(0);
    }
    for (const ChargePanelAboveOption option : shown) {
        ChargeOptionRow*& made = _rowOf[option];
        if (made == nullptr) {
            made = makeChargeOptionRow(option, _controller, _config);
            made->setParent(_rowsBox);
        }
        // The same width goes to each row, so the titles line up as one column; it is set anew
        // because opening a row can widen it.
        made->setTitleWidth(_titleWidth + 12);
        made->refresh();
        made->show();
        _rows->addWidget(made);
    }
    _rowsBox->setVisible(!shown.isEmpty());
    // A row made now came last into the window's Tab order: the rows follow the buttons, in order.
    QWidget* previous = _strip;
    for (const ChargePanelAboveOption option : shown) {
        QWidget* made = _rowOf[option];
        KeyPlace::followInTabOrder(previous, made);
        previous = made;
    }
    _refreshing = false;
}

void ChatChargeAboveOptionsPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window's height decides how many rows fit.
    refresh();
}

int ChatChargeAboveOptionsPanel::_indexAt(const QPoint& globalPosition) const {
    for (int i = 0; i < _order.size(); ++i) {
        const QWidget* widget = button(_order[i]);
        // Compared in global coordinates, so a strip that has been scrolled still gives the right
        // button.
        if (widget && QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).contains(globalPosition)) {
            return i;
        }
    }
    return -1;
}

bool ChatChargeAboveOptionsPanel::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == _strip->widget() || watched == _rowsBox) && event->type() == QEvent::MouseButtonPress) {
        // A tap beside the controls ends the memo's editing.
        _controller.setDescUnFocus();
        return false;
    }
    // The button class has no Q_OBJECT, so qobject_cast cannot be used for it.
    auto* pressedButton = dynamic_cast<ChargeOptionButton*>(watched);
    if (pressedButton == nullptr) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress && TapArea::isTapKey(static_cast<QKeyEvent*>(event))) {
        // Enter or Space on a button opens or closes its row, as a tap does; nothing is sent.
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            clickAboveOption(pressedButton->option());
        }
        return true;
    }
    const int index = int(_order.indexOf(pressedButton->option()));
    // Mouse events go to the reorder helper, which answers through the hooks with a tap or a move;
    // what it does not take goes on to the button.
    if (_reorder->handle(event, index, pressedButton)) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

ChargeOptionBarMaker chargeOptionBarMaker() {
    return ChargeOptionBarMaker{[](ChatInputBarController& controller, QWidget* parent) -> QWidget* {
        return new ChatChargeAboveOptionsPanel(controller, parent);
    }};
}
