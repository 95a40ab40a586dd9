#include "app/page/home/home_state.h"

#include "common/utils/runtime/service_registry.h"

HomeState& HomeState::current() {
    static EmptyHomeState empty;
    return ServiceRegistry::instance().findOr<HomeState>(empty);
}

ChargeGlobalOption EmptyHomeState::chargeOption() const {
    return defaultChargeGlobalOption();
}
