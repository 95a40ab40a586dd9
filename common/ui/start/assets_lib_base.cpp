/*
 * The table registers itself on construction and, on destruction, clears the registration only
 * while it still points to this table.
 */
#include "common/ui/start/assets_lib_base.h"

#include "common/utils/runtime/service_registry.h"

AssetsLibBase::AssetsLibBase() {
    ServiceRegistry::instance().put<AssetsLibBase>(unowned(this));
}

AssetsLibBase::~AssetsLibBase() {
    if (instance() == this) {
        ServiceRegistry::instance().remove<AssetsLibBase>(true);
    }
}

AssetsLibBase* AssetsLibBase::instance() {
    return ServiceRegistry::instance().find<AssetsLibBase>();
}
