#include "app/router/route_map.h"

#include "app/core/init/app_start.h"
#include "app/core/init/privacy_gate.h"
#include "app/generated/l10n.h"
#include "app/page/charge/detail/charge_detail_rules.h"
#include "app/page/charge/detail/charge_details_page.h"
#include "app/page/chat_room/chat_room_page.h"
#include "app/page/chat_room/input/room_input_bars.h"
#include "app/page/chat_room/view/message_routes.h"
#include "app/page/chat_statistics/screen/chatroom_deleted_items_page.h"
#include "app/page/chat_statistics/screen/chatroom_statistics_page.h"
#include "app/page/home/my_home_page.h"
#include "app/page/mine/charge_preference_page.h"
#include "app/page/mine/download_app_page.h"
#include "app/page/mine/privacy_screen_locked_page.h"
#include "app/page/placeholder/placeholder_page.h"
#include "app/page/splash/splash_page.h"
#include "app/page/user/account_settings_page.h"
#include "app/page/user/login_page.h"
#include "app/page/user/password_page.h"
#include "app/page/user/profile_editor_page.h"
#include "app/page/user/revoke_account_page.h"
#include "common/utils/config/app_env.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <functional>
#include <memory>

namespace {

using PageMaker = std::function<QWidget*(const QString& route)>;
using Key = PlaceholderPage::Key;

struct Row {
    QString name;
    PageMaker page;
    bool developerOnly = false;
};

constexpr bool developer = true;

template <typename Screen>
PageMaker screen() {
    return [](const QString&) -> QWidget* { return new Screen; };
}

PageMaker placeholder(PlaceholderPage::Title title, QList<Key> reads = {}) {
    return [title, reads](const QString& route) -> QWidget* {
        return new PlaceholderPage(PlaceholderPage::Definition{route, title, reads});
    };
}

PlaceholderPage::Title catalogue(S::Text text) {
    return PlaceholderPage::Title{text};
}

Key number(const char* name) {
    return Key{QString::fromLatin1(name), ValueKind::integer, false};
}
Key text(const char* name) {
    return Key{QString::fromLatin1(name), ValueKind::text, false};
}
Key flag(const char* name) {
    return Key{QString::fromLatin1(name), ValueKind::boolean, false};
}
Key textArgument(const char* name) {
    return Key{QString::fromLatin1(name), ValueKind::text, true};
}
Key rawArgument(const char* name) {
    return Key{QString::fromLatin1(name), ValueKind::unspecified, true};
}

// The routes in table order. A row's screen is built with its default construction and reads what
// it needs from its route; the keys listed with a placeholder are what the screen will read.
const QList<Row>& rows() {
    static const QList<Row> table = {
        {QStringLiteral("/splash"), screen<SplashPage>()},  // 0
        {QStringLiteral("/home"), screen<MyHomePage>()},  // 1
        {QStringLiteral("/web"), placeholder(catalogue(&S::routeWeb), {textArgument("url"), textArgument("title")})},  // 2
        {QStringLiteral("/user/forget_password"), screen<ForgetPassword>()},  // 3
        {QStringLiteral("/login"), screen<LoginPage>()},  // 4
        {QStringLiteral("/user/profile_editor"), screen<ProfileEditorPage>()},  // 5
        {QStringLiteral("/accountNumberSettings"), screen<AccountSettingsPage>()},  // 6
        {QStringLiteral("/user/change_password"), screen<ChangePasswordPage>()},  // 7
        {QStringLiteral("/user/cancel_account"), screen<RevokeAccountPage>()},  // 8
        {QStringLiteral("/user/authentication"), screen<RevokeAccount2Page>()},  // 9
        {QStringLiteral("/setting/contact"), placeholder(catalogue(&S::routeContact))},  // 10
        {QStringLiteral("/setting/chargePreference"), screen<ChargePreferencePage>()},  // 11
        {QStringLiteral("/setting/frag_test_page"), placeholder(catalogue(&S::routeFragmentTest)), developer},  // 12
        {QStringLiteral("/setting/pellam_test_page"), placeholder(catalogue(&S::routePellamTest)), developer},  // 13
        {QStringLiteral("/setting/download"), screen<DownloadAppPage>()},  // 14
        {QStringLiteral("/chatroom"), screen<ChatRoomPage>()},  // 15
        {QStringLiteral("/chatroom/settings"), placeholder(catalogue(&S::routeLedgerSettings), {number("familyId")})},  // 16
        {QStringLiteral("/chatroom/settings/remove_member"), placeholder(catalogue(&S::familyRemoveMemeber), {number("familyId")})},  // 17
        {QStringLiteral("/chatroom/settings/classification_settings"), placeholder(catalogue(&S::chargeCategories), {number("familyId")})},  // 18
        {QStringLiteral("/chatroom/settings/todos"), placeholder(catalogue(&S::chargeTodos), {number("familyId"), text("field"), flag("forSelect"), text("selected")})},  // 19
        {QStringLiteral("/ledger/add_ledger_classification"), placeholder(catalogue(&S::routeAddLedgerCategory), {number("familyId"), text("type")})},  // 20
        {QStringLiteral("/chatroom/settings/new_category"), placeholder(catalogue(&S::routeNewCategory), {number("familyId"), number("categoryId"), number("iconId"), text("categoryName"), text("categoryShortName"), text("type")})},  // 21
        {QStringLiteral("/chatroom/settings/edit_category"), placeholder(catalogue(&S::routeEditCategory), {number("familyId"), number("categoryId"), text("categoryName"), number("iconId"), number("parentId"), text("parentName"), text("parentIconUrl"), text("type")})},  // 22
        {QStringLiteral("/chatroom/settings/category_sort"), placeholder(catalogue(&S::routeCategorySort), {number("familyId"), number("parentIndex"), text("parentName"), text("type")})},  // 23
        {QStringLiteral("/chatroom/settings/set_cover"), placeholder(catalogue(&S::userCoverChange), {number("familyId"), text("familyName"), text("animation"), text("coverImage")})},  // 24
        {QStringLiteral("/chatroom/settings/chats_background"), placeholder(catalogue(&S::accountChatsBackgroud), {number("familyId")})},  // 25
        {QStringLiteral("/chatroom/statistics"), screen<ChatroomStatisticsPage>()},  // 26
        {QStringLiteral("/chatroom/deleted"), screen<ChatroomDeletedItemsPage>()},  // 27
        {QStringLiteral("/chatroom/export"), placeholder(catalogue(&S::exportCharges), {number("familyId"), rawArgument("rangeType"), rawArgument("dateRange"), rawArgument("currentDate"), rawArgument("filter")})},  // 28
        {QStringLiteral("/setting/local_test_page"), placeholder(catalogue(&S::routeLocalTest)), developer},  // 29
        {QStringLiteral("/setting/test_scroll_page"), placeholder(catalogue(&S::routeScrollTest)), developer},  // 30
        {QStringLiteral("/chatroom/charge/detail"), screen<ChargeDetailsPage>()},  // 31
        {QStringLiteral("/ledger/add_ledger"), placeholder(catalogue(&S::addFamily))},  // 32
        {QStringLiteral("/ledger/select_ledger_classification"), placeholder(catalogue(&S::accountingTemplate))},  // 33
        {QStringLiteral("/ledger/ledger_sort"), placeholder(catalogue(&S::sortFamily))},  // 34
        {QStringLiteral("/chatroom/member_add"), placeholder(catalogue(&S::addFamilyRole), {number("familyId"), number("memId"), flag("forChild"), text("action"), text("name"), text("birthday"), number("type")})},  // 35
        {QStringLiteral("/chatroom/member_view"), placeholder(catalogue(&S::viewFamilyRole), {number("familyId"), number("memId"), text("action"), text("name"), text("birthday")})},  // 36
        {QStringLiteral("/family/add_join"), placeholder(catalogue(&S::joinTheFamily), {number("familyId")})},  // 37
        {QStringLiteral("/family/delete"), placeholder(catalogue(&S::deleteAccountBook), {number("familyId")})},  // 38
        {QStringLiteral("/family/transfer"), placeholder(catalogue(&S::transferAccountBook), {number("familyId")})},  // 39
        {QStringLiteral("/family/chooseRole"), placeholder(catalogue(&S::chooseRole), {rawArgument("familyId"), textArgument("familyName"), textArgument("familyCreatorPhone"), textArgument("validateCode")})},  // 40
        {QStringLiteral("/family/text_list_editor"), placeholder(catalogue(&S::routeTextListEditor), {number("familyId"), text("field"), flag("forSelect"), text("selected")})},  // 41
    };
    return table;
}

bool isProductBuild() {
    return AppEnv::instance().appEnvKind() == AppEnvKind::product;
}

QVariant orEmpty(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant();
}

QVariant orNull(const std::optional<qint64>& number) {
    return number ? QVariant(*number) : QVariant();
}

QCoro::Task<QVariant> open(QString name, RouteParameters parameters, QVariant arguments = {}) {
    RouteMapBase* routes = RouteMapBase::instance();
    if (routes == nullptr) {
        co_return QVariant();
    }
    ToNamedOptions options;
    options.parameters = std::move(parameters);
    options.arguments = std::move(arguments);
    co_return co_await routes->toNamed(std::move(name), std::move(options));
}

QCoro::Task<void> openAndForget(QString name, RouteParameters parameters, QVariant arguments) {
    co_await open(std::move(name), std::move(parameters), std::move(arguments));
}

void openUnawaited(const QString& name, RouteParameters parameters, QVariant arguments = {}) {
    startGuarded(openAndForget(name, std::move(parameters), std::move(arguments)), name);
}

QCoro::Task<QVariant> nothing() {
    co_return QVariant();
}

// The helpers build their lists outside coroutines: GCC 12 cannot build a braced list inside one.
RouteParameters parameters(std::initializer_list<std::pair<const char*, QVariant>> values) {
    RouteParameters out;
    for (const auto& [key, value] : values) {
        out.append({QString::fromLatin1(key), value});
    }
    return out;
}

QString memberViewRoute() {
    return QStringLiteral("/chatroom/member_view");
}

QString memberAddRoute() {
    return QStringLiteral("/chatroom/member_add");
}

QString textListEditorRoute() {
    return QStringLiteral("/family/text_list_editor");
}

QVariantMap memberDetails(const FamilyResponseMember& member) {
    return QVariantMap{
        {QStringLiteral("familyId"), member.familyId()},
        {QStringLiteral("name"), orEmpty(member.name())},
        {QStringLiteral("birthday"), orEmpty(member.birthday())},
        {QStringLiteral("type"), orNull(member.type())},
    };
}

}  // namespace

RouteMap::RouteMap()
    : RouteMapBase(getPages(), RouteNames{QStringLiteral("/splash"), QStringLiteral("/home"), QStringLiteral("/login"),
                                          QStringLiteral("/web"), QStringLiteral("/setting/local_test_page")}) {
    if (RouteMapBase::instance() == nullptr) {
        registerInstance(this);
    }
    // Where the chat room's message actions lead.
    if (ServiceRegistry::instance().find<MessageRoutes>() == nullptr) {
        auto routes = std::make_shared<MessageRoutes>();
        routes->chargeDetail = [](const ChatMessageItem& message) {
            gotoChargeDetailPage(QVariant::fromValue(message), message.dbId(), std::nullopt, message.familyId());
        };
        routes->chargeDetailSheet = [](const ChatMessageItem& message) {
            startGuarded(showChargeDetailBottomDialog(QVariant::fromValue(message)), QStringLiteral("charge detail"));
        };
        // The editor sheet comes with its own screen; until then the detail's place holds the charge.
        routes->chargeEditor = [](const ChatMessageItem& message, bool) {
            gotoChargeDetailPage(QVariant::fromValue(message), message.dbId(), std::nullopt, message.familyId());
        };
        routes->memberView = [](qint64 memberId) {
            startGuarded(gotoFamilyMemberView(memberId), QStringLiteral("member view"));
        };
        ServiceRegistry::instance().put<MessageRoutes>(std::move(routes));
    }
    // The privacy lock's cover.
    if (ServiceRegistry::instance().find<PrivacyGate::LockPage>() == nullptr) {
        ServiceRegistry::instance().put<PrivacyGate::LockPage>(std::make_shared<PrivacyGate::LockPage>(
            PrivacyGate::LockPage{[] { return new PrivacyScreenLockedPage; }}));
    }
    // Each ledger's input bar under the chat room's messages.
    if (ServiceRegistry::instance().find<ChatRoomInputBars>() == nullptr) {
        ServiceRegistry::instance().put<ChatRoomInputBars>(std::make_shared<ChatRoomInputBars>(makeRoomInputBars()));
    }
}

RouteMap& RouteMap::instance() {
    static const std::unique_ptr<RouteMap> table = std::make_unique<RouteMap>();
    return *table;
}

QList<RoutePage> RouteMap::getPages() {
    const bool product = isProductBuild();
    QList<RoutePage> pages;
    for (const Row& row : rows()) {
        if (row.developerOnly && product) {
            continue;
        }
        pages.append(RoutePage{row.name, [name = row.name, make = row.page] { return make(name); }});
    }
    return pages;
}

const QStringList& RouteMap::developerRoutes() {
    static const QStringList names = [] {
        QStringList out;
        for (const Row& row : rows()) {
            if (row.developerOnly) {
                out << row.name;
            }
        }
        return out;
    }();
    return names;
}

// ---- navigation helpers

void RouteMap::gotoEditCategory(const ChargeResponseCategoryItem& category, qint64 familyId,
                                const ChargeResponseCategoryItem& parent) {
    using Ext = ChargeResponseCategoryItemExtension;
    openUnawaited(QStringLiteral("/chatroom/settings/edit_category"),
                  {
                      {QStringLiteral("familyId"), familyId},
                      {QStringLiteral("categoryId"), orNull(category.categoryId())},
                      {QStringLiteral("categoryName"), Ext::getCategoryName(category)},
                      {QStringLiteral("iconId"), orNull(category.iconId())},
                      {QStringLiteral("parentId"), orNull(parent.categoryId())},
                      {QStringLiteral("parentName"), Ext::getCategoryName(parent)},
                      {QStringLiteral("parentIconUrl"), orEmpty(parent.iconUrl())},
                      {QStringLiteral("type"), enumName(Ext::chargeKind(category))},
                  });
}

void RouteMap::gotoAddCategory(ChargeKind kind, qint64 familyId, const QString& parentIconUrl, qint64 parentId,
                               const QString& parentName) {
    openUnawaited(QStringLiteral("/chatroom/settings/edit_category"),
                  {
                      {QStringLiteral("familyId"), familyId},
                      {QStringLiteral("parentId"), parentId},
                      {QStringLiteral("parentName"), parentName},
                      {QStringLiteral("parentIconUrl"), parentIconUrl},
                      {QStringLiteral("type"), enumName(kind)},
                  });
}

QCoro::Task<QVariant> RouteMap::gotoFamilyMemberView(qint64 memId) {
    const AppStart* start = AppStart::current();
    const auto* findMember = start == nullptr ? nullptr : &start->controllers().findMember;
    const std::optional<FamilyResponseMember> member =
        findMember != nullptr && *findMember ? (*findMember)(memId) : std::nullopt;
    if (!member) {
        return nothing();
    }
    return open(memberViewRoute(), parameters({{"memId", memId}}), memberDetails(*member));
}

QCoro::Task<QVariant> RouteMap::gotoFamilyMemberAdd(qint64 familyId) {
    return open(memberAddRoute(),
                parameters({{"familyId", familyId}, {"forChild", 0}, {"action", QStringLiteral("add")}}));
}

QCoro::Task<QVariant> RouteMap::gotoFamilyMemberEdit(const FamilyResponseMember& member) {
    return open(memberAddRoute(), parameters({{"memId", member.memId()}, {"action", QStringLiteral("edit")}}),
                memberDetails(member));
}

void RouteMap::gotoChargeDetailPage(const QVariant& message, const std::optional<QString>& messageDbId,
                                    const std::optional<QString>& dbId, const std::optional<qint64>& familyId) {
    openUnawaited(QStringLiteral("/chatroom/charge/detail"),
                  {
                      {QStringLiteral("familyId"), orNull(familyId)},
                      {QStringLiteral("id"), orEmpty(dbId ? dbId : messageDbId)},
                      {QStringLiteral("guid"), QStringLiteral("")},
                      {QStringLiteral("canGoFilter"), 1},
                  },
                  QVariantMap{{QStringLiteral("message"), message}, {QStringLiteral("canGoFilter"), 1}});
}

QCoro::Task<QVariant> RouteMap::showChargeDetailBottomDialog(const QVariant& message) {
    std::optional<ChatMessageItem> charge = ChargeDetailRules::messageFromArgument(message);
    if (PageStack::main() == nullptr || !charge) {
        return nothing();
    }
    // In the sheet the values are plain text: the sheet opens over lists that are filters already.
    BottomDialogOptions options;
    options.initialRateSize = chargeDetailSheetRate;
    options.name = QStringLiteral("/chatroom/charge/detail");
    return showBottomDialog(
        [charge = std::move(*charge)](const DialogContext&) -> QWidget* { return new ChargeDetailsPage(charge, false); },
        std::move(options));
}

QCoro::Task<QVariant> RouteMap::gotoChargeProjectSetting(qint64 familyId, std::optional<bool> forSelect,
                                                         std::optional<QString> selected) {
    return _textListEditor(familyId, QStringLiteral("project"), forSelect, std::move(selected));
}

QCoro::Task<QVariant> RouteMap::gotoChargeShopSetting(qint64 familyId, std::optional<bool> forSelect,
                                                      std::optional<QString> selected) {
    return _textListEditor(familyId, QStringLiteral("shop"), forSelect, std::move(selected));
}

QCoro::Task<QVariant> RouteMap::_textListEditor(qint64 familyId, QString field, std::optional<bool> forSelect,
                                                std::optional<QString> selected) {
    return open(textListEditorRoute(), parameters({
                                           {"familyId", familyId},
                                           {"field", field},
                                           {"forSelect", forSelect ? QVariant(*forSelect ? 1 : 0) : QVariant()},
                                           {"selected", orEmpty(selected)},
                                       }));
}
