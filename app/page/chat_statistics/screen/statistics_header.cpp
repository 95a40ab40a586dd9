/*
 * Lays out and drives the header above the statistics tabs: a range row with step, today and
 * filter buttons, a strip of range-type segments, two totals boxes and a balance line. The
 * controller holds the range, filter and totals; a user action writes to it and then calls
 * _reload(), which repaints the header and starts a remote load. The controller's observed values
 * signal back into refresh(), which derives texts, looks and visibility from them again. Since
 * refresh() itself calls displayDate(), which writes some of those values, a flag keeps it from
 * re-entering. Pickers and the filter form answer later, perhaps after the header is gone, so
 * their continuations hold it through a QPointer and test that first.
 */
#include "app/page/chat_statistics/screen/statistics_header.h"

#include "app/core/room/chat_room.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_statistics/controller/charge_overview_controller.h"
#include "app/page/chat_statistics/filter/statistics_filter_page.h"
#include "app/utils/currency/format_money.h"
#include "common/ui/date_range/date_time_dialog_util.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/style/fitted_text.h"
#include "common/ui/style/key_place.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/style/kit_icons.h"
#include "common/ui/views/common_widget.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/rx.h"
#include "common/utils/theme/scalable_font_size.h"
#include "common/utils/theme/text_style.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// One total: white label over the amount on a rounded box of the total's colour; the amount
// shrinks until it fits on one line (fitted when the amount, the font or the width changes).
class SummaryBox : public QWidget {
public:
    explicit SummaryBox(QWidget* parent) : QWidget(parent) {
        // 56 px of painted box plus the 8 px that _box() leaves free above and below; sizeHint()
        // gives the same 72, and with the fixed vertical policy the two must stay equal.
        setMinimumHeight(56 + 16);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The amount's size follows the width, the font and the user's font scaling.
        FittedText::refitOn(this, [this] { _fit(); });
        observeReactive(this, {&ScalableFontSize::scalingFactor()}, [this] {
            _fit();
            update();
        });
    }
    QSize sizeHint() const override { return {120, 56 + 16}; }

    // Hides QWidget::show() for calls through SummaryBox and does not touch visibility. _fit()
    // runs before the repaint is asked for, because paintEvent() draws the amount with the font
    // that the last fit left.
    void show(const QColor& colour, const QString& label, const QString& amount) {
        _colour = colour;
        _label = label;
        _amount = amount;
        setAccessibleName(label);
        _fit();
        update();
    }
    QString label() const { return _label; }
    QString amount() const { return _amount; }
    // The amount's font size (px).
    double amountSize() const { return _amountFit.pixelSize(); }

protected:
    // The label takes the upper half of the inner area and the amount the lower half. The label
    // stays at 11 px whatever its length, while the amount's size was settled beforehand by
    // _fit(), so no measuring happens while painting.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = _box();
        QPainterPath path;
        path.addRoundedRect(box, 6, 6);
        painter.fillPath(path, _colour);
        const QRectF inner = _inner();
        painter.setPen(Qt::white);
        QFont small = font();
        small.setPixelSize(11);
        painter.setFont(small);
        const QRectF top(inner.left(), inner.top(), inner.width(), inner.height() / 2);
        painter.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, _label);
        painter.setFont(_amountFit.font());
        const QRectF bottom(inner.left(), top.bottom(), inner.width(), inner.height() / 2);
        painter.drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter, _amount);
    }

private:
    // The gap between the two boxes comes from these uneven side insets, as the totals row has no
    // spacing of its own. A 120 x 72 widget gives a box of 99.5 x 56.
    QRectF _box() const { return QRectF(rect()).adjusted(4.5, 8, -16, -8); }
    // Shared by painting and fitting, so a changed inset moves the text and the width it must fit
    // together. From a 99.5 x 56 box it leaves 79.5 x 44, which is 22 px of height for each of the
    // two lines.
    QRectF _inner() const { return _box().adjusted(12, 6, -8, -6); }
    void _fit() {
        // 15 px at the user's font scaling; long amounts shrink rather than wrap or cut.
        QFont big = font();
        // The bold weight is set before fitting, as bold text is wider and the fit has to measure
        // what will be drawn.
        big.setBold(true);
        TextStyle::setFontPixelSize(big, ScalableFontSize::fs_15());
        _amountFit.fit(big, _amount, _inner().width());
    }

    QColor _colour;
    QString _label;
    QString _amount;
    FittedText _amountFit{4};
};

namespace {

// The period button's left padding, room for the keyboard's ring inside its edge.
constexpr int kRangePadding = 6;

// A 26 x 26 outlined square button with an icon.
QToolButton* headerStepButton(const QString& glyph, QWidget* parent) {
    // The parent owns the button. Its icon is drawn once in a fixed colour; refresh() later renews
    // just the outline.
    auto* button = new QToolButton(parent);
    button->setFixedSize(26, 26);
    button->setIcon(QIcon(MaterialIcons::pixmap(glyph, 14, QColor(0x6A, 0x75, 0x95), 2)));
    button->setIconSize(QSize(14, 14));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The funnel of the filter button: filled when a filter is set, outlined otherwise.
QIcon headerFilterIcon(bool filled, const QColor& colour) {
    // Drawn at 48 px, twice the 24 px icon size of the filter button, so the funnel keeps its
    // detail on a dense screen.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath funnel;
    funnel.moveTo(8, 10);
    funnel.lineTo(40, 10);
    funnel.lineTo(28, 25);
    funnel.lineTo(28, 38);
    funnel.lineTo(20, 34);
    funnel.lineTo(20, 25);
    funnel.closeSubpath();
    painter.setPen(QPen(colour, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A painter starts without a brush, so skipping this leaves the outline alone.
    if (filled) {
        painter.setBrush(colour);
    }
    painter.drawPath(funnel);
    // Painting has to be finished before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

// An unknown count becomes empty text while a known zero becomes "0", so the label does not claim
// that there are no charges before the totals are there.
QString headerCount(const std::optional<qint64>& count) {
    return count ? QString::number(*count) : QString();
}

// An unknown sum shows as "-", which keeps it apart from a real zero amount.
QString headerMoney(const std::optional<Money>& money) {
    return money ? formatMoney(*money) : QStringLiteral("-");
}

}  // namespace

// Creates the widgets once and connects them; texts, colours and most visibility are left to the
// refresh() at the end, which needs all of these widgets to exist. The controller is not owned and
// has to outlive the header.
StatisticsHeader::StatisticsHeader(ChargeOverviewController* controller, Options options, QWidget* parent)
    : QWidget(parent), _controller(controller), _options(std::move(options)) {
    // Without this the Window colour that refresh() puts into the palette would not be painted.
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* rangeRow = new QHBoxLayout;
    // The left margin is 8 - 6 = 2 px; with the button's own 6 px of padding the range text still
    // starts 8 px from the edge.
    rangeRow->setContentsMargins(8 - kRangePadding, 4, 8, 4);
    rangeRow->setSpacing(6);
    _range = new QToolButton(this);
    _range->setObjectName(QStringLiteral("statisticsRange"));
    _range->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _range->setLayoutDirection(Qt::RightToLeft);  // the expand icon after the text
    _range->setAutoRaise(true);
    _range->setCursor(Qt::PointingHandCursor);
    _previous = headerStepButton(QStringLiteral("arrow_back_ios"), this);
    _next = headerStepButton(QStringLiteral("arrow_forward_ios"), this);
    _today = new QToolButton(this);
    _today->setFixedSize(26, 26);
    _today->setCursor(Qt::PointingHandCursor);
    _filter = new QToolButton(this);
    _filter->setAutoRaise(true);
    _filter->setMinimumSize(40, 24);
    _filter->setIconSize(QSize(24, 24));
    _filter->setCursor(Qt::PointingHandCursor);
    rangeRow->addWidget(_range);
    rangeRow->addWidget(_previous);
    rangeRow->addWidget(_next);
    rangeRow->addWidget(_today);
    rangeRow->addStretch(1);
    // The filter button gets a layout of its own so that _wrapFilter() can exchange the bare
    // button for its badge holder without knowing its position in the row. _filterBox is whichever
    // of the two is in the slot now.
    _filterSlot = new QHBoxLayout;
    _filterSlot->setContentsMargins(0, 0, 0, 0);
    _filterSlot->addWidget(_filter);
    _filterBox = _filter;
    rangeRow->addLayout(_filterSlot);
    column->addLayout(rangeRow);

    _types = new QButtonGroup(this);
    _types->setExclusive(false);  // a selected segment stays selected; choosing is handled below
    _typeRow = new QHBoxLayout;
    _typeRow->setContentsMargins(16, 2, 16, 2);
    _typeRow->setSpacing(0);
    // A segment's button id is its index in statisticsRangeTypes. refresh(), the key handling and
    // _chooseType() go from one to the other by that number, so the list must keep its length and
    // order while the header lives.
    for (int i = 0; i < _controller->statisticsRangeTypes.size(); ++i) {
        auto* segment = new QPushButton(this);
        segment->setCheckable(true);
        segment->setFlat(true);
        segment->setCursor(Qt::PointingHandCursor);
        segment->setMinimumHeight(32);
        segment->installEventFilter(this);
        _types->addButton(segment, i);
        _typeRow->addWidget(segment, 1);
    }
    column->addLayout(_typeRow);
    // idClicked comes from clicks and not from setChecked(), so refresh() can set the checked
    // states without choosing a type.
    connect(_types, &QButtonGroup::idClicked, this, &StatisticsHeader::_chooseType);

    auto* totals = new QHBoxLayout;
    totals->setContentsMargins(12, 0, 0, 0);
    totals->setSpacing(0);
    _expense = new SummaryBox(this);
    _income = new SummaryBox(this);
    totals->addWidget(_expense, 1);
    totals->addWidget(_income, 1);
    column->addLayout(totals);

    _balance = new QLabel(this);
    _balance->setAlignment(Qt::AlignCenter);
    _balance->setContentsMargins(0, 0, 0, 10);
    // Decided once here: refresh() keeps writing the balance text but leaves its visibility alone.
    _balance->setVisible(_options.showBalance);
    column->addWidget(_balance);

    connect(_range, &QToolButton::clicked, this, &StatisticsHeader::_pickRange);
    connect(_previous, &QToolButton::clicked, this, [this] {
        _controller->setState([this] { _controller->displayDate(StatisticsPageOperateType::previous); });
        _reload();
    });
    connect(_next, &QToolButton::clicked, this, [this] {
        // The text that displayDate() returns is dropped, since the refresh() inside _reload()
        // asks for it again with the operation none.
        _controller->displayDate(StatisticsPageOperateType::next);
        _reload();
    });
    connect(_today, &QToolButton::clicked, this, [this] {
        // Date and type are both set before displayDate() works from them. Once the date is
        // today's, showTodayButton() turns false and the refresh in _reload() hides this button.
        _controller->currentDate = Clock::instance().now();
        _controller->rangeType = StatisticsRangeType::day;
        _controller->displayDate(StatisticsPageOperateType::none);
        _reload();
    });
    // The default filter editor, used when the options bring none. The room is taken here once,
    // while the current filter is read at the click that opens the form.
    if (!_options.editFilter) {
        _options.editFilter = [room = _controller->chatRoom,
                               controller = _controller](std::function<void(std::optional<StatisticsFilterData>)> apply) {
            // This lambda captures nothing and takes its data as parameters by value: a coroutine
            // keeps its parameters in its own frame, whereas captures would die with the lambda
            // object while the form is still open.
            auto run = [](std::shared_ptr<ChatRoom> room, std::optional<StatisticsFilterData> filter,
                          std::function<void(std::optional<StatisticsFilterData>)> apply) -> QCoro::Task<void> {
                const auto result = co_await showStatisticsFilterDialog(std::move(room), std::move(filter));
                // A cancelled or dismissed form changes nothing.
                if (result && result->operation == OperationEnum::submit) {
                    apply(result->value);
                }
            };
            startGuarded(run(room, controller->filter(), std::move(apply)), QStringLiteral("statistics filter"));
        };
    }
    connect(_filter, &QToolButton::clicked, this, [this] {
        QPointer<StatisticsHeader> self(this);
        // The form may answer after the header is destroyed; the QPointer is null by then and the
        // answer is dropped. An empty filter is stored like any other: filterBadge() then gives 0
        // and the badge goes away.
        _options.editFilter([self](std::optional<StatisticsFilterData> filter) {
            if (!self) {
                return;
            }
            self->_controller->setState([&] { self->_controller->filter = std::move(filter); });
            self->_reload();
        });
    });

    // A new font scale: the totals' amounts follow it.
    connect(&ScalableFontSize::scalingFactor(), &RxBase::changed, this, [this] {
        _expense->update();
        _income->update();
    });
    // The values that the header's content depends on. An action that writes several of them can
    // cause several refreshes, so refresh() must give the same result when repeated.
    for (RxBase* value : std::initializer_list<RxBase*>{&_controller->rangeType, &_controller->dateRange,
                                                        &_controller->currentDate, &_controller->filter,
                                                        &_controller->statistics}) {
        connect(value, &RxBase::changed, this, &StatisticsHeader::refresh);
    }
    // The first fill: the connections above report later changes, not the values already present.
    refresh();
}

// For this type refresh() leaves out the expand icon and _pickRange() returns without opening a
// picker.
bool StatisticsHeader::isRangeAll(const ChargeOverviewController& controller) {
    return controller.rangeType() == StatisticsRangeType::all;
}

// The arrows step by a calendar period such as a day or a month; all and custom have no such
// period, so both arrows are hidden for them.
bool StatisticsHeader::showNextOrPreviousButton(const ChargeOverviewController& controller) {
    const StatisticsRangeType type = controller.rangeType();
    return type != StatisticsRangeType::all && type != StatisticsRangeType::custom;
}

// The present day is read from the clock at each call. When midnight passes with no controller
// value changing, the button follows at the next refresh().
bool StatisticsHeader::showTodayButton(const ChargeOverviewController& controller) {
    return controller.rangeType() == StatisticsRangeType::day &&
           DateTimeHelper::intDate(controller.currentDate()) != DateTimeHelper::intDate(Clock::instance().now());
}

// This and the text getters below read the widgets, so they give what the last refresh() wrote
// rather than working it out from the controller.
QString StatisticsHeader::rangeText() const {
    return _range->text();
}
QString StatisticsHeader::expenseLabel() const {
    return _expense->label();
}
QString StatisticsHeader::expenseMoney() const {
    return _expense->amount();
}
double StatisticsHeader::expenseMoneySize() const {
    return _expense->amountSize();
}
QString StatisticsHeader::incomeLabel() const {
    return _income->label();
}
QString StatisticsHeader::incomeMoney() const {
    return _income->amount();
}
QString StatisticsHeader::balanceText() const {
    return _balance->text();
}
// Zero stands both for no filter and for a filter that counts no conditions; in either case the
// funnel stays outlined and has no badge.
int StatisticsHeader::filterBadge() const {
    const auto& filter = _controller->filter();
    return filter ? static_cast<int>(StatisticsFilterDataExtension::count(*filter)) : 0;
}

void StatisticsHeader::refresh() {
    if (_refreshing) {
        return;  // displayDate below writes the values this listens to
    }
    // Calls that arrive until the flag is cleared are dropped, not queued. A return added between
    // here and the end would leave the flag set, and the header would never update again.
    _refreshing = true;
    const AppThemeExtension& ext = getAppThemeExt(this);
    const auto texts = S::of(this);
    QPalette pal = palette();
    // Starts from the present palette so that roles other than Window keep their colours.
    pal.setColor(QPalette::Window, ext.white);
    setPalette(pal);

    // The operation none gives the text of the current range without stepping it.
    const QString range = _controller->displayDate(StatisticsPageOperateType::none);
    _range->setText(range);
    QFont rangeFont = font();
    rangeFont.setPixelSize(15);
    _range->setFont(rangeFont);
    // The padding keeps the text clear of the keyboard's ring in the button's edge; the row's margin
    // is narrower by as much, so the text stays where it was.
    WidgetStyle::setLook(_range, {.text = ext.black06, .borderless = true, .padding = QMargins(kRangePadding, 0, 2, 0)});
    _range->setIcon(isRangeAll(*_controller) ? QIcon() : QIcon(KitIcons::pixmap(KitGlyph::expand_more, 24, ext.gray99, 2)));
    _range->setIconSize(QSize(24, 24));

    const WidgetLook stepLook{.background = QColor(Qt::transparent), .border = ext.grayC7, .radius = 4};
    WidgetStyle::setLook(_previous, stepLook);
    WidgetStyle::setLook(_next, stepLook);
    _previous->setVisible(showNextOrPreviousButton(*_controller));
    _next->setVisible(showNextOrPreviousButton(*_controller));
    _today->setText(texts->gotoToday());
    QFont todayFont = font();
    todayFont.setPixelSize(10);
    _today->setFont(todayFont);
    // A radius of 13 is half of the button's fixed 26 px, which makes it a circle.
    WidgetStyle::setLook(_today, {.text = ext.blueStandard, .background = ext.white, .border = ext.grayD8, .radius = 13});
    _today->setVisible(showTodayButton(*_controller));

    const int badge = filterBadge();
    _filter->setIcon(headerFilterIcon(badge > 0, ext.black06));
    WidgetStyle::setLook(_filter, {.borderless = true});
    // Empty text means no badge, matching the outlined funnel chosen from the same count just
    // above.
    _wrapFilter(badge > 0 ? QString::number(badge) : QString());

    const auto& types = _controller->statisticsRangeTypes;
    // The strip is one Tab stop: the segment the keys are on, else the selected one.
    int stop = int(types.indexOf(_controller->rangeType()));
    for (int i = 0; i < types.size(); ++i) {
        // The window's focusWidget() still names the segment when the window is not active, unlike
        // hasFocus(), so a refresh behind an open sheet does not move the Tab stop.
        if (window()->focusWidget() == _types->button(i)) {
            stop = i;
        }
    }
    // indexOf() gives -1 for a type missing from the list; falling back to the first segment keeps
    // the strip reachable by Tab.
    _makeTypeStop(std::max(stop, 0));
    for (int i = 0; i < types.size(); ++i) {
        QAbstractButton* segment = _types->button(i);
        const bool selected = types[i] == _controller->rangeType();
        // Besides showing the selection, this undoes the toggle that a click made on a segment of
        // the non-exclusive group.
        segment->setChecked(selected);
        segment->setText(StatisticsRangeTypeExtension::toShortText(types[i]));
        WidgetStyle::setLook(segment, {.text = selected ? ext.black06 : ext.gray99,
                                       .background = selected ? ext.grayED : ext.white,
                                       .borderless = true,
                                       .fontPixelSize = selected ? 14 : 13,
                                       .bold = selected});
    }

    // Empty until totals are present. With a symbol of "$" the expense amount then reads "$ -" and
    // its label has no number; with "$" and known totals the formatted sum takes the place of the
    // dash.
    const auto& statistics = _controller->statistics();
    const QString symbol = _controller->chatRoom ? _controller->chatRoom->currencySymbol() : QString();
    _expense->show(ext.green,
                   texts->expense() + QLatin1Char(' ') + headerCount(statistics ? statistics->outRowCount() : std::nullopt),
                   symbol + QLatin1Char(' ') + headerMoney(statistics ? statistics->outTotalMoney() : std::nullopt));
    _income->show(ext.orange,
                  texts->income() + QLatin1Char(' ') + headerCount(statistics ? statistics->inRowCount() : std::nullopt),
                  symbol + QLatin1Char(' ') + headerMoney(statistics ? statistics->inTotalMoney() : std::nullopt));
    _balance->setText(texts->balance() + QStringLiteral(": ") + symbol + QLatin1Char(' ') +
                      headerMoney(statistics ? statistics->balanceTotalMoney() : std::nullopt));
    WidgetStyle::setLook(_balance, {.text = ext.gray99, .fontPixelSize = 12});
    _refreshing = false;
}

// Puts the filter button into a badge holder or takes it out again. A bare button counts as an
// empty badge, so going from "2" to "2" or from none to none stops at once; this matters because
// refresh() runs often and each exchange reparents and hides the button. Going from "2" to "3"
// builds a new holder.
void StatisticsHeader::_wrapFilter(const QString& badge) {
    auto* holder = qobject_cast<BadgeHolder*>(_filterBox);
    if ((holder != nullptr ? holder->text() : QString()) == badge) {
        return;
    }
    // Moved into or out of its badge, the button is hidden for a moment: with the keys it would pass
    // them on to the next control (a filter submitted from the sheet gave them to the first segment).
    const bool hadKeys = window()->focusWidget() == _filter;
    if (hadKeys) {
        _filter->clearFocus();
    }
    _filterSlot->removeWidget(_filterBox);
    if (holder != nullptr) {
        // The button leaves the holder first, or it would be deleted along with it as its child.
        // deleteLater() keeps the old holder alive until control is back in the event loop.
        _filter->setParent(this);
        holder->deleteLater();
    }
    _filterBox = wrapBadge(_filter, !badge.isEmpty(), badge);
    _filterSlot->addWidget(_filterBox);
    // Changing a widget's parent hides it, so it has to be shown again explicitly.
    _filter->show();
    // A new badge comes last into the window's Tab order; the button keeps its place after the range's
    // buttons.
    setTabOrder(_today, _filter);
    if (hadKeys) {
        KeyPlace::giveKeysTo(_filter);
    }
}

// Texts and theme colours are copied into the widgets by refresh(), so a new language or style
// reaches them when it runs again.
void StatisticsHeader::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::StyleChange) {
        refresh();
    }
}

// Gives one segment Tab focus and takes it from the rest, so Tab enters and leaves the strip in a
// single step. The index must be an existing button id, otherwise the whole strip drops out of the
// Tab order. Tab focus does not include click focus, so a mouse click chooses a type without
// moving the keys.
void StatisticsHeader::_makeTypeStop(int index) {
    for (QAbstractButton* segment : _types->buttons()) {
        segment->setFocusPolicy(_types->id(segment) == index ? Qt::TabFocus : Qt::NoFocus);
    }
}

// Handles focus and keys for the segments. An object that is not a button, or a button outside the
// group, yields -1 and goes to the base class. Returning false lets the segment handle the event
// itself; true ends it here.
bool StatisticsHeader::eventFilter(QObject* watched, QEvent* event) {
    auto* segment = qobject_cast<QAbstractButton*>(watched);
    const int index = segment != nullptr ? _types->id(segment) : -1;
    if (index < 0) {
        return QWidget::eventFilter(watched, event);
    }
    // However the keys got to this segment, it becomes the strip's Tab stop, so leaving and coming
    // back with Tab returns to the same place.
    if (event->type() == QEvent::FocusIn) {
        _makeTypeStop(index);
        return false;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    // The keypad flag is masked out because arrow keys can carry it, as they do on macOS.
    // Combinations such as Ctrl+Left are left to others.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    const auto& types = _controller->statisticsRangeTypes;
    int to = index;
    switch (key->key()) {
    case Qt::Key_Left:
        to = index - 1;
        break;
    case Qt::Key_Right:
        to = index + 1;
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = int(types.size()) - 1;
        break;
    default:
        return false;
    }
    // At the first segment Left gives -1 and Home gives the same index: neither moves nor chooses,
    // yet the key is still consumed below.
    if (to >= 0 && to < types.size() && to != index) {
        _makeTypeStop(to);
        KeyPlace::giveKeysTo(_types->button(to));
        // The arrows choose as they go, as a tab bar's do; the custom range is chosen by Enter or
        // Space alone, as choosing it opens its date sheet.
        if (types[to] != StatisticsRangeType::custom) {
            _chooseType(to);
        }
    }
    // The arrows stay in the strip, also at its ends.
    return true;
}

// Call it after the controller's values are written. The header shows the new range at once, and
// the load is started without being waited for; its totals come in later through the statistics
// signal.
void StatisticsHeader::_reload() {
    refresh();
    startGuarded(_controller->loadRemote(true), QStringLiteral("statistics header"));
}

namespace {

// The picker tabs and mode of a range type.
DateRangePickerOptions headerPickerOptions(const ChargeOverviewController& controller, StatisticsRangeType type) {
    // Both callers pass their start date to the picker separately; this supplies the tabs, the
    // limits and, for a custom range, the end.
    DateRangePickerOptions options;
    options.maxDays = controller.maxRangeDays;
    options.rangeMode = false;
    if (const auto& statistics = controller.statistics()) {
        // The span of the totals bounds the choice.
        const std::optional<QDateTime> start = ChargeOverviewController::readServerDate(statistics->itemDateRangeStart());
        const std::optional<QDateTime> end = ChargeOverviewController::readServerDate(statistics->itemDateRangeEnd());
        // One known bound is enough: the missing one is passed as an invalid QDateTime. With
        // neither known, maxMinRange keeps its default.
        if (start || end) {
            options.maxMinRange = DateTimeSelectRange(start.value_or(QDateTime()), end.value_or(QDateTime()));
        }
    }
    switch (type) {
    case StatisticsRangeType::day:
        options.tabs = {DateSelectTab::calendar, DateSelectTab::dayPicker};
        break;
    case StatisticsRangeType::week:
        options.tabs = {DateSelectTab::weekPicker};
        break;
    case StatisticsRangeType::month:
        options.tabs = {DateSelectTab::monthPicker};
        break;
    case StatisticsRangeType::year:
        options.tabs = {DateSelectTab::yearPicker};
        break;
    // The custom type ends up here. The type all does not, as _pickRange() returns before asking
    // for options and _chooseType() passes custom.
    default:
        options.tabs = controller.customRangeTabs;
        options.rangeMode = true;
        if (controller.dateRangeEnd()) {
            options.initEnd = *controller.dateRangeEnd();
        }
        break;
    }
    return options;
}

}  // namespace

void StatisticsHeader::_pickRange() {
    if (isRangeAll(*_controller)) {
        return;
    }
    QPointer<StatisticsHeader> self(this);
    // As with the filter form, the header comes in as a parameter because the lambda object is
    // gone before the picker answers.
    auto pick = [](QPointer<StatisticsHeader> self) -> QCoro::Task<void> {
        ChargeOverviewController* controller = self->_controller;
        const StatisticsRangeType type = controller->rangeType();
        const auto answer = co_await DateTimeDialogUtil::dateRangePicker(
            controller->dateRangeStart().value_or(controller->currentDate()), headerPickerOptions(*controller, type));
        // The header is tested first, since it may have been destroyed during the wait. A
        // dismissed picker or an answer without a value leaves the range as it was.
        if (!self || answer.operation != OperationEnum::submit || !answer.value) {
            co_return;
        }
        const auto& start = answer.value->start();
        controller->dateRangeStart = start;
        controller->dateRangeEnd = answer.value->end();
        // Without a start the current date stays. Otherwise it moves to the start, so later
        // stepping and the today check go by the picked period; displayDate() comes after, when
        // the new values are in place.
        if (start) {
            controller->currentDate = *start;
        }
        controller->displayDate(StatisticsPageOperateType::none);
        self->_reload();
    };
    startGuarded(pick(self), QStringLiteral("statistics range"));
}

// Reached from a click and from the arrow keys. A fixed period reloads straight away, while custom
// first has to get its dates from the picker.
void StatisticsHeader::_chooseType(int index) {
    const auto& types = _controller->statisticsRangeTypes;
    if (index < 0 || index >= types.size()) {
        return;
    }
    const StatisticsRangeType type = types[index];
    // A click has already unchecked the selected segment by the time this runs, and refresh()
    // checks it again.
    if (type == _controller->rangeType()) {
        // The selected segment cannot be chosen again: it stays selected and nothing happens.
        refresh();
        return;
    }
    // Kept so that a refused custom range can restore it.
    const StatisticsRangeType previous = _controller->rangeType();
    _controller->rangeType = type;
    if (type != StatisticsRangeType::custom) {
        _controller->displayDate(StatisticsPageOperateType::none);
        _reload();
        return;
    }
    // Shows the custom segment as selected while the picker is open; nothing is loaded yet, as
    // there are no new dates.
    refresh();
    QPointer<StatisticsHeader> self(this);
    auto pick = [](QPointer<StatisticsHeader> self, StatisticsRangeType previous) -> QCoro::Task<void> {
        ChargeOverviewController* controller = self->_controller;
        const auto answer = co_await DateTimeDialogUtil::dateRangePicker(
            controller->dateRangeStart().value_or(controller->currentDate()),
            headerPickerOptions(*controller, StatisticsRangeType::custom));
        if (!self || answer.operation != OperationEnum::submit || !answer.value) {
            co_return;  // cancelled: the selector shows custom over the old range, nothing reloads
        }
        // The controller decides whether the dates make a valid range, and a reload follows only
        // when it accepts them. Going from month to custom without an end date shows the toast and
        // returns to month, with no reload because the totals were never replaced.
        if (controller->applyCustomRange(answer.value->start(), answer.value->end())) {
            self->_reload();
        } else {
            // A range without an end is refused: the header goes back to the range shown before.
            controller->rangeType = previous;
            ToastUtils::waring(S::of(self)->statisticsNoEndDate());
            self->refresh();
        }
    };
    startGuarded(pick(self, previous), QStringLiteral("statistics custom range"));
}
