#pragma once

// The services a test planted in the registry, as start-up hands them to the route table: for a
// test that builds a screen without start-up. Read when called, so a test plants its controllers
// first.

#include "app/core/init/app_context.h"
#include "app/core/controller/charge_category_controller.h"
#include "app/core/controller/chat_room_closer.h"
#include "app/core/controller/family_categories_source.h"
#include "app/core/controller/chat_controller.h"
#include "app/core/controller/common_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/controller/sse_connection_controller.h"
#include "app/core/controller/user_controller.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/network_api/charge/charge_category_api.h"
#include "app/core/network_api/overview/charge_overview_api.h"
#include "app/core/provider/app_main_tab_status.h"
#include "common/ui/start/app_start_base.h"
#include "common/utils/runtime/service_registry.h"

inline AppContext registryContext() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    AppContext context;
    context.families = registry.find<FamilyController>();
    context.user = registry.find<UserController>();
    context.chat = registry.find<ChatController>();
    context.common = registry.find<CommonController>();
    context.categories = registry.find<ChargeCategoryController>();
    context.tabs = registry.find<AppMainTabStatus>();
    context.stream = registry.find<SSEConnectionController>();
    context.shell = registry.find<AppStartBase>();
    return context;
}

// Closes a gone ledger's room through the closer registered when it closes, as start-up's closer
// reaches the chat controller made after the family controller: a test plants its closer when it
// needs one.
struct RegistryRoomCloser : ChatRoomCloser {
    void closeFamily(qint64 familyId) override {
        if (ChatRoomCloser* closer = ServiceRegistry::instance().find<ChatRoomCloser>()) {
            closer->closeFamily(familyId);
        }
    }
};

// The family controller's services as a test planted them in the registry (its rooms, API fakes,
// common and user controllers), read when called: a test plants them first.
inline FamilyServices registryFamilyServices() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    FamilyServices services;
    services.rooms = registry.findShared<ChatRoomDataManager>();
    services.api = registry.findShared<FamilyApi>();
    services.categoryApi = registry.findShared<ChargeCategoryApi>();
    services.overviewApi = registry.findShared<ChargeOverviewApi>();
    services.closer = std::make_shared<RegistryRoomCloser>();
    services.common = registry.find<CommonController>();
    services.users = registry.find<UserController>();
    return services;
}

// Reloads a ledger's tree through the source registered when it reloads: a test that swaps its
// family controller keeps one category controller.
struct RegistryCategoriesSource : FamilyCategoriesSource {
    QCoro::Task<std::optional<ImmutableList<ChargeResponseCategoryItem>>> getFamilyCategories(qint64 familyId,
                                                                                             bool forced) override {
        const std::shared_ptr<FamilyCategoriesSource> source =
            ServiceRegistry::instance().findShared<FamilyCategoriesSource>();
        if (!source) {
            co_return std::nullopt;
        }
        co_return co_await source->getFamilyCategories(familyId, forced);
    }
};

// A category controller as start-up makes it, with the source and APIs a test planted in the registry.
inline std::shared_ptr<ChargeCategoryController> registryCategoryController() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    return std::make_shared<ChargeCategoryController>(std::make_shared<RegistryCategoriesSource>(),
                                                      registry.findShared<ChargeCategoryApi>(),
                                                      registry.findShared<CommonApi>());
}

// The chat's ports a test planted in the registry, as start-up hands them to the chat controller
// (empty places take their defaults; the stream's link reaches a registered supervisor).
inline ChatPorts registryChatPorts() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    ChatPorts ports;
    ports.user = registry.findShared<ChatSignedInUser>();
    ports.ledgers = registry.findShared<ChatLedgers>();
    ports.device = registry.findShared<ChatDevice>();
    ports.common = registry.findShared<ChatCommonData>();
    ports.parser = registry.findShared<ChatChargeParser>();
    ports.stream = registry.findShared<ChatStreamLink>();
    if (!ports.stream) {
        if (auto supervisor = registry.findShared<SSEConnectionController>()) {
            ports.stream = std::make_shared<ChatStreamLink>(std::move(supervisor));
        }
    }
    return ports;
}
