#include "app/core/init/app_services.h"

#include "app/core/controller/charge_category_controller.h"
#include "app/core/controller/common_controller.h"
#include "app/core/init/app_start.h"
#include "app/core/init/assets_lib.h"
#include "app/core/init/serializer_types.h"
#include "app/core/serialization/serializers.h"
#include "common/utils/http/serializer_util.h"
#include "common/utils/http/x_http.h"
#include "common/utils/locale/locale_model/locale_model.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/storage/storage_util.h"
#include "common/utils/theme/app_theme.h"

#include <memory>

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

QCoro::Task<void> makeRouteMap(AppStart&) {
    const auto* maker = ServiceRegistry::instance().find<AppStart::RouteTableMaker>();
    if (maker == nullptr || !maker->make) {
        Log::e(QStringLiteral("onAppInit: no route table is registered"));
        co_return;
    }
    maker->make();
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

QCoro::Task<void> makeAppTheme(AppStart&) {
    AppTheme::install(getDefaultTheme(), SharedPreferenceUtils::getThemeMode());
    co_return;
}

QCoro::Task<void> makeCommonApi(AppStart&) {
    ServiceRegistry::instance().put(std::make_shared<CommonApi>(), true);
    co_return;
}

QCoro::Task<void> makeCommonController(AppStart&) {
    CommonController::LocaleApplier applyLocale = [](const QString& config) {
        AppStart& start = AppStart::instance();
        start.setLocale(start.root(), *LocaleModel::instance(), config);
    };
    ServiceRegistry::instance().put(std::make_shared<CommonController>(std::move(applyLocale)), true);
    co_return;
}

QCoro::Task<void> makeChargeCategoryApi(AppStart&) {
    ServiceRegistry::instance().put(std::make_shared<ChargeCategoryApi>(), true);
    co_return;
}

QCoro::Task<void> makeChargeCategoryController(AppStart&) {
    ServiceRegistry::instance().put(std::make_shared<ChargeCategoryController>(), true);
    co_return;
}

}  // namespace

const std::vector<ServiceEntry>& appServiceEntries() {
    static const std::vector<ServiceEntry> entries = {
        // {"NetworkConstants", touchNetworkConstants},                 network constants (app/constants)
        {"XHttp.init", initHttp},
        {"RouteMap", makeRouteMap},
        {"SerializerUtil", makeSerializerUtil},
        {"AssetsLib", makeAssetsLib},
        // {"SocialShareUtil.init", initSocialShare},                   sharing (common/ui/social_share)
        {"StorageUtil.openListAsync", openCommonBox},
        // {"UserController", makeUserController},                       makes the profile; the HTTP client's current profile
        // {"UserApi", makeUserApi},                                     lazily
        // {"UserController.register", registerUserController},          permanent; its start hook runs
        {"AppTheme", makeAppTheme},
        {"CommonApi", makeCommonApi},
        {"CommonController", makeCommonController},
        // {"AppMainTabStatus", makeAppMainTabStatus},                   permanent, tab 0 (app/core/provider)
        // {"ChatRoomDataManager", makeChatRoomDataManager},             permanent
        // {"ChatMessageDataManager", makeChatMessageDataManager},       permanent, no ledgers
        // {"FamilyApi", makeFamilyApi},                                 lazily
        // {"FamilyController", makeFamilyController},                   permanent
        // {"SSEConnectionController", makeSseConnectionController},     permanent, disconnected
        // {"ChatApi", makeChatApi},                                     permanent, made at once
        {"ChargeCategoryApi", makeChargeCategoryApi},
        // {"ChatController", makeChatController},                       permanent
        {"ChargeCategoryController", makeChargeCategoryController},
        // {"ChargeOverviewApi", makeChargeOverviewApi},                 lazily
        // {"VerifyCodeController", makeVerifyCodeController},          permanent
    };
    return entries;
}
