#include "common/utils/http/session_expiry.h"

#include "common/utils/runtime/service_registry.h"

#include <QCoreApplication>
#include <QMetaObject>

void SessionExpiry::announce(const QString& token) {
    if (token.isEmpty()) {
        return;
    }
    // Told once the refused call has finished: the sign-out it starts stops what calls the server,
    // which must not happen inside the call's own bookkeeping.
    const auto tell = [token] {
        if (SessionExpiry* owner = ServiceRegistry::instance().find<SessionExpiry>()) {
            owner->sessionExpired(token);
        }
    };
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, tell, Qt::QueuedConnection);
    } else {
        tell();
    }
}
