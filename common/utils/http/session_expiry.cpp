#include "common/utils/http/session_expiry.h"

#include "common/utils/runtime/service_registry.h"

void SessionExpiry::announce(const QString& token) {
    if (token.isEmpty()) {
        return;
    }
    if (SessionExpiry* owner = ServiceRegistry::instance().find<SessionExpiry>()) {
        owner->sessionExpired(token);
    }
}
