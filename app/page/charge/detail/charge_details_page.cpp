#include "app/page/charge/detail/charge_details_page.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/user_controller.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "app/core/model/chat/chat_room_directory.h"
#include "app/core/model/chat/chat_room_info.h"
#include "app/core/network_api/charge/charge_currency.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/charge/change_log/charge_change_log_view.h"
#include "app/page/charge/delete/charge_delete_dialog.h"
#include "app/page/charge/editor/charge_editor_sheets.h"
#include "app/page/charge/detail/charge_detail_rules.h"
#include "app/utils/location/map_links.h"
#include "app/utils/time_zone/time_zone_util.h"
#include "app/utils/widgets/charge_kind_colors.h"
#include "app/utils/widgets/member_icon_view.h"
#include "app/utils/widgets/network_status_views.h"
#include "app/utils/widgets/weather_widget.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/refresh_page/pull_to_refresh.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/router/route_params.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/tablet/padding_widget.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/clipboard/clipboard_util.h"
#include "common/utils/convert/string_extension.h"
#include "common/utils/convert/value_convert.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/theme/app_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// `widget` in a tap area; the action runs once the tap's event is done, as it may rebuild the page.
QWidget* detailTapArea(QWidget* widget, std::function<void()> onTap) {
    return TapArea::around(widget, {.onTap = std::move(onTap), .feedback = false, .queued = true});
}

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

QLabel* detailLabel(const QString& text, const AppTextStyle& style, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    style.applyTo(label);
    return label;
}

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

ChargeDetailsPage::Loader defaultDetailLoader() {
    return [](QString dbId) -> QCoro::Task<ApiResponse<ChatResponseSend>> {
        ChatController* chat = ServiceRegistry::instance().find<ChatController>();
        if (chat == nullptr) {
            co_return ApiResponse<ChatResponseSend>::failed();
        }
        co_return co_await chat->getChargeDetail(std::move(dbId));
    };
}

// The ledger's charge list filtered: the statistics screen of the ledger with the filter.
void openStatisticsWithFilter(qint64 familyId, const QDateTime& currentDate, const StatisticsFilterData& filter) {
    RouteMapBase* routes = RouteMapBase::instance();
    if (routes == nullptr) {
        return;
    }
    ToNamedOptions options;
    options.parameters = {{QStringLiteral("familyId"), familyId}};
    options.arguments = QVariantMap{
        {QStringLiteral("familyId"), familyId},
        {QStringLiteral("currentDate"), currentDate},
        {QStringLiteral("filter"), looseValueFromJson(filter.toMap())},
    };
    auto open = [](RouteMapBase* routes, ToNamedOptions options) -> QCoro::Task<void> {
        co_await routes->toNamed(QStringLiteral("/chatroom/statistics"), std::move(options));
    };
    startGuarded(open(routes, std::move(options)), QStringLiteral("charge detail filter"));
}

// Opens the place in a map the user chooses; an application that did not open is told.
QCoro::Task<void> chargeDetailsOpenMap(LocationResult location, QString name) {
    const MapOpenResult opened = co_await MapLinks::gotoMap(std::move(location), std::move(name));
    if (!opened) {
        const QString text = MapLinks::errorText(opened.error());
        if (!text.isEmpty()) {
            ToastUtils::toast(text);
        }
    }
}

}  // namespace

ChargeDetailsPage::ChargeDetailsPage(std::optional<ChatMessageItem> message, std::optional<bool> canGoFilter,
                                     QWidget* parent)
    : QWidget(parent), _loader(defaultDetailLoader()), _openFilteredList(openStatisticsWithFilter) {
    setObjectName(QStringLiteral("chargeDetailsPage"));
    _resolve(std::move(message), canGoFilter);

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
    QLabel* titleText = detailLabel(S::current()->detailTitle(), ext.f_17_black11(), title);
    titleRow->addWidget(titleText);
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
    column->addStretch(1);
    _refresh->setContent(content);
    root->addWidget(_refresh, 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(wrapTabletPadding(inner, ext.grayF6));
    AppTheme::listen(this, [this] { _rebuild(); });
    _rebuild();

    if (isRemoteData() && !isServerDeleted()) {
        QTimer::singleShot(0, this, [this] { startGuarded(_life.guard(loadRemote()), QStringLiteral("charge detail")); });
    }
}

ChargeDetailsPage::~ChargeDetailsPage() = default;

QSize ChargeDetailsPage::sizeHint() const {
    const QWidget* content = _refresh->content();
    const int contentHeight = content != nullptr ? content->sizeHint().height() : 0;
    return QSize(640, AppBarNormal::kHeight + contentHeight);
}

void ChargeDetailsPage::_resolve(std::optional<ChatMessageItem> message, std::optional<bool> canGoFilter) {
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
    _room = _familyId ? ChatRoomDirectory::find(_familyId) : nullptr;
    if (canGoFilter) {
        _canGoFilter = *canGoFilter;
    } else {
        _canGoFilter = !fromRoute || routeBoolParam(QStringLiteral("canGoFilter"), true);
    }
    // Without the way to the list the page is the sheet: it closes instead of going back.
    _sheet = !_canGoFilter;
}

bool ChargeDetailsPage::isServerDeleted() const {
    return _message && _message->serverStatus() == 99;
}

bool ChargeDetailsPage::isChargeItem() const {
    return _message && _message->messageType() == ChatMessageType::charge && _message->chargeItem();
}

int ChargeDetailsPage::_deviceOffsetMinutes() const {
    return Clock::instance().now().offsetFromUtc() / 60;
}

std::optional<QString> ChargeDetailsPage::rowText(const QString& label, int occurrence) const {
    for (const Row& row : _rows) {
        if (row.label == label && occurrence-- == 0) {
            return detailLabelText(row.value);
        }
    }
    return std::nullopt;
}

QString ChargeDetailsPage::amountText() const {
    return _rows.size() > 1 ? detailLabelText(_rows[1].value) : QString();
}

QCoro::Task<bool> ChargeDetailsPage::loadRemote() {
    if (_dbId.isEmpty() || !_room) {
        co_return false;
    }
    const quint64 generation = ++_loadGeneration;
    const LifeToken alive = _life.token();
    _status.set(RefreshResult::loading);
    std::optional<ApiResponse<ChatResponseSend>> response;
    try {
        response = co_await _loader(_dbId);
    } catch (const LifetimeEnded&) {
        throw;
    } catch (const std::exception& error) {
        Log::w(QStringLiteral("charge detail load failed: ") + QString::fromUtf8(error.what()));
    }
    if (!alive) {
        co_return false;
    }
    if (generation != _loadGeneration) {
        // A later load is under way or done: its answer is the one to show.
        co_return false;
    }
    if (!response) {
        _refresh->finishRefresh(IndicatorResult::fail);
        _status.set(RefreshResult::failed);
        co_return false;
    }
    _refresh->finishRefresh(toIndicatorResult(*response));
    _status.set(toRefreshResult(*response));
    if (!response->status() || !response->data()) {
        co_return false;
    }
    _record = *response->data();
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
    if (!isChargeItem()) {
        co_return;
    }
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
        co_await _life.guard(loadRemote());
    }
}

QCoro::Task<void> ChargeDetailsPage::gotoDelete() {
    if (!isChargeItem()) {
        co_return;
    }
    const LifeToken alive = _life.token();
    const bool deleted = co_await showChargeDeleteDialog(*_message);
    if (alive && deleted) {
        if (RouteMapBase* routes = RouteMapBase::instance()) {
            co_await routes->back();
        }
    }
}

void ChargeDetailsPage::_rebuild() {
    auto* column = qobject_cast<QVBoxLayout*>(_changeLog->parentWidget()->layout());
    if (_card != nullptr) {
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
    _card->show();

    const auto charge = _message ? _message->chargeItem() : std::nullopt;
    _changeLog->setEntries(_message && _message->changeLogs() ? ChargeChangeLog::entries(*_message->changeLogs())
                                                              : QList<ChangeLogEntry>(),
                           charge ? std::optional<ChargeKind>(charge->chargeKind()) : std::nullopt);
}

void ChargeDetailsPage::_addTextRow(QVBoxLayout* column, const QString& label, const QString& text,
                                    const StatisticsFilterData& filter) {
    _addRow(column, label, _valueText(text, filter), filter);
}

void ChargeDetailsPage::_addRow(QVBoxLayout* column, const QString& label, QWidget* value,
                                std::optional<StatisticsFilterData> filter) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* line = new QWidget(_card);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 10);
    row->setSpacing(0);
    QLabel* name = detailLabel(label, ext.f_13_gray99(), line);
    name->setFixedWidth(kLabelWidth);
    name->setMinimumHeight(22);
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(name, 0, Qt::AlignTop);
    value->setParent(line);
    row->addWidget(value, 1);
    column->addWidget(line);
    _rows.append(Row{label, value, std::move(filter)});
}

QWidget* ChargeDetailsPage::_valueText(const QString& text, const std::optional<StatisticsFilterData>& filter) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    if (_canGoFilter && filter) {
        auto* link = new QLabel(text);
        ext.fs_13_blue().applyTo(link);
        link->setWordWrap(true);
        return detailTapArea(link, [this, filter = *filter] { gotoFilteredList(filter); });
    }
    QLabel* label = detailLabel(text, ext.fs_13_black06());
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget* ChargeDetailsPage::_memberChip(qint64 memberId, int iconSize, int pointSize, const QColor& colour,
                                        std::function<void()> onTap) {
    const auto member = _room ? _room->getMember(memberId) : std::nullopt;
    auto* chip = new QWidget;
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(0, 0, 12, 0);
    row->setSpacing(6);
    if (member) {
        row->addWidget(getIconWidget(*member, std::nullopt, iconSize, chip));
    }
    const QString name = member && member->name() ? *member->name() : QString::number(memberId);
    auto* label = new QLabel(chip);
    QFont font = label->font();
    font.setPixelSize(pointSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, onTap ? getAppThemeExt(this).blue : colour);
    label->setPalette(palette);
    const int maxWidth = qMax(40, (screen() ? screen()->geometry().width() : 1200) / 3 - iconSize - 20);
    label->setText(QFontMetrics(font).elidedText(name, Qt::ElideRight, maxWidth));
    row->addWidget(onTap ? detailTapArea(label, std::move(onTap)) : label);
    return chip;
}

QWidget* ChargeDetailsPage::_memberChips(const QList<qint64>& ids,
                                         const std::function<StatisticsFilterData(qint64)>& filter) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(4);
    constexpr int perRow = 3;
    for (int i = 0; i < ids.size(); ++i) {
        std::function<void()> onTap;
        if (_canGoFilter && filter) {
            onTap = [this, f = filter(ids[i])] { gotoFilteredList(f); };
        }
        grid->addWidget(_memberChip(ids[i], 14, 13, ext.black06, std::move(onTap)), i / perRow, i % perRow,
                        Qt::AlignLeft);
    }
    grid->setColumnStretch(perRow, 1);
    return box;
}

QWidget* ChargeDetailsPage::_locationValue(const LocationResult& location, ChargeKind kind) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* parts = new QWidget(box);
    auto* partsRow = new QHBoxLayout(parts);
    partsRow->setContentsMargins(0, 0, 0, 0);
    partsRow->setSpacing(6);
    const LocationResultExtension::Entries entries = LocationResultExtension::getMapEntries(location);
    for (int i = 0; i < entries.size(); ++i) {
        // A part filters by the address up to it: the city lists the country's, province's and city's.
        nlohmann::ordered_json map = nlohmann::ordered_json::object();
        for (int j = 0; j <= i; ++j) {
            map[entries[j].first.toStdString()] = entries[j].second.toStdString();
        }
        const auto upTo = LocationResult::fromCache(map);
        std::optional<StatisticsFilterData> filter;
        if (upTo) {
            filter = StatisticsFilterData([&](StatisticsFilterDataBuilder& b) { b.chargeLocation() = *upTo; });
        }
        QWidget* part = _valueText(entries[i].second, filter);
        // The label itself, or the label inside its tap area.
        auto* text = qobject_cast<QLabel*>(part);
        if (text != nullptr) {
            // A plain part lets the press through: the whole place opens the map.
            text->setTextInteractionFlags(Qt::NoTextInteraction);
        }
        (text != nullptr ? text : part->findChild<QLabel*>())->setWordWrap(false);
        partsRow->addWidget(part);
    }
    if (location.altitude()) {
        const QString altitude = QString::number(*location.altitude(), 'f', 0) + QStringLiteral("m");
        partsRow->addWidget(detailLabel(QString(S::current()->detailAltitude()).replace(QStringLiteral("%s"), altitude),
                                        ext.fs_13_black06(), parts));
    }
    partsRow->addStretch(1);
    column->addWidget(parts);
    if (const auto url = ChargeDetailRules::staticMapUrl(ChargeDetailRules::staticMapHost(), ext.isDark, kind,
                                                         location)) {
        UrlImageOptions options;
        options.url = url->toString(QUrl::FullyEncoded);
        options.radius = 4;
        options.fit = BoxFit::cover;
        options.width = kMapWidth;
        options.height = kMapHeight;
        _map = new UrlImage(options, box);
        _map->setFixedSize(kMapWidth, kMapHeight);
        column->addWidget(_map);
    }
    // The place (its picture, or the address where no filter takes the tap) opens a map; named by
    // the charge's short text on one line.
    const auto charge = _message ? _message->chargeItem() : std::nullopt;
    QString name =
        charge ? StringExtension::singleLineText(ChatMessageChargeItemExtension::getShortText(*charge, _room.get()))
               : QString();
    return detailTapArea(box, [location, name = std::move(name)] {
        startGuarded(chargeDetailsOpenMap(location, name), QStringLiteral("charge detail map"));
    });
}

void ChargeDetailsPage::_buildRows(QVBoxLayout* column) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    const ChatRoomInfo* room = _room.get();
    const auto charge = _message ? _message->chargeItem() : std::nullopt;
    const auto detail = room ? room->familyDetail() : std::nullopt;
    const int deviceOffset = _deviceOffsetMinutes();
    using Filter = StatisticsFilterData;
    using FilterBuilder = StatisticsFilterDataBuilder;

    // 1: the category, centred under its icon colour.
    {
        auto* header = new QWidget;
        header->setFixedHeight(24);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addStretch(1);
        std::optional<Filter> filter;
        QString name = QStringLiteral("-");
        if (charge) {
            QString icon = ChatMessageChargeItemExtension::getChargeIconUrl(*charge, _familyId);
            if (icon.isEmpty()) {
                icon = ChatRoomDirectory::kDefaultCategoryIcon;
            }
            row->addWidget(buildChargeCategoryIcon(icon, {charge->chargeKind(), std::nullopt, 24}));
            name = ChatMessageChargeItemExtension::getCategoryName(*charge, room);
            filter = Filter([&](FilterBuilder& b) {
                b.categoryKey() = charge->categoryKey();
                if (room) {
                    b.category() = room->findCategory(charge->categoryKey());
                }
            });
        }
        row->addWidget(_valueText(name, filter));
        row->addStretch(1);
        column->addWidget(header);
        _rows.append(Row{QString(), header, filter});
        column->addSpacing(20);
    }

    // 2 and 3: the amount, and a foreign amount's value in the ledger's currency.
    {
        const bool foreign = charge && charge->foreignCurrency();
        const bool deleted = isServerDeleted();
        const bool income = charge && charge->chargeKind() == ChargeKind::income;
        QLabel* amount = detailLabel(
            charge ? ChatMessageChargeItemExtension::getChargeMoneyFullText(*charge, room, foreign, !foreign)
                   : QStringLiteral("-"),
            deleted ? ext.f_b_28_black06_deleted() : income ? ext.f_b_28_orange() : ext.f_b_28_black06());
        amount->setAlignment(Qt::AlignCenter);
        amount->setMinimumHeight(44);
        column->addWidget(amount);
        _rows.append(Row{QString(), amount, std::nullopt});
        if (foreign) {
            MoneyTextOptions options;
            if (room) {
                options.currency = room->currency();
            }
            QLabel* converted = detailLabel(
                QStringLiteral("= ") +
                    ChargeKindExtension::formatMoneyFullText(charge->chargeKind(), charge->chargeMoney(), options),
                deleted ? ext.f_b_15_black06_deleted() : income ? ext.f_b_15_orange() : ext.f_b_15_black06());
            converted->setAlignment(Qt::AlignCenter);
            column->addWidget(converted);
            _rows.append(Row{QString(), converted, std::nullopt});
        }
        column->addSpacing(20);
    }

    _addRow(column, S::current()->detailLedger(),
            _valueText(detail ? detail->familyName() : QString(), std::nullopt));
    _addRow(column, S::current()->chargeTime(),
            _valueText(_message ? ChargeDetailRules::chargeTimeText(*_message, deviceOffset) : QStringLiteral("-"),
                       std::nullopt));
    _addRow(column, S::current()->chargeKind(),
            _valueText(charge ? ChargeKindExtension::toText(charge->chargeKind()) : QStringLiteral("-"), std::nullopt));

    if (charge && charge->chargeMembers() && !charge->chargeMembers()->isEmpty()) {
        // Only members the ledger knows, in the ledger's order.
        QList<qint64> shown;
        if (detail) {
            for (const FamilyResponseMember& member : detail->members()) {
                const qint64 id = member.memId();
                if (charge->chargeMembers()->contains(id) && !shown.contains(id)) {
                    shown << id;
                }
            }
        }
        _addRow(column, ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::member),
                _memberChips(shown, [](qint64 id) {
                    return Filter([&](FilterBuilder& b) { b.members() = ImmutableList<qint64>({id}); });
                }));
    }

    if (charge && charge->chargeDesc() && !charge->chargeDesc()->isEmpty()) {
        const QString memo = *charge->chargeDesc();
        const QString html = memo.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
                             QStringLiteral("&nbsp;&nbsp;<span style=\"font-size:10pt; color:%1\">%2</span>")
                                 .arg(ext.blue.name(), S::current()->detailCopy());
        auto* value = new QLabel(html);
        ext.fs_13_black06_lh22().applyTo(value);
        value->setTextFormat(Qt::RichText);
        value->setWordWrap(true);
        // No links in it: the press and release go on to the tap area.
        value->setTextInteractionFlags(Qt::NoTextInteraction);
        _addRow(column, ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::desc), detailTapArea(value, [memo] {
                    if (ClipboardUtil::setText(memo)) {
                        ToastUtils::toast(S::current()->copyToClipboard());
                    }
                }));
    }

    if (charge && charge->chargeImages() && !charge->chargeImages()->isEmpty()) {
        auto* pictures = new QWidget;
        auto* row = new QHBoxLayout(pictures);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        const auto& images = *charge->chargeImages();
        for (qsizetype i = 0; i < images.size(); ++i) {
            const auto& thumbs = charge->chargeThumbImages();
            QString url = thumbs && i < thumbs->size() && (*thumbs)[i] ? *(*thumbs)[i] : images[i];
            // Stored pictures are web addresses; anything else is never read from the disk here.
            if (!url.startsWith(QLatin1String("https://")) && !url.startsWith(QLatin1String("http://"))) {
                url = images[i];
            }
            if (!url.startsWith(QLatin1String("https://")) && !url.startsWith(QLatin1String("http://"))) {
                continue;
            }
            UrlImageOptions options;
            options.url = url;
            options.width = 60;
            options.height = 60;
            options.radius = 8;
            options.fit = BoxFit::cover;
            auto* picture = new UrlImage(options, pictures);
            picture->setFixedSize(60, 60);
            row->addWidget(picture);
        }
        row->addStretch(1);
        _addRow(column, ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::image), pictures);
    }

    if (charge && charge->foreignCurrency()) {
        const ChargeCurrency& currency = *charge->foreignCurrency();
        _addTextRow(column, S::current()->foreignCurrency(), ChargeCurrencyExtension::codeToName(currency.code(), true),
                    Filter([&](FilterBuilder& b) { b.currency() = currency.code(); }));
        const ChargeCurrency ledgerCurrency = room ? room->currency() : ChargeCurrencyExtension::create(QStringLiteral("CNY"));
        _addRow(column, S::current()->detailRate(),
                _valueText(ChatCurrencyExtension::getExchangeRateDesc(currency, ledgerCurrency).value_or(QStringLiteral("-")),
                           std::nullopt));
    }

    if (charge) {
        const auto foreignEquation = charge->foreignCurrency() ? charge->foreignCurrency()->equation() : std::nullopt;
        const QString equation = foreignEquation && !foreignEquation->isEmpty() ? *foreignEquation
                                                                                : charge->chargeEquation().value_or(QString());
        if (!equation.isEmpty()) {
            _addRow(column, S::current()->chargeExpression(), _valueText(equation, std::nullopt));
        }
        if (charge->chargeShop() && !charge->chargeShop()->isEmpty()) {
            const QString shop = *charge->chargeShop();
            _addTextRow(column, ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::shop), shop,
                        Filter([&](FilterBuilder& b) { b.shop() = shop; }));
        }
        if (charge->chargeProject() && !charge->chargeProject()->isEmpty()) {
            const QString project = *charge->chargeProject();
            _addTextRow(column, ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::project), project,
                        Filter([&](FilterBuilder& b) { b.project() = project; }));
        }
        if (charge->chargeLocation() && LocationResultExtension::hasValue(*charge->chargeLocation())) {
            _addRow(column, ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::location),
                    _locationValue(*charge->chargeLocation(), charge->chargeKind()));
        }
        if (const auto& weather = charge->chargeWeather();
            weather && !CommonResponseWeatherExtension::isEmpty(*weather)) {
            const UserController* user = ServiceRegistry::instance().find<UserController>();
            _addRow(column, S::current()->chargeWeather(),
                    new WeatherWidget(*weather, WeatherWidget::developerMode(user != nullptr && user->isSuperAdministrator())));
        }
    }

    if (_message && ChargeDetailRules::showTimezone(*_message, room, deviceOffset)) {
        _addRow(column, S::current()->timeZone(),
                _valueText(TimeZoneUtil::format(int(*_message->clientTimezone()), {.withName = true}), std::nullopt));
    }

    if (charge && charge->chargeCashier()) {
        const qint64 cashier = *charge->chargeCashier();
        const bool known = room && room->getMember(cashier);
        _addRow(column,
                ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::cashier,
                                                        charge->chargeKind() == ChargeKind::none
                                                            ? std::nullopt
                                                            : std::optional<ChargeKind>(charge->chargeKind())),
                _memberChips(known ? QList<qint64>{cashier} : QList<qint64>{}, [](qint64 id) {
                    return Filter([&](FilterBuilder& b) { b.cashierId() = id; });
                }));
    }

    {
        const auto creatorId = _message && _message->creator() ? _message->creator()->memberId() : std::nullopt;
        const bool known = creatorId && room && room->getMember(*creatorId);
        _addRow(column, S::current()->chargeCreator(),
                _memberChips(known ? QList<qint64>{*creatorId} : QList<qint64>{}, [](qint64 id) {
                    return Filter([&](FilterBuilder& b) { b.creatorId() = id; });
                }));
    }

    _addRow(column, S::current()->chargeAddTime(),
            _valueText(_message ? ChargeDetailRules::recordTimeText(*_message, deviceOffset) : QString(), std::nullopt));
}

QWidget* ChargeDetailsPage::_buildActionBar() {
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* bar = new QWidget(_card);
    bar->setFixedHeight(kBarHeight);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* border = new QWidget(bar);
    border->setFixedHeight(1);
    border->setAutoFillBackground(true);
    QPalette borderPalette = border->palette();
    borderPalette.setColor(QPalette::Window, ext.grayED);
    border->setPalette(borderPalette);
    column->addWidget(border);
    auto* halves = new QHBoxLayout;
    halves->setSpacing(0);
    halves->addWidget(
        detailTapArea(
            new DetailBarHalf(QStringLiteral("assets/images/delete.png"), S::current()->detailDelete(), ext.red),
            _life.bind([this] { startGuarded(_life.guard(gotoDelete()), QStringLiteral("charge delete")); })),
        1);
    const auto* launcher = ServiceRegistry::instance().find<ChargeEditorLauncher>();
    if (launcher != nullptr && launcher->open) {
        auto* divider = new QWidget(bar);
        divider->setFixedSize(1, 16);
        divider->setAutoFillBackground(true);
        divider->setPalette(borderPalette);
        halves->addWidget(divider, 0, Qt::AlignVCenter);
        halves->addWidget(
            detailTapArea(
                new DetailBarHalf(QStringLiteral("assets/images/edit1.png"), S::current()->detailEdit(), ext.black06),
                _life.bind([this] { startGuarded(_life.guard(gotoEdit()), QStringLiteral("charge edit")); })),
            1);
    }
    column->addLayout(halves, 1);
    return bar;
}
