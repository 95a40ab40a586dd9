/*
 * Builds a page of developer demos: rows of labels, buttons and texts that follow the page's
 * state. buildBody() lays the rows out through addRow(), and many buttons start a coroutine under
 * startGuarded(), directly or through run(). Tasks that use the page after a dialog or a
 * recognition copy the shared _alive flag first and test it once they resume, as the page may be
 * gone by then. When a date or range has changed, refreshLive() re-reads the closures that
 * liveLabel() registered. Tasks that need only a controller receive it as an argument and leave
 * the page alone.
 */
#include "app/page/developer/local_test_page.h"

#include "app/core/controller/common_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/controller/sse_connection_controller.h"
#include "app/core/controller/user_controller.h"
#include "app/core/room/chat_room.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/chat_room_page.h"
#include "app/page/developer/baidu_map_home.h"
#include "app/page/developer/hello_shimmer.h"
#include "app/page/developer/make_screen_shots.h"
#include "app/page/developer/privacy_screen_page.h"
#include "app/page/developer/push_page.h"
#include "app/page/developer/umeng_push.h"
#include "app/page/dialogs/page_dialogs.h"
#include "app/page/ledger/pickers/currency_exchange_rates_page.h"
#include "app/page/ledger/pickers/currency_list_view.h"
#include "app/page/ledger/pickers/time_zone_select_page.h"
#include "app/utils/location/baidu_location_util.h"
#include "app/page/widgets/animated_decorations.h"
#include "app/page/widgets/charge_kind_colors.h"
#include "app/page/widgets/chat_group_icon.h"
#include "app/page/widgets/network_status_views.h"
#include "app/page/widgets/weather_widget.h"
#include "common/ui/ai_service/voice_input_dialog_util.h"
#include "common/ui/date_range/date_time_dialog_util.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/log_view/last_logs_view.h"
#include "common/ui/medias/image_widgets/image_preview_view.h"
#include "common/ui/picker_file/file_dialog_util.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/wheel_picker/icon_dialog_util.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/config/network_status.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/logger/log.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/media/selected_file_controller.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/speech/baidu_speech_asr.h"
#include "common/utils/speech/speech_service_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fixed for every labelled row, so that the buttons of different rows start at the same place.
constexpr int kLabelWidth = 96;
constexpr int kRowSpacing = 6;
// Added once to the text's width, so it covers both sides together: a text 40 wide gives a button
// 64 wide.
constexpr int kButtonPadding = 24;
constexpr int kSideMargin = 16;
// The weather record's text form is cut after this many lines.
constexpr int kWeatherTextLines = 20;

// An absent date gives an empty text, which leaves its label blank.
QString dateText(const std::optional<QDateTime>& date) {
    return date ? DateTimeUtil::formatDateString(*date) : QString();
}

QString dateTimeText(const std::optional<QDateTime>& date) {
    return date ? DateTimeUtil::formatDateTimeString(*date) : QString();
}

// Absent ends become invalid dates instead of being dropped, so the list keeps its length and the
// end stays in second place even when the start is missing.
QString rangeText(const QList<std::optional<QDateTime>>& range) {
    QList<QDateTime> dates;
    for (const auto& date : range) {
        dates << date.value_or(QDateTime());
    }
    return DateTimeUtil::formatDateRange(dates);
}

void openNamed(const QString& route, const QVariant& arguments = {}) {
    // Without a route map the call does nothing; otherwise the route also serves as the name of
    // the guarded task.
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        ToNamedOptions options;
        options.arguments = arguments;
        startGuarded(routes->toNamed(route, std::move(options)), route);
    }
}

constexpr double kImageSheetRate = 0.9;

// One picture picked and shown in a sheet through its own selection controller.
QCoro::Task<void> pickAndShowImage(std::optional<double> aspectRatio) {
    // The ratio is handed on to the picker; the image row passes none, 1.0 and 2.0. No answer
    // means no sheet.
    const std::optional<SelectedFile> file = co_await FileDialogUtil::singleImagePickerDialog(QString(), aspectRatio);
    if (!file) {
        co_return;
    }
    BottomDialogOptions options;
    options.initialRateSize = kImageSheetRate;
    co_await showBottomDialog(
        [file = *file](const DialogContext&) -> QWidget* {
            // The lambda holds its own copy of the file and creates a new controller each time it
            // is called. The selection is set before the view is built on it.
            auto* controller = new SelectedFileController;
            controller->setSelectedFile(file);
            ImagePreviewView* view = ImagePreviewView::ofSelection(*controller);
            // The controller goes with the view's children, after the view is done with it.
            controller->setParent(view);
            return view;
        },
        options);
}

}  // namespace

LocalTestPage::LocalTestPage(const AppContext& context, QWidget* parent)
    : MinePageFrame(QStringLiteral("localTestPage"), parent), _context(context) {}

// The flag is shared, so it outlives the page: a task that resumes later still reads valid memory,
// finds false and leaves the members alone. Only code that copied the pointer beforehand is
// protected this way.
LocalTestPage::~LocalTestPage() {
    *_alive = false;
}

QString LocalTestPage::title() const {
    return S::current()->devLocalTestPage();
}

// An absent or empty submission keeps the current currency: "CNY" with "" stays "CNY", and with
// "USD" it becomes "USD".
QString LocalTestPage::nextCurrency(const QString& current, const std::optional<QString>& submitted) {
    return submitted && !submitted->isEmpty() ? *submitted : current;
}

// The row is part of the key because button texts repeat: "Dialog" stands in both the rates row
// and the timezone row. The row label must match exactly, and a row without a label is found under
// the empty string. The first match in order of creation wins, and null means there is none.
QPushButton* LocalTestPage::button(const QString& row, const QString& text) const {
    for (const auto& [label, button] : _buttons) {
        if (label == row && button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

namespace {

// The closure of a lambda coroutine holds its captures; it must live until the task ends, not only
// until the task's first suspension. Taken by value, it lives in this coroutine's frame.
QCoro::Task<void> runKeepingClosure(std::function<QCoro::Task<void>()> task) {
    co_await task();
}

}  // namespace

// Use this for lambdas that are coroutines themselves. It keeps their captures alive, but a
// captured page pointer is still only a pointer, so the task has to check _alive after each
// suspension before it touches the page.
void LocalTestPage::run(const QString& where, std::function<QCoro::Task<void>()> task) {
    startGuarded(runKeepingClosure(std::move(task)), QStringLiteral("LocalTestPage ") + where);
}

// The closure is run once for the first text and then kept, so it must read the members when
// called and not hold a copied value. The label has no parent yet; it gets one when addRow()
// places it in a row.
QLabel* LocalTestPage::liveLabel(const std::function<QString()>& text) {
    auto* label = new QLabel(text());
    label->setObjectName(QStringLiteral("liveText"));
    label->setMinimumWidth(0);
    // The text's length is ignored for the width, so a long recognised text cannot widen the page;
    // the label takes what the row has left.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _live.append({label, text});
    return label;
}

// Runs through all registered labels, whichever value changed. Several rows show the same _date,
// so none of them has to know about the others.
void LocalTestPage::refreshLive() {
    for (const auto& [label, text] : _live) {
        label->setText(text());
    }
}

// Adds one row of label, buttons and live widget, in that order. An empty label takes no space,
// and the live widget may be null.
void LocalTestPage::addRow(QVBoxLayout* column, const QString& label, const QList<Action>& actions, QWidget* live) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kRowSpacing);
    if (!label.isEmpty()) {
        auto* name = new QLabel(label);
        name->setFixedWidth(kLabelWidth);
        line->addWidget(name);
    }
    for (const Action& action : actions) {
        auto* button = new QPushButton(action.text);
        // As wide as its text: a row holds up to four.
        button->setMinimumWidth(0);
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(action.text) + kButtonPadding);
        // Recorded under the row's label, even an empty one, as button() searches for this pair.
        _buttons.append({label, button});
        // An action with a release part is a hold button: it starts on press and ends on release.
        // The others wait for the full click, so sliding off the button before letting go cancels
        // them.
        if (action.onRelease) {
            connect(button, &QPushButton::pressed, this, action.onTap);
            connect(button, &QPushButton::released, this, action.onRelease);
        } else {
            connect(button, &QPushButton::clicked, this, action.onTap);
        }
        line->addWidget(button);
    }
    // A text label shares the row's spare width. Other widgets keep their size and a stretch fills
    // the rest. The cast of a null pointer gives null, so rows without a live widget also end in
    // the stretch.
    if (qobject_cast<QLabel*>(live) != nullptr) {
        line->addWidget(live, 1);
    } else {
        if (live != nullptr) {
            line->addWidget(live);
        }
        line->addStretch(1);
    }
    column->addWidget(row);
}

QCoro::Task<void> LocalTestPage::recogniseFile() {
    const std::optional<SpeechServiceSettings> key = SpeechServiceSettingsExtension::read();
    if (!key) {
        Log::w(QStringLiteral("LocalTestPage: no speech service settings"));
        co_return;
    }
    // Copied before the first co_await, while the page surely exists; reading the member after a
    // suspension could already touch a destroyed page.
    const std::shared_ptr<bool> alive = _alive;
    BaiduSpeechAsrOptions options;
    options.fileName = QStringLiteral("assets/mocks/16k-0.pcm");
    // This task owns the client through its frame, apart from _speech, so the record and stop
    // buttons do not affect a file that is being recognised.
    auto client = std::make_shared<BaiduSpeechAsr>(*key, _recognised, options);
    // Nothing runs after a failed start: there is no result to wait for.
    const bool started = co_await client->startRecognition();
    const QString text = started ? co_await client->waitResult() : QString();
    if (*alive) {
        // A failed start and an empty result both show "[NA]".
        ToastUtils::success(text.isEmpty() ? QStringLiteral("[NA]") : text);
    }
}

void LocalTestPage::startRecording() {
    const std::optional<SpeechServiceSettings> key = SpeechServiceSettingsExtension::read();
    if (!key) {
        Log::w(QStringLiteral("LocalTestPage: no speech service settings"));
        return;
    }
    // The client is stored in the member before it starts, because stopRecording(), called by
    // another button or by the release, finds it there.
    _speech = std::make_shared<BaiduSpeechAsr>(*key, _recognised);
    startGuarded(_speech->startRecognition(), QStringLiteral("LocalTestPage speech"));
}

void LocalTestPage::stopRecording() {
    // Without a client there is nothing to stop. A stop before any start ends here, and so does a
    // second stop, since the first one has taken the client out of the member.
    if (!_speech) {
        return;
    }
    // The client lives until its recording has ended.
    run(QStringLiteral("stop"), [client = std::move(_speech)]() -> QCoro::Task<void> {
        co_await client->stopRecording();
    });
    _speech.reset();
}

// Shared end of the scroll and week pickers: the caller passes the picker's task and this
// coroutine awaits it, then stores, shows and announces the answer. The task is taken by value, so
// it lives in this frame until it has finished.
QCoro::Task<void> LocalTestPage::pickDate(QCoro::Task<std::optional<QDateTime>> picker) {
    const std::shared_ptr<bool> alive = _alive;
    const std::optional<QDateTime> answer = co_await std::move(picker);
    if (!*alive) {
        co_return;
    }
    // An empty answer is stored too: the date labels go blank, the toast has no text and the next
    // picker opens on the current time. The range dialog below differs, as it keeps the date when
    // nothing was submitted.
    _date = answer;
    refreshLive();
    ToastUtils::success(dateTimeText(answer));
}

void LocalTestPage::buildBody(QVBoxLayout* column) {
    // Both lists hold plain pointers to widgets of the body, so a new body starts with empty
    // lists. Otherwise refreshLive() and button() would still reach the widgets of the former one.
    _live.clear();
    _buttons.clear();
    column->setSpacing(kRowSpacing);
    // Added to the margins the column already has: with 0 on all sides the result is 16, 10, 16
    // and 20 for left, top, right and bottom.
    column->setContentsMargins(column->contentsMargins() + QMargins(kSideMargin, 10, kSideMargin, 20));

    addRow(column, QStringLiteral("Splash:"),
           {{S::current()->devOpen(), [] {
                 openNamed(QStringLiteral("/splash"), QVariantMap{{QStringLiteral("isDebug"), 1}});
             }}});

    auto* recognised = liveLabel([this] { return _recognised.value(); });
    // Recognition changes the text outside of any task of this page, so the label follows the
    // value's own signal. The page as receiver ends the connection when it is destroyed.
    connect(&_recognised, &RxBase::changed, this, [this] { refreshLive(); });
    addRow(
        column, S::current()->devSpeechRow(),
        {{S::current()->devSpeechFile(), [this] { run(QStringLiteral("file"), [this] { return recogniseFile(); }); }},
         {S::current()->devSpeechStart(), [this] { startRecording(); }},
         {S::current()->devSpeechStop(), [this] { stopRecording(); }},
         {S::current()->devSpeechHold(),
          [this] {
              // Press starts the recording and then opens the voice dialog; release hides the
              // dialog and ends the recording. The recorder is the one the start and stop buttons
              // use, so a stop tap works on the same _speech.
              startRecording();
              startGuarded(VoiceInputDialogUtil::showVoiceInputDialog(this, _recognised), QStringLiteral("voice"));
          },
          [this] {
              Log::d(QStringLiteral("离开了"));
              startGuarded(VoiceInputDialogUtil::hideVoiceInputDialog(this, _recognised), QStringLiteral("voice"));
              stopRecording();
          }}},
        recognised);

    addRow(column, S::current()->devTimeRow(), {},
           liveLabel([this] { return _time.toString(QStringLiteral("HH:mm")); }));

    // Opens the scroll picker with the given options. The buttons capture this lambda by value,
    // because the local is gone once buildBody() returns. _date is read at the tap, so the picker
    // opens on the latest choice, or on the current time when there is none.
    const auto oneTab = [this](bool showClear, DatePickerScrollOptions options) {
        run(QStringLiteral("date"), [this, showClear, options] {
            return pickDate(DateTimeDialogUtil::datePickerScrollBottom(_date.value_or(QDateTime::currentDateTime()),
                                                                       showClear, options));
        });
    };
    // Only the calendar's answer becomes the date; the other dialogs' answers are only shown.
    const auto rangeDialog = [this](DateRangePickerOptions options, bool setsDate) {
        // Everything the task needs after the dialog is captured by value; run() keeps these
        // copies until the task ends.
        run(QStringLiteral("range"), [this, options, setsDate]() -> QCoro::Task<void> {
            const std::shared_ptr<bool> alive = _alive;
            const auto answer =
                co_await DateTimeDialogUtil::dateRangePicker(_date.value_or(QDateTime::currentDateTime()), options);
            if (!*alive) {
                co_return;
            }
            // Closed without a choice: the date stays and the toast shows what the dialog answered.
            if (!setsDate || answer.operation != OperationEnum::submit || !answer.value) {
                ToastUtils::success(answer.toString());
                co_return;
            }
            // The dialog answers with a range even when a single day is asked for, so its start is
            // taken as the date.
            _date = answer.value->start();
            refreshLive();
            ToastUtils::success(dateTimeText(_date));
        });
    };
    DateRangePickerOptions single;
    single.rangeMode = false;
    // Copied after rangeMode was switched off, so this variant and the one with time also ask for
    // a single day. Changing that flag further down would not reach the copies.
    DateRangePickerOptions calendarOnly = single;
    calendarOnly.tabs = {DateSelectTab::calendar};
    DateRangePickerOptions withTime = single;
    withTime.showTime = true;
    addRow(column, S::current()->devDateRow(),
           {{S::current()->devDateTwo(), [oneTab] { oneTab(false, {}); }},
            {S::current()->devDateCalendar(), [rangeDialog, calendarOnly] { rangeDialog(calendarOnly, true); }},
            {S::current()->devDateCommon(), [rangeDialog, single] { rangeDialog(single, false); }},
            {S::current()->devDateTime(), [rangeDialog, withTime] { rangeDialog(withTime, false); }}},
           liveLabel([this] { return dateText(_date); }));

    addRow(column, S::current()->devRangeRow(),
           {{S::current()->devMethodOne(),
             [this] {
                 run(QStringLiteral("range"), [this]() -> QCoro::Task<void> {
                     const std::shared_ptr<bool> alive = _alive;
                     DateRangePickerOptions options;
                     // The dialog opens on the stored range: a missing start becomes the current
                     // time, a missing end an invalid date.
                     options.initEnd = _range[1].value_or(QDateTime());
                     const auto answer = co_await DateTimeDialogUtil::dateRangePicker(
                         _range[0].value_or(QDateTime::currentDateTime()), options);
                     if (!*alive) {
                         co_return;
                     }
                     const bool chosen = answer.operation == OperationEnum::submit && answer.value;
                     // Unlike the date row, anything but a submitted value clears both ends. Two
                     // elements are written in either case, which the reads of _range[0] and
                     // _range[1] rely on.
                     _range = {chosen ? answer.value->start() : std::nullopt, chosen ? answer.value->end() : std::nullopt};
                     refreshLive();
                     ToastUtils::success(rangeText(_range));
                 });
             }},
            {S::current()->devNoAlertTime(),
             [this] {
                 run(QStringLiteral("no alert"), [this]() -> QCoro::Task<void> {
                     const std::shared_ptr<bool> alive = _alive;
                     // Gives an empty text for a missing end, so the time picker is called with
                     // strings in every case.
                     const auto hourMinute = [](const std::optional<QDateTime>& date) {
                         return date ? date->toString(QStringLiteral("HH:mm")) : QString();
                     };
                     const QStringList answer =
                         co_await DateTimeDialogUtil::noAlertTimePicker(hourMinute(_range[1]), hourMinute(_range[0]));
                     if (*alive) {
                         ToastUtils::success(answer.join(QStringLiteral(" - ")));
                     }
                 });
             }}},
           liveLabel([this] { return rangeText(_range); }));

    // The icon demo answers nothing (its sheet logs what was picked): the toast after it shows the text
    // form of nothing.
    addRow(column, S::current()->devIconRow(),
           {{S::current()->devMethodOne(),
             [this] {
                 run(QStringLiteral("icons"), [this]() -> QCoro::Task<void> {
                     const std::shared_ptr<bool> alive = _alive;
                     co_await IconDialogUtil::showPickerIcons();
                     if (*alive) {
                         ToastUtils::success(QStringLiteral("null"));
                     }
                 });
             }},
            {S::current()->devMethodTwo(), [oneTab] { oneTab(false, {}); }}},
           liveLabel([this] { return dateText(_date); }));

    DatePickerScrollOptions dayWithTime;
    dayWithTime.showTime = true;
    addRow(column, S::current()->devDateTimeRow(),
           {{S::current()->devDateTwo(), [oneTab, dayWithTime] { oneTab(false, dayWithTime); }}},
           liveLabel([this] { return dateTimeText(_date); }));
    // The month and week rows write the same _date as the rows above, so one choice changes the
    // labels of all of them.
    DatePickerScrollOptions month;
    month.tab = DateSelectTab::monthPicker;
    addRow(column, S::current()->devMonthRow(),
           {{S::current()->devBottomSheet(), [oneTab, month] { oneTab(true, month); }}},
           liveLabel([this] { return dateTimeText(_date); }));
    addRow(column, S::current()->devWeekRow(),
           {{S::current()->devBottomSheet(),
             [this] {
                 // This lambda only returns the task of pickDate() and is no coroutine itself, so
                 // the _alive check is made there and not here.
                 run(QStringLiteral("week"), [this] {
                     return pickDate(DateTimeDialogUtil::weekPickerBottom(_date.value_or(QDateTime::currentDateTime())));
                 });
             }}},
           liveLabel([this] { return dateTimeText(_date); }));

    addRow(column, S::current()->devImageRow(),
           {{S::current()->devImage(), [] { startGuarded(pickAndShowImage(std::nullopt), QStringLiteral("image")); }},
            {S::current()->devImageSquare(), [] { startGuarded(pickAndShowImage(1.0), QStringLiteral("image")); }},
            {S::current()->devImageWide(), [] { startGuarded(pickAndShowImage(2.0), QStringLiteral("image")); }}},
           liveLabel([this] { return rangeText(_range); }));

    // Uses _holdText instead of _recognised, so trying the dialog leaves the speech row's text
    // alone, and these handlers start no recorder of the page.
    addRow(column, S::current()->devHoldRow(),
           {{S::current()->devHoldOpen(),
             [this] { startGuarded(VoiceInputDialogUtil::showVoiceInputDialog(this, _holdText), QStringLiteral("voice")); },
             [this] {
                 Log::d(QStringLiteral("离开了"));
                 startGuarded(VoiceInputDialogUtil::hideVoiceInputDialog(this, _holdText), QStringLiteral("voice"));
             }},
            {S::current()->devHoldClose(),
             [this] { startGuarded(VoiceInputDialogUtil::hideVoiceInputDialog(this, _holdText), QStringLiteral("voice")); }}});

    QStringList pictures;
    // Even positions get the first picture and odd ones the second, so the icon receives ten
    // pictures, five of each.
    for (int i = 0; i < 10; ++i) {
        pictures << (i % 2 == 0 ? QStringLiteral("assets/images/adult_icon.png") : QStringLiteral("assets/images/logo.png"));
    }
    addRow(column, S::current()->devGroupIcon(), {}, new ChatGroupIcon(pictures, 48));

    const QList<std::pair<QString, QString>> pages = {
        {S::current()->devScrollTest(), QStringLiteral("/setting/test_scroll_page")},
        {S::current()->devChargeDetail(), QStringLiteral("/chatroom/charge/detail")},
        {S::current()->devCategorySort(), QStringLiteral("/chatroom/settings/category_sort")},
        {S::current()->devLedgerSort(), QStringLiteral("/ledger/ledger_sort")}};
    for (const auto& page : pages) {
        // The route is copied into the lambda, since the list of pages ends with this function
        // while the button lives on.
        addRow(column, page.first, {{S::current()->devGoToPage(), [route = page.second] { openNamed(route, QVariant()); }}});
    }

    // No label here, so these buttons are found with an empty row name.
    addRow(column, QString(),
           {{QStringLiteral("showLogs"),
             [] {
                 startGuarded(showCenterDialog([](const DialogContext&) { return lastLogsView(); }), QStringLiteral("logs"));
             }},
            {QStringLiteral("clearLogs"), [] { Log::clearLogs(); }},
            {QStringLiteral("make Screen shots"),
             [this] {
                 // The maker copies the two pointers out of the context and does not capture the
                 // page, so it can run without it.
                 pushDeveloperPage(QStringLiteral("makeScreenShots"), [user = _context.user, shell = _context.shell] {
                     return new MakeScreenShots(user, shell);
                 });
             }}});
    addRow(column, QStringLiteral("chatRoom"),
           {{QStringLiteral("show"), [this] {
                 pushDeveloperPage(QStringLiteral("chatRoom"), [services = _context] { return new ChatRoomPage(services); });
             }}});

    auto* icons = new QWidget;
    auto* iconLine = new QHBoxLayout(icons);
    iconLine->setContentsMargins(0, 0, 0, 0);
    // Shows the same icon for no kind, for income and for expense, side by side for comparison.
    for (const std::optional<ChargeKind> kind : {std::optional<ChargeKind>(), std::optional(ChargeKind::income),
                                                 std::optional(ChargeKind::expense)}) {
        ChargeCategoryIconOptions options;
        options.chargeKind = kind;
        options.size = 40;
        iconLine->addWidget(buildChargeCategoryIcon(QStringLiteral("assets/charge_icons/food.png"), options));
    }
    iconLine->addStretch(1);
    // The turning outlines on a line of their own: beside the icons they would not fit a phone.
    auto* outlines = new QWidget;
    auto* outlineLine = new QHBoxLayout(outlines);
    outlineLine->setContentsMargins(0, 0, 0, 0);
    outlineLine->addWidget(new AnimationGradientRectangle(nullptr));
    outlineLine->addWidget(new AnimationGradientCircle(0, nullptr));
    outlineLine->addWidget(new AnimationGradientCircle(3, nullptr));
    outlineLine->addStretch(1);
    // addRow() takes a single live widget, so the icons, the outlines and the shimmering text are
    // stacked in one container first.
    auto* animations = new QWidget;
    auto* animationColumn = new QVBoxLayout(animations);
    animationColumn->setContentsMargins(0, 0, 0, 0);
    animationColumn->addWidget(icons);
    animationColumn->addWidget(outlines);
    // The left alignment keeps the text at its own width; without it the column would stretch the
    // cell over the whole line.
    animationColumn->addWidget(new HelloShimmer(QStringLiteral("Hello World")), 0, Qt::AlignLeft);
    addRow(column, QStringLiteral("chargeIcons"), {}, animations);

    // The supervisor itself: a forced connect keeps the ledgers and the event handler the chat gave
    // it, so the stream stays the application's own after these buttons.
    const auto supervisor = [stream = _context.stream] { return stream; };
    addRow(column, QStringLiteral("sse"),
           {{QStringLiteral(" connect "),
             [supervisor] {
                 // Tested at every tap: without a supervisor the three buttons do nothing.
                 if (const auto sse = supervisor()) {
                     startGuarded(sse->connect(true), QStringLiteral("SSEConnectionController.connect"));
                 }
             }},
            {QStringLiteral(" disconnect "),
             [supervisor] {
                 if (const auto sse = supervisor()) {
                     sse->disconnect();
                 }
             }},
            {QStringLiteral(" ping "), [supervisor] {
                 if (const auto sse = supervisor()) {
                     startGuarded(sse->ping(false), QStringLiteral("SSEConnectionController.ping"));
                 }
             }}});

    auto* green = new QLabel(S::current()->devAnimation());
    green->setAlignment(Qt::AlignCenter);
    green->setFixedHeight(40);
    WidgetStyle::setLook(green, {.text = QColor(Qt::white), .background = QColor::fromRgb(0x1BD689)});
    // Added straight to the column, as these two have neither a label nor buttons and should span
    // the full width.
    column->addWidget(green);
    column->addSpacing(20);
    column->addWidget(buildNetworkStatusWidget(NetworkStatus::failed));

    addRow(column, S::current()->devPushRow(),
           {{S::current()->devOpen(),
             [] { pushDeveloperPage(QStringLiteral("umengPush"), [] { return new UmengPush; }); }}});
    addRow(column, S::current()->devInvitationRow(),
           {{S::current()->devInvitationFetch(),
             [families = _context.families] {
                 // Needs no run(): answerInvitations() is an ordinary coroutine that has its
                 // argument in its own frame, and it uses no member of the page.
                 startGuarded(answerInvitations(families), QStringLiteral("invitations"));
             }}});

    addRow(column, S::current()->devBaiduMapRow(),
           {{S::current()->devOpenPage(),
             [] { pushDeveloperPage(QStringLiteral("baiduMapHome"), [] { return new BaiduMapHome; }); }}});

    addRow(column, S::current()->devRatesRow(),
           {{QStringLiteral("Get"),
             [common = _context.common] {
                 startGuarded(fetchRates(common), QStringLiteral("rates"));
             }},
            {QStringLiteral("Picker"),
             [] {
                 // The choice is only logged; it does not change _currency, which belongs to the
                 // dialog button of this row.
                 showCurrencyListBottomSheet({QStringLiteral("eur")}, [](const Currency& currency) {
                     Log::d(QStringLiteral("Select currency: ") + currency.name());
                 });
             }},
            {QStringLiteral("Page"),
             [] {
                 pushDeveloperPage(QStringLiteral("currencyExchangeRates"), [] {
                     CurrencyExchangeRatesPage::Options options;
                     options.base = QStringLiteral("CNY");
                     options.favourites = {QStringLiteral("CNY")};
                     options.searchShown = true;
                     options.showExchangeRate = true;
                     // The callback is empty on purpose of the call: a choice on this page has no
                     // effect here.
                     return new CurrencyExchangeRatesPage([](const Currency&) {}, options);
                 });
             }},
            {QStringLiteral("Dialog"),
             [this] {
                 run(QStringLiteral("currency"), [this]() -> QCoro::Task<void> {
                     const std::shared_ptr<bool> alive = _alive;
                     const auto answer = co_await showCurrencyExchangeRatesDialog(QStringLiteral("CNY"), _currency);
                     if (!*alive) {
                         co_return;
                     }
                     // The answer itself may be absent, so it is tested before its operation is
                     // read.
                     const bool submitted = answer && answer->operation == OperationEnum::submit;
                     // A dialog that was not submitted passes an absent value, which
                     // nextCurrency() turns into the current currency, so _currency is never
                     // emptied by closing the dialog.
                     _currency = nextCurrency(_currency, submitted ? answer->value : std::nullopt);
                     Log::d(QStringLiteral("LocalTestPage currency: ") + (answer ? answer->toString() : QStringLiteral("null")));
                 });
             }}});
    addRow(column, QStringLiteral("timezone"),
           {{QStringLiteral("Dialog"),
             [this] {
                 run(QStringLiteral("time zone"), [this]() -> QCoro::Task<void> {
                     const std::shared_ptr<bool> alive = _alive;
                     // The dialog opens on the zone chosen last. Only a submitted answer replaces
                     // it; closing the dialog keeps it for the next time.
                     const auto answer = co_await showTimeZoneSelectDialog(_timeZone);
                     if (!*alive) {
                         co_return;
                     }
                     Log::d(QStringLiteral("LocalTestPage time zone: ") + (answer ? answer->toString() : QStringLiteral("null")));
                     if (answer && answer->operation == OperationEnum::submit) {
                         _timeZone = answer->value;
                     }
                 });
             }}});
    addRow(column, QStringLiteral("PrivacyScreen"),
           {{QStringLiteral("goto"), [] { pushDeveloperPage(QStringLiteral("privacyScreen"), [] { return new PrivacyScreenPage; }); }}});
    addRow(column, S::current()->devWeatherRow(),
           {{QStringLiteral("get"), [common = _context.common] {
                // The task delivers nothing to this button. New weather appears because
                // weatherView(), added just below, listens to the controller's lastWeather().
                startGuarded(fetchWeatherHere(common), QStringLiteral("LocalTestPage weather"));
            }}});
    column->addWidget(weatherView());
    // Takes the spare height, so the rows are not spread apart on a tall window.
    column->addStretch(1);
}

QCoro::Task<void> LocalTestPage::fetchWeatherHere(CommonController* common) {
    // A failed start is only logged, and the wait for a result follows all the same; what decides
    // is whether a position arrives.
    logFailure(co_await BaiduLocationUtil::startLocation(), QStringLiteral("starting the location"));
    // Without a position (the desktop has none) the weather is not asked for.
    const std::optional<LocationResult> here = co_await BaiduLocationUtil::waitResult();
    // Both coordinates are needed for the request, so a result without one of them ends the task
    // like no result at all.
    if (!here || !here->latitude() || !here->longitude()) {
        co_return;
    }
    if (common != nullptr) {
        // Passes the outcome to the error report only; the weather itself is read from the
        // controller elsewhere.
        ErrorReport::show(co_await common->getWeather(here->latitude(), here->longitude()));
    }
}

// Goes through the waiting invitations in three steps: fetch them, ask the user, send the answers.
// Without a controller nothing happens, and each step can end the task before the next one.
QCoro::Task<void> LocalTestPage::answerInvitations(FamilyController* family) {
    if (family != nullptr) {
        const FamilyResult<QList<FamilyResponseMemberInvitingMessage>> waiting = co_await family->myInvitingMessages();
        // The order matters: the list may be read only after show() has answered false, as a
        // failed result holds no list. With no invitations the user is not bothered with a dialog.
        if (ErrorReport::show(waiting) || waiting->isEmpty()) {
            co_return;
        }
        const std::optional<InvitationAnswers> answers = co_await PageDialogs::askInvitations(*waiting);
        // No answers means the dialog was left undecided, so nothing is sent.
        if (!answers) {
            co_return;
        }
        const FamilyInvitationAnswers answered = co_await LoadingIndicator::during(family->processMyInvitingMessage(*answers));
        // The answers are processed together but may be refused one by one, so each refusal is
        // reported on its own.
        for (const Failure<FamilyError>& refused : answered.refused) {
            ErrorReport::show(refused);
        }
    }
}

QCoro::Task<void> LocalTestPage::fetchRates(CommonController* common) {
    if (common != nullptr) {
        // Nobody on this page uses the loaded rates directly; only the outcome goes to the error
        // report.
        ErrorReport::show(co_await common->loadExchangeRates(true));
    }
}

// Shows the controller's last weather as a widget and as text, and rebuilds both whenever it
// changes. Without a controller the view stays empty, but it is still returned, so the caller can
// add it without a check.
QWidget* LocalTestPage::weatherView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("weatherView"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    CommonController* common = _context.common;
    if (common == nullptr) {
        return view;
    }
    // The user controller is held through a QPointer, which turns null when that object is
    // destroyed; later refills then count as not being an administrator.
    const auto fill = [column, common, user = QPointer<UserController>(_context.user)] {
        // takeAt() gives null once the layout is empty, which ends the loop. A layout item does
        // not own its widget, so both are deleted, the widget first because it is reached through
        // the item.
        while (QLayoutItem* item = column->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const std::optional<CommonResponseWeather>& weather = common->lastWeather().value();
        column->addWidget(new WeatherWidget(weather, WeatherWidget::developerMode(user && user->isSuperAdministrator())));
        // Keeps the first lines only: a text of 35 lines is cut to 20, a shorter one stays whole.
        // Without weather the label is empty.
        auto* text = new QLabel(weather ? weather->toString().split(QLatin1Char('\n')).mid(0, kWeatherTextLines).join(QLatin1Char('\n'))
                                        : QString());
        text->setObjectName(QStringLiteral("weatherText"));
        text->setWordWrap(true);
        column->addWidget(text);
    };
    // Called once by hand, since the signal reports only later changes and weather fetched earlier
    // would not show.
    fill();
    // The view is the connection's context: when it is destroyed the connection ends, so the
    // lambda cannot run with a column that no longer exists.
    connect(&common->lastWeather(), &RxBase::changed, view, fill);
    return view;
}
