#include "common/utils/runtime/loading_indicator.h"

#include "common/utils/runtime/service_registry.h"

LoadingIndicator* LoadingIndicator::current() {
    return ServiceRegistry::instance().find<LoadingIndicator>();
}
