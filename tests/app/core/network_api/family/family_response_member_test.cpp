/*
 * Checks how a family member record is read from JSON and what the Ext helpers derive from it:
 * enumerations, the status text, ownership and the icon. The tests build their records through
 * member(), which lays the keys under test over a small valid record, so a case spells out just
 * what matters to it. The one test that needs a signed-in user registers it through the fixture,
 * which drops it again in TearDown.
 */
#include "tests/app/core/network_api/family_fixture.h"
#include "app/core/network_api/family/family_response_member.h"

namespace {

using Json = nlohmann::ordered_json;
using Ext = FamilyResponseMemberExtenstion;

class FamilyResponseMemberTest : public FamilyFixture {
protected:
    // Three base keys are enough for fromMap, and extra replaces or adds to them: a status of 4
    // overrides the base status 1, while a userId of 4 is added beside it.
    static FamilyResponseMember member(const Json& extra = Json::object()) {
        Json m = {{"memId", 3}, {"familyId", 9}, {"status", 1}};
        m.update(extra);
        return FamilyResponseMember::fromMap(m);
    }
};

TEST_F(FamilyResponseMemberTest, CodesReadAsEnumerations) {
    struct FlagCase {
        Json flag;
        FamilyManageFlag expected;
    };
    // Codes 4 and -1 and a null flag must all read as none instead of failing the record.
    for (const FlagCase& c : {FlagCase{1, FamilyManageFlag::manager}, FlagCase{3, FamilyManageFlag::child},
                              FlagCase{4, FamilyManageFlag::none}, FlagCase{-1, FamilyManageFlag::none},
                              FlagCase{nullptr, FamilyManageFlag::none}}) {
        const auto m = member({{"manageFlag", c.flag}});
        EXPECT_EQ(Ext::manageFlagEnum(m), c.expected) << c.flag.dump();
        EXPECT_EQ(Ext::isAdminMember(m), c.expected == FamilyManageFlag::manager);
    }
    struct StatusCase {
        qint64 status;
        FamilyMemberStatus expected;
    };
    for (const StatusCase& c : {StatusCase{4, FamilyMemberStatus::rejected}, StatusCase{0, FamilyMemberStatus::none},
                                StatusCase{5, FamilyMemberStatus::none}, StatusCase{-1, FamilyMemberStatus::none}}) {
        EXPECT_EQ(Ext::statusEnum(member({{"status", c.status}})), c.expected) << c.status;
    }
    struct HomeCase {
        Json display;
        bool shown;
    };
    // Null means shown while 0 means hidden, so an absent setting must not be turned into zero on
    // the way. The 3 shows that values other than 1 count as shown too.
    for (const HomeCase& c : {HomeCase{nullptr, true}, HomeCase{0, false}, HomeCase{-2, false}, HomeCase{3, true}}) {
        EXPECT_EQ(Ext::showOnHomeMenu(member({{"homePageDisplay", c.display}})), c.shown) << c.display.dump();
    }

    // The status text hears whether the member is a manager.
    EXPECT_EQ(Ext::statusText(member({{"status", 2}, {"manageFlag", 1}})), QStringLiteral("邀请加入"));
    EXPECT_EQ(Ext::statusText(member({{"status", 2}, {"manageFlag", 2}})), QStringLiteral("未加入"));
    // Status 1 is not enough to read as joined: the text changes only once the member also has a
    // userId.
    EXPECT_EQ(Ext::statusText(member({{"status", 1}})), QStringLiteral("未加入"));
    EXPECT_EQ(Ext::statusText(member({{"status", 1}, {"userId", 4}})), QStringLiteral("已加入"));
}

TEST_F(FamilyResponseMemberTest, IsMine) {
    const auto bound = member({{"userId", 4}});
    const auto unbound = member();
    EXPECT_TRUE(Ext::isUserMember(bound, 4));
    EXPECT_FALSE(Ext::isUserMember(bound, 5));
    // An absent userId must not be mistaken for user 0.
    EXPECT_FALSE(Ext::isUserMember(unbound, 0));
    EXPECT_FALSE(Ext::isMine(bound));
    EXPECT_FALSE(Ext::isMine(unbound));  // nobody signed in
    signIn(4);
    EXPECT_TRUE(Ext::isMine(bound));
    EXPECT_FALSE(Ext::isMine(unbound));
    // signIn drops the previous profile before it registers the new one, so user 5 replaces user
    // 4.
    signIn(5);
    EXPECT_FALSE(Ext::isMine(bound));
}

TEST_F(FamilyResponseMemberTest, ReadingAndWriting) {
    EXPECT_ANY_THROW(FamilyResponseMember::fromMap(Json{{"memId", 3}, {"familyId", 9}}));
    const auto m = member({{"delete", false}, {"creator", true}, {"name", "妈妈"}});
    EXPECT_FALSE(m.userId());
    // Keys are written in the record's own order, not in that of the input: name was given last
    // but comes before creator and delete. Absent fields such as userId are left out.
    EXPECT_EQ(m.toJson(), QStringLiteral(R"({"memId":3,"familyId":9,"status":1,"name":"妈妈","creator":true,"delete":false})"));

    const auto added = FamilyResponseMemberAdd::fromMap(Json{{"memId", 3}, {"familyId", 9}, {"status", 2}, {"x", 1}});
    EXPECT_EQ(added.status(), 2);
    // The unknown key x is ignored on reading and so is not written back.
    EXPECT_EQ(added.toJson(), QStringLiteral(R"({"memId":3,"familyId":9,"status":2})"));
    EXPECT_ANY_THROW(FamilyResponseMemberAdd::fromMap(Json{{"memId", 3}, {"status", 2}}));
}

TEST_F(FamilyResponseMemberTest, IconSource) {
    // The address is picked in order: iconUrl, then icon, then the built-in adult picture.
    EXPECT_EQ(Ext::iconAddress(member({{"icon", "assets/images/a.png"}, {"iconUrl", "https://x/b.png"}})),
              QStringLiteral("https://x/b.png"));
    EXPECT_EQ(Ext::iconAddress(member({{"icon", "assets/images/a.png"}})), QStringLiteral("assets/images/a.png"));
    EXPECT_EQ(Ext::iconAddress(member({{"icon", "assets/images/a.png"}, {"iconUrl", ""}})), QString());
    EXPECT_EQ(Ext::iconAddress(member()), QStringLiteral("assets/images/adult_icon.png"));
    EXPECT_EQ(Ext::getIconSource(member()), IconSource(AssetImageSource{QStringLiteral("assets/images/adult_icon.png")}));
    EXPECT_EQ(Ext::getIconSource(member({{"iconUrl", "https://x/b.png"}})),
              IconSource(NetworkImageSource{QStringLiteral("https://x/b.png")}));
}

}  // namespace
