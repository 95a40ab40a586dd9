#include "app/generated/l10n.h"

#include "common/utils/locale/locale_messages.h"

namespace {

struct Message {
    const char* zh;
    const char* en;
};

QString pick(const Message& message) {
    return QString::fromUtf8(LocaleMessages::isCurrentZh() ? message.zh : message.en);
}

// key: Chinese, English
constexpr Message income{"收入", "Income"};
constexpr Message expense{"支出", "Expense"};
constexpr Message incomeShort{"收入", "Inc"};
constexpr Message expenseShort{"支出", "Exp"};
constexpr Message chargeExpression{"算式", "Expression"};
constexpr Message admin{"管理员", "admin"};
constexpr Message relative{"朋友", "friend"};
constexpr Message child{"家人", "family"};
constexpr Message memberTypeFriend{"朋友", "friend"};
constexpr Message memberTypeFamily{"家人", "family"};
constexpr Message memberTypeVirtual{"虚拟", "virtual"};
constexpr Message memberStatusAdded{"已加入", "added"};
constexpr Message memberStatusNotInvited{"未加入", "not invited"};
constexpr Message memberStatusInviting{"邀请中", "inviting"};
constexpr Message memberStatusRejected{"已拒绝", "rejected"};
constexpr Message inviteNow{"邀请加入", "Invite Now"};
constexpr Message managePrivilege{"需要账本管理员才能进行操作。", "Need accounting owner privilege."};
constexpr Message inviteMessageSkip{"是否确定暂不处理邀请信息？", "Are you sure to skip inviting message?"};

}  // namespace

QString S::income() { return pick(::income); }
QString S::expense() { return pick(::expense); }
QString S::incomeShort() { return pick(::incomeShort); }
QString S::expenseShort() { return pick(::expenseShort); }
QString S::chargeExpression() { return pick(::chargeExpression); }
QString S::admin() { return pick(::admin); }
QString S::relative() { return pick(::relative); }
QString S::child() { return pick(::child); }
QString S::family_member_type_friend() { return pick(memberTypeFriend); }
QString S::family_member_type_family() { return pick(memberTypeFamily); }
QString S::family_member_type_virtual() { return pick(memberTypeVirtual); }
QString S::family_member_status_added() { return pick(memberStatusAdded); }
QString S::family_member_status_notInvited() { return pick(memberStatusNotInvited); }
QString S::family_member_status_inviting() { return pick(memberStatusInviting); }
QString S::family_member_status_rejected() { return pick(memberStatusRejected); }
QString S::inviteNow() { return pick(::inviteNow); }
QString S::family_manage_privilege() { return pick(managePrivilege); }
QString S::inviteMessageSkip() { return pick(::inviteMessageSkip); }
