#include "app/router/route_map.h"

#include "app/core/init/app_start.h"
#include "app/core/init/privacy_gate.h"
#include "app/generated/l10n.h"
#include "app/page/charge/detail/charge_detail_rules.h"
#include "app/page/category_settings/add_system_category_page.h"
#include "app/page/category_settings/category_editor_pages.h"
#include "app/page/category_settings/category_sort_page.h"
#include "app/page/category_settings/classification_settings_page.h"
#include "app/page/charge/detail/charge_details_page.h"
#include "app/page/charge/editor/charge_editor_sheets.h"
#include "app/page/contact/contact_page.h"
#include "app/page/chat_room/chat_room_page.h"
#include "app/page/chat_room/input/charge_category_routes.h"
#include "app/page/chat_room/input/options/chat_charge_above_options_panel.h"
#include "app/page/chat_room/input/room_input_bars.h"
#include "app/page/chat_room/view/message_routes.h"
#include "app/page/chat_statistics/controller/statistics_sheets.h"
#include "app/page/chat_statistics/export/chatroom_export_items_page.h"
#include "app/page/chat_statistics/screen/chatroom_deleted_items_page.h"
#include "app/page/chat_statistics/screen/chatroom_statistics_page.h"
#include "app/page/developer/local_test_page.h"
#include "app/page/developer/test_pages.h"
#include "app/page/family/join/join_choose_role_page.h"
#include "app/page/family/join/join_the_family_page.h"
#include "app/page/family/kit/family_routes.h"
#include "app/page/family/member/add_family_role_page.h"
#include "app/page/family/member/remove_member_page.h"
#include "app/page/family/member/view_family_role_page.h"
#include "app/page/family/transfer/delete_the_family_page.h"
#include "app/page/family/transfer/transfer_the_family_page.h"
#include "app/page/home/my_home_page.h"
#include "app/page/ledger/add/add_ledger_page.h"
#include "app/page/ledger/add/select_ledger_classification_page.h"
#include "app/page/ledger/settings/chatroom_settings_page.h"
#include "app/page/ledger_looks/chats_background_page.h"
#include "app/page/ledger_looks/set_cover_page.h"
#include "app/page/ledger_looks/text_list_editor_page.h"
#include "app/page/mine/charge_preference_page.h"
#include "app/page/mine/download_app_page.h"
#include "app/page/mine/privacy_screen_locked_page.h"
#include "app/page/sort_list/sort_list_page.h"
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
#include "common/ui/web_view/web_view_main.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <functional>
#include <memory>
#include <type_traits>

namespace {

// Builds a route's screen below `parent` (the page stack), where it finds the catalogue.
using PageMaker = std::function<QWidget*(const QString& route, QWidget* parent)>;

struct Row {
    QString name;
    PageMaker page;
    bool developerOnly = false;
};

constexpr bool developer = true;

template <typename Screen>
PageMaker screen() {
    return [](const QString&, QWidget* parent) -> QWidget* {
        if constexpr (std::is_constructible_v<Screen, QWidget*>) {
            return new Screen(parent);
        } else {
            return new Screen;
        }
    };
}

// The routes in table order. A row's screen is built with its default construction (or its maker)
// and reads what it needs from its route.
const QList<Row>& rows() {
    static const QList<Row> table = {
        {QStringLiteral("/splash"), screen<SplashPage>()},  // 0
        {QStringLiteral("/home"), screen<MyHomePage>()},  // 1
        {QStringLiteral("/web"), [](const QString&, QWidget* parent) { return WebViewMain::fromRoute(parent); }},  // 2
        {QStringLiteral("/user/forget_password"), screen<ForgetPassword>()},  // 3
        {QStringLiteral("/login"), screen<LoginPage>()},  // 4
        {QStringLiteral("/user/profile_editor"), screen<ProfileEditorPage>()},  // 5
        {QStringLiteral("/accountNumberSettings"), screen<AccountSettingsPage>()},  // 6
        {QStringLiteral("/user/change_password"), screen<ChangePasswordPage>()},  // 7
        {QStringLiteral("/user/cancel_account"), screen<RevokeAccountPage>()},  // 8
        {QStringLiteral("/user/authentication"), screen<RevokeAccount2Page>()},  // 9
        {QStringLiteral("/setting/contact"), screen<ContactPage>()},  // 10
        {QStringLiteral("/setting/chargePreference"), screen<ChargePreferencePage>()},  // 11
        {QStringLiteral("/setting/frag_test_page"), screen<FragTestPage>(), developer},  // 12
        {QStringLiteral("/setting/pellam_test_page"), screen<PellamTestPage>(), developer},  // 13
        {QStringLiteral("/setting/download"), screen<DownloadAppPage>()},  // 14
        {QStringLiteral("/chatroom"), screen<ChatRoomPage>()},  // 15
        {QStringLiteral("/chatroom/settings"), screen<ChatroomSettingsPage>()},  // 16
        {QStringLiteral("/chatroom/settings/remove_member"), screen<RemoveMemberPage>()},  // 17
        {QStringLiteral("/chatroom/settings/classification_settings"), screen<ClassificationSettingsPage>()},  // 18
        {QStringLiteral("/chatroom/settings/todos"), screen<ChargeTodosPage>()},  // 19
        {QStringLiteral("/ledger/add_ledger_classification"), screen<AddLedgerClassificationPage>()},  // 20
        {QStringLiteral("/chatroom/settings/new_category"), screen<NewCategoryPage>()},  // 21
        {QStringLiteral("/chatroom/settings/edit_category"), screen<EditCategoryPage>()},  // 22
        {QStringLiteral("/chatroom/settings/category_sort"), screen<CategorySortPage>()},  // 23
        {QStringLiteral("/chatroom/settings/set_cover"), screen<SetCoverPage>()},  // 24
        {QStringLiteral("/chatroom/settings/chats_background"), screen<ChatsBackgroundPage>()},  // 25
        {QStringLiteral("/chatroom/statistics"), screen<ChatroomStatisticsPage>()},  // 26
        {QStringLiteral("/chatroom/deleted"), screen<ChatroomDeletedItemsPage>()},  // 27
        {QStringLiteral("/chatroom/export"), screen<ChatroomExportItemsPage>()},  // 28
        {QStringLiteral("/setting/local_test_page"), screen<LocalTestPage>(), developer},  // 29
        {QStringLiteral("/setting/test_scroll_page"), screen<TestScrollPage>(), developer},  // 30
        {QStringLiteral("/chatroom/charge/detail"), screen<ChargeDetailsPage>()},  // 31
        {QStringLiteral("/ledger/add_ledger"), screen<AddLedgerPage>()},  // 32
        {QStringLiteral("/ledger/select_ledger_classification"), screen<SelectLedgerClassificationPage>()},  // 33
        {QStringLiteral("/ledger/ledger_sort"), screen<LedgerSortPage>()},  // 34
        {QStringLiteral("/chatroom/member_add"), screen<AddFamilyRolePage>()},  // 35
        {QStringLiteral("/chatroom/member_view"), screen<ViewFamilyRolePage>()},  // 36
        {QStringLiteral("/family/add_join"), screen<JoinTheFamilyPage>()},  // 37
        {QStringLiteral("/family/delete"), screen<DeleteTheFamilyPage>()},  // 38
        {QStringLiteral("/family/transfer"), screen<TransferTheFamilyPage>()},  // 39
        {QStringLiteral("/family/chooseRole"), screen<JoinChooseRolePage>()},  // 40
        {QStringLiteral("/family/text_list_editor"), screen<ChargeTextListEditorPage>()},  // 41
    };
    return table;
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

QString textListEditorRoute() {
    return QStringLiteral("/family/text_list_editor");
}

// The add sheet is the charge editor's; the list sheet is the statistics screen in its sheet mode.
class AppStatisticsSheets : public StatisticsSheets {
public:
    QCoro::Task<std::optional<OperationValue<bool>>> showChargeAddDialog(std::optional<ChatMessageChargeItem> charge,
                                                                         qint64 familyId, QString guid) override {
        return ::showChargeAddDialog(std::move(charge), familyId, std::move(guid));
    }

    QCoro::Task<void> showChargeListDialog(StatisticsListSheetRequest request) override {
        return ChatroomStatisticsPage::showChargeListDialog(std::move(request));
    }
};

}  // namespace

namespace {

// The charge panel's category editor pages, opened through this table.
class RouteCategoryPages : public ChargeCategoryRoutes {
public:
    void gotoEditCategory(const ChargeResponseCategoryItem& category, qint64 familyId,
                          const ChargeResponseCategoryItem& parent) override {
        RouteMap::gotoEditCategory(category, familyId, parent);
    }
    void gotoAddCategory(ChargeKind kind, qint64 familyId, const QString& parentIconUrl, qint64 parentId,
                         const QString& parentName) override {
        RouteMap::gotoAddCategory(kind, familyId, parentIconUrl, parentId, parentName);
    }
};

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
        routes->chargeEditor = [](const ChatMessageItem& message, bool fromChatRoom) {
            startGuarded(showChargeEditorDialog(message, fromChatRoom), QStringLiteral("charge editor"));
        };
        routes->memberView = [](qint64 memberId) {
            startGuarded(gotoFamilyMemberView(memberId), QStringLiteral("member view"));
        };
        ServiceRegistry::instance().put<MessageRoutes>(std::move(routes));
    }
    // The detail page's Edit, and the sheets the statistics open.
    if (ServiceRegistry::instance().find<ChargeEditorLauncher>() == nullptr) {
        auto launcher = std::make_shared<ChargeEditorLauncher>();
        launcher->open = [](ChatMessageItem message) -> QCoro::Task<bool> {
            const auto result = co_await showChargeEditorDialog(std::move(message));
            co_return result && result->operation == OperationEnum::submit;
        };
        ServiceRegistry::instance().put<ChargeEditorLauncher>(std::move(launcher));
    }
    if (ServiceRegistry::instance().find<StatisticsSheets>() == nullptr) {
        ServiceRegistry::instance().put<StatisticsSheets>(std::make_shared<AppStatisticsSheets>());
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
    if (ServiceRegistry::instance().find<ChargeCategoryRoutes>() == nullptr) {
        ServiceRegistry::instance().put<ChargeCategoryRoutes>(std::make_shared<RouteCategoryPages>());
    }
    // The option bar of every charge panel.
    if (ServiceRegistry::instance().find<ChargeOptionBarMaker>() == nullptr) {
        ServiceRegistry::instance().put<ChargeOptionBarMaker>(std::make_shared<ChargeOptionBarMaker>(chargeOptionBarMaker()));
    }
}

RouteMap& RouteMap::instance() {
    static const std::unique_ptr<RouteMap> table = std::make_unique<RouteMap>();
    return *table;
}

QList<RoutePage> RouteMap::getPages() {
    // A product build has no developer pages: their routes are not in its table, so opening one opens
    // nothing, whatever switch or stored profile led there.
    const bool product = AppEnv::instance().appEnvKind() == AppEnvKind::product;
    QList<RoutePage> pages;
    for (const Row& row : rows()) {
        if (row.developerOnly && product) {
            continue;
        }
        pages.append(
            RoutePage{row.name, [name = row.name, make = row.page](QWidget* parent) { return make(name, parent); }});
    }
    return pages;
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
    return FamilyRoutes::gotoMemberView(*member);
}

QCoro::Task<QVariant> RouteMap::gotoFamilyMemberAdd(qint64 familyId) {
    return FamilyRoutes::gotoMemberAdd(familyId);
}

QCoro::Task<QVariant> RouteMap::gotoFamilyMemberEdit(const FamilyResponseMember& member) {
    return FamilyRoutes::gotoMemberEdit(member);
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
