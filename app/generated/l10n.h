#pragma once

#include <QString>

// The application's message catalogue: each getter gives the text of its key in the current
// language (the Chinese text while the Chinese message set is current, else the English one).
class S {
public:
    static QString income();
    static QString expense();
    static QString incomeShort();
    static QString expenseShort();
    static QString chargeExpression();
    static QString admin();
    static QString relative();
    static QString child();
    static QString family_member_type_friend();
    static QString family_member_type_family();
    static QString family_member_type_virtual();
    static QString family_member_status_added();
    static QString family_member_status_notInvited();
    static QString family_member_status_inviting();
    static QString family_member_status_rejected();
    static QString inviteNow();
    static QString family_manage_privilege();
    static QString inviteMessageSkip();
};
