/*
 * Checks the texts shown for a member's status, type and role in Chinese and English. A table
 * drives the status texts through both languages, and single checks cover the types and roles. The
 * language is state outside the functions under test, so useLanguage must run before the texts are
 * asked for.
 */
#include "app/core/network_api/family/family_member_enums.h"
#include "tests/app/core/network_api/family_fixture.h"

namespace {

class FamilyMemberEnumsTest : public FamilyFixture {};

TEST_F(FamilyMemberEnumsTest, MemberTexts) {
    struct Case {
        FamilyMemberStatus status;
        std::optional<qint64> userId;
        bool manager;
        const char* zh;
        const char* en;
    };
    // Status alone does not decide the text. A member marked added counts as joined only with a
    // user id other than 0: with no id, or with 0, the text is the one for not joined, even when
    // the viewer is a manager. For notInvited the manager flag matters: a manager sees the prompt
    // to invite, others see the plain state.
    const Case cases[] = {
        {FamilyMemberStatus::added, 7, false, "已加入", "added"},
        {FamilyMemberStatus::added, std::nullopt, false, "未加入", "not invited"},
        {FamilyMemberStatus::added, 0, true, "未加入", "not invited"},
        {FamilyMemberStatus::notInvited, 7, false, "未加入", "not invited"},
        {FamilyMemberStatus::notInvited, 7, true, "邀请加入", "Invite Now"},
        {FamilyMemberStatus::inviting, std::nullopt, false, "邀请中", "inviting"},
        {FamilyMemberStatus::rejected, 7, true, "已拒绝", "rejected"},
        {FamilyMemberStatus::none, 7, true, "", ""},
    };
    for (const char* language : {"zh", "en"}) {
        useLanguage(language);
        // Wrapped in QByteArray to compare the characters; == on two char pointers would compare
        // addresses.
        const bool zh = QByteArray(language) == "zh";
        for (const Case& c : cases) {
            EXPECT_EQ(getFamilyMemberStatusName(c.status, c.userId, c.manager), QString::fromUtf8(zh ? c.zh : c.en))
                << enumName(c.status).toStdString();
        }
    }

    useLanguage("zh");
    // A missing type gives an empty text, whereas the type none has a text of its own. For the
    // role below it is none that gives the empty text.
    EXPECT_EQ(getFamilyMemberTypeName(std::nullopt), QString());
    EXPECT_EQ(getFamilyMemberTypeName(FamilyMemberType::none), QStringLiteral("无"));
    EXPECT_EQ(getFamilyMemberTypeName(FamilyMemberType::virtual_), QStringLiteral("虚拟"));
    // The role relative is shown as "friend" in both languages, so the text cannot be derived from
    // the enum name.
    EXPECT_EQ(getFamilyManageFlagNameLong(FamilyManageFlag::relative), QStringLiteral("朋友"));
    EXPECT_EQ(getFamilyManageFlagNameLong(FamilyManageFlag::none), QString());
    useLanguage("en");
    EXPECT_EQ(getFamilyMemberTypeName(FamilyMemberType::none), QStringLiteral("none"));
    EXPECT_EQ(getFamilyMemberTypeName(FamilyMemberType::friend_), QStringLiteral("friend"));
    EXPECT_EQ(getFamilyManageFlagNameLong(FamilyManageFlag::relative), QStringLiteral("friend"));
    EXPECT_EQ(getFamilyManageFlagNameLong(FamilyManageFlag::manager), QStringLiteral("admin"));
    // enumName leaves out the trailing underscore, which virtual_ needs because virtual is a C++
    // keyword.
    EXPECT_EQ(enumName(FamilyMemberType::virtual_), QStringLiteral("virtual"));
}

}  // namespace
