/*
 * Draws the settings of one ledger as a column of sections and wires each row, switch and button
 * to the method or route it starts. The constructor settles the ledger id and room, copies the
 * user's own values, draws once and then queues a refresh from the server. After that _rebuild is
 * the one path to the screen: a change of the families, a new theme, a new tile size and a
 * finished refresh all end in it. It empties the sections and fills them again from the room, the
 * ledger detail and the roles, so no row has to be updated in place. Two things outlive a build:
 * the page's own copies of the name and nickname, and the switch positions from which the new
 * switches slide on.
 */
#include "app/page/ledger/settings/chatroom_settings_page.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/chat_room_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/core/network_api/charge/statistics_range_type.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/ledger/pickers/currency_exchange_rates_page.h"
#include "app/page/ledger/pickers/ledger_page_frame.h"
#include "app/page/ledger/pickers/time_zone_select_page.h"
#include "app/page/widgets/time_zone_desc.h"
#include "app/utils/time_zone/time_zone_util.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/router/route_params.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/kit_switch.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/locale/locale_texts.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/user_profile/user_profile_base.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Passed with the time zone warning when its badge is clicked, in milliseconds; the other toasts
// here pass no duration of their own.
constexpr int kSettingsToastMs = 5000;
// The member grid: five tiles to a row share the page's width less 112 pixels, which hold the
// grid's margins and spacings and the scroll bar beside it (14).
constexpr int kTilesAround = 112;
// The cap is reached at a page width of 712, since (712 - 112) / 5 = 120; on a wider page the
// columns spread while the pictures keep their size.
constexpr int kTileMax = 120;
constexpr int kGridMargin = 16;
constexpr int kGridSpacing = 16;
// Two margins of 16, four spacings of 16 and the scroll bar's 14 make 110, which fits into 112.
// Raising a margin or spacing without raising kTilesAround stops the build here instead of letting
// five tiles outgrow the page.
static_assert(2 * kGridMargin + 4 * kGridSpacing + 14 <= kTilesAround);

// Puts the currency's name before a bracketed pair of its text and symbol. With the text "USD" and
// the symbol "$" the pair is "USD $"; a currency without a symbol uses its text in both places,
// "USD USD", so the pair has no empty half.
QString settingsCurrencyText(const ChatRoom& room) {
    const QString symbol = room.currencySymbol().isEmpty() ? room.currencyText() : room.currencySymbol();
    return joinTexts({room.currencyName(), branketText({room.currencyText() + QLatin1Char(' ') + symbol})});
}

}  // namespace

// The order of the steps matters: the id comes before the room lookup, the room before anything
// that asks currentFamily, and _sections must exist before the first _rebuild, which empties and
// fills it.
ChatroomSettingsPage::ChatroomSettingsPage(FamilyController* families, ChatController* chat, std::optional<qint64> familyId,
                                           QWidget* parent)
    : QWidget(parent), _families(families), _chat(chat) {
    setObjectName(QStringLiteral("chatroomSettingsPage"));
    // The id has up to three sources: the argument, the route's parameter, and the route's
    // arguments when the first two give nothing above zero. An explicit id of 0 or less therefore
    // also falls through to the route's arguments.
    _familyId = familyId.value_or(routeIntParam(QStringLiteral("familyId")));
    if (_familyId <= 0) {
        _familyId = toNum(getArguments(QStringLiteral("familyId"))).toLongLong();
    }
    _room = families != nullptr ? families->roomDirectory().find(_familyId) : nullptr;
    // The frame is built with an empty title because the title carries the member count; _rebuild
    // writes it into the label named "appBarTitle" each time.
    const LedgerPageFrame::Parts frame = LedgerPageFrame::build(this, QString(), getAppThemeExt(this).grayF6);
    frame.column->setContentsMargins(0, 0, 0, 24);
    _sections = new QVBoxLayout;
    _sections->setSpacing(0);
    frame.column->addLayout(_sections);
    frame.column->addStretch(1);
    // Must run before the first _rebuild, which draws _ledgerName and _nickname from these copies
    // and does not read them itself.
    _readMember();
    if (!currentFamily()) {
        // An unknown ledger: the app bar and nothing that acts.
        ToastUtils::toast(S::current()->chatLedgerOrMemberNotFound());
    } else if (!myMember()) {
        // A ledger the user has no member in: told once, and the user counts as no manager.
        ToastUtils::error(S::current()->chatNoMemberForMe());
    }
    // Without a family controller there is nothing to listen to and no room was looked up either.
    // The page is the connection's context object, so the connection ends with the page.
    if (families != nullptr) {
        connect(families, &FamilyController::familiesChanged, this, [this] { _rebuild(); });
    }
    // Colours and fonts are taken from the theme while the widgets are built, so a change of theme
    // needs a new build and not just a repaint.
    AppTheme::listen(this, [this] { _rebuild(); });
    _rebuild();
    // The refresh waits for the event loop, so it starts after the constructor has returned and
    // the local state is already drawn. A ledger that is not listed is not asked for at all.
    if (currentFamily()) {
        QTimer::singleShot(0, this, [this] { _startAction(loadRemote(), "ledger settings refresh"); });
    }
}

// Null when the page was given no chat controller or the ledger is no longer listed, so callers
// have to check the result before they change the room through it.
std::shared_ptr<ChatRoomController> ChatroomSettingsPage::roomController() const {
    ChatController* chat = _chat;
    const auto room = listedOnly(_room);
    return chat != nullptr && room ? chat->getChatRoomController(_familyId, true, room) : nullptr;
}

// Everything the page knows of the ledger goes through here. It gives nothing once listedOnly
// drops the room, even though _room itself still holds it, and the roles, the member and the
// counts all follow from that.
std::optional<FamilyResponseDetail> ChatroomSettingsPage::currentFamily() const {
    const auto room = listedOnly(_room);
    return room ? room->familyDetail() : std::nullopt;
}

// Worked out anew at each call and not cached, so an action that asks again when it runs sees a
// role changed since the row was drawn.
LedgerSettingsRoles ChatroomSettingsPage::roles() const {
    return LedgerSettingsRoles::of(currentFamily(), UserProfileBase::currentUserId());
}

// findIndex answers -1 both for an unlisted ledger and for a user without a member, so the one
// test of the index guards the access into members().
std::optional<FamilyResponseMember> ChatroomSettingsPage::myMember() const {
    const auto detail = currentFamily();
    const int index = findIndex(UserProfileBase::currentUserId());
    return detail && index >= 0 ? std::optional<FamilyResponseMember>(detail->members().at(index)) : std::nullopt;
}

FamilyManageFlag ChatroomSettingsPage::myManageFlag() const {
    const auto member = myMember();
    return member ? FamilyResponseMemberExtenstion::manageFlagEnum(*member) : FamilyManageFlag::none;
}

bool ChatroomSettingsPage::isAdminUser() const {
    return roles().isAdminUser;
}

bool ChatroomSettingsPage::iCanInviteOrEdit() const {
    return roles().iCanInviteOrEdit;
}

int ChatroomSettingsPage::familyMemberCount() const {
    const auto detail = currentFamily();
    return detail ? int(FamilyResponseDetailExtenstion::memberCount(*detail)) : 0;
}

// Goes from the user to a member and from that member's id to its position. The position counts in
// the full member list, which is what myMember indexes, and not in the active members the grid
// shows.
int ChatroomSettingsPage::findIndex(qint64 userId) const {
    const auto detail = currentFamily();
    const auto member = detail ? FamilyResponseDetailExtenstion::memberOfUser(*detail, userId) : std::nullopt;
    return member ? int(FamilyResponseDetailExtenstion::indexOfMemberId(*detail, member->memId())) : -1;
}

// A ledger or member that cannot be read leaves empty texts and zeros, so the fields hold defined
// values in every case.
void ChatroomSettingsPage::_readMember() {
    const auto detail = currentFamily();
    _ledgerName = detail ? detail->familyName() : QString();
    const auto member = myMember();
    _nickname = member ? member->name().value_or(QString()) : QString();
    _memId = member ? member->memId() : 0;
    _memberType = member ? member->type().value_or(0) : 0;
    _birthday = member ? member->birthday().value_or(QString()) : QString();
}

QCoro::Task<void> ChatroomSettingsPage::loadRemote() {
    FamilyController* families = _families;
    if (families == nullptr) {
        co_return;
    }
    // Taken before the wait because the page may be destroyed while the request is under way;
    // after the wait the token, a local of the coroutine, tells whether members may still be
    // touched.
    const LifeToken life = _life.token();
    // Told even when the page went with a ledger that is gone.
    const FamilyResult<std::shared_ptr<ChatRoom>> room = co_await families->updateFamilyDetailAsync(_familyId);
    ErrorReport::show(room);
    // A ledger counts as gone when the call succeeds with a null room or fails with notFound. Any
    // other failure, such as a lost connection, leaves gone false, and the page is drawn again
    // from what is known locally.
    const bool gone = room ? *room == nullptr : room.error().reason() == FamilyError::notFound;
    if (!gone && life.alive()) {
        _rebuild();
    }
}

// Common way to start a page action from a click: the task is tied to the page's lifetime through
// _life, and the short English text goes along as its label for startGuarded. It must be Latin-1,
// since it is converted as such.
void ChatroomSettingsPage::_startAction(QCoro::Task<void> task, const char* what) {
    startGuarded(_life.guard(std::move(task)), QString::fromLatin1(what));
}

void ChatroomSettingsPage::_afterOwnChange() {
    _rebuild();
}

// ---- drawing ----

QWidget* ChatroomSettingsPage::_heading(const QString& text) {
    // Created without a parent, like the other section widgets; it gets one when _rebuild adds it
    // to the sections' layout.
    auto* label = new QLabel(text);
    label->setContentsMargins(16, 16, 16, 6);
    getAppThemeExt(this).f_13_gray99().applyTo(label);
    return label;
}

// Lays out title, stretch, optional value and optional arrow in a panel, then wraps the panel in a
// TapArea that carries the row's object name. With usable false the row keeps its value but loses
// the arrow, the callback and the tap feedback, so it reads as plain information. _rebuild relies
// on this layout when it inserts the time zone badge.
QWidget* ChatroomSettingsPage::_row(const QString& name, const QString& title, QWidget* value, bool usable,
                                    std::function<void()> onTap) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* panel = new KitPanel(std::nullopt, 0);
    panel->setFillColor(ext.whiteAlt);
    panel->setBottomLine(PaletteColor::c_grayF0);
    panel->setMinimumHeight(50);
    auto* line = new QHBoxLayout(panel);
    line->setContentsMargins(16, 8, 12, 8);
    line->setSpacing(8);
    auto* titleLabel = new QLabel(title, panel);
    titleLabel->setObjectName(QStringLiteral("settingsRowTitle"));
    // A long title (the permission switches in English) takes a second line rather than pushing the
    // row, and its switch, past the page's side.
    titleLabel->setWordWrap(true);
    ext.f_15_black06().applyTo(titleLabel);
    line->addWidget(titleLabel);
    line->addStretch(1);
    // Rows that only lead to another page pass null here and show the title and the arrow alone.
    if (value != nullptr) {
        value->setParent(panel);
        line->addWidget(value);
    }
    if (usable) {
        UrlImageOptions arrow;
        arrow.url = QStringLiteral("assets/images/arrow_r.png");
        arrow.width = 14;
        arrow.height = 14;
        arrow.showProgress = false;
        arrow.fit = BoxFit::contain;
        auto* image = new UrlImage(arrow, panel);
        image->setObjectName(QStringLiteral("settingsRowArrow"));
        image->setFixedSize(14, 14);
        line->addWidget(image);
    }
    auto* tap = new TapArea(panel, {.onTap = usable ? std::move(onTap) : std::function<void()>{}, .feedback = usable});
    tap->setObjectName(name);
    tap->setProperty("usable", usable);
    return tap;
}

// The row is built as not usable, so a tap beside the switch does nothing and no arrow is drawn;
// only the switch itself calls onToggle.
QWidget* ChatroomSettingsPage::_switchRow(const QString& name, const QString& title, bool on,
                                          std::function<void(bool)> onToggle) {
    auto* toggle = new KitSwitch(on);
    toggle->setObjectName(name + QStringLiteral("Switch"));
    // The page is built anew once the change is known: the new switch slides on from the old one.
    if (const auto before = _switchPositions.constFind(toggle->objectName()); before != _switchPositions.cend()) {
        toggle->slideFrom(*before);
    }
    // Listens to clicked and not to toggled: Qt sends clicked for the user's action but not when
    // code sets the checked state, so drawing a switch cannot start a change of the ledger.
    connect(toggle, &QAbstractButton::clicked, this,
            [onToggle = std::move(onToggle)](bool checked) { onToggle(checked); });
    QWidget* row = _row(name, title, toggle, false, {});
    return row;
}

QWidget* ChatroomSettingsPage::_actionButton(const QString& name, const QString& text, std::function<void()> onTap) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(48);
    WidgetStyle::setLook(button, {.text = ext.red, .background = ext.whiteAlt, .borderless = true, .fontPixelSize = 16});
    connect(button, &QPushButton::clicked, this, std::move(onTap));
    return button;
}

// Fills the grid row by row with the active members, then the add tile and the remove tile if the
// roles allow them. All of them share one running index, so the two extra tiles follow the last
// member directly.
QWidget* ChatroomSettingsPage::_memberGrid(const FamilyResponseDetail& detail, const LedgerSettingsRoles& roles) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* panel = new KitPanel(std::nullopt, 0);
    panel->setObjectName(QStringLiteral("settingsMembers"));
    panel->setFillColor(ext.whiteAlt);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(kGridMargin, 14, kGridMargin, 10);
    grid->setHorizontalSpacing(kGridSpacing);
    grid->setVerticalSpacing(10);
    const int size = _tileSize();
    // Remembered so that resizeEvent can tell whether the grid on screen still fits the width.
    _builtTileSize = size;
    int index = 0;
    const auto addTile = [&](const QString& picture, const QString& caption, const QString& name,
                             std::function<void()> onTap) {
        auto* tile = new QWidget;
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        UrlImageOptions avatar;
        avatar.url = picture;
        avatar.defaultUrl = QStringLiteral("assets/images/adult_icon.png");
        avatar.width = size;
        avatar.height = size;
        avatar.radius = 6;
        avatar.showProgress = false;
        auto* image = new UrlImage(avatar, tile);
        image->setFixedSize(size, size);
        column->addWidget(image, 0, Qt::AlignHCenter);
        if (!caption.isEmpty()) {
            auto* label = new QLabel(tile);
            label->setAlignment(Qt::AlignHCenter);
            label->setFixedWidth(size);
            ext.f_12_gray5A().applyTo(label);
            // The text is cut only after the theme's font has been applied, because the label's
            // metrics must be those of the font it is drawn in; measured earlier, the cut could
            // fall in the wrong place.
            label->setText(label->fontMetrics().elidedText(caption, Qt::ElideRight, size));
            column->addWidget(label, 0, Qt::AlignHCenter);
        }
        auto* tap = new TapArea(tile, {.onTap = std::move(onTap), .radius = 6});
        tap->setObjectName(name);
        // Five to a row: with seven members the add tile has index 7 and lands in row 1, column 2,
        // counted from zero.
        grid->addWidget(tap, index / 5, index % 5, Qt::AlignTop | Qt::AlignHCenter);
        ++index;
    };
    // The callback holds its own copy of the member, since it runs long after the loop and its
    // list are gone. A tap therefore passes on the values of this build.
    for (const FamilyResponseMember& member : FamilyResponseDetailExtenstion::activeMembers(detail)) {
        addTile(member.iconUrl().value_or(QString()), member.name().value_or(QString()),
                QStringLiteral("settingsMember"), [this, member] { memberClicked(member); });
    }
    if (roles.addTile()) {
        addTile(QStringLiteral("assets/images/add_icon.png"), QString(), QStringLiteral("settingsAddMember"),
                [this] { _startAction(clickMemberAdd(), "add member"); });
    }
    if (roles.removeTile()) {
        addTile(QStringLiteral("assets/images/remove_icon.png"), QString(), QStringLiteral("settingsRemoveMember"),
                [this] { _openWithFamily(QStringLiteral("/chatroom/settings/remove_member")); });
    }
    return panel;
}

// A width of 400, also assumed while the page has no width yet, gives (400 - 112) / 5 = 57 in
// whole pixels. The lower bound of 1 keeps a very narrow page from producing a zero or negative
// side.
int ChatroomSettingsPage::_tileSize() const {
    // A fifth of the page less its margins, spacings and scroll bar, at most 120.
    return std::clamp(((width() > 0 ? width() : 400) - kTilesAround) / 5, 1, kTileMax);
}

// Rebuilds only when the whole-pixel tile side changes: from 400 to 401 it stays 57 and nothing
// happens, at 402 it becomes 58. Above 712 the side stays at 120, so further widening costs no
// rebuild.
void ChatroomSettingsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The member tiles follow the width: a grid built for another width would widen the page past
    // the window (or leave it half empty).
    if (_builtTileSize != 0 && _tileSize() != _builtTileSize) {
        _rebuild();
    }
}

// Can be called at any time after the constructor has made _sections, and also for a ledger that
// is no longer listed, which leaves only the title.
void ChatroomSettingsPage::_rebuild() {
    // The ledger name, the nickname and the user's member are the page's own from its opening on,
    // replaced only by its own edits: a rename whose refresh fails still shows the new name. The
    // roles and everything else are read from the ledger anew.
    _switchPositions.clear();
    // Has to run before the sections are cleared, since the old switches go with them. The
    // position is read as a number and not as on or off, so a switch caught in the middle of its
    // slide continues from there.
    for (const KitSwitch* shown : findChildren<KitSwitch*>()) {
        _switchPositions.insert(shown->objectName(), shown->position());
    }
    LedgerPageFrame::clear(_sections);
    const auto room = listedOnly(_room);
    const auto detail = currentFamily();
    const LedgerSettingsRoles roles = LedgerSettingsRoles::of(detail, UserProfileBase::currentUserId());
    // Set before the early return below, so a ledger that has dropped out of the list shows a
    // count of 0 instead of its last one.
    if (auto* title = findChild<QLabel*>(QStringLiteral("appBarTitle"))) {
        title->setText(S::current()->settingsTitle() + QStringLiteral("(%1)").arg(familyMemberCount()));
    }
    // The sections are already empty at this point, so no row of a lost ledger stays behind to be
    // tapped.
    if (!room || !detail) {
        return;
    }
    const AppThemeExtension& ext = getAppThemeExt(this);
    _sections->addWidget(_memberGrid(*detail, roles));
    _sections->addSpacing(10);

    // One flag for the name, currency, range and time zone rows: they are drawn for everyone, but
    // lead somewhere only when it is set.
    const bool usable = roles.ledgerRowsUsable();
    const auto valueLabel = [&ext](const QString& text, const QString& name) {
        auto* label = new QLabel(text);
        label->setObjectName(name);
        ext.f_14_gray99().applyTo(label);
        return label;
    };
    _sections->addWidget(_row(QStringLiteral("settingsName"), S::current()->settingsName(),
                              valueLabel(_ledgerName, QStringLiteral("settingsNameValue")), usable,
                              [this] { _startAction(clickChangeAccountName(), "rename ledger"); }));
    if (roles.coverRow()) {
        _sections->addWidget(
            _row(QStringLiteral("settingsCover"), S::current()->settingsCover(), nullptr, true, [this] {
                // Read again at the tap, as the detail of the build may be out of date; if the
                // ledger has gone by then, no page opens. A missing cover or animation is sent as
                // an empty text, and the name is the page's own copy, so a fresh rename goes
                // along.
                const auto now = currentFamily();
                if (RouteMapBase* routes = RouteMapBase::instance(); routes != nullptr && now) {
                    ToNamedOptions options;
                    options.parameters = {{QStringLiteral("familyId"), QString::number(_familyId)},
                                          {QStringLiteral("coverImage"), now->coverImage().value_or(QString())},
                                          {QStringLiteral("animation"), now->animation().value_or(QString())},
                                          {QStringLiteral("familyName"), _ledgerName}};
                    startGuarded(_life.guard(routes->toNamed(QStringLiteral("/chatroom/settings/set_cover"),
                                                             std::move(options))),
                                 QStringLiteral("ledger cover"));
                }
            }));
    }
    _sections->addWidget(_row(QStringLiteral("settingsCurrency"), S::current()->accountCurrency(),
                              valueLabel(settingsCurrencyText(*room), QStringLiteral("settingsCurrencyValue")), usable,
                              [this] { _startAction(clickChangeCurrency(), "ledger currency"); }));
    _sections->addWidget(_row(QStringLiteral("settingsRange"), S::current()->accountStatisticsRangeType(),
                              valueLabel(StatisticsRangeTypeExtension::toFullText(
                                             FamilyResponseDetailExtension::rangeType(*detail)),
                                         QStringLiteral("settingsRangeValue")),
                              usable, [this] { _startAction(changeStatisticsRange(), "ledger range"); }));

    // The zone: its description, in the alert colour and with a badge while it is not the device's.
    const bool different = room->timeZoneDifferent();
    auto* zone = TimeZoneDesc::build(KitStyle::palette(), room->timeZone().value_or(TimeZoneUtil::kDefaultOffset),
                                                 different ? std::optional<QColor>(ext.red) : std::nullopt);
    zone->setObjectName(different ? QStringLiteral("settingsZoneDifferent") : QStringLiteral("settingsZone"));
    // Three short lines, the names cut at the side.
    zone->setMaximumWidth(230);
    QWidget* zoneRow = _row(QStringLiteral("settingsTimeZone"), S::current()->accountTimeZone(), zone, usable,
                            [this] { _startAction(clickChangeTimeZone(), "ledger zone"); });
    // Taller than the one-line rows: the description's three lines and the row's margins.
    zoneRow->setMinimumHeight(68);
    if (different) {
        auto* badge = new QPushButton(QStringLiteral("?"));
        badge->setObjectName(QStringLiteral("settingsZoneBadge"));
        badge->setFixedSize(18, 18);
        badge->setCursor(Qt::PointingHandCursor);
        WidgetStyle::setLook(badge, {.text = QColor(Qt::white),
                                     .background = ext.red,
                                     .borderless = true,
                                     .radius = 9,
                                     .fontPixelSize = 12,
                                     .bold = true});
        // Copied into the callback, so the badge tells the warning as it stood at this build
        // without holding on to the room.
        const QString warning = room->timeZoneWaring();
        connect(badge, &QPushButton::clicked, this,
                [warning] { ToastUtils::toast(warning, kSettingsToastMs); });
        // Depends on how _row is made: the TapArea's child is the panel, and the panel's layout is
        // a QHBoxLayout. Neither cast is checked, so a change there must be followed here. Index 1
        // lies between the title at 0 and the stretch, which puts the badge right beside the
        // title.
        auto* line = static_cast<QHBoxLayout*>(static_cast<TapArea*>(zoneRow)->child()->layout());
        line->insertWidget(1, badge);
    }
    _sections->addWidget(zoneRow);
    if (roles.categoriesRow()) {
        _sections->addWidget(
            _row(QStringLiteral("settingsCategories"), S::current()->settingsCategories(), nullptr, true,
                 [this] { _openWithFamily(QStringLiteral("/chatroom/settings/classification_settings")); }));
    }
    // The nickname belongs to the user's member and not to the ledger, so this row has a condition
    // of its own and does not follow the flag of the ledger rows.
    _sections->addWidget(_row(QStringLiteral("settingsNickname"), S::current()->settingsNickname(),
                              valueLabel(_nickname, QStringLiteral("settingsNicknameValue")), roles.nicknameUsable(),
                              [this] { _startAction(changeNickname(), "ledger nickname"); }));

    if (roles.permissionSection()) {
        _sections->addWidget(_heading(S::current()->memberChargeSetting()));
        // Each entry ties a switch's name and title to the ledger option that sets its state and
        // to the permission a click changes. The option and the permission of an entry must belong
        // together, or a switch would show one setting and change another.
        const struct {
            const char* name;
            QString title;
            bool on;
            Permission permission;
        } switches[] = {
            {"settingsOnlyManagersInvite", S::current()->optionForbidMemberInviteNew(),
             FamilyResponseDetailExtenstion::optionOnlyCreatorInvite(*detail), Permission::onlyManagersInvite},
            {"settingsForbidCategories", S::current()->optionForbidMemberEditCategory(),
             FamilyResponseDetailExtenstion::optionForbidMemberEditSetting(*detail), Permission::forbidEditCategories},
            {"settingsForbidOthersCharges", S::current()->optionForbidMemberEditOthersCharge(),
             FamilyResponseDetailExtenstion::optionForbidEditOthersChargeItem(*detail),
             Permission::forbidEditOthersCharges},
        };
        for (const auto& entry : switches) {
            // Copied out of the table because the callback outlives it; a reference to the entry
            // would dangle as soon as this build ends.
            const Permission permission = entry.permission;
            _sections->addWidget(_switchRow(QString::fromLatin1(entry.name), entry.title, entry.on,
                                            [this, permission](bool on) {
                                                _startAction(setPermission(permission, on), "ledger permission");
                                            }));
        }
    }

    if (roles.localSection()) {
        _sections->addWidget(_heading(S::current()->localChargeSetting()));
        _sections->addWidget(_row(QStringLiteral("settingsChatBackground"), S::current()->accountChatsBackgroud(),
                                  nullptr, true, [this] {
                                      if (RouteMapBase* routes = RouteMapBase::instance()) {
                                          ToNamedOptions options;
                                          options.parameters = {{QStringLiteral("familyId"), _familyId}};
                                          const QString page = QStringLiteral("/chatroom/settings/chats_background");
                                          startGuarded(routes->toNamed(page, std::move(options)),
                                                       QStringLiteral("chats background"));
                                      }
                                  }));
        for (const ChargePanelAboveOption option : {ChargePanelAboveOption::shop, ChargePanelAboveOption::project}) {
            // The field becomes part of the row's name, as in "settingsList_shop", and tells the
            // shared editor page which list to open. Whatever is not shop counts as project, so a
            // third option in the loop would need a text of its own here.
            const QString field = option == ChargePanelAboveOption::shop ? QStringLiteral("shop") : QStringLiteral("project");
            _sections->addWidget(_row(QStringLiteral("settingsList_") + field,
                                      ChargePanelAboveOptionExtension::toSettingTitle(option), nullptr, true,
                                      [this, field] {
                                          if (RouteMapBase* routes = RouteMapBase::instance()) {
                                              ToNamedOptions options;
                                              options.parameters = {{QStringLiteral("familyId"), _familyId},
                                                                    {QStringLiteral("field"), field}};
                                              startGuarded(_life.guard(routes->toNamed(
                                                               QStringLiteral("/family/text_list_editor"),
                                                               std::move(options))),
                                                           QStringLiteral("text list"));
                                          }
                                      }));
        }
        // The state shown comes from the room at each build. The switch's new value is dropped in
        // both rows because the toggle methods take none, unlike the permission switches above,
        // which pass it on.
        _sections->addWidget(_switchRow(QStringLiteral("settingsHideExpense"), S::current()->hideStatisticsExpense(),
                                        room->hideStatisticsExpense(), [this](bool) { toggleHideExpense(); }));
        _sections->addWidget(_switchRow(QStringLiteral("settingsHideIncome"), S::current()->hideStatisticsIncome(),
                                        room->hideStatisticsIncome(), [this](bool) { toggleHideIncome(); }));
    }

    _sections->addSpacing(20);
    if (roles.transferButton()) {
        _sections->addWidget(_actionButton(QStringLiteral("settingsTransfer"), S::current()->transferAccountBook(),
                                           [this] { goTransferAccountBook(); }));
        _sections->addSpacing(10);
    }
    // Delete goes before exit: a user whose roles allow both sees only the delete button, and one
    // allowed neither sees none. The transfer button is decided separately and can stand above
    // either.
    if (roles.deleteButton()) {
        _sections->addWidget(_actionButton(QStringLiteral("settingsDelete"), S::current()->deleteAccountBook(),
                                           [this] { goDeleteFamily(); }));
    } else if (roles.exitButton()) {
        _sections->addWidget(_actionButton(QStringLiteral("settingsExit"), S::current()->settingsExit(),
                                           [this] { _startAction(leaveFamily(), "leave ledger"); }));
    }
}
