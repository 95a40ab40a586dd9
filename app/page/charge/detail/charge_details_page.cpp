/*
 * Shows one charge as a card of rows with its change history beneath, and lets the user reload,
 * edit or delete it. The constructor first settles message, ledger, room and server id in
 * _resolve, builds the fixed frame, and leaves card and history to _rebuild, which runs again
 * after a theme change or a successful loadRemote. Work that waits runs as coroutines tied to
 * _life, because the page may be gone when an answer comes. Edit and delete exclude each other
 * through _busy, and a load counter lets the latest of overlapping loads win.
 */
#include "app/page/charge/detail/charge_details_page.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "app/core/room/chat_room.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/charge/change_log/charge_change_log_view.h"
#include "app/page/charge/delete/charge_delete_dialog.h"
#include "app/page/charge/editor/charge_editor_sheets.h"
#include "app/page/charge/detail/charge_detail_rules.h"
#include "app/page/charge/detail/charge_detail_views.h"
#include "app/page/chat_statistics/controller/statistics_sheets.h"
#include "app/page/widgets/network_status_views.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/refresh_page/pull_to_refresh.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/router/route_params.h"
#include "common/ui/style/key_place.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/tablet/padding_widget.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/elided_label.h"
#include "common/utils/convert/value_convert.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One half of the Edit/Delete bar: a tinted 15 x 15 icon and a word (the whole half is tapped).
class DetailBarHalf : public QWidget {
public:
    DetailBarHalf(const QString& icon, const QString& text, const QColor& colour, QWidget* parent = nullptr)
        : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addStretch(1);
        UrlImageOptions options;
        options.url = icon;
        options.width = 15;
        options.height = 15;
        options.color = colour;
        auto* image = new UrlImage(options, this);
        image->setFixedSize(15, 15);
        row->addWidget(image);
        auto* label = new QLabel(text, this);
        QFont font = label->font();
        font.setPixelSize(15);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
        row->addWidget(label);
        row->addStretch(1);
    }
};

// The Edit/Delete bar: its top border is half a pixel, painted over the bar's own first row.
class DetailActionBar : public QWidget {
public:
    DetailActionBar(QColor border, QWidget* parent) : QWidget(parent), _border(std::move(border)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // With antialiasing a height below one pixel is blended into the first row by its share;
        // without it the line would come out as a whole row or none.
        painter.fillRect(QRectF(0, 0, width(), ChargeDetailsPage::kBarBorder), _border);
    }

private:
    QColor _border;
};

// Reads a row's value back as text: a label gives its own, another widget the texts of the labels
// inside it, at any depth, joined by spaces, or an empty string when it holds none.
QString detailLabelText(const QWidget* value) {
    if (const auto* label = qobject_cast<const QLabel*>(value)) {
        return label->text();
    }
    QStringList texts;
    for (const QLabel* label : value->findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts.join(QLatin1Char(' '));
}

// Marks the page busy while one of its operations runs (its buttons take no second tap meanwhile);
// the mark goes with the operation, while the page lives.
class DetailBusyMark {
public:
    // Calls setBusy at once, so the page must exist here; the token guards just the later call in
    // the destructor.
    DetailBusyMark(std::function<void(bool)> setBusy, LifeToken alive)
        : _setBusy(std::move(setBusy)), _alive(std::move(alive)) {
        _setBusy(true);
    }
    // Runs on each way out of the operation, exceptions included. The coroutine may end after the
    // page is deleted, and _setBusy would then reach into a dead object.
    ~DetailBusyMark() {
        if (_alive) {
            _setBusy(false);
        }
    }
    DetailBusyMark(const DetailBusyMark&) = delete;
    DetailBusyMark& operator=(const DetailBusyMark&) = delete;

private:
    std::function<void(bool)> _setBusy;
    LifeToken _alive;
};

ChargeDetailsPage::Loader defaultDetailLoader(ChatController* chat) {
    // chat lives in the closure and not in the coroutine's frame; it is read before the co_await
    // suspends, and code added after that point could not count on the closure still being there.
    return [chat](QString dbId) -> QCoro::Task<ChargeDetailsPage::Loaded> {
        if (chat == nullptr) {
            co_return ChargeDetailsPage::Loaded::failure(ChatLoadError::requestFailed);
        }
        co_return co_await chat->getChargeDetail(std::move(dbId));
    };
}

// The ledger's charge list filtered: the statistics list sheet with exactly the charges of the filter.
void openStatisticsWithFilter(qint64 familyId, const QDateTime& currentDate, const StatisticsFilterData& filter) {
    StatisticsSheets* sheets = StatisticsSheets::current();
    if (sheets == nullptr) {
        return;
    }
    StatisticsListSheetRequest request;
    request.familyId = familyId;
    request.currentDate = currentDate;
    request.filter = filter;
    startGuarded(sheets->showChargeListDialog(std::move(request)), QStringLiteral("charge detail filter"));
}

}  // namespace

ChargeDetailsPage::ChargeDetailsPage(ChatController* chat, UserController* user, std::optional<ChatMessageItem> message,
                                     std::optional<bool> canGoFilter, std::shared_ptr<const ChatRoomInfo> room,
                                     QWidget* parent)
    : QWidget(parent), _chat(chat), _user(user), _loader(defaultDetailLoader(chat)), _openFilteredList(openStatisticsWithFilter) {
    setObjectName(QStringLiteral("chargeDetailsPage"));
    // Must come first: it sets _sheet, which decides on the close button below, and the message,
    // room and id that _rebuild and the first load use.
    _resolve(std::move(message), canGoFilter, std::move(room));

    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* inner = new QWidget;
    auto* root = new QVBoxLayout(inner);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* title = new QWidget;
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    titleRow->addStretch(1);
    titleRow->addWidget(buildRefreshResultIcon(_status, ext.gray99));
    titleRow->addSpacing(5);
    // One line, cut with an ellipsis in a bar too narrow for it.
    auto* titleText = new ElidedLabel(S::current()->detailTitle(), 1, title);
    titleText->setObjectName(QStringLiteral("detailTitle"));
    ext.f_17_black11().applyTo(titleText);
    titleRow->addWidget(titleText, 0);
    titleRow->addSpacing(70);
    titleRow->addStretch(1);
    AppBarNormal::Options barOptions;
    barOptions.title = title;
    barOptions.titleSpacing = 0;
    if (_sheet) {
        auto* close = new QToolButton;
        close->setAutoRaise(true);
        const QPixmap glyph = MaterialIcons::pixmap(QStringLiteral("close"), 22, ext.black06, devicePixelRatioF());
        if (glyph.isNull()) {
            close->setText(QStringLiteral("✕"));
        } else {
            close->setIcon(QIcon(glyph));
            close->setIconSize(QSize(22, 22));
        }
        close->setFixedSize(AppBarNormal::kLeadingWidth, AppBarNormal::kHeight);
        connect(close, &QToolButton::clicked, this, [] {
            if (RouteMapBase* routes = RouteMapBase::instance()) {
                startGuarded(routes->back(), QStringLiteral("charge detail close"));
            }
        });
        barOptions.leading = close;
    }
    root->addWidget(new AppBarNormal(QString(), barOptions));

    _refresh = new PullToRefresh;
    _refresh->setOnRefresh(_life.bind([this] { startGuarded(_life.guard(loadRemote()), QStringLiteral("charge detail")); }));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 40, 12, 20);
    column->setSpacing(40);
    _changeLog = new ChargeChangeLogView(
        [this](qint64 memberId, int iconSize, int pointSize, const QColor& colour) {
            return _memberChip(memberId, iconSize, pointSize, colour, {});
        },
        content);
    column->addWidget(_changeLog);
    // The stretch takes the spare height, so card and history stay at the top. _rebuild inserts
    // the card at position 0, above the history.
    column->addStretch(1);
    _refresh->setContent(content);
    root->addWidget(_refresh, 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(wrapTabletPadding(inner, ext.grayF6));
    AppTheme::listen(this, [this] { _rebuild(); });
    _rebuild();

    // Deferred to the event loop, so the load starts after the constructor has returned, and not
    // at all if the page is deleted first, since the page is the timer's context. A charge marked
    // as deleted is shown as it was handed over.
    if (isRemoteData() && !isServerDeleted()) {
        QTimer::singleShot(0, this, [this] { startGuarded(_life.guard(loadRemote()), QStringLiteral("charge detail")); });
    }
}

ChargeDetailsPage::~ChargeDetailsPage() = default;

// Asks for the height of the content itself, not of the refresh view around it, plus the bar.
QSize ChargeDetailsPage::sizeHint() const {
    const QWidget* content = _refresh->content();
    const int contentHeight = content != nullptr ? content->sizeHint().height() : 0;
    return QSize(640, AppBarNormal::kHeight + contentHeight);
}

// Settles the inputs by precedence: a message handed in shuts the route out; the ledger comes from
// a positive familyId parameter, else from the message; the server id comes from the route, else
// from the message. The order of the steps counts, as the room lookup needs _familyId.
void ChargeDetailsPage::_resolve(std::optional<ChatMessageItem> message, std::optional<bool> canGoFilter,
                                 std::shared_ptr<const ChatRoomInfo> room) {
    // Made with a message, the page reads nothing from the route: as a sheet it shows over another
    // page, whose route values are not this charge's.
    const bool fromRoute = !message.has_value();
    if (fromRoute) {
        message = ChargeDetailRules::messageFromArgument(getArguments(QStringLiteral("message")));
    }
    _message = std::move(message);
    const QVariant familyParam = !fromRoute ? QVariant() : getParam(QStringLiteral("familyId"), ValueKind::integer);
    if (!isNullVariant(familyParam) && familyParam.toLongLong() > 0) {
        _familyId = familyParam.toLongLong();
    } else if (_message) {
        _familyId = _message->familyId();
    }
    // The route's helper sends the server id as "id"; "dbId" is read first.
    for (const char* key : {"dbId", "id"}) {
        const QVariant value = !fromRoute ? QVariant() : getParam(QString::fromLatin1(key), ValueKind::text);
        if (!isNullVariant(value) && !value.toString().isEmpty()) {
            _dbId = value.toString();
            break;
        }
    }
    if (_dbId.isEmpty() && _message && _message->dbId()) {
        _dbId = *_message->dbId();
    }
    // The ledger's room as the opener handed it, else the chat's while the ledger is listed.
    if (room && room->familyId() == _familyId) {
        // A handed room is taken just when it belongs to this ledger; one of another ledger falls
        // through to the chat's directory.
        _room = std::move(room);
    } else if (_chat != nullptr && _familyId) {
        _room = listedOnly(_chat->roomDirectory().find(_familyId));
    }
    if (canGoFilter) {
        _canGoFilter = *canGoFilter;
    } else {
        // Without a word from the opener, filtering is on for a page made with a message;
        // otherwise it follows the route, with true as the default.
        _canGoFilter = !fromRoute || routeBoolParam(QStringLiteral("canGoFilter"), true);
    }
    // Without the way to the list the page is the sheet: it closes instead of going back.
    _sheet = !_canGoFilter;
}

// Status 99 drops the action bar and the first load; a missing message counts as not deleted.
bool ChargeDetailsPage::isServerDeleted() const {
    return _message && _message->serverStatus() == 99;
}

// _edit and gotoDelete dereference _message on the strength of this test.
bool ChargeDetailsPage::isChargeItem() const {
    return _message && _message->messageType() == ChatMessageType::charge && _message->chargeItem();
}

int ChargeDetailsPage::_deviceOffsetMinutes() const {
    // Seconds east of UTC to minutes: 28800 gives 480. Read anew on each call, as the offset can
    // change with daylight saving.
    return Clock::instance().now().offsetFromUtc() / 60;
}

std::optional<QString> ChargeDetailsPage::rowText(const QString& label, int occurrence) const {
    for (const Row& row : _rows) {
        // occurrence counts from 0 and goes down just on a matching label, as && skips the
        // decrement otherwise: for labels A, B, A and occurrence 1 the third row is the answer.
        if (row.label == label && occurrence-- == 0) {
            return detailLabelText(row.value);
        }
    }
    return std::nullopt;
}

QString ChargeDetailsPage::amountText() const {
    // Takes the second row, so it depends on the order in which _buildRows fills _rows.
    return _rows.size() > 1 ? detailLabelText(_rows[1].value) : QString();
}

// True just when a new record replaced the message and the page was rebuilt. On failure _message
// and the card stay as they were, so what the opener handed over remains readable.
QCoro::Task<bool> ChargeDetailsPage::loadRemote() {
    if (_dbId.isEmpty() || !_room) {
        co_return false;
    }
    // Numbers this load. If a pull starts load 2 while load 1 waits, the answer of load 1 finds
    // _loadGeneration at 2 and is dropped without touching the status.
    const quint64 generation = ++_loadGeneration;
    const LifeToken alive = _life.token();
    _status.set(RefreshResult::loading);
    std::optional<Loaded> loaded;
    try {
        loaded = co_await _loader(_dbId);
    } catch (const LifetimeEnded&) {
        // The page's end is no failed load: it is passed on to the caller instead of being logged.
        throw;
    } catch (const std::exception& error) {
        Log::w(QStringLiteral("charge detail load failed: ") + QString::fromUtf8(error.what()));
    }
    // Has to precede any use of a member, the generation check included.
    if (!alive) {
        co_return false;
    }
    if (generation != _loadGeneration) {
        // A later load is under way or done: its answer is the one to show.
        co_return false;
    }
    if (!loaded) {
        _refresh->finishRefresh(IndicatorResult::fail);
        _status.set(RefreshResult::failed);
        co_return false;
    }
    // A refused (or unanswered) load fails; an answer without the charge is empty.
    RefreshResult result = RefreshResult::success;
    if (!loaded->has_value()) {
        const std::optional<ApiResponseBase>& call = loaded->error().call();
        result = call && call->status() ? RefreshResult::empty : RefreshResult::failed;
    }
    _refresh->finishRefresh(toIndicatorResult(result));
    _status.set(result);
    if (!loaded->has_value()) {
        co_return false;
    }
    _record = loaded->value();
    _message = ChatResponseSendExtension::toChatMessageItem(*_record, _room.get());
    _rebuild();
    co_return true;
}

void ChargeDetailsPage::gotoFilteredList(const StatisticsFilterData& filter) {
    if (!_canGoFilter || !_familyId || !_openFilteredList) {
        return;
    }
    const QDateTime current = _message && _message->chargeItem()
                                  ? ChatMessageChargeItemExtension::chargeLocalTime(*_message->chargeItem())
                                  : Clock::instance().now();
    _openFilteredList(*_familyId, current, filter);
}

QCoro::Task<void> ChargeDetailsPage::gotoEdit() {
    if (_busy || !isChargeItem()) {
        co_return;
    }
    // Noted before _edit starts: its busy mark disables the bar, and a disabled widget loses the
    // focus.
    const KeyPlace keys = KeyPlace::in(this);
    co_await _life.guard(_edit());
    // By now _edit's locals are gone, the busy mark among them, so the bar is enabled again and
    // can take the focus.
    _keysBack(keys);
}

QCoro::Task<void> ChargeDetailsPage::_edit() {
    const DetailBusyMark busy([this](bool on) { _setBusy(on); }, _life.token());
    // A copy, because _message can be replaced by a load that ends while the editor is open.
    const ChatMessageItem message = *_message;
    if (!ChatMessageItemExtension::canEditOrDeleteCharge(message, _room.get())) {
        ToastUtils::error(chargeEditRefusedText());
        co_return;
    }
    auto* launcher = ServiceRegistry::instance().find<ChargeEditorLauncher>();
    if (launcher == nullptr || !launcher->open) {
        co_return;
    }
    const LifeToken alive = _life.token();
    const bool submitted = co_await launcher->open(message);
    if (alive && submitted) {
        // Awaited under the busy mark, so the bar stays disabled until the reload after the edit
        // has ended.
        co_await _life.guard(loadRemote());
    }
}

QCoro::Task<void> ChargeDetailsPage::gotoDelete() {
    if (_busy || !isChargeItem()) {
        co_return;
    }
    const KeyPlace keys = KeyPlace::in(this);
    bool deleted = false;
    {
        // Lives in its own block so that the bar is enabled again before the focus is given back
        // below.
        const DetailBusyMark busy([this](bool on) { _setBusy(on); }, _life.token());
        const LifeToken alive = _life.token();
        // No room controller is handed over, so the callee looks one up in _chat; _room is what
        // its permission check reads.
        deleted = co_await showChargeDeleteDialog(_chat, *_message, nullptr, _room);
        // The page may be deleted during the wait, and the lines after the block use its members.
        if (!alive) {
            co_return;
        }
    }
    if (deleted) {
        _closeRoute();
    } else {
        _keysBack(keys);
    }
}

void ChargeDetailsPage::_keysBack(const KeyPlace& keys) {
    // The sheet or dialog closed while the bar was busy (a busy half takes no keys) and the card may
    // have been made anew since: the keys go back to the half that started it, unless the user has
    // taken them elsewhere meanwhile.
    QWidget* focus = window()->focusWidget();
    // The keys return when nothing visible holds them or when they are on or inside this page; a
    // visible widget elsewhere keeps them.
    if (keys.isSet() && (focus == nullptr || !focus->isVisible() || focus == this || isAncestorOf(focus))) {
        keys.restore();
    }
}

void ChargeDetailsPage::_setBusy(bool busy) {
    _busy = busy;
    // The bar shows that it takes no tap now; a rebuild meanwhile makes it so again.
    if (_actionBar != nullptr) {
        _actionBar->setEnabled(!busy);
    }
}

void ChargeDetailsPage::_closeRoute() {
    PageStack* stack = PageStack::main();
    if (stack == nullptr) {
        return;
    }
    // The route that shows this page, as a page or a sheet, whatever came on top of it meanwhile.
    for (PageRoute* route : stack->routes()) {
        QWidget* shown = route->widget();
        if (shown != nullptr && (shown == this || shown->isAncestorOf(this))) {
            // Returns right after the removal: the stack being walked has just changed, and the
            // page may be on its way out with its route.
            stack->remove(route);
            return;
        }
    }
}

void ChargeDetailsPage::_rebuild() {
    auto* column = qobject_cast<QVBoxLayout*>(_changeLog->parentWidget()->layout());
    if (_card != nullptr) {
        // Hidden at once because deleteLater keeps the old card alive until the event loop runs,
        // and it would otherwise overlap the new one.
        column->removeWidget(_card);
        _card->hide();
        _card->deleteLater();
    }
    _rows.clear();
    _map = nullptr;
    _actionBar = nullptr;
    const AppThemeExtension& ext = getAppThemeExt(this);
    // The page paints its own background: as a sheet nothing else is under it.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ext.grayF6);
    setPalette(palette);
    setAutoFillBackground(true);
    auto* card = new KitPanel(std::nullopt, 8, _changeLog->parentWidget());
    card->setFillColor(ext.whiteAlt);
    // Drawn over the page's background, as the change log is (the sheet's rounded corners stay clean).
    card->setAttribute(Qt::WA_NoSystemBackground, false);
    // Set before the rows and the bar are built, as _buildActionBar makes the bar a child of
    // _card.
    _card = card;
    auto* cardColumn = new QVBoxLayout(_card);
    cardColumn->setContentsMargins(12, 20, 12, 0);
    cardColumn->setSpacing(0);
    _buildRows(cardColumn);
    if (_message && !isServerDeleted()) {
        cardColumn->addSpacing(20);
        _actionBar = _buildActionBar();
        cardColumn->addWidget(_actionBar);
    } else {
        cardColumn->addSpacing(10);
    }
    column->insertWidget(0, _card);
    // A child created under a parent already on screen starts hidden.
    _card->show();

    const auto charge = _message ? _message->chargeItem() : std::nullopt;
    // A message without logs yields an empty list, which hides the history.
    _changeLog->setEntries(_message && _message->changeLogs() ? ChargeChangeLog::entries(*_message->changeLogs())
                                                              : QList<ChangeLogEntry>(),
                           charge ? std::optional<ChargeKind>(charge->chargeKind()) : std::nullopt);
}

QWidget* ChargeDetailsPage::_buildActionBar() {
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* bar = new DetailActionBar(ext.grayED, _card);
    bar->setObjectName(QStringLiteral("chargeDetailActionBar"));
    bar->setFixedHeight(kBarHeight);
    bar->setEnabled(!_busy);
    auto* halves = new QHBoxLayout(bar);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(0);
    halves->addWidget(
        detailTapArea(
            new DetailBarHalf(QStringLiteral("assets/images/delete.png"), S::current()->detailDelete(), ext.red),
            _life.bind([this] { startGuarded(_life.guard(gotoDelete()), QStringLiteral("charge delete")); })),
        1);
    const auto* launcher = ServiceRegistry::instance().find<ChargeEditorLauncher>();
    // Without a launcher that can open an editor the bar has no edit half, and the delete half,
    // with stretch 1, takes the full width.
    if (launcher != nullptr && launcher->open) {
        auto* divider = new QWidget(bar);
        divider->setFixedSize(1, 16);
        divider->setAutoFillBackground(true);
        QPalette dividerPalette = divider->palette();
        dividerPalette.setColor(QPalette::Window, ext.grayED);
        divider->setPalette(dividerPalette);
        halves->addWidget(divider, 0, Qt::AlignVCenter);
        halves->addWidget(
            detailTapArea(
                new DetailBarHalf(QStringLiteral("assets/images/edit1.png"), S::current()->detailEdit(), ext.black06),
                _life.bind([this] { startGuarded(_life.guard(gotoEdit()), QStringLiteral("charge edit")); })),
            1);
    }
    return bar;
}
