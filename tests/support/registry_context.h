#pragma once

// The services a test planted in the registry, as start-up hands them to the route table: for a
// test that builds a screen without start-up. Read when called, so a test plants its controllers
// first.

#include "app/core/init/app_context.h"
#include "app/core/controller/charge_category_controller.h"
#include "app/core/controller/chat_controller.h"
#include "app/core/controller/common_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/controller/sse_connection_controller.h"
#include "app/core/controller/user_controller.h"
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
