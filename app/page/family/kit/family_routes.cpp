#include "app/page/family/kit/family_routes.h"

#include "common/ui/router/route_map_base.h"

QVariantMap FamilyRoutes::memberArguments(const FamilyResponseMember& member) {
    return QVariantMap{
        {QStringLiteral("familyId"), member.familyId()},
        {QStringLiteral("name"), member.name() ? QVariant(*member.name()) : QVariant()},
        {QStringLiteral("birthday"), member.birthday() ? QVariant(*member.birthday()) : QVariant()},
        {QStringLiteral("type"), member.type() ? QVariant(*member.type()) : QVariant()},
    };
}

QCoro::Task<QVariant> FamilyRoutes::gotoMemberEdit(FamilyResponseMember member) {
    RouteMapBase* routes = RouteMapBase::instance();
    if (routes == nullptr) {
        co_return QVariant();
    }
    ToNamedOptions options;
    options.parameters = {{QStringLiteral("memId"), member.memId()}, {QStringLiteral("action"), QStringLiteral("edit")}};
    options.arguments = memberArguments(member);
    co_return co_await routes->toNamed(memberAddRoute(), std::move(options));
}
