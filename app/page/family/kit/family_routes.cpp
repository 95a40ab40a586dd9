/*
 * Opens the member view and the member editor by route name and hands back the route's result. The
 * three public methods only pick the route, its parameters and its arguments; openMemberRoute()
 * does the navigation. Adding and editing share one route and differ in the "action" parameter.
 */
#include "app/page/family/kit/family_routes.h"

#include "common/ui/router/route_map_base.h"

// Every key is present in the map; an absent name, birthday or type is stored as an invalid
// QVariant, so test the value, not the key.
QVariantMap FamilyRoutes::memberArguments(const FamilyResponseMember& member) {
    return QVariantMap{
        {QStringLiteral("familyId"), member.familyId()},
        {QStringLiteral("name"), member.name() ? QVariant(*member.name()) : QVariant()},
        {QStringLiteral("birthday"), member.birthday() ? QVariant(*member.birthday()) : QVariant()},
        {QStringLiteral("type"), member.type() ? QVariant(*member.type()) : QVariant()},
    };
}

namespace {

// Takes its parameters by value: the coroutine keeps them across the await, after the calling
// method has returned.
QCoro::Task<QVariant> openMemberRoute(QString route, RouteParameters parameters, QVariant arguments = {}) {
    RouteMapBase* routes = RouteMapBase::instance();
    if (routes == nullptr) {
        // Without a route map the caller gets an invalid QVariant at once.
        co_return QVariant();
    }
    ToNamedOptions options;
    options.parameters = std::move(parameters);
    options.arguments = std::move(arguments);
    co_return co_await routes->toNamed(std::move(route), std::move(options));
}

}  // namespace

QCoro::Task<QVariant> FamilyRoutes::gotoMemberView(FamilyResponseMember member) {
    return openMemberRoute(memberViewRoute(), {{QStringLiteral("memId"), member.memId()}}, memberArguments(member));
}

// Passes the ledger id as a parameter and no arguments, as there is no stored member to start
// from.
QCoro::Task<QVariant> FamilyRoutes::gotoMemberAdd(qint64 familyId) {
    return openMemberRoute(memberAddRoute(), {{QStringLiteral("familyId"), familyId},
                                              {QStringLiteral("forChild"), 0},
                                              {QStringLiteral("action"), QStringLiteral("add")}});
}

QCoro::Task<QVariant> FamilyRoutes::gotoMemberEdit(FamilyResponseMember member) {
    return openMemberRoute(memberAddRoute(),
                           {{QStringLiteral("memId"), member.memId()}, {QStringLiteral("action"), QStringLiteral("edit")}},
                           memberArguments(member));
}
