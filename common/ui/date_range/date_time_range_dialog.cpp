/*
 * Lays out the sheet of the date dialog and keeps the range being chosen. The header, the optional
 * tab bar and the confirm button are built once, while _rebuild replaces the content between them
 * for the tab in _checkedTab. Wheels, calendar and presets all work on the shared _range; actions
 * from outside the wheels change that state first and then call _rebuild, so that new controls
 * start from it. The answer leaves through _closer, called by confirm, clear and close.
 */
#include "common/ui/date_range/date_time_range_dialog.h"

#include "common/ui/date_range/date_range_rules.h"
#include "common/ui/date_range/date_tab_bar.h"
#include "common/ui/date_range/time_ranges_row.h"
#include "common/ui/wheel_picker/date_time_picker_adapter.h"
#include "common/ui/wheel_picker/date_time_week_picker_adapter.h"
#include "common/ui/style/key_place.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/views/centred_title_row.h"
#include "common/ui/views/image_close.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/wheel_picker/wrapped_picker.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/theme/app_theme.h"
#include "common/ui/toast/toast_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr double kCornerRadius = 10;
constexpr int kTabGap = 15;

DateTimeSuffixes wheelSuffixes() {
    return {{DateTimeColumn::year, KitText::unitYear.text()},
            {DateTimeColumn::month, KitText::unitMonth.text()},
            {DateTimeColumn::day, KitText::unitDay.text()},
            {DateTimeColumn::hour, KitText::unitHour.text()},
            {DateTimeColumn::minute, KitText::unitMinute.text()}};
}

}  // namespace

// The members are computed from _options, since the parameter has been moved from. Initialisation
// follows the order of declaration in the class, so _options must stay ahead of the members that
// read it, and _tabs ahead of _checkedTab. The initial start and end are kept apart from _range
// for reset.
DateTimeRangeDialog::DateTimeRangeDialog(DateRangeOptions options, Closer closer,
                                         DateCalendarView::MonthPicker monthPicker, QWidget* parent)
    : QWidget(parent),
      _options(std::move(options)),
      _closer(std::move(closer)),
      _monthPicker(std::move(monthPicker)),
      _range(_options.range),
      _limits(DateRangeRules::limits(_options.maxMinRange, _options.range)),
      _tabs(DateRangeRules::tabList(_options.tabs, _options.rangeMode, _options.showTime)),
      _checkedTab(_tabs.first()),
      _initStartValue(_options.range.begin),
      _initEndValue(_options.range.end),
      _focusedDay(Clock::instance().now()) {
    setObjectName(QStringLiteral("dateTimeRangeDialog"));
    // paintEvent leaves the corners outside the rounded shape unpainted, so Qt must not assume
    // that the widget covers its whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent, false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(int(DateRangeRules::kSideMargin), 0, int(DateRangeRules::kSideMargin),
                               int(DateRangeRules::kBottomMargin));
    column->setSpacing(0);
    column->addWidget(_buildHeader());

    // contentHeight tests the same condition; if the two differed, the content would be a tab
    // bar's height too tall or too short.
    if (_tabs.size() > 1) {
        QStringList labels;
        for (DateSelectTab tab : _tabs) {
            labels << DateRangeRules::tabLabel(tab, _options.showTime);
        }
        _tabBar = new DateTabBar(labels, this);
        _tabBar->setFixedHeight(int(DateRangeRules::kTabBarHeight));
        // No first signal is needed: the bar starts at index 0 and _checkedTab at the first tab.
        // From then on _checkedTab has to be set before _rebuild, which reads it.
        connect(_tabBar, &DateTabBar::currentChanged, this, [this](int index) {
            _checkedTab.set(_tabs.at(index));
            _rebuild();
        });
        column->addWidget(_tabBar);
    }

    auto* host = new QWidget(this);
    // The fixed height keeps the layout steady when tabs of different heights are switched. The
    // clamp covers a very low sheet: 100 high with a tab bar would give -35.
    host->setFixedHeight(std::max(0, int(contentHeight())));
    _contentLayout = new QVBoxLayout(host);
    _contentLayout->setContentsMargins(0, 0, 0, 0);
    _contentLayout->setSpacing(0);
    column->addWidget(host);

    // A sheet taller than asked for keeps the confirm button at its bottom.
    column->addStretch(1);
    auto* confirmButton = new UserFormSubmitButton(_confirmActive, KitText::confirm.text(),
                                                   [this] { confirm(); }, int(DateRangeRules::kConfirmHeight));
    confirmButton->setObjectName(QStringLiteral("confirm"));
    column->addWidget(confirmButton);
    _confirmButton = confirmButton;

    // Comes after _confirmButton is set, because _rebuild puts the content's key stops in front of
    // that button.
    _rebuild();
    // Some colours are fixed while the content is built, such as the scroll bar's style sheet, so
    // a repaint alone would keep the old ones. The update is for the sheet's own background.
    AppTheme::listen(this, [this] {
        _rebuild();
        update();
    });
}

QWidget* DateTimeRangeDialog::_buildHeader() {
    auto* titleLabel = new QLabel(title());
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setAlignment(Qt::AlignCenter);
    WidgetStyle::setTextStyle(titleLabel, TextStyleName::f_b_17_black80);

    auto* closeButton = new TapArea(new ImageClose, {.onTap = [this] { close(); }, .radius = 10});
    closeButton->setObjectName(QStringLiteral("close"));
    closeButton->setCursor(Qt::PointingHandCursor);

    auto* actions = new QWidget;
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // This lambda may capture by reference because it runs only within this method. The tap
    // handler inside it outlives the call, so it copies the member pointer `act`.
    const auto addAction = [&](const QString& name, const KitTextPair& text,
                               void (DateTimeRangeDialog::*act)()) {
        auto* label = new QLabel(text.text());
        WidgetStyle::setTextStyle(label, TextStyleName::f_14_blue1);
        label->setContentsMargins(7, 5, 7, 5);
        auto* button = new TapArea(label, {.onTap = [this, act] { (this->*act)(); }, .radius = 6}, actions);
        button->setObjectName(name);
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
    };
    const QDateTime now = Clock::instance().now();
    // Decided once, when the header is built: a today outside the limits could not be shown on the
    // wheels or the calendar.
    if (_options.showToday && _limits.inRange(now)) {
        addAction(QStringLiteral("today"), KitText::dateToday, &DateTimeRangeDialog::today);
    }
    addAction(QStringLiteral("reset"), KitText::dateReset, &DateTimeRangeDialog::reset);
    if (_options.showClear) {
        addAction(QStringLiteral("clear"), KitText::dateClear, &DateTimeRangeDialog::clear);
    }
    // The title centred on the sheet, moved aside rather than under the actions on a narrow one.
    auto* header = new CentredTitleRow(closeButton, titleLabel, actions, 8, this);
    header->setFixedHeight(int(DateRangeRules::kHeaderHeight));
    return header;
}

QString DateTimeRangeDialog::title() const {
    return _options.title.isEmpty() ? DateRangeRules::defaultTitle(_options.rangeMode) : _options.title;
}

double DateTimeRangeDialog::contentHeight() const {
    // Changes with the number of tabs but not with the checked one, so it holds for the life of
    // the dialog.
    return DateRangeRules::contentHeight(_options.height, _tabs.size() > 1, _options.bottomInset);
}

double DateTimeRangeDialog::wheelHeight() const {
    // For the day and time tabs; the week, month and year wheels take the full content height.
    return DateRangeRules::wheelHeight(contentHeight(), _options.rangeMode);
}

QWidget* DateTimeRangeDialog::button(const QString& name) const {
    // Searches by object name: "close", "today", "reset", "clear" or "confirm". An action that was
    // left out of the header gives null.
    return findChild<QWidget*>(name);
}

QSize DateTimeRangeDialog::sizeHint() const {
    return QSize(420, int(_options.height));
}

void DateTimeRangeDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(sheet, KitStyle::color(PaletteColor::c_white));
}

void DateTimeRangeDialog::selectTab(int index) {
    if (index < 0 || index >= _tabs.size()) {
        return;
    }
    // Going through the bar keeps its marker in step with _checkedTab; setting _checkedTab
    // directly would leave the bar on the old tab.
    if (_tabBar != nullptr) {
        _tabBar->setCurrentIndex(index);  // rebuilds through its signal
    } else if (_checkedTab.value() != _tabs.at(index)) {
        _checkedTab.set(_tabs.at(index));
        _rebuild();
    }
}

void DateTimeRangeDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const QWidget* focus = window()->focusWidget();
    // Focus already inside the dialog stays where it is, so showing the dialog again does not pull
    // the user back to the first control.
    if (focus != nullptr && isAncestorOf(focus)) {
        return;
    }
    // Through the content's holder: the content may be a stop itself (the calendar).
    if (const QList<QWidget*> stops = KeyPlace::stopsIn(_contentLayout->parentWidget()); !stops.isEmpty()) {
        KeyPlace::giveKeysTo(stops.first());
    }
}

// Swaps the content for one built from the present state. Wheels are handed their value when they
// are made, so a change of _range from elsewhere shows on them only after this call.
void DateTimeRangeDialog::_rebuild() {
    // Keys on the content going (a change of theme makes it anew) go to the new one's first control.
    const QWidget* focus = window()->focusWidget();
    // Has to be found out before the old content is hidden, because hiding a widget takes the
    // focus away from it.
    const bool keysInContent = _content && focus != nullptr && (focus == _content || _content->isAncestorOf(focus));
    if (_content) {
        // Not deleted at once: the rebuild may come from an event of a view inside it.
        _contentLayout->removeWidget(_content);
        // The old content lives on until the event loop deletes it, and without this it could
        // still be seen beside the new one.
        _content->hide();
        _content->deleteLater();
    }
    _wheels.clear();
    // The builders set these again for the tabs that have them. A pointer kept from the previous
    // tab would dangle once the old content is deleted.
    _calendar = nullptr;
    _timeRanges = nullptr;

    switch (_checkedTab.value()) {
        case DateSelectTab::dayPicker:
            _content = _buildDayTab();
            break;
        case DateSelectTab::calendar:
            // The calendar gets pointers to the dialog's own range and focused day, so both
            // outlast it: leaving the tab and coming back keeps the choice.
            _calendar = new DateCalendarView(&_range, _limits, _options.rangeMode, &_focusedDay, _monthPicker);
            _content = _calendar;
            break;
        case DateSelectTab::timePicker:
            _content = _buildTimeTab();
            break;
        case DateSelectTab::weekPicker:
        case DateSelectTab::monthPicker:
        case DateSelectTab::yearPicker:
            _content = _buildWheelTab(_checkedTab.value());
            break;
    }
    // Aligned to the top, the content keeps its own height and is not stretched to fill the host.
    _contentLayout->addWidget(_content, 0, Qt::AlignTop);
    _content->show();
    // Made after the confirm button, the content's controls (the wheels, the calendar) would come
    // after it for the keys: they go before it, as drawn.
    const QList<QWidget*> stops = KeyPlace::stopsIn(_contentLayout->parentWidget());
    if (!stops.isEmpty() && _confirmButton != nullptr) {
        QWidget::setTabOrder(stops.last(), _confirmButton);
    }
    if (keysInContent && !stops.isEmpty()) {
        KeyPlace::giveKeysTo(stops.first());
    }
}

QLabel* DateTimeRangeDialog::_caption(const KitTextPair& text) const {
    auto* label = new QLabel(text.text());
    WidgetStyle::setTextStyle(label, TextStyleName::f_13_black60);
    label->setContentsMargins(4, 0, 0, 0);
    // In range mode two captions of 20 and the gap of 15 take 55 of the 80 that wheelHeight leaves
    // free.
    label->setFixedHeight(20);
    return label;
}

// The picker's two callback arguments are dropped: the callers of this method read the complete
// value from their adapter. `looping` lets a column run on from its last entry to its first.
WrappedPicker* DateTimeRangeDialog::_wheel(std::shared_ptr<WheelPickerAdapter> adapter, double height, bool looping,
                                           std::function<void()> onChange) {
    auto* wrapped = new WrappedPicker(std::move(adapter), PaletteColor::c_white, PaletteColor::c_white,
                                      PaletteColor::c_white, height, looping,
                                      [onChange = std::move(onChange)](int, const QList<int>&) { onChange(); });
    _wheels << wrapped;
    return wrapped;
}

// Adds one wheel for a single choice, two with captions for a range. `timeOfDay` leaves hours and
// minutes alone on the wheels; otherwise they show a date, joined by the time if the options ask
// for it.
void DateTimeRangeDialog::_addRangeWheels(QVBoxLayout* column, bool timeOfDay) {
    const DateTimeType type =
        timeOfDay ? DateTimeType::kHM : (_options.showTime ? DateTimeType::kYMDHM : DateTimeType::kYMD);
    // A pointer to member lets the same code serve the start and the end, both for the initial
    // value and for writing back.
    const auto addWheel = [&](QDateTime DateTimeSelectRange::*end, const KitTextPair& caption) {
        if (_options.rangeMode) {
            column->addWidget(_caption(caption));
        }
        auto adapter = std::make_shared<DateTimePickerAdapter>(type, _range.*end, _limits.begin, _limits.end,
                                                               wheelSuffixes());
        // Time wheels run round the clock; a change of one also re-marks the matching preset.
        WrappedPicker* wheel = _wheel(adapter, wheelHeight(), timeOfDay, [this, end, timeOfDay, a = adapter.get()] {
            // `a` is a plain pointer and relies on the wheel holding the shared adapter for as
            // long as it can call back.
            _range.*end = a->value();
            if (timeOfDay) {
                // Worked out from _range after the write above, so it includes the new value.
                // Turning the end to 06:00 under a start of 08:00 gives no range, and no preset
                // stays marked.
                _selectedTimeRange.set(DateRangeRules::selectedTimeRange(_range));
            }
        });
        column->addWidget(wheel->makePicker());
    };
    if (timeOfDay) {
        addWheel(&DateTimeSelectRange::begin, KitText::dateStartTime);
    } else {
        addWheel(&DateTimeSelectRange::begin, KitText::dateStartDate);
    }
    // A single choice has no end wheel; confirm copies the start into the end.
    if (!_options.rangeMode) {
        return;
    }
    if (timeOfDay) {
        addWheel(&DateTimeSelectRange::end, KitText::dateEndTime);
    } else {
        addWheel(&DateTimeSelectRange::end, KitText::dateEndDate);
    }
}

QWidget* DateTimeRangeDialog::_buildDayTab() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // In a 400 high sheet with one tab and a single choice, the gap of 15 and the wheel of 281 fit
    // the content height of 301, so this tab needs no scrolling.
    column->addSpacing(kTabGap);
    _addRangeWheels(column, false);
    column->addStretch(1);
    return page;
}

// Scrolls, unlike the day tab, because the presets do not fit under two wheels. At a content
// height of 435 the gap, captions and wheels take 410, and the spacing and caption of the presets
// add another 34 before their row begins.
QWidget* DateTimeRangeDialog::_buildTimeTab() {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(std::max(0, int(contentHeight())));
    QPalette transparent = scroll->palette();
    transparent.setColor(QPalette::Window, Qt::transparent);
    scroll->setPalette(transparent);
    scroll->viewport()->setAutoFillBackground(false);

    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(kTabGap);
    _addRangeWheels(column, true);
    if (_options.rangeMode) {
        column->addSpacing(8);
        column->addWidget(_caption(KitText::dateSelectRange));
        column->addSpacing(6);
        // The row shares _selectedTimeRange with the wheels, so turning a wheel can change the
        // marked preset without a rebuild. A tap on a preset goes the other way, through
        // _onPreset.
        _timeRanges = new TimeRangesRow(makeTimeRangeList(), &_selectedTimeRange,
                                        [this](const DurationRange& preset) { _onPreset(preset); });
        auto* indent = new QWidget;
        auto* indentRow = new QHBoxLayout(indent);
        indentRow->setContentsMargins(4, 0, 4, 12);
        indentRow->addWidget(_timeRanges);
        column->addWidget(indent);
    }
    column->addStretch(1);
    // setWidget can switch the page's background filling on, so the call that turns it off has to
    // follow this one; the one made when the page was created is not enough.
    scroll->setWidget(page);
    // The scroll area fills the page it is given; the sheet's colour shows through instead.
    page->setAutoFillBackground(false);
    // The colour is written into the style sheet as text, alpha included, and stays as it is until
    // the tab is built again.
    const QColor handle = KitStyle::color(PaletteColor::c_grayCC);
    scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 6px; margin: 2px 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
            .arg(handle.name(QColor::HexArgb)));
    return scroll;
}

QWidget* DateTimeRangeDialog::_buildWheelTab(DateSelectTab tab) {
    std::shared_ptr<WheelPickerAdapter> adapter;
    // Hides which of the two adapter types is in use, so the wheel below needs a single change
    // handler.
    std::function<QDateTime()> valueOf;
    if (tab == DateSelectTab::weekPicker) {
        auto week = std::make_shared<DateTimeWeekPickerAdapter>(
            _range.begin, _limits.begin, _limits.end, KitText::unitYear.text(),
            KitText::unitWeek.text());
        valueOf = [a = week.get()] { return a->value(); };
        adapter = week;
    } else {
        auto date = std::make_shared<DateTimePickerAdapter>(
            tab == DateSelectTab::monthPicker ? DateTimeType::kYM : DateTimeType::kY, _range.begin, _limits.begin,
            _limits.end, wheelSuffixes());
        valueOf = [a = date.get()] { return a->value(); };
        adapter = date;
    }
    WrappedPicker* wheel =
        _wheel(adapter, contentHeight(), false, [this, tab, valueOf] { updateWeekMonthYearDate(tab, valueOf()); });
    return wheel->makePicker();
}

void DateTimeRangeDialog::updateWeekMonthYearDate(DateSelectTab tab, const QDateTime& t) {
    DateRangeRules::updateWeekMonthYearDate(_range, tab, t, _options.showTime);
}

// The dates stay and only the times of day change. The rebuild is needed to move the wheels to the
// new times; it also replaces the row this call came from, which works because the old content is
// deleted later.
void DateTimeRangeDialog::_onPreset(const DurationRange& preset) {
    _selectedTimeRange.set(preset);
    DateRangeRules::applyTimeRange(_range, preset);
    _rebuild();
}

// The checked tab stays. On the week, month or year tab the range remains this one day until a
// wheel is turned or confirm widens it to the whole period.
void DateTimeRangeDialog::today() {
    const QDateTime now = Clock::instance().now();
    _range.setOneDay(now);
    _focusedDay.set(now);
    _rebuild();
}

void DateTimeRangeDialog::reset() {
    _range = DateTimeSelectRange(_initStartValue, _initEndValue);
    // A range brings the calendar back to its end, a single choice to its start; without a valid
    // date it goes to the present day. The checked tab is not reset.
    const QDateTime focus = _options.rangeMode ? _initEndValue : _initStartValue;
    _focusedDay.set(focus.isValid() ? focus : Clock::instance().now());
    _rebuild();
}

void DateTimeRangeDialog::clear() {
    _range.clear();
    // Answers submit with an empty result, not cancel, so that a caller of dateRangePicker can
    // tell a removed choice from a dialog that was merely left. The check is needed because
    // calling an empty std::function throws.
    if (_closer) {
        _closer(Result{OperationEnum::submit, DataSelectResult()});
    }
}

void DateTimeRangeDialog::close() {
    if (_closer) {
        _closer(Result{OperationEnum::cancel, std::nullopt});
    }
}

void DateTimeRangeDialog::confirm() {
    // Needed even if no wheel was touched: a week tab opened on Wednesday 15 May 2024 must answer
    // 13 to 19 May. On the day and time tabs this step only fills in a missing start or end.
    updateWeekMonthYearDate(_checkedTab.value(), _range.begin);
    if (_options.rangeMode) {
        // On an error the sheet stays open with the choice in place for correction. The check and
        // maxDays apply to ranges alone.
        if (const std::optional<QString> error = DateRangeRules::confirmError(_range, _options.maxDays)) {
            ToastUtils::error(*error);
            return;
        }
    } else {
        // Replaces the end the step above may have set, so a single week choice answers its Monday
        // as both start and end.
        _range.end = _range.begin;
    }
    // The tab goes along with the dates, since a start and end alone do not say whether a week, a
    // month or separate days were chosen.
    const DataSelectResult result([this](DataSelectResultBuilder& b) {
        b.tab() = _checkedTab.value();
        b.start() = _range.begin;
        b.end() = _range.end;
    });
    if (_closer) {
        _closer(Result{OperationEnum::submit, result});
    }
}
