/*
 * Lays a ledger's range out as one tall scrolling widget and turns it into a PNG, or has its
 * charges written as CSV. The constructor looks up the room, sets up a ChargeOverviewController,
 * builds the widgets and then starts the load; for an unknown ledger it stops early and leaves the
 * controller and widget pointers null, which later methods must allow for. Changes in the
 * controller lead to _refresh, which refills name, filter line and rows. Both exports are
 * coroutines that first wait for what they lack, and the picture is drawn from the live widgets,
 * not from the data.
 */
#include "app/page/chat_statistics/export/chatroom_export_items_page.h"

#include "app/page/chat_statistics/charts/chat_room_statistics_charts.h"

#include "app/core/controller/family_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_statistics/controller/charge_overview_controller.h"
#include "app/page/chat_statistics/export/export_charge_rows.h"
#include "app/page/widgets/fitted_name_label.h"
#include "common/ui/views/flow_layout.h"
#include "app/page/chat_statistics/screen/statistics_header.h"
#include "app/page/chat_statistics/screen/statistics_page_frame.h"
#include "app/page/chat_statistics/tables/charge_overview_csv.h"
#include "app/utils/mail/mail_util.h"
#include "app/page/widgets/member_icon_view.h"
#include "common/ui/device_preview/device_preview_util.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/router/route_params.h"
#include "common/ui/tablet/padding_widget.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/kit_switch.h"
#include "common/utils/theme/material_swatch.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/logger/log.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/media/image_util.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <fmt/printf.h>

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The label comes back without a parent, so the caller has to put it into a layout, which then
// owns it through its widget.
QLabel* exportLabel(const QString& text, int pixels, const QColor& colour, bool bold = false) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// A 40 px button framed by a thin rounded border, with its caption below; the page gives it 30 % of
// its working width.
QWidget* exportAction(const QString& text, QWidget* below, std::function<void()> onTap, const AppThemeExtension& ext) {
    // Like the labels, the column has no parent until the caller adds it to a layout; `below`
    // becomes its child.
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* button = new QPushButton(text);
    button->setFixedHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    WidgetStyle::setLook(button, {.text = ext.black06,
                                  .background = QColor(Qt::transparent),
                                  .border = ext.grayC7,
                                  .radius = 6,
                                  .fontPixelSize = 15,
                                  .padding = QMargins(12, 0, 12, 0)});
    // The column is the connection's context, so the callback cannot fire once the column is gone.
    QObject::connect(button, &QPushButton::clicked, column, std::move(onTap));
    layout->addWidget(button);
    // A fixed caption height keeps the two actions level whether the caption is a switch or a
    // text: 40 + 4 + 24 = 68 px each.
    below->setFixedHeight(24);
    layout->addWidget(below, 0, Qt::AlignHCenter);
    return column;
}

// Reads the page's arguments from the current route. What is absent or of the wrong kind stays an
// empty optional, so the controller can tell "not given" from a value.
ChatroomExportItemsPage::Args exportRouteArgs() {
    ChatroomExportItemsPage::Args args;
    args.familyId = routeIntParam(QStringLiteral("familyId"));
    const QVariant rangeType = getArguments(QStringLiteral("rangeType"));
    // A variant that already holds the enum is taken as it is; anything else, an absent argument
    // included, goes through enumParse.
    if (rangeType.metaType() == QMetaType::fromType<StatisticsRangeType>()) {
        args.rangeType = rangeType.value<StatisticsRangeType>();
    } else {
        args.rangeType = enumParse<StatisticsRangeType>(rangeType);
    }
    if (const QVariant range = getArguments(QStringLiteral("dateRange")); range.canConvert<QString>() && !range.isNull()) {
        args.dateRange = range.toString();
    }
    if (const QVariant date = getArguments(QStringLiteral("currentDate")); date.canConvert<QDateTime>() && !date.isNull()) {
        // A string counts as convertible to a date even when it does not parse, so the result is
        // checked too before it is stored.
        if (const QDateTime value = date.toDateTime(); value.isValid()) {
            args.currentDate = value;
        }
    }
    // The filter is accepted in its exact type alone; there is no text form to fall back on here.
    if (const QVariant filter = getArguments(QStringLiteral("filter"));
        filter.metaType() == QMetaType::fromType<StatisticsFilterData>()) {
        args.filter = filter.value<StatisticsFilterData>();
    }
    return args;
}

}  // namespace

// The route is read once, at construction; afterwards the page works from its own copy in _args.
ChatroomExportItemsPage::ChatroomExportItemsPage(FamilyController* families, ChatController* chat, QWidget* parent)
    : ChatroomExportItemsPage(families, chat, exportRouteArgs(), parent) {}

ChatroomExportItemsPage::ChatroomExportItemsPage(FamilyController* families, ChatController* chat, Args args,
                                                 QWidget* parent)
    : QWidget(parent), _args(std::move(args)) {
    // A null `families` is allowed and ends in the same view as a ledger that is not found.
    std::shared_ptr<ChatRoom> room =
        families != nullptr ? listedOnly(families->roomDirectory().find(_args.familyId)) : nullptr;
    // After this return _controller, _name, _pictureArea and _charts stay null and the name and
    // button lists empty. The destructor, resizeEvent and the public actions still run on such a
    // page, hence their null tests.
    if (room == nullptr) {
        fillUnknownLedgerView(this, S::of(this)->exportCharges());
        return;
    }
    // 366 days let a leap year through whole, and descSorted off gives the rows oldest first.
    ChargeOverviewController::Options options;
    options.pageSize = 100000;
    options.maxRangeDays = 366;
    options.descSorted = false;
    options.statisticsRangeTypes = {StatisticsRangeType::week, StatisticsRangeType::month, StatisticsRangeType::year,
                                    StatisticsRangeType::custom};
    // The callback runs the controller's change first and refreshes after it. The pointer is
    // tested after fn(), so a page destroyed in the course of fn() is not touched. A call that
    // comes before _build is harmless as well: _refresh returns while _name is null.
    QPointer<ChatroomExportItemsPage> self(this);
    _controller = std::make_unique<ChargeOverviewController>(
        families, chat, _args.familyId, std::move(room),
        [self](const std::function<void()>& fn) {
            fn();
            if (self) {
                self->_refresh();
            }
        },
        options);
    // Has to come before _build, which reads the range type and the charts from the controller.
    _controller->initParams(_args.currentDate, _args.dateRange, _args.rangeType, _args.filter);
    tellFailedTotals(this, _controller.get());
    _build();
    connect(_controller.get(), &ChargeOverviewController::operationStream, this, [this] { _refresh(); });
    connect(&_controller->filter, &RxBase::changed, this, [this] { _refresh(); });
    // Started last: a coroutine runs at once up to its first suspension, so the widgets and
    // connections must already be in place.
    startGuarded(_load(), QStringLiteral("export open"));
}

QCoro::Task<void> ChatroomExportItemsPage::_load() {
    // The whole range at once: the totals, the charts and every page of charges.
    const LifeToken life = _life.token();
    // The code after each wait uses _controller and the widgets, so the waits go through the
    // page's life token.
    co_await life.guard(_controller->loadRemote(true));
    // The page shows the charges that did load and tells nothing on opening: the CSV export tries
    // the rest again and warns of what still lacks when the user asks for it.
    logFailure(co_await life.guard(_controller->loadRemainingPages()), QStringLiteral("export open: the whole range"));
    _refresh();
}

// onClose runs while the page's members are still whole. The child widgets are deleted later, by
// QWidget's destructor, when _controller has already been released; header, rows and charts were
// handed its raw pointer, so their destructors must not use it.
ChatroomExportItemsPage::~ChatroomExportItemsPage() {
    if (_controller) {
        _controller->onClose();
    }
}

// Builds two parts: the stage, with the scrolled picture and the app bar over it, and below it the
// strip of actions, which stays out of the saved picture because it is no child of _pictureArea.
// Needs a controller with its parameters set, and is called once.
void ChatroomExportItemsPage::_build() {
    const AppThemeExtension& ext = getAppThemeExt(this);
    const auto texts = S::of(this);
    QVBoxLayout* column = statisticsPageColumn(this);
    // The picture runs behind the transparent app bar: its first 56 px are the space under the bar.
    auto* stage = new QWidget(this);
    auto* stageGrid = new QGridLayout(stage);
    stageGrid->setContentsMargins(0, 0, 0, 0);
    column->addWidget(stage, 1);
    auto* appBar = new AppBarNormal(texts->exportCharges(), {.backgroundColor = QColor(Qt::transparent)}, stage);
    appBar->setObjectName(QStringLiteral("exportAppBar"));

    // Under the page from the start: the header in it reads the page's catalogue whenever it refreshes.
    _pictureArea = new QWidget(this);
    _pictureArea->setObjectName(QStringLiteral("exportPicture"));
    _pictureArea->setAutoFillBackground(true);
    _pictureArea->setPalette(palette());
    auto* picture = new QVBoxLayout(_pictureArea);
    picture->setContentsMargins(0, 0, 0, 0);
    picture->setSpacing(0);
    auto* underBar = new QWidget;
    underBar->setFixedHeight(AppBarNormal::kHeight);
    picture->addWidget(underBar);
    // Empty for now; the _refresh at the end of _build puts the name in.
    _name = exportLabel(QString(), 28, ext.black06, true);
    _name->setAlignment(Qt::AlignCenter);
    picture->addWidget(_name);
    _members = new QWidget;
    // Each chip ends in its own 12 px; the lines stand 6 px apart.
    auto* flow = new FlowLayout({.betweenLines = 6}, _members);
    flow->setContentsMargins(36, 24, 36, 24);
    // The chips are made once from the members known at this moment; _refresh does not rebuild
    // them.
    for (const FamilyResponseMember& member : _controller->familyMembers) {
        auto* chip = new QWidget;
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(getIconWidget(member, std::nullopt, 24));
        // A member without a name is shown by the member id.
        auto* name = new FittedNameLabel(member.name().value_or(QString::number(member.memId())), ext.black06);
        name->setObjectName(QStringLiteral("exportMemberName"));
        // Kept so that _fitMemberNames can cap the width whenever the page is resized.
        _memberNames.push_back(name);
        row->addWidget(name);
        row->addSpacing(12);
        flow->addWidget(chip);
    }
    picture->addWidget(_members);
    StatisticsHeader::Options headerOptions;
    headerOptions.showBalance = false;
    _header = new StatisticsHeader(_controller.get(), headerOptions, this);
    picture->addWidget(_header);

    auto* notes = new QWidget;
    auto* notesColumn = new QVBoxLayout(notes);
    notesColumn->setContentsMargins(16, 4, 16, 8);
    notesColumn->setSpacing(8);
    auto* yearNote = exportLabel(S::current()->exportYearNote(), 11, ext.gray99);
    yearNote->setAlignment(Qt::AlignRight);
    notesColumn->addWidget(yearNote);
    // A widget of its own, so that _refresh can hide the caption and the summary together.
    _filterRow = new QWidget;
    auto* filterLine = new QHBoxLayout(_filterRow);
    filterLine->setContentsMargins(0, 0, 0, 0);
    filterLine->addWidget(exportLabel(S::current()->exportFilterLabel(), 13, ext.black06), 0, Qt::AlignTop);
    _filterText = exportLabel(QString(), 13, ext.black06);
    _filterText->setWordWrap(true);
    filterLine->addWidget(_filterText, 1);
    notesColumn->addWidget(_filterRow);
    picture->addWidget(notes);

    // The charts, when switched on: laid out whole (the page scrolls), taps open nothing.
    ChargeOverviewController* overview = _controller.get();
    _charts = new ChatRoomStatisticsCharts(
        ChatRoomStatisticsCharts::Args{_controller->chatRoom, [overview] { return overview->rangeType(); }, {}, false});
    _charts->setObjectName(QStringLiteral("exportCharts"));
    connect(&_controller->charts, &RxBase::changed, _charts, [this, overview] { _charts->setCharts(overview->charts()); });
    // The connection brings later changes only; this hands over what the controller holds now.
    _charts->setCharts(_controller->charts());
    _charts->setVisible(_showCharts);
    picture->addWidget(_charts);
    _chartsGap = new QWidget;
    _chartsGap->setFixedHeight(16);
    _chartsGap->setVisible(_showCharts);
    picture->addWidget(_chartsGap);

    _rows = new ExportChargeRows(_controller.get());
    picture->addWidget(_rows);
    // Takes up the spare height when the content is shorter than the viewport, so the parts above
    // keep their own heights.
    picture->addStretch(1);
    // The screen's bottom inset below the picture (none on the desktop).
    picture->addWidget(bottomPaddingWidget(this));

    _scroll = new QScrollArea(stage);
    _scroll->setFrameShape(QFrame::NoFrame);
    // The area follows the viewport's width and grows downwards as its content needs, so the saved
    // picture is as wide as the page shows it.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidget(_pictureArea);
    stageGrid->addWidget(_scroll, 0, 0);
    // Same grid cell as the scroll area, so the bar lies over it; raise() keeps it on top.
    stageGrid->addWidget(appBar, 0, 0, Qt::AlignTop);
    appBar->raise();

    auto* bottom = new QWidget(this);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(12, 12, 12, 6 + int(DevicePreviewUtil::bottomPanelOffset(this)));
    auto* switchRow = new QWidget;
    auto* switchLine = new QHBoxLayout(switchRow);
    switchLine->setContentsMargins(0, 0, 0, 0);
    switchLine->setSpacing(6);
    auto* chartSwitch = new KitSwitch;
    chartSwitch->setObjectName(QStringLiteral("exportChartSwitch"));
    // Light blue when on, whatever the theme's colour.
    chartSwitch->setActiveColor(materialSwatch(QStringLiteral("lightBlue")).primary());
    _chartSwitch = chartSwitch;
    // Tapping the switch and calling setShowCharts from code meet in the same method, which keeps
    // switch and charts in step.
    connect(_chartSwitch, &QAbstractButton::toggled, this, [this](bool on) { setShowCharts(on); });
    switchLine->addWidget(_chartSwitch);
    switchLine->addWidget(exportLabel(texts->showStatisticsChart(), 12, ext.black06));
    bottomRow->addStretch(1);
    QWidget* savePicture = exportAction(S::current()->exportSavePicture(), switchRow,
                                        [this] { startGuarded(_life.guard(doSavePicture()), QStringLiteral("export picture")); },
                                        ext);
    // The button is fetched out of its column because _fitMemberNames sets the width on the button
    // itself.
    _actionButtons.push_back(savePicture->findChild<QPushButton*>());
    bottomRow->addWidget(savePicture);
    // Elsewhere the file export is left out. The stretches then centre the single action; with two
    // actions, three equal stretches space them.
    if (PlatformUtil::isNativeMobile() || PlatformUtil::isDesktop()) {
        auto* caption = exportLabel(MailUtil::mailComplexSupported() ? texts->exportEmailDesc() : texts->exportCSVDesc(), 12,
                                    ext.gray99);
        bottomRow->addStretch(1);
        const auto submit = [this] {
            // The export tells its own success or failure; here a failure is only logged.
            startGuarded(loggedFailure(_life.guard(doSubmit()), QStringLiteral("export csv")), QStringLiteral("export csv"));
        };
        QWidget* exportFile = exportAction(texts->exportAccountFile(), caption, submit, ext);
        _actionButtons.push_back(exportFile->findChild<QPushButton*>());
        bottomRow->addWidget(exportFile);
    }
    bottomRow->addStretch(1);
    column->addWidget(bottom);
    // First fill of name, filter line and rows; nothing has been shown in them before this.
    _refresh();
}

// The name and button widths are shares of the page's width, so they are worked out again here.
void ChatroomExportItemsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _fitMemberNames();
}

void ChatroomExportItemsPage::_fitMemberNames() {
    // At most a third of the working width, and what a chip's line leaves after the icon and gaps.
    const int screen = window() != nullptr ? window()->width() : width();
    const int working = std::min(screen, width());
    // The 36 is the side margin given to the member flow in _build; the two have to change
    // together.
    const int line = working - 2 * 36;
    // At 390 px the line is 318, and the smaller of 130 and 274 gives 130. The second bound
    // decides on very narrow pages: at 150 px it is 34 against 50. Below 116 px it turns negative,
    // and the outer max keeps the width at 0.
    const int most = std::max(0, std::min(working / 3, line - 44));
    for (FittedNameLabel* name : _memberNames) {
        name->fitWithin(most);
    }
    for (QPushButton* button : _actionButtons) {
        // Multiplied before dividing, since 3 / 10 is 0 in whole numbers: 390 px gives 117.
        button->setFixedWidth(working * 3 / 10);
    }
}

void ChatroomExportItemsPage::_refresh() {
    // True before _build has run and on an unknown ledger's page, where _controller is null as
    // well.
    if (_name == nullptr) {
        return;
    }
    _name->setText(_controller->familyName());
    const auto& filter = _controller->filter();
    // Any filter the page was handed shows its row, one that sets nothing with an empty summary.
    const bool filtered = filter.has_value();
    _filterRow->setVisible(filtered);
    if (filtered) {
        const auto& room = _controller->chatRoom;
        // Without a room there is no member list to pass, so the summary gets an empty optional
        // instead.
        _filterText->setText(StatisticsFilterDataExtension::toText(
            *filter, room.get(), room ? std::optional<QList<ChatMember>>(room->chatMembers()) : std::nullopt));
    }
    _rows->reload();
}

// Can be called at any time; on a page without widgets it just records the state.
void ChatroomExportItemsPage::setShowCharts(bool on) {
    _showCharts = on;
    if (_charts != nullptr) {
        _charts->setVisible(on);
        _chartsGap->setVisible(on);
    }
    // setChecked emits toggled, which calls this method again with the same value. On that second
    // pass the switch already matches, so the calls end there. After a tap the switch matches from
    // the start.
    if (_chartSwitch != nullptr && _chartSwitch->isChecked() != on) {
        _chartSwitch->setChecked(on);
    }
}

QString ChatroomExportItemsPage::incompleteText(const ListShortfall& shortfall) {
    const QString total = shortfall.total ? QString::number(*shortfall.total) : QStringLiteral("?");
    // The translated text needs two string placeholders, the total first and the loaded count
    // second, as both numbers are passed as strings. A total of 1200 with 800 loaded passes
    // "1200", then "800".
    return QString::fromStdString(fmt::sprintf(S::current()->exportIncomplete().toStdString(), total.toStdString(),
                                               QString::number(shortfall.loaded).toStdString()));
}

QCoro::Task<Expected<Done, CsvExportError>> ChatroomExportItemsPage::doSubmit() {
    if (!_controller) {
        // An unknown ledger's page offers no export: nothing is asked, as when no place is given.
        co_return Expected<Done, CsvExportError>::failure(CsvExportError::cancelled);
    }
    const LifeToken life = _life.token();
    // Fixed before the first wait: flipping the switch during the load must not make the export
    // ask for chart tables that the load left out.
    const bool withCharts = _showCharts;
    const ListLoadResult whole = co_await life.guard(_controller->loadForExport(withCharts));
    _refresh();  // the picture shows what the file will hold
    // A shortfall warns but does not stop the export below.
    if (logFailure(whole, QStringLiteral("export csv: the whole range"))) {
        ToastUtils::waring(incompleteText(whole.error()));
    }
    co_return co_await life.guard(_controller->exportCsv(withCharts));
}

// Whatever is neither Android nor iOS counts as desktop; exportPictureScale takes the answer into
// account.
ExportPicturePlatform ChatroomExportItemsPage::platform() {
    return PlatformUtil::isAndroid() ? ExportPicturePlatform::android
           : PlatformUtil::isIOS()   ? ExportPicturePlatform::ios
                                     : ExportPicturePlatform::desktop;
}

// Needs a built page, as _pictureArea is used untested. The ratio scales both sides: an area of
// 400 x 3000 at 2 becomes 800 x 6000 pixels, about 19 MB at four bytes each.
QImage ChatroomExportItemsPage::renderPicture(double ratio) const {
    const QSize size = _pictureArea->size();
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // An empty size or a failed allocation gives a null image, on which no painter could be
    // opened; the caller tells the user.
    if (image.isNull()) {
        return image;
    }
    // Set before the painter is opened, so that it draws in the widget's own units while the image
    // holds `ratio` times the pixels.
    image.setDevicePixelRatio(ratio);
    // A new QImage starts with undefined pixels, so it is filled before anything is drawn on it.
    image.fill(getAppThemeExt(_pictureArea).white);
    QPainter painter(&image);
    // The whole area, the parts scrolled out of view included.
    _pictureArea->render(&painter, QPoint(), QRegion(QRect(QPoint(), size)), QWidget::DrawChildren);
    return image;
}

QCoro::Task<bool> ChatroomExportItemsPage::doSavePicture() {
    // Covers an unknown ledger's page, which has no area, and an area not laid out yet, whose
    // image would be null.
    if (_pictureArea == nullptr || _pictureArea->size().isEmpty()) {
        ToastUtils::toast(S::current()->exportNoRendering());
        co_return false;
    }
    const double device = devicePixelRatioF();
    // Worked out before any rendering, so the user is asked before memory is spent on a large
    // image.
    const ExportPictureScale scale = exportPictureScale(QSizeF(_pictureArea->size()), device, platform());
    if (scale.overLimit) {
        const LifeToken life = _life.token();
        const bool goOn = co_await life.guard(ShowDialog::showWarningDialog());
        // Declining ends quietly with false; no message follows.
        if (!goOn) {
            co_return false;
        }
    }
    // Rows scrolled out of view have not asked for their category icons and member pictures yet.
    if (_rows != nullptr) {
        // Rendering draws the widgets as they stand, so the pictures have to be there before
        // renderPicture is called.
        co_await _life.guard(_rows->loadAllPictures());
    }
    const QImage image = renderPicture(scale.ratio);
    if (image.isNull()) {
        Log::e(QStringLiteral("doSavePicture: no image of %1 x %2 at %3")
                   .arg(_pictureArea->width())
                   .arg(_pictureArea->height())
                   .arg(scale.ratio));
        ToastUtils::error(S::current()->exportPictureFailed());
        co_return false;
    }
    // Serves just to build the file name, so name, range and filter are filled in and no charges.
    ChargeOverviewCsv::Source source;
    source.familyName = _controller->familyName();
    source.rangeText = _controller->dateRange();
    if (const auto& filter = _controller->filter()) {
        source.filterText = StatisticsFilterDataExtension::toText(*filter, _controller->chatRoom.get());
    }
    const QString name = ChargeOverviewCsv::subjectFileName(source) + QStringLiteral(".png");
    // Nothing after this wait touches the page, only locals and static calls. When saving fails,
    // this method shows no message and answers false.
    const bool saved = co_await ImageUtil::saveRenderedImage(image, name);
    if (saved) {
        ToastUtils::toast(S::current()->exportPictureSaved());
    }
    co_return saved;
}
