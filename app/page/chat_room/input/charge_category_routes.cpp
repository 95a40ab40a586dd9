/*
 * Supplies the category editor routes in use, with a stand-by whose two methods write a log line
 * and open nothing. Callers go through instance() and need not check whether routes were
 * registered.
 */
#include "app/page/chat_room/input/charge_category_routes.h"

#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"

namespace {

class UnroutedCategoryPages : public ChargeCategoryRoutes {
public:
    void gotoEditCategory(const ChargeResponseCategoryItem& category, qint64 familyId,
                          const ChargeResponseCategoryItem&) override {
        Log::d(QStringLiteral("ChargeCategoryRoutes: no route for editing %1 of %2")
                   .arg(category.categoryKey().value_or(QString()))
                   .arg(familyId));
    }
    void gotoAddCategory(ChargeKind, qint64 familyId, const QString&, qint64 parentId, const QString&) override {
        Log::d(QStringLiteral("ChargeCategoryRoutes: no route for adding below %1 of %2").arg(parentId).arg(familyId));
    }
};

}  // namespace

// The registry is asked on every call, so callers should not keep the reference from before a
// registration. The static fallback lives on after the call, as the returned reference requires.
ChargeCategoryRoutes& ChargeCategoryRoutes::instance() {
    static UnroutedCategoryPages fallback;
    return ServiceRegistry::instance().findOr<ChargeCategoryRoutes>(fallback);
}
