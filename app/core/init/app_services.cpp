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
#include "app/core/init/app_start.h"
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
#include "app/utils/charge_parser/room/room_charge_parser.h"
#include "app/utils/location/baidu_location_util.h"
#include "app/utils/widgets/network_status_views.h"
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

#include <memory>
#include <stdexcept>

// How an entry is written:
//
//   QCoro::Task<void> makeFooController(AppStart& start) {
//       auto foo = ServiceRegistry::instance().put(std::make_shared<FooController>(), true);  // permanent
//       start.controllers().fooLogout = [foo] { foo->logout(); };  // when start-up needs it
//       co_return;
//   }
//
// then its line in the table below, at its place. An API class holds no state; the registry has no
// factories, so "lazily" registered API classes are made at their place as well (it costs nothing).

namespace {

QCoro::Task<void> initHttp(AppStart&) {
    XHttp::init();
    co_return;
}

QCoro::Task<void> makeRouteMap(AppStart& start) {
    const auto* maker = ServiceRegistry::instance().find<AppStart::RouteTableMaker>();
    if (maker == nullptr || !maker->make) {
        Log::e(QStringLiteral("onAppInit: no route table is registered"));
        co_return;
    }
    start.context().shell = &start;
    maker->make(start.context());
}

QCoro::Task<void> makeSerializerUtil(AppStart&) {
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

QCoro::Task<void> makeAssetsLib(AppStart&) {
    AssetsLib::instance();
    co_return;
}

QCoro::Task<void> openCommonBox(AppStart&) {
    // Only the common box now; the data managers open the user's boxes.
    co_await StorageUtil::openListAsync({});
}

QCoro::Task<void> makeUserController(AppStart& start) {
    // Restores the stored profile, which registers itself as the profile the HTTP client signs with.
    auto user = ServiceRegistry::instance().put(std::make_shared<UserController>(), true);
    // Every call refused for an expired sign-in reaches the controller through the HTTP client.
    ServiceRegistry::instance().put<SessionExpiry>(user, true);
    // The shell, owner of the page stack, follows the sign-outs the controller announces.
    AppStart* app = &start;
    QObject::connect(user.get(), &UserController::signedOut, user.get(),
                     [app](SignOutReason why) { app->followSignOut(why); });
    start.controllers().userLogout = [user] { return user->logout(); };
    start.controllers().isUserSignedIn = [user] { return user->isLogined(); };
    start.context().user = user.get();
    co_return;
}

QCoro::Task<void> registerUserController(AppStart&) {
    if (auto* user = ServiceRegistry::instance().find<UserController>()) {
        user->onInit();
    }
    co_return;
}

QCoro::Task<void> makeChatRoomDataManager(AppStart& start) {
    auto manager = ServiceRegistry::instance().put(std::make_shared<ChatRoomDataManager>(), true);
    // The records find the user's rooms through the directory.
    ServiceRegistry::instance().put<ChatRoomDirectory>(manager, true);
    start.controllers().activeFamilyId = [manager]() -> qint64 {
        const auto familyId = manager->activeFamilyId();
        return familyId && *familyId > 0 ? *familyId : -1;
    };
    co_return;
}

QCoro::Task<void> makeChatMessageDataManager(AppStart&) {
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

QCoro::Task<void> makeSseConnectionController(AppStart& start) {
    SSEConnectionInputs inputs = SSEConnectionInputs::fromProfile();
    AppStart* app = &start;
    const auto signedInByProfile = inputs.isSignedIn;
    inputs.isSignedIn = [app, signedInByProfile] {
        const auto& isUserSignedIn = app->controllers().isUserSignedIn;
        return isUserSignedIn ? isUserSignedIn() : signedInByProfile();
    };
    inputs.isForeground = [] { return AppGlobalVars::isForeGround(); };
    inputs.lastForegroundChange = [] { return AppGlobalVars::lastSetForeGroundTime(); };
    // A ping refused for an expired sign-in has signed out through the HTTP client, as every call does.
    inputs.signOut = [] { Log::d(QStringLiteral("sse ping: the sign-in has expired; the user controller signs out")); };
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

QCoro::Task<void> makeFamilyController(AppStart& start) {
    ServiceRegistry::instance().put<ChatRoomCloser>(std::make_shared<AppChatRoomCloser>(), true);
    auto controller = ServiceRegistry::instance().put(std::make_shared<FamilyController>(), true);
    // The category controller reloads a ledger's tree through it.
    ServiceRegistry::instance().put<FamilyCategoriesSource>(controller, true);
    start.controllers().familyLogout = [controller] { controller->logout(); };
    start.controllers().findMember = [controller](qint64 memId) { return controller->findMember(memId); };
    start.context().families = controller.get();
    co_return;
}

QCoro::Task<void> makeAppTheme(AppStart&) {
    AppTheme::install(getDefaultTheme(), SharedPreferenceUtils::getThemeMode());
    co_return;
}

QCoro::Task<void> touchNetworkConstants(AppStart&) {
    // Reads the build settings once, before the HTTP client asks for its base address.
    NetworkConstants::instance();
    co_return;
}

QCoro::Task<void> initSocialShare(AppStart&) {
    SocialShareUtil::init();
    co_return;
}

// API classes hold no state; registering one lets a test put a fake in its place.
template <typename Api>
QCoro::Task<void> makeApi(AppStart&) {
    ServiceRegistry::instance().put(std::make_shared<Api>(), true);
    co_return;
}

QCoro::Task<void> makeVerifyCodeController(AppStart&) {
    // The controller registers itself under its base type and takes itself out when destroyed, so
    // the application owns it (gone before the registry is) rather than the registry.
    new VerifyCodeController(QCoreApplication::instance());
    co_return;
}

QCoro::Task<void> makeCommonController(AppStart& start) {
    CommonController::LocaleApplier applyLocale = [](const QString& config) {
        if (AppStart* start = AppStart::current()) {
            start->setLocale(start->root(), *LocaleModel::instance(), config);
        }
    };
    auto controller = ServiceRegistry::instance().put(std::make_shared<CommonController>(std::move(applyLocale)), true);
    start.context().common = controller.get();
    // The rooms find category icons in its catalogue.
    ServiceRegistry::instance().put<ChargeIconCatalogue>(controller, true);
    co_return;
}

QCoro::Task<void> makeChargeCategoryController(AppStart& start) {
    start.context().categories = ServiceRegistry::instance().put(std::make_shared<ChargeCategoryController>(), true).get();
    co_return;
}

// Pending invitations are shown over the home screen: a dialog opened over the splash or the sign-in
// page would go with them when home replaces the page stack. Nothing while signed out.
QCoro::Task<void> processInvitationsOverHome() {
    constexpr int homeCheckMs = 200;
    const auto homeShows = [] {
        const AppGlobalVarsBase* vars = AppGlobalVarsBase::instance();
        return vars != nullptr && vars->appLifeStage() >= AppLifeStage::homeShowed;
    };
    while (!homeShows()) {
        const UserController* user = ServiceRegistry::instance().find<UserController>();
        if (user == nullptr || !user->isLogined()) {
            co_return;
        }
        co_await Clock::delay(homeCheckMs);
    }
    if (auto family = ServiceRegistry::instance().findShared<FamilyController>()) {
        // Nobody awaits this: the home screen asks about the invitations and tells what failed.
        const FamilyResult<QList<FamilyResponseMemberInvitingMessage>> waiting =
            co_await family->myInvitingMessages();
        if (!waiting) {
            family->announceFailure(waiting.error());
        } else if (!waiting->isEmpty()) {
            family->announceInvitations(*waiting);
        }
    }
}

// A ledger reload that follows a pushed event or a message merged in the background: a failure is
// logged, not shown.
template <typename T>
QCoro::Task<void> loggedFamilyReload(QCoro::Task<FamilyResult<T>> reload, const char* what) {
    if (const FamilyResult<T> reloaded = co_await std::move(reload); !reloaded) {
        Log::w(QString::fromLatin1(what) + QStringLiteral(": the ledger's data could not be loaded"));
    }
}

// A failure of a ledger's refresh the user's opening of a room started: the home screen tells it.
template <typename T>
QCoro::Task<void> announcedFamilyRefresh(std::weak_ptr<FamilyController> family, QCoro::Task<FamilyResult<T>> refresh) {
    const FamilyResult<T> refreshed = co_await std::move(refresh);
    const std::shared_ptr<FamilyController> still = family.lock();
    if (!refreshed && still) {
        still->announceFailure(refreshed.error());
    }
}

// A step the chat's sync asks of another controller: its failure logged, and told as the sync's own.
template <typename Result>
QCoro::Task<ChatSyncResult<>> asChatStep(QCoro::Task<Result> step, QString what, ChatSyncError failed) {
    if (logFailure(co_await std::move(step), what)) {
        co_return ChatSyncResult<>::failure(failed);
    }
    co_return Done{};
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
    QCoro::Task<ChatSyncResult<>> loadUserProfile(bool forced) override {
        if (auto user = ServiceRegistry::instance().findShared<UserController>()) {
            auto request = asChatStep(user->getUserProfileAsync(forced), QStringLiteral("loading the profile"),
                                      ChatSyncError::profileFailed);
            co_return co_await std::move(request);
        }
        co_return Done{};
    }
};

class AppChatLedgers : public ChatLedgers {
public:
    bool isFamilyInited(qint64 userId) const override {
        const FamilyController* family = FamilyController::instance();
        return family != nullptr ? family->isInited(userId) : ChatLedgers::isFamilyInited(userId);
    }
    QCoro::Task<ChatSyncResult<>> initFamilies(qint64 userId) override {
        if (auto family = ServiceRegistry::instance().findShared<FamilyController>()) {
            auto init = asChatStep(family->init(userId), QStringLiteral("opening the stored ledgers"),
                                   ChatSyncError::ledgersUnread);
            co_return co_await std::move(init);
        }
        auto init = ChatLedgers::initFamilies(userId);
        co_return co_await std::move(init);
    }
    // Quiet, without the overlay: a failure leaves the stored ledgers.
    QCoro::Task<ChatSyncResult<>> loadRemoteFamilies(bool forced) override {
        if (auto family = ServiceRegistry::instance().findShared<FamilyController>()) {
            auto load = asChatStep(family->loadRemoteFamilies(forced), QStringLiteral("loading the ledger list"),
                                   ChatSyncError::ledgersFailed);
            co_return co_await std::move(load);
        }
        auto load = ChatLedgers::loadRemoteFamilies(forced);
        co_return co_await std::move(load);
    }
    void refreshFamilyDetail(qint64 familyId, int timeOutMinutes) override {
        // Asked when a status message of the ledger is merged.
        if (auto family = ServiceRegistry::instance().findShared<FamilyController>()) {
            startGuarded(loggedFamilyReload(family->updateFamilyDetailAsync(familyId, false, timeOutMinutes),
                                            "refreshFamilyDetail"),
                         QStringLiteral("FamilyController.updateFamilyDetailAsync"));
        } else {
            ChatLedgers::refreshFamilyDetail(familyId, timeOutMinutes);
        }
    }
    void refreshFamilyCategories(qint64 familyId, int timeOutMinutes) override {
        if (auto family = ServiceRegistry::instance().findShared<FamilyController>()) {
            startGuarded(announcedFamilyRefresh(family, family->getFamilyCategories(familyId, nullptr, false, timeOutMinutes)),
                         QStringLiteral("FamilyController.getFamilyCategories"));
        } else {
            ChatLedgers::refreshFamilyCategories(familyId, timeOutMinutes);
        }
    }
    void processInvitations() override {
        if (FamilyController::instance() != nullptr) {
            startGuarded(processInvitationsOverHome(), QStringLiteral("FamilyController.processMyInvitingMessage"));
        } else {
            ChatLedgers::processInvitations();
        }
    }
    void notifyFamilies() override {
        if (FamilyController* family = FamilyController::instance()) {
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
            co_return room.error().reason() == FamilyError::notFound ? nullptr : family->findFamily(familyId);
        }
        auto reload = ChatLedgers::reloadFamilyDetail(familyId);
        co_return co_await std::move(reload);
    }
    void reloadFamilyCategories(qint64 familyId) override {
        if (auto family = ServiceRegistry::instance().findShared<FamilyController>()) {
            startGuarded(
                loggedFamilyReload(family->getFamilyCategories(familyId, nullptr, true), "reloadFamilyCategories"),
                QStringLiteral("FamilyController.getFamilyCategories"));
        }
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
    bool setForeground(bool foreground) override { return AppGlobalVars::setForeGround(foreground); }
    bool isForeground() const override { return AppGlobalVars::isForeGround(); }
    // The platform's connectivity backend (a plugin and the libraries under it) loads after the
    // first frame: it reports changes only, which nothing before that frame waits for.
    void watchConnectivity(std::function<void(const QList<ConnectivityKind>&)> onChange) override {
        AppStart* start = AppStart::current();
        AfterFirstFrame::run(start != nullptr ? start->mainWindow() : nullptr, [onChange = std::move(onChange)] {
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
};

class AppChatCommonData : public ChatCommonData {
public:
    // What an earlier run stored stays when they do not load.
    QCoro::Task<ChatSyncResult<>> autoLoadCommon(bool forced) override {
        if (CommonController* common = CommonController::instance()) {
            if (logFailure(co_await common->autoLoadRemote(forced), QStringLiteral("loading the icons and rates"))) {
                co_return ChatSyncResult<>::failure(ChatSyncError::commonDataFailed);
            }
        }
        co_return Done{};
    }
    // The weather of a charge being sent: a failure leaves the charge without it and is logged (the
    // send goes on and tells its own outcome).
    QCoro::Task<std::optional<CommonResponseWeather>> getWeather(double latitude, double longitude) override {
        CommonController* common = CommonController::instance();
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
    const ChatSyncResult<> loaded = co_await chat->init();
    if (!loaded) {
        Log::d(QStringLiteral("loadUserData: ") + enumText(loaded.error()));
    }
}

QCoro::Task<void> makeChatController(AppStart& start) {
    ServiceRegistry::instance().put<ChatSignedInUser>(std::make_shared<AppChatSignedInUser>(), true);
    ServiceRegistry::instance().put<ChatLedgers>(std::make_shared<AppChatLedgers>(), true);
    ServiceRegistry::instance().put<ChatDevice>(std::make_shared<AppChatDevice>(), true);
    ServiceRegistry::instance().put<ChatCommonData>(std::make_shared<AppChatCommonData>(), true);
    ServiceRegistry::instance().put<ChatChargeParser>(std::make_shared<RoomChargeParser>(), true);
    auto chat = ServiceRegistry::instance().put(std::make_shared<ChatController>(), true);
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
                                            startGuarded(loggedFailure(controller->loadRemote(forced),
                                                                       QStringLiteral("reloading from the server")));
                                        }
                                    }}),
                                    true);
    co_return;
}

// The main window's state and the quit reach the chat controller as lifecycle events.
QCoro::Task<void> makeAppLifecycleWatcher(AppStart& start) {
    auto watcher = ServiceRegistry::instance().put(std::make_shared<AppLifecycleWatcher>(), true);
    watcher->watch(start.mainWindow());
    co_return;
}

QCoro::Task<void> makeAppMainTabStatus(AppStart& start) {
    start.context().tabs = ServiceRegistry::instance().put(std::make_shared<AppMainTabStatus>(0), true).get();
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
        {"UserController", makeUserController},
        {"UserApi", makeApi<UserApi>},
        {"UserController.register", registerUserController},
        {"AppTheme", makeAppTheme},
        {"CommonApi", makeApi<CommonApi>},
        {"CommonController", makeCommonController},
        {"AppMainTabStatus", makeAppMainTabStatus},
        {"ChatRoomDataManager", makeChatRoomDataManager},
        {"ChatMessageDataManager", makeChatMessageDataManager},
        {"FamilyApi", makeApi<FamilyApi>},
        {"FamilyController", makeFamilyController},
        {"SSEConnectionController", makeSseConnectionController},  // permanent, disconnected
        {"ChatApi", makeApi<ChatApi>},
        {"ChargeCategoryApi", makeApi<ChargeCategoryApi>},
        {"ChatController", makeChatController},
        {"AppLifecycleWatcher", makeAppLifecycleWatcher},
        {"ChargeCategoryController", makeChargeCategoryController},
        {"ChargeOverviewApi", makeApi<ChargeOverviewApi>},
        {"VerifyCodeController", makeVerifyCodeController},
    };
    return entries;
}
