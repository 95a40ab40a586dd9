#include "app/core/init/app_services.h"

#include "app/core/constants/network_constants.h"
#include "app/core/controller/charge_category_controller.h"
#include "app/core/controller/chat_controller.h"
#include "app/core/controller/chat_common_data.h"
#include "app/core/controller/chat_device.h"
#include "app/core/controller/chat_ledgers.h"
#include "app/core/controller/chat_signed_in_user.h"
#include "app/core/controller/common_controller.h"
#include "app/core/controller/chat_room_closer.h"
#include "app/core/controller/chat_stream_link.h"
#include "app/core/controller/family_controller.h"
#include "app/core/controller/sse_connection_controller.h"
#include "app/core/controller/user_controller.h"
#include "app/core/controller/verify_code_controller.h"
#include "app/core/data_manager/charge_icon_catalogue.h"
#include "app/core/data_manager/chat_message_data_manager.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/init/after_first_frame.h"
#include "app/core/init/app_global_vars.h"
#include "app/core/init/app_lifecycle_watcher.h"
#include "app/core/init/app_shell.h"
#include "app/core/init/assets_lib.h"
#include "app/core/init/serializer_types.h"
#include "app/core/network_api/charge/charge_category_api.h"
#include "app/core/network_api/chat/chat_api.h"
#include "app/core/network_api/common/common_api.h"
#include "app/core/network_api/family/family_api.h"
#include "app/core/network_api/overview/charge_overview_api.h"
#include "app/core/network_api/user/user_api.h"
#include "app/core/provider/app_main_tab_status.h"
#include "app/core/serialization/serializers.h"
#include "app/core/charge_parser/room/room_charge_parser.h"
#include "app/utils/location/baidu_location_util.h"
#include "app/core/provider/remote_reload.h"
#include "common/ui/social_share/social_share_util.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/http/serializer_util.h"
#include "common/utils/http/x_http.h"
#include "common/utils/locale/locale_model/locale_model.h"
#include "common/utils/logger/log.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/storage/storage_util.h"
#include "common/utils/theme/app_theme.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <stdexcept>

// How an entry is written:
//
//   QCoro::Task<void> makeFooController(AppShell& start) {
//       auto foo = ServiceRegistry::instance().put(std::make_shared<FooController>(), true);  // permanent
//       start.controllers().fooLogout = [foo] { foo->logout(); };  // when start-up needs it
//       co_return;
//   }
//
// then its line in the table below, at its place. An API class holds no state; the registry has no
// factories, so "lazily" registered API classes are made at their place as well (it costs nothing).

namespace {

QCoro::Task<void> initHttp(AppShell&) {
    XHttp::init();
    co_return;
}

QCoro::Task<void> makeRouteMap(AppShell& start) {
    const auto* maker = ServiceRegistry::instance().find<AppShell::RouteTableMaker>();
    if (maker == nullptr || !maker->make) {
        Log::e(QStringLiteral("onAppInit: no route table is registered"));
        co_return;
    }
    maker->make(start.context());
}

QCoro::Task<void> makeSerializerUtil(AppShell&) {
    QList<std::type_index> types;
    for (const SerializerType& type : appSerializerTypes()) {
        types << type.type;
    }
    // The registry lives for the process; the utility only refers to it.
    const std::shared_ptr<const SerializerRegistry> registry(std::shared_ptr<const SerializerRegistry>(),
                                                             &serializers());
    // The HTTP client keeps a serializer installed before this one.
    SerializerUtil::install(std::make_shared<SerializerUtil>(registry, types));
    co_return;
}

QCoro::Task<void> makeAssetsLib(AppShell&) {
    AssetsLib::instance();
    co_return;
}

QCoro::Task<void> openCommonBox(AppShell&) {
    // Only the common box now; the data managers open the user's boxes.
    co_await StorageUtil::openListAsync({});
}

QCoro::Task<void> makeUserController(AppShell& start) {
    // Restores the stored profile, which registers itself as the profile the HTTP client signs with.
    auto user = ServiceRegistry::instance().put(
        std::make_shared<UserController>(ServiceRegistry::instance().findShared<UserApi>()), true);
    // The shell, owner of the page stack, follows the sign-outs the controller announces (it
    // connects itself once the controller is made).
    start.controllers().userLogout = [user] { return user->logout(); };
    start.controllers().isUserSignedIn = [user] { return user->isLogined(); };
    start.context().user = user.get();
    co_return;
}

QCoro::Task<void> registerUserController(AppShell&) {
    if (auto* user = ServiceRegistry::instance().find<UserController>()) {
        user->onInit();
    }
    co_return;
}

QCoro::Task<void> makeChatRoomDataManager(AppShell& start) {
    auto manager = ServiceRegistry::instance().put(
        std::make_shared<ChatRoomDataManager>(ServiceRegistry::instance().findShared<ChargeIconCatalogue>()), true);
    // The records find the user's rooms through the directory.
    ServiceRegistry::instance().put<ChatRoomDirectory>(manager, true);
    start.controllers().activeFamilyId = [manager]() -> qint64 {
        const auto familyId = manager->activeFamilyId();
        return familyId && *familyId > 0 ? *familyId : -1;
    };
    co_return;
}

QCoro::Task<void> makeChatMessageDataManager(AppShell&) {
    // The rooms own the message lists.
    auto rooms = ServiceRegistry::instance().findShared<ChatRoomDataManager>();
    if (!rooms) {
        throw std::logic_error("ChatMessageDataManager: the room data manager must be made first");
    }
    ServiceRegistry::instance().put(std::make_shared<ChatMessageDataManager>(*rooms), true);
    co_return;
}

QCoro::Task<void> disconnectSse(std::shared_ptr<SSEConnectionController> sse) {
    sse->disconnect();
    co_return;
}

QCoro::Task<void> makeSseConnectionController(AppShell& start) {
    SSEConnectionInputs inputs = SSEConnectionInputs::fromProfile();
    AppShell* app = &start;
    const auto signedInByProfile = inputs.isSignedIn;
    inputs.isSignedIn = [app, signedInByProfile] {
        const auto& isUserSignedIn = app->controllers().isUserSignedIn;
        return isUserSignedIn ? isUserSignedIn() : signedInByProfile();
    };
    inputs.isForeground = [] { return AppGlobalVars::isForeGround(); };
    inputs.lastForegroundChange = [] { return AppGlobalVars::lastSetForeGroundTime(); };
    // A ping refused for an expired sign-in has signed out through the HTTP client, as every call does.
    inputs.signOut = [] { Log::d(QStringLiteral("sse ping: the sign-in has expired; the user controller signs out")); };
    inputs.api = ServiceRegistry::instance().findShared<ChatApi>();
    // The chat controller gives the ledger entries (`inputs().familyMessageRequests`) and its event
    // handler when it connects.
    auto sse = ServiceRegistry::instance().put(std::make_shared<SSEConnectionController>(std::move(inputs)), true);
    start.controllers().disconnectEventStream = [sse] { return disconnectSse(sse); };
    start.context().stream = sse.get();
    co_return;
}

// The room of a ledger the server no longer knows is closed in the chat controller.
class AppChatRoomCloser : public ChatRoomCloser {
public:
    void closeFamily(qint64 familyId) override {
        if (ChatController* chat = ServiceRegistry::instance().find<ChatController>()) {
            chat->closeFamily(familyId);
        }
    }
};

QCoro::Task<void> makeFamilyController(AppShell& start) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    FamilyServices services;
    services.rooms = registry.findShared<ChatRoomDataManager>();
    services.api = registry.findShared<FamilyApi>();
    services.categoryApi = registry.findShared<ChargeCategoryApi>();
    services.overviewApi = registry.findShared<ChargeOverviewApi>();
    services.closer = registry.put<ChatRoomCloser>(std::make_shared<AppChatRoomCloser>(), true);
    services.common = start.context().common;
    services.users = start.context().user;
    auto controller = registry.put(std::make_shared<FamilyController>(std::move(services)), true);
    // The category controller reloads a ledger's tree through it.
    ServiceRegistry::instance().put<FamilyCategoriesSource>(controller, true);
    start.controllers().familyLogout = [controller] { controller->logout(); };
    start.controllers().findMember = [controller](qint64 memId) { return controller->findMember(memId); };
    start.context().families = controller.get();
    co_return;
}

QCoro::Task<void> makeAppTheme(AppShell&) {
    AppTheme::install(getDefaultTheme(), SharedPreferenceUtils::getThemeMode());
    co_return;
}

QCoro::Task<void> touchNetworkConstants(AppShell&) {
    // Reads the build settings once, before the HTTP client asks for its base address.
    NetworkConstants::instance();
    co_return;
}

QCoro::Task<void> initSocialShare(AppShell&) {
    SocialShareUtil::init();
    co_return;
}

// API classes hold no state; registering one lets a test put a fake in its place.
template <typename Api>
QCoro::Task<void> makeApi(AppShell&) {
    ServiceRegistry::instance().put(std::make_shared<Api>(), true);
    co_return;
}

QCoro::Task<void> makeVerifyCodeController(AppShell&) {
    // The controller registers itself under its base type and takes itself out when destroyed, so
    // the application owns it (gone before the registry is) rather than the registry.
    new VerifyCodeController(QCoreApplication::instance());
    co_return;
}

QCoro::Task<void> makeCommonController(AppShell& start) {
    AppShell* shell = &start;
    CommonController::LocaleApplier applyLocale = [shell](const QString& config) { shell->switchLanguage(config); };
    auto controller = ServiceRegistry::instance().put(
        std::make_shared<CommonController>(std::move(applyLocale), ServiceRegistry::instance().findShared<CommonApi>()),
        true);
    start.context().common = controller.get();
    // The common kit makes image addresses through it.
    ServiceRegistry::instance().put<MakeImageUriHook>(controller->imageUriHook());
    // The rooms find category icons in its catalogue.
    ServiceRegistry::instance().put<ChargeIconCatalogue>(controller, true);
    co_return;
}

QCoro::Task<void> makeChargeCategoryController(AppShell& start) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    start.context().categories =
        registry
            .put(std::make_shared<ChargeCategoryController>(registry.findShared<FamilyCategoriesSource>(),
                                                            registry.findShared<ChargeCategoryApi>(),
                                                            registry.findShared<CommonApi>()),
                 true)
            .get();
    co_return;
}

// Pending invitations are shown over the home screen: a dialog opened over the splash or the sign-in
// page would go with them when home replaces the page stack. Nothing while signed out.
QCoro::Task<FamilyResult<>> processInvitationsOverHome() {
    constexpr int homeCheckMs = 200;
    const auto homeShows = [] {
        const AppGlobalVarsBase* vars = AppGlobalVarsBase::instance();
        return vars != nullptr && vars->appLifeStage() >= AppLifeStage::homeShowed;
    };
    while (!homeShows()) {
        const UserController* user = ServiceRegistry::instance().find<UserController>();
        if (user == nullptr || !user->isLogined()) {
            co_return Done{};
        }
        co_await Clock::delay(homeCheckMs);
    }
    auto family = ServiceRegistry::instance().findShared<FamilyController>();
    if (!family) {
        co_return Done{};
    }
    // The home screen asks about the invitations.
    auto request = family->myInvitingMessages();
    const FamilyResult<QList<FamilyResponseMemberInvitingMessage>> waiting = co_await std::move(request);
    if (waiting && !waiting->isEmpty()) {
        family->announceInvitations(*waiting);
    }
    co_return waiting.transform([](auto&&) { return Done{}; });
}

// A controller's operation as the chat's ports answer it: its failure as it is, without its data;
// the controller is kept until the operation ends.
template <typename Controller, typename T, typename E>
QCoro::Task<Expected<Done, E>> withoutData([[maybe_unused]] std::shared_ptr<Controller> controller,
                                           QCoro::Task<Expected<T, E>> operation) {
    Expected<T, E> result = co_await std::move(operation);
    co_return std::move(result).transform([](auto&&) { return Done{}; });
}

// What the chat controller asks of the application: the signed-in user from the user controller,
// the ledgers from the family controller, icons, rates and weather from the common controller, the
// foreground state from the shell. The event stream's link and the position keep their defaults.
class AppChatSignedInUser : public ChatSignedInUser {
public:
    bool isLogined() const override {
        const UserController* user = ServiceRegistry::instance().find<UserController>();
        return user != nullptr ? user->isLogined() : ChatSignedInUser::isLogined();
    }
    qint64 userId() const override {
        const UserController* user = ServiceRegistry::instance().find<UserController>();
        return user != nullptr ? user->userId() : ChatSignedInUser::userId();
    }
    bool isLocalDataExpired() const override {
        const UserController* user = ServiceRegistry::instance().find<UserController>();
        return user == nullptr || user->isLocalDataExpired();
    }
    // Quiet during start-up: a failure leaves the stored profile.
    QCoro::Task<UserResult<>> loadUserProfile(bool forced) override {
        if (auto user = ServiceRegistry::instance().findShared<UserController>()) {
            return withoutData(user, user->getUserProfileAsync(forced));
        }
        return ChatSignedInUser::loadUserProfile(forced);
    }
};

class AppChatLedgers : public ChatLedgers {
public:
    bool isFamilyInited(qint64 userId) const override {
        const FamilyController* family = ServiceRegistry::instance().find<FamilyController>();
        return family != nullptr ? family->isInited(userId) : ChatLedgers::isFamilyInited(userId);
    }
    QCoro::Task<FamilyResult<>> initFamilies(qint64 userId) override {
        if (auto family = ServiceRegistry::instance().findShared<FamilyController>()) {
            return withoutData(family, family->init(userId));
        }
        return ChatLedgers::initFamilies(userId);
    }
    // Quiet, without the overlay: a failure leaves the stored ledgers.
    QCoro::Task<FamilyResult<>> loadRemoteFamilies(bool forced) override {
        if (auto family = ServiceRegistry::instance().findShared<FamilyController>()) {
            return withoutData(family, family->loadRemoteFamilies(forced));
        }
        return ChatLedgers::loadRemoteFamilies(forced);
    }
    // Asked when a status message of the ledger is merged.
    QCoro::Task<FamilyResult<>> refreshFamilyDetail(qint64 familyId, int timeOutMinutes) override {
        if (auto family = ServiceRegistry::instance().findShared<FamilyController>()) {
            return withoutData(family, family->updateFamilyDetailAsync(familyId, false, timeOutMinutes));
        }
        return ChatLedgers::refreshFamilyDetail(familyId, timeOutMinutes);
    }
    QCoro::Task<FamilyResult<>> refreshFamilyCategories(qint64 familyId, int timeOutMinutes) override {
        if (auto family = ServiceRegistry::instance().findShared<FamilyController>()) {
            return withoutData(family, family->getFamilyCategories(familyId, nullptr, false, timeOutMinutes));
        }
        return ChatLedgers::refreshFamilyCategories(familyId, timeOutMinutes);
    }
    QCoro::Task<FamilyResult<>> processInvitations() override {
        if (ServiceRegistry::instance().find<FamilyController>() != nullptr) {
            return processInvitationsOverHome();
        }
        return ChatLedgers::processInvitations();
    }
    void announceFailure(const Failure<FamilyError>& failure) override {
        if (FamilyController* family = ServiceRegistry::instance().find<FamilyController>()) {
            family->announceFailure(failure);
        } else {
            ChatLedgers::announceFailure(failure);
        }
    }
    void notifyFamilies() override {
        if (FamilyController* family = ServiceRegistry::instance().find<FamilyController>()) {
            Q_EMIT family->familiesChanged();
        } else {
            ChatLedgers::notifyFamilies();
        }
    }
    // The reloads below follow pushed events: a failure is logged, not shown.
    QCoro::Task<std::shared_ptr<ChatRoom>> reloadFamilyDetail(qint64 familyId) override {
        if (auto family = ServiceRegistry::instance().findShared<FamilyController>()) {
            auto reload = family->updateFamilyDetailAsync(familyId);
            const FamilyResult<std::shared_ptr<ChatRoom>> room = co_await std::move(reload);
            if (room) {
                co_return *room;
            }
            Log::w(QStringLiteral("reloadFamilyDetail: the ledger's detail could not be loaded"));
            // A ledger that is gone has no room; after any other failure the room stays as it was.
            co_return room.error().reason() == FamilyError::notFound ? nullptr : listedOnly(family->roomDirectory().find(familyId));
        }
        auto reload = ChatLedgers::reloadFamilyDetail(familyId);
        co_return co_await std::move(reload);
    }
    QCoro::Task<FamilyResult<>> reloadFamilyCategories(qint64 familyId) override {
        if (auto family = ServiceRegistry::instance().findShared<FamilyController>()) {
            return withoutData(family, family->getFamilyCategories(familyId, nullptr, true));
        }
        return ChatLedgers::reloadFamilyCategories(familyId);
    }
    // The invitations are read here; the home screen asks about them and sends the answers, so
    // none is answered yet when this ends.
    QCoro::Task<FamilyResult<FamilyInvitationAnswers>> handleInvitations() override {
        if (auto family = ServiceRegistry::instance().findShared<FamilyController>()) {
            const FamilyResult<QList<FamilyResponseMemberInvitingMessage>> waiting =
                co_await family->myInvitingMessages();
            if (!waiting) {
                co_return FamilyResult<FamilyInvitationAnswers>::failure(waiting.error());
            }
            if (!waiting->isEmpty()) {
                family->announceInvitations(*waiting);
            }
        }
        co_return FamilyInvitationAnswers{};
    }

};

class AppChatDevice : public ChatDevice {
public:
    explicit AppChatDevice(QWidget* window) : _window(window) {}
    bool setForeground(bool foreground) override { return AppGlobalVars::setForeGround(foreground); }
    bool isForeground() const override { return AppGlobalVars::isForeGround(); }
    // The platform's connectivity backend (a plugin and the libraries under it) loads after the
    // first frame: it reports changes only, which nothing before that frame waits for.
    void watchConnectivity(std::function<void(const QList<ConnectivityKind>&)> onChange) override {
        AfterFirstFrame::run(_window.data(), [onChange = std::move(onChange)] {
            if (auto device = ServiceRegistry::instance().findShared<ChatDevice>()) {
                device->ChatDevice::watchConnectivity(onChange);
            }
        });
    }
    // Through the device location (the desktop's source has no position: no result at once).
    QCoro::Task<std::optional<LocationResult>> locate() override {
        // A location that could not start still gives the latest fix it has, if any.
        logFailure(co_await BaiduLocationUtil::startLocation(), QStringLiteral("starting the location"));
        co_return co_await BaiduLocationUtil::waitResult();
    }
    void stopLocation() override { startGuarded(BaiduLocationUtil::stopLocation(), QStringLiteral("stop location")); }
    void clearLocationPermissionMark() override { BaiduLocationUtil::clearPermissionAsked(); }

private:
    QPointer<QWidget> _window;
};

class AppChatCommonData : public ChatCommonData {
public:
    // What an earlier run stored stays when they do not load.
    QCoro::Task<ChatSyncResult<>> autoLoadCommon(bool forced) override {
        if (CommonController* common = ServiceRegistry::instance().find<CommonController>()) {
            if (logFailure(co_await common->autoLoadRemote(forced), QStringLiteral("loading the icons and rates"))) {
                co_return ChatSyncResult<>::failure(ChatSyncError::commonDataFailed);
            }
        }
        co_return Done{};
    }
    // The weather of a charge being sent: a failure leaves the charge without it and is logged (the
    // send goes on and tells its own outcome).
    // Departure: a failed weather request is logged, not toasted: nobody asked for it here, and a send that
    // succeeds would come with a failure toast.
    QCoro::Task<std::optional<CommonResponseWeather>> getWeather(double latitude, double longitude) override {
        CommonController* common = ServiceRegistry::instance().find<CommonController>();
        if (common == nullptr) {
            co_return std::nullopt;
        }
        const std::optional<double> lat = latitude;
        const std::optional<double> lon = longitude;
        auto request = common->getWeather(lat, lon);
        const CommonResult<std::optional<CommonResponseWeather>> weather = co_await std::move(request);
        if (!weather) {
            Log::w(QStringLiteral("getWeather: no weather for the charge"));
            co_return std::nullopt;
        }
        co_return *weather;
    }
};

// The splash's data load: the chat's caches and the server; nothing to load is only logged.
QCoro::Task<void> loadChatUserData(std::shared_ptr<ChatController> chat) {
    const ChatSyncResult<> loaded = co_await chat->sync().init();
    if (!loaded) {
        Log::d(QStringLiteral("loadUserData: ") + enumText(loaded.error()));
    }
}

QCoro::Task<void> makeChatController(AppShell& start) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    ChatPorts ports;
    ports.user = registry.put<ChatSignedInUser>(std::make_shared<AppChatSignedInUser>(), true);
    ports.ledgers = registry.put<ChatLedgers>(std::make_shared<AppChatLedgers>(), true);
    ports.device = registry.put<ChatDevice>(std::make_shared<AppChatDevice>(start.shellWindow()), true);
    ports.common = registry.put<ChatCommonData>(std::make_shared<AppChatCommonData>(), true);
    ports.parser = registry.put<ChatChargeParser>(std::make_shared<RoomChargeParser>(), true);
    ports.stream = std::make_shared<ChatStreamLink>(registry.findShared<SSEConnectionController>());
    auto chat = registry.put(std::make_shared<ChatController>(registry.findShared<ChatRoomDataManager>(),
                                                              registry.findShared<ChatMessageDataManager>(),
                                                              registry.findShared<ChatApi>(), std::move(ports)),
                             true);
    chat->onReady();
    start.context().chat = chat.get();
    // A hook installed before start-up (a test's) stays.
    auto& hooks = start.controllers();
    if (!hooks.loadUserData) {
        hooks.loadUserData = [chat] { return loadChatUserData(chat); };
    }
    if (!hooks.chatLogout) {
        hooks.chatLogout = [chat] { chat->doLogout(); };
    }
    if (!hooks.stopChatSession) {
        hooks.stopChatSession = [chat] { chat->stopSession(); };
    }
    // The home screen's double tap and its failed-network bar reach the controller through these.
    std::weak_ptr<ChatController> weak = chat;
    ServiceRegistry::instance().put(std::make_shared<NextUnreadScroller>(NextUnreadScroller{[weak] {
                                        if (auto controller = weak.lock()) {
                                            controller->scrollToNextUnreadFamily();
                                        }
                                    }}),
                                    true);
    ServiceRegistry::instance().put(std::make_shared<RemoteReload>(RemoteReload{[weak](bool forced) {
                                        if (auto controller = weak.lock()) {
                                            startGuarded(loggedFailure(controller->sync().loadRemote(forced),
                                                                       QStringLiteral("reloading from the server")));
                                        }
                                    }}),
                                    true);
    co_return;
}

// The main window's state and the quit reach the chat controller as lifecycle events.
QCoro::Task<void> makeAppLifecycleWatcher(AppShell& start) {
    auto watcher = ServiceRegistry::instance().put(std::make_shared<AppLifecycleWatcher>(), true);
    watcher->watch(start.shellWindow());
    co_return;
}

QCoro::Task<void> makeAppMainTabStatus(AppShell& start) {
    // The chat controller, made later, registers the scrolling the double tap asks for.
    NextUnreadScroller scroller{[] {
        const auto* registered = ServiceRegistry::instance().find<NextUnreadScroller>();
        if (registered != nullptr && registered->scrollToNextUnreadFamily) {
            registered->scrollToNextUnreadFamily();
        }
    }};
    start.context().tabs =
        ServiceRegistry::instance().put(std::make_shared<AppMainTabStatus>(0, std::move(scroller)), true).get();
    co_return;
}

}  // namespace

const std::vector<ServiceEntry>& appServiceEntries() {
    static const std::vector<ServiceEntry> entries = {
        {"NetworkConstants", touchNetworkConstants},
        {"XHttp.init", initHttp},
        {"RouteMap", makeRouteMap},
        {"SerializerUtil", makeSerializerUtil},
        {"AssetsLib", makeAssetsLib},
        {"SocialShareUtil.init", initSocialShare},
        {"StorageUtil.openListAsync", openCommonBox},
        {"UserApi", makeApi<UserApi>},
        {"UserController", makeUserController},
        {"UserController.register", registerUserController},
        {"AppTheme", makeAppTheme},
        {"CommonApi", makeApi<CommonApi>},
        {"CommonController", makeCommonController},
        {"AppMainTabStatus", makeAppMainTabStatus},
        {"ChatRoomDataManager", makeChatRoomDataManager},
        {"ChatMessageDataManager", makeChatMessageDataManager},
        {"FamilyApi", makeApi<FamilyApi>},
        {"ChargeCategoryApi", makeApi<ChargeCategoryApi>},
        {"ChargeOverviewApi", makeApi<ChargeOverviewApi>},
        {"FamilyController", makeFamilyController},
        {"ChatApi", makeApi<ChatApi>},
        {"SSEConnectionController", makeSseConnectionController},  // permanent, disconnected
        {"ChatController", makeChatController},
        {"AppLifecycleWatcher", makeAppLifecycleWatcher},
        {"ChargeCategoryController", makeChargeCategoryController},
        {"VerifyCodeController", makeVerifyCodeController},
    };
    return entries;
}
