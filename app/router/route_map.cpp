/*
 * Ties route names to the screens they open, and offers functions that open them with the right
 * parameters. rows() pairs each name with a maker, and getPages() binds the makers to one
 * AppContext for the router base. The helpers built on open() find the router through
 * RouteMapBase::instance(), so a table has to be registered before they have an effect. The
 * constructor also puts hooks into the ServiceRegistry, through which screens reach sheets and
 * pages without knowing this table; the destructor takes them back. The context is held by pointer
 * or reference throughout and must outlive the table.
 */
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

// Builds a route's screen below `parent` (the page stack), where it finds the catalogue, handing it
// the services it works with.
using PageMaker = std::function<QWidget*(const AppContext& context, const QString& route, QWidget* parent)>;

struct Row {
    QString name;
    PageMaker page;
    bool developerOnly = false;
};

// Gives the third field of a row a readable name; rows without it keep the default of false.
constexpr bool developer = true;

template <typename Screen>
PageMaker screen() {
    return [](const AppContext& context, const QString&, QWidget* parent) -> QWidget* {
        // The branches are chosen at compile time, and those not taken are discarded, so a screen
        // needs just one of these constructors. The one taking the context is tried first; a
        // screen that accepts neither form is created without a parent.
        if constexpr (std::is_constructible_v<Screen, const AppContext&, QWidget*>) {
            return new Screen(context, parent);
        } else if constexpr (std::is_constructible_v<Screen, QWidget*>) {
            return new Screen(parent);
        } else {
            return new Screen;
        }
    };
}

// A screen made with the services it works with, named by their slots: `with<LoginPage, &AppContext::user>()`
// builds `new LoginPage(context.user, parent)`.
template <typename Screen, auto... services>
PageMaker with() {
    return [](const AppContext& context, const QString&, QWidget* parent) -> QWidget* {
        // The pack expands in the order of the template list, with the parent last:
        // with<LoginPage, &AppContext::user, &AppContext::shell>() calls new
        // LoginPage(context.user, context.shell, parent). The list must therefore follow the
        // constructor's parameter order.
        return new Screen((context.*services)..., parent);
    };
}

// A category screen, with the ledgers and the category catalogue.
template <typename Screen>
PageMaker categoryScreen() {
    return [](const AppContext& context, const QString&, QWidget* parent) -> QWidget* {
        return new Screen(CategoryServices{context.families, context.categories}, parent);
    };
}

// The routes in table order. A row's screen is built with the services it works with (or by its maker)
// and reads its parameters from its route.
const QList<Row>& rows() {
    // Built on the first call and shared afterwards. It holds no context, because each maker
    // receives one when it runs, so several tables with different contexts can use the same rows.
    // The names are repeated as literals in the navigation helpers and in the constructor's
    // RouteNames, so a rename has to be made in all of these places.
    static const QList<Row> table = {
        {QStringLiteral("/splash"), with<SplashPage, &AppContext::shell>()},  // 0
        {QStringLiteral("/home"), screen<MyHomePage>()},  // 1
        {QStringLiteral("/web"), [](const AppContext&, const QString&, QWidget* parent) { return WebViewMain::fromRoute(parent); }},  // 2
        {QStringLiteral("/user/forget_password"), with<ForgetPassword, &AppContext::user>()},  // 3
        {QStringLiteral("/login"), with<LoginPage, &AppContext::user, &AppContext::shell>()},  // 4
        {QStringLiteral("/user/profile_editor"), with<ProfileEditorPage, &AppContext::user>()},  // 5
        {QStringLiteral("/accountNumberSettings"), with<AccountSettingsPage, &AppContext::user, &AppContext::shell>()},  // 6
        {QStringLiteral("/user/change_password"), with<ChangePasswordPage, &AppContext::user>()},  // 7
        {QStringLiteral("/user/cancel_account"), screen<RevokeAccountPage>()},  // 8
        {QStringLiteral("/user/authentication"), with<RevokeAccount2Page, &AppContext::user, &AppContext::shell>()},  // 9
        {QStringLiteral("/setting/contact"), with<ContactPage, &AppContext::user>()},  // 10
        {QStringLiteral("/setting/chargePreference"), with<ChargePreferencePage, &AppContext::chat, &AppContext::families>()},  // 11
        {QStringLiteral("/setting/frag_test_page"), screen<FragTestPage>(), developer},  // 12
        {QStringLiteral("/setting/pellam_test_page"), screen<PellamTestPage>(), developer},  // 13
        {QStringLiteral("/setting/download"), screen<DownloadAppPage>()},  // 14
        {QStringLiteral("/chatroom"), screen<ChatRoomPage>()},  // 15
        {QStringLiteral("/chatroom/settings"), [](const AppContext& context, const QString&, QWidget* parent) -> QWidget* {
             // Written out because an argument stands between the services and the parent, which
             // with() has no way to supply.
             return new ChatroomSettingsPage(context.families, context.chat, std::nullopt, parent);
         }},  // 16
        {QStringLiteral("/chatroom/settings/remove_member"), with<RemoveMemberPage, &AppContext::families>()},  // 17
        {QStringLiteral("/chatroom/settings/classification_settings"), categoryScreen<ClassificationSettingsPage>()},  // 18
        {QStringLiteral("/chatroom/settings/todos"), with<ChargeTodosPage, &AppContext::families, &AppContext::chat>()},  // 19
        {QStringLiteral("/ledger/add_ledger_classification"), categoryScreen<AddLedgerClassificationPage>()},  // 20
        {QStringLiteral("/chatroom/settings/new_category"), categoryScreen<NewCategoryPage>()},  // 21
        {QStringLiteral("/chatroom/settings/edit_category"), categoryScreen<EditCategoryPage>()},  // 22
        {QStringLiteral("/chatroom/settings/category_sort"), categoryScreen<CategorySortPage>()},  // 23
        {QStringLiteral("/chatroom/settings/set_cover"), with<SetCoverPage, &AppContext::families>()},  // 24
        {QStringLiteral("/chatroom/settings/chats_background"), with<ChatsBackgroundPage, &AppContext::families>()},  // 25
        {QStringLiteral("/chatroom/statistics"), with<ChatroomStatisticsPage, &AppContext::families, &AppContext::chat>()},  // 26
        {QStringLiteral("/chatroom/deleted"), with<ChatroomDeletedItemsPage, &AppContext::families, &AppContext::chat>()},  // 27
        {QStringLiteral("/chatroom/export"), with<ChatroomExportItemsPage, &AppContext::families, &AppContext::chat>()},  // 28
        {QStringLiteral("/setting/local_test_page"), screen<LocalTestPage>(), developer},  // 29
        {QStringLiteral("/setting/test_scroll_page"), screen<TestScrollPage>(), developer},  // 30
        {QStringLiteral("/chatroom/charge/detail"), [](const AppContext& context, const QString&, QWidget* parent) -> QWidget* {
             // The charge, the flag after it and the room are left unset here, whereas
             // showChargeDetailBottomDialog() fills them in when it builds the same page for its
             // sheet.
             return new ChargeDetailsPage(context.chat, context.user, std::nullopt, std::nullopt, nullptr, parent);
         }},  // 31
        {QStringLiteral("/ledger/add_ledger"), with<AddLedgerPage, &AppContext::families, &AppContext::user, &AppContext::categories, &AppContext::tabs>()},  // 32
        {QStringLiteral("/ledger/select_ledger_classification"), with<SelectLedgerClassificationPage, &AppContext::categories>()},  // 33
        {QStringLiteral("/ledger/ledger_sort"), with<LedgerSortPage, &AppContext::families>()},  // 34
        {QStringLiteral("/chatroom/member_add"), with<AddFamilyRolePage, &AppContext::families, &AppContext::user>()},  // 35
        {QStringLiteral("/chatroom/member_view"), with<ViewFamilyRolePage, &AppContext::families>()},  // 36
        {QStringLiteral("/family/add_join"), with<JoinTheFamilyPage, &AppContext::families>()},  // 37
        {QStringLiteral("/family/delete"), with<DeleteTheFamilyPage, &AppContext::families>()},  // 38
        {QStringLiteral("/family/transfer"), with<TransferTheFamilyPage, &AppContext::families>()},  // 39
        {QStringLiteral("/family/chooseRole"), with<JoinChooseRolePage, &AppContext::families>()},  // 40
        {QStringLiteral("/family/text_list_editor"), with<ChargeTextListEditorPage, &AppContext::families, &AppContext::chat>()},  // 41
    };
    return table;
}

// Absent text becomes a null QVariant, while text that is present but empty stays a string, so the
// two remain distinguishable in the parameters.
QVariant orEmpty(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant();
}

QVariant orNull(const std::optional<qint64>& number) {
    return number ? QVariant(*number) : QVariant();
}

// Opens a named route and finishes with the value the router gives back. The arguments are taken
// by value because a coroutine can outlive the caller's expression, and references to temporaries
// would then dangle.
QCoro::Task<QVariant> open(QString name, RouteParameters parameters, QVariant arguments = {}) {
    RouteMapBase* routes = RouteMapBase::instance();
    // With no router registered the call completes at once with a null value, the same result that
    // nothing() gives.
    if (routes == nullptr) {
        co_return QVariant();
    }
    ToNamedOptions options;
    options.parameters = std::move(parameters);
    options.arguments = std::move(arguments);
    co_return co_await routes->toNamed(std::move(name), std::move(options));
}

// Waits for the route and drops its result, for openings whose caller does not look at what the
// page returned.
QCoro::Task<void> openAndForget(QString name, RouteParameters parameters, QVariant arguments) {
    co_await open(std::move(name), std::move(parameters), std::move(arguments));
}

void openUnawaited(const QString& name, RouteParameters parameters, QVariant arguments = {}) {
    // The route name serves twice, as the page to open and as the label of the guarded task.
    startGuarded(openAndForget(name, std::move(parameters), std::move(arguments)), name);
}

// A task that is already answered with a null value, for functions that must return a task but are
// not coroutines themselves.
QCoro::Task<QVariant> nothing() {
    co_return QVariant();
}

// The helpers build their lists outside coroutines: GCC 12 cannot build a braced list inside one.
RouteParameters parameters(std::initializer_list<std::pair<const char*, QVariant>> values) {
    RouteParameters out;
    for (const auto& [key, value] : values) {
        // Entries keep the order given and a repeated key is not merged. A null value is still
        // appended, so its key is present with nothing in it.
        out.append({QString::fromLatin1(key), value});
    }
    return out;
}

// Has to match the name of the editor's row in rows() exactly, since the page is looked up by it.
QString textListEditorRoute() {
    return QStringLiteral("/family/text_list_editor");
}

// The add sheet is the charge editor's; the list sheet is the statistics screen in its sheet mode.
class AppStatisticsSheets : public StatisticsSheets {
public:
    explicit AppStatisticsSheets(const AppContext& context) : _context(context) {}

    QCoro::Task<std::optional<OperationValue<bool>>> showChargeAddDialog(std::optional<ChatMessageChargeItem> charge,
                                                                         qint64 familyId, QString guid) override {
        // The leading :: selects the free function; without it the name would resolve to this
        // member.
        return ::showChargeAddDialog(_context, std::move(charge), familyId, std::move(guid));
    }

    QCoro::Task<void> showChargeListDialog(StatisticsListSheetRequest request) override {
        return ChatroomStatisticsPage::showChargeListDialog(_context.families, _context.chat, std::move(request));
    }

private:
    // Refers to the caller's context without copying it, so an object of this class must not be
    // used after that context is gone.
    const AppContext& _context;
};

}  // namespace

namespace {

// The charge panel's category editor pages, opened through this table.
class RouteCategoryPages : public ChargeCategoryRoutes {
public:
    void gotoEditCategory(const ChargeResponseCategoryItem& category, qint64 familyId,
                          const ChargeResponseCategoryItem& parent) override {
        // Forwards to the static helper, which goes through the registered router. The class has
        // no state of its own, which is why its hook is created without capturing the context.
        RouteMap::gotoEditCategory(category, familyId, parent);
    }
    void gotoAddCategory(ChargeKind kind, qint64 familyId, const QString& parentIconUrl, qint64 parentId,
                         const QString& parentName) override {
        RouteMap::gotoAddCategory(kind, familyId, parentIconUrl, parentId, parentName);
    }
};

}  // namespace

// Registers the hook `make` builds for the screens below the router, unless one is registered
// already (a test's own). The hook hands out this table's context, so it goes with the table.
template <typename Hook, typename Make>
void RouteMap::_offerHook(Make make) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    // Returning here also records no withdrawal, so a hook that someone else registered stays in
    // place when this table is destroyed.
    if (registry.find<Hook>() != nullptr) {
        return;
    }
    // The registry shares ownership of the hook, while the withdrawal below keeps only a weak
    // pointer; the closure therefore does not prolong the hook's life once the registry lets go of
    // it.
    std::shared_ptr<Hook> hook = make();
    registry.put<Hook>(hook);
    // The registry is the process's one (a function-local static): it outlives every table.
    _withdrawHooks.push_back([&registry, weak = std::weak_ptr<Hook>(hook)] {
        // Removes the hook only if the registry still holds this very object. If another has been
        // put in its place since, or the hook has already been released, nothing is removed.
        if (const std::shared_ptr<Hook> mine = weak.lock(); mine && registry.findShared<Hook>() == mine) {
            registry.remove<Hook>();
        }
    });
}

RouteMap::~RouteMap() {
    // Runs one closure for each hook this table managed to register, in the order of registration.
    for (const auto& withdraw : _withdrawHooks) {
        withdraw();
    }
}

// The base is initialised before _context, so the pages are built from the constructor's argument
// and not from the member. The names given to RouteNames are those of rows in the table; in a
// product build the local test page's name is still passed, although its row is left out.
RouteMap::RouteMap(const AppContext& context)
    : RouteMapBase(getPages(context), RouteNames{QStringLiteral("/splash"), QStringLiteral("/home"), QStringLiteral("/login"),
                                          QStringLiteral("/web"), QStringLiteral("/setting/local_test_page")}),
      _context(&context) {
    // Only the first table becomes the shared instance. A further one still builds its pages, but
    // the static helpers go on opening routes through the first.
    if (RouteMapBase::instance() == nullptr) {
        registerInstance(this);
    }
    // Where the chat room's message actions lead.
    _offerHook<MessageRoutes>([&context] {
        auto routes = std::make_shared<MessageRoutes>();
        // Needs no context, because the page is opened by name and the router supplies the
        // services. With no separate dbId given, the message's own id ends up as the route's id.
        routes->chargeDetail = [](const ChatMessageItem& message) {
            gotoChargeDetailPage(QVariant::fromValue(message), message.dbId(), std::nullopt, message.familyId());
        };
        // The sheet is built directly, not through the table, so the closure keeps a pointer to
        // the context to pass the services on.
        routes->chargeDetailSheet = [services = &context](const ChatMessageItem& message) {
            startGuarded(showChargeDetailBottomDialog(*services, QVariant::fromValue(message)),
                         QStringLiteral("charge detail"));
        };
        routes->chargeEditor = [services = &context](const ChatMessageItem& message, bool fromChatRoom) {
            startGuarded(showChargeEditorDialog(*services, message, fromChatRoom), QStringLiteral("charge editor"));
        };
        // The lookup may find no member, in which case the task ends without opening a page.
        routes->memberView = [](qint64 memberId) {
            startGuarded(gotoFamilyMemberView(memberId), QStringLiteral("member view"));
        };
        return routes;
    });
    // The detail page's Edit, and the sheets the statistics open.
    _offerHook<ChargeEditorLauncher>([&context] {
        auto launcher = std::make_shared<ChargeEditorLauncher>();
        launcher->open = [services = &context](ChatMessageItem message) -> QCoro::Task<bool> {
            const auto result = co_await showChargeEditorDialog(*services, std::move(message));
            // True only when the editor was submitted. Closing it without a result, or ending it
            // with any other operation, gives false.
            co_return result && result->operation == OperationEnum::submit;
        };
        return launcher;
    });
    _offerHook<StatisticsSheets>([&context] { return std::make_shared<AppStatisticsSheets>(context); });
    // The privacy lock's cover.
    _offerHook<PrivacyGate::LockPage>([&context] {
        // Each call creates a new cover page from the shell service and passes no parent, so
        // whoever calls the hook has to place and own the page.
        return std::make_shared<PrivacyGate::LockPage>(
            PrivacyGate::LockPage{[shell = &context.shell] { return new PrivacyScreenLockedPage(*shell); }});
    });
    // Each ledger's input bar under the chat room's messages.
    _offerHook<ChatRoomInputBars>([&context] { return std::make_shared<ChatRoomInputBars>(makeRoomInputBars(context)); });
    _offerHook<ChargeCategoryRoutes>([] { return std::make_shared<RouteCategoryPages>(); });
    // The option bar of every charge panel.
    _offerHook<ChargeOptionBarMaker>([] { return std::make_shared<ChargeOptionBarMaker>(chargeOptionBarMaker()); });
}

RouteMap& RouteMap::make(const AppContext& context) {
    // The table is built from the context of the first call; later calls return the same table and
    // ignore their argument. It lives until the program's static objects are destroyed, so that
    // first context has to last as long.
    static const std::unique_ptr<RouteMap> table = std::make_unique<RouteMap>(context);
    return *table;
}

QList<RoutePage> RouteMap::getPages(const AppContext& context) {
    // A product build has no developer pages: their routes are not in its table, so opening one opens
    // nothing, whatever switch or stored profile led there.
    const bool product = AppEnv::instance().appEnvKind() == AppEnvKind::product;
    QList<RoutePage> pages;
    for (const Row& row : rows()) {
        // Four of the 42 rows are marked for developers, so a product build gets 38 pages.
        // Positions in the result then differ from the numbers beside the rows, and pages must be
        // identified by name.
        if (row.developerOnly && product) {
            continue;
        }
        // The closure copies the name and the maker but keeps only a pointer to the context. The
        // screen is not created here; that happens each time the closure is called with a parent.
        pages.append(
            RoutePage{row.name, [context = &context, name = row.name, make = row.page](QWidget* parent) {
                return make(*context, name, parent);
            }});
    }
    return pages;
}

// ---- navigation helpers

void RouteMap::gotoEditCategory(const ChargeResponseCategoryItem& category, qint64 familyId,
                                const ChargeResponseCategoryItem& parent) {
    using Ext = ChargeResponseCategoryItemExtension;
    // Ids that are missing are sent as null values under their usual keys, so the list has the
    // same keys for every category. The type comes from the category itself, not from its parent.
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
    // Uses the same route as gotoEditCategory(), but sends no categoryId, categoryName or iconId,
    // as there is no category yet. Only the parent, the ledger and the kind are known.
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
    // Points at the lookup function held by the running start object. The next statement checks
    // both the pointer and the function itself, since either may be unset.
    const auto* findMember = start == nullptr ? nullptr : &start->controllers().findMember;
    const std::optional<FamilyResponseMember> member =
        findMember != nullptr && *findMember ? (*findMember)(memId) : std::nullopt;
    // No start object, no lookup function and an unknown id all end here, and the caller receives
    // a null value.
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
    // An explicit dbId takes precedence over the message's: "a" with no dbId sends "a", while "a"
    // with "b" sends "b". The message travels as an argument, since it is an object and not a
    // plain value, and canGoFilter is sent both ways.
    openUnawaited(QStringLiteral("/chatroom/charge/detail"),
                  {
                      {QStringLiteral("familyId"), orNull(familyId)},
                      {QStringLiteral("id"), orEmpty(dbId ? dbId : messageDbId)},
                      {QStringLiteral("guid"), QStringLiteral("")},
                      {QStringLiteral("canGoFilter"), 1},
                  },
                  QVariantMap{{QStringLiteral("message"), message}, {QStringLiteral("canGoFilter"), 1}});
}

QCoro::Task<QVariant> RouteMap::showChargeDetailBottomDialog(const AppContext& services, const QVariant& message,
                                                             std::shared_ptr<const ChatRoomInfo> room) {
    std::optional<ChatMessageItem> charge = ChargeDetailRules::messageFromArgument(message);
    // Without a page stack there is nowhere to show the sheet, and without a charge in the
    // argument nothing to show, so both cases return a finished task.
    if (PageStack::main() == nullptr || !charge) {
        return nothing();
    }
    // In the sheet the values are plain text: the sheet opens over lists that are filters already.
    BottomDialogOptions options;
    options.initialRateSize = chargeDetailSheetRate;
    options.name = QStringLiteral("/chatroom/charge/detail");
    // The two services are copied into the closure, so the sheet does not depend on the services
    // reference after this function returns. The charge is moved in, and the local optional must
    // not be read afterwards.
    return showBottomDialog(
        [chat = services.chat, user = services.user, charge = std::move(*charge),
         room = std::move(room)](const DialogContext&) -> QWidget* {
            return new ChargeDetailsPage(chat, user, charge, false, room);
        },
        std::move(options));
}

QCoro::Task<QVariant> RouteMap::gotoChargeProjectSetting(qint64 familyId, std::optional<bool> forSelect,
                                                         std::optional<QString> selected) {
    // The project and shop lists share one editor page; the field name sent along is the only
    // difference between the two functions.
    return _textListEditor(familyId, QStringLiteral("project"), forSelect, std::move(selected));
}

QCoro::Task<QVariant> RouteMap::gotoChargeShopSetting(qint64 familyId, std::optional<bool> forSelect,
                                                      std::optional<QString> selected) {
    return _textListEditor(familyId, QStringLiteral("shop"), forSelect, std::move(selected));
}

QCoro::Task<QVariant> RouteMap::_textListEditor(qint64 familyId, QString field, std::optional<bool> forSelect,
                                                std::optional<QString> selected) {
    // forSelect has three states on the way: true is sent as 1, false as 0 and unset as null. The
    // returned task carries whatever the editor page hands back, so a caller that opened it for
    // selection can await the choice.
    return open(textListEditorRoute(), parameters({
                                           {"familyId", familyId},
                                           {"field", field},
                                           {"forSelect", forSelect ? QVariant(*forSelect ? 1 : 0) : QVariant()},
                                           {"selected", orEmpty(selected)},
                                       }));
}
