#pragma once

#include "app/core/network_api/family/family_response_member.h"

#include <QVariant>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

// The member screens' routes as the other member screens open them by name.
class FamilyRoutes {
public:
    static QString memberViewRoute() { return QStringLiteral("/chatroom/member_view"); }
    static QString memberAddRoute() { return QStringLiteral("/chatroom/member_add"); }

    // The member's stored values the view and the editor start from when it is not found locally.
    static QVariantMap memberArguments(const FamilyResponseMember& member);
    // The member's view, its stored values in the arguments; what the view hands back.
    static QCoro::Task<QVariant> gotoMemberView(FamilyResponseMember member);
    // The editor adding a member to ledger `familyId`.
    static QCoro::Task<QVariant> gotoMemberAdd(qint64 familyId);
    // The editor on `member`; what the editor hands back.
    static QCoro::Task<QVariant> gotoMemberEdit(FamilyResponseMember member);
};
