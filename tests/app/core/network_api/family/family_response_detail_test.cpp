/*
 * Checks what a ledger record answers about its members, their rights and its settings, and how it
 * is read and cached. Small helpers build member and ledger JSON, the record is read from it, and
 * static extension functions are asked about the result. Some of those take a user id and others
 * use the signed-in user, so signIn must come before the latter. A recording toast is installed
 * for each test, to show that asking a record displays nothing.
 */
#include "tests/app/core/network_api/family_fixture.h"
#include "app/core/network_api/family/family_response_detail.h"

#include "tests/support/recording_toast.h"

namespace {

using Json = nlohmann::ordered_json;
using DetailExt = FamilyResponseDetailExtenstion;

class FamilyResponseDetailTest : public FamilyFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first, and the recorder is put in place on top of it.
        FamilyFixture::SetUp();
        toasts = RecordingToast::install();
    }

    // Builds one member. An optional argument left empty leaves out the key, so tests can tell a
    // missing value from 0 or false. The status is always written, because a member without it
    // fails the whole read.
    static Json member(qint64 memId, std::optional<qint64> userId, std::optional<qint64> manageFlag,
                       std::optional<bool> deleted = std::nullopt) {
        Json m = {{"memId", memId}, {"familyId", 9}, {"status", 1}};
        if (userId) {
            m["userId"] = *userId;
        }
        if (manageFlag) {
            m["manageFlag"] = *manageFlag;
        }
        if (deleted) {
            m["delete"] = *deleted;
        }
        return m;
    }

    // Builds a ledger with its required keys. A null Json for members leaves the key out, while an
    // empty array writes a list without entries.
    static FamilyResponseDetail ledger(const Json& members, const Json& extra = Json::object()) {
        Json detail = {{"familyId", 9}, {"familyName", "家"}, {"addTime", "2024/05/01 08:00:00"},
                       {"updateTime", "2024/05/02 08:00:00"}};
        if (!members.is_null()) {
            detail["members"] = members;
        }
        // Runs last, so a key in extra replaces a default of the same name.
        detail.update(extra);
        return FamilyResponseDetail::fromMap(detail);
    }

    std::shared_ptr<RecordingToast> toasts;
};

TEST_F(FamilyResponseDetailTest, NoMembersKey) {
    signIn(5);
    const FamilyResponseDetail detail = ledger(Json());
    EXPECT_TRUE(detail.members().isEmpty());
    // A missing list is written back as an empty one, so the written form does have the key.
    EXPECT_EQ(detail.toMap()["members"], Json::array());
    EXPECT_FALSE(DetailExt::myMember(detail));
    // A record only answers: nothing is shown.
    EXPECT_TRUE(toasts->shown.empty());
    // 0 stands for "no member of mine", matching myMember, which has no value.
    EXPECT_EQ(DetailExt::myMemberId(detail), 0);
    EXPECT_FALSE(DetailExt::userIsAdmin(detail));
    // While creatorInvite is not set, anyone may invite, even a user without a member here. Once
    // it is 1, the manager role is needed, which user 5 lacks.
    EXPECT_TRUE(DetailExt::iCanInvite(detail));
    EXPECT_FALSE(DetailExt::iCanInvite(detail.rebuild([](auto& b) { b.creatorInvite() = 1; })));
}

TEST_F(FamilyResponseDetailTest, Rights) {
    // memId: userId, manageFlag, delete
    const FamilyResponseDetail detail = ledger(Json::array({
        member(1, std::nullopt, 1),  // a manager role no user has taken
        member(2, 5, 0),             // user 5, plain, then user 5 again as manager
        member(3, 5, 1),
        member(4, 6, 1, true),       // a removed manager member of user 6
        member(5, 6, 2),
        member(6, 7, 7),             // a flag outside the enumeration
        member(7, 8, std::nullopt),
        member(8, 0, 1, false),
        member(9, 10, 0, true),      // user 10 left and has no other member
    }));
    struct Case {
        qint64 signedIn;
        bool admin;
        qint64 myMemberId;
    };
    // Rights and member id are worked out separately. User 6 is a manager only through member 4,
    // which is removed: the role still counts, but the id skips 4 and gives the active member 5.
    // User 10 has just the removed member 9, so the id falls back to it. User 7 has the unknown
    // flag 7 and user 8 has none, which both mean no admin. User 9 has no member, hence 0.
    const Case cases[] = {
        {5, true, 2},   // every member of the user is looked at; myMember is the first
        {6, true, 5},   // every member counts for the rights; the user's member is the active one
        {10, false, 9}, // a user who left is still named by the removed member
        {7, false, 6},
        {8, false, 7},
        {9, false, 0},
        {0, true, 8},   // nobody signed in never matches the role without a user
    };
    for (const Case& c : cases) {
        signIn(c.signedIn);
        // Adds the user id to each failure message, since all the cases share the same checks.
        SCOPED_TRACE(c.signedIn);
        // The pure readers answer for the id they are given; the named ones for the signed-in user.
        EXPECT_EQ(DetailExt::isAdmin(detail, c.signedIn), c.admin);
        EXPECT_EQ(DetailExt::memberIdOfUser(detail, c.signedIn), c.myMemberId);
        // The ledger has no creatorInvite here, so the answer is true even for user 9, who has no
        // member.
        EXPECT_EQ(DetailExt::canInvite(detail, c.signedIn), true);
        EXPECT_EQ(DetailExt::userIsAdmin(detail), c.admin);
        EXPECT_EQ(DetailExt::checkIsAdmin(detail), c.admin);
        EXPECT_EQ(DetailExt::myMemberId(detail), c.myMemberId);
        const auto mine = DetailExt::myMember(detail);
        EXPECT_EQ(mine ? mine->memId() : 0, c.myMemberId);

        for (const qint64 creatorInvite : {0, 1}) {
            // rebuild returns a changed copy, so detail itself stays the same for the next cases.
            const auto flagged = detail.rebuild([&](auto& b) { b.creatorInvite() = creatorInvite; });
            // Admins may invite in both settings; others only while the value is 0. With 1, user 5
            // may invite and user 7 may not.
            EXPECT_EQ(DetailExt::iCanInvite(flagged), c.admin || creatorInvite == 0) << creatorInvite;
        }
    }
    // Without a profile the id is 0, which matches member 8, whose userId is 0, and not member 1,
    // which has no userId.
    signOut();
    EXPECT_EQ(DetailExt::myMemberId(detail), 8);  // no profile registered: id 0

    // A refused check is the asking screen's to tell: the reader shows nothing.
    toasts->shown.clear();
    signIn(7);
    // A refusal and a success are both tried, so the empty toast list below covers both outcomes.
    EXPECT_FALSE(DetailExt::checkIsAdmin(detail));
    signIn(5);
    EXPECT_TRUE(DetailExt::checkIsAdmin(detail));
    EXPECT_TRUE(toasts->shown.empty());
}

TEST_F(FamilyResponseDetailTest, MemberLookupAndActiveMembers) {
    const FamilyResponseDetail detail = ledger(Json::array({
        member(0, 1, 0),
        member(4, 2, 0, true),
        member(6, 3, 0, false),
        member(8, 4, 0),
    }));
    // The first member really has the id 0 and still is not found: ids of 0 or less count as no
    // id.
    EXPECT_EQ(DetailExt::indexOfMemberId(detail, 0), -1);
    EXPECT_EQ(DetailExt::indexOfMemberId(detail, -4), -1);
    // The index refers to the full list, removed members included: member 4 is removed and keeps
    // its place 1.
    EXPECT_EQ(DetailExt::indexOfMemberId(detail, 4), 1);
    EXPECT_EQ(DetailExt::indexOfMemberId(detail, 5), -1);
    EXPECT_FALSE(DetailExt::findMember(detail, std::nullopt));
    EXPECT_FALSE(DetailExt::findMember(detail, 0));
    EXPECT_EQ(DetailExt::findMember(detail, 4)->userId(), 2);

    QList<qint64> active;
    for (const auto& m : DetailExt::activeMembers(detail)) {
        active.append(m.memId());
    }
    // Only "delete": true removes a member, so a missing key and false both count as active.
    // Member 0 is listed although it cannot be looked up by its id.
    EXPECT_EQ(active, (QList<qint64>{0, 6, 8}));
    EXPECT_EQ(DetailExt::memberCount(detail), 3);

    QList<FamilyResponseMember> all = DetailExt::totalMembers(detail);
    EXPECT_EQ(all.size(), 4);
    // Clearing the returned list must not touch the record, which still has its four members
    // below.
    all.clear();
    EXPECT_EQ(detail.members().size(), 4);
}

TEST_F(FamilyResponseDetailTest, OptionFlags) {
    struct Case {
        std::optional<qint64> value;
        bool on;
    };
    // A flag is on for values above 0, so 2 counts as on, while a missing or negative value is
    // off.
    const Case cases[] = {{std::nullopt, false}, {-1, false}, {0, false}, {1, true}, {2, true}};
    const FamilyResponseDetail base = ledger(Json::array());
    for (const Case& c : cases) {
        const auto detail = base.rebuild([&](auto& b) {
            b.creatorInvite() = c.value;
            b.forbidMemberSetting() = c.value;
            b.forbidMemberEdite() = c.value;
        });
        EXPECT_EQ(DetailExt::optionOnlyCreatorInvite(detail), c.on);
        EXPECT_EQ(DetailExt::optionForbidMemberEditSetting(detail), c.on);
        EXPECT_EQ(DetailExt::optionForbidEditOthersChargeItem(detail), c.on);
    }
}

TEST_F(FamilyResponseDetailTest, RangeAndCurrency) {
    struct Case {
        std::optional<qint64> stored;
        StatisticsRangeType range;
    };
    // A missing or unknown value falls back to month. 0 is a real value meaning all, so it must
    // not be treated as missing.
    const Case cases[] = {{5, StatisticsRangeType::week},   {6, StatisticsRangeType::month},
                          {std::nullopt, StatisticsRangeType::month}, {0, StatisticsRangeType::all},
                          {-1, StatisticsRangeType::month}, {3, StatisticsRangeType::year}};
    const FamilyResponseDetail base = ledger(Json::array());
    for (const Case& c : cases) {
        const auto detail = base.rebuild([&](auto& b) { b.statisticsRangeType() = c.stored; });
        // -99 appears in the failure message for the case without a stored value, as no case uses
        // that number.
        EXPECT_EQ(FamilyResponseDetailExtension::rangeType(detail), c.range) << c.stored.value_or(-99);
    }

    EXPECT_FALSE(FamilyResponseDetailExtension::chargeCurrency(base));
    // The stored code is in lower case and is still found; the result carries the code in
    // capitals.
    const auto usd = FamilyResponseDetailExtension::chargeCurrency(ledger(Json::array(), {{"currency", "usd"}}));
    ASSERT_TRUE(usd);
    EXPECT_EQ(usd->code(), QStringLiteral("USD"));
}

TEST_F(FamilyResponseDetailTest, Reading) {
    // A member without "status" fails the whole ledger.
    Json bad = member(1, 2, 0);
    bad.erase("status");
    try {
        // The bad member stands after a good one, so the test also shows that the good one is not
        // kept on its own.
        ledger(Json::array({member(2, 3, 0), bad}));
        FAIL() << "read a member without status";
    } catch (const std::exception& e) {
        const std::string message = e.what();
        // The message must name both the outer record and the missing key, so a failed read can be
        // traced from the log text.
        EXPECT_NE(message.find("FamilyResponseDetail"), std::string::npos) << message;
        EXPECT_NE(message.find("status"), std::string::npos) << message;
    }
    // Required texts.
    for (const char* key : {"familyName", "addTime", "updateTime", "familyId"}) {
        // Each turn starts from a complete map and drops one key, so the failure can only come
        // from that key.
        Json detail = ledger(Json::array()).toMap();
        detail.erase(key);
        EXPECT_ANY_THROW(FamilyResponseDetail::fromMap(detail)) << key;
    }

    // Round trip through the cache form, "delete" under its own key.
    const FamilyResponseDetail detail = ledger(Json::array({member(1, std::nullopt, 1, true)}),
                                               {{"timeZone", 480}, {"coverImage", "0xFF112233"}, {"extra", 1}});
    EXPECT_FALSE(detail.members().at(0).userId());
    EXPECT_EQ(detail.members().at(0).delete_(), true);
    const Json written = detail.toMap();
    EXPECT_EQ(written["members"][0]["delete"], true);
    EXPECT_FALSE(written["members"][0].contains("userId"));
    EXPECT_FALSE(written.contains("extra"));
    // The records are equal although the unknown key "extra" was dropped, because it was never
    // part of the record.
    EXPECT_EQ(FamilyResponseDetail::fromCache(detail.toJson()), detail);
    // Valid JSON that is not an object gives no ledger from the cache, rather than an exception as
    // with fromMap above.
    EXPECT_FALSE(FamilyResponseDetail::fromCache(QStringLiteral("[1]")));
}

}  // namespace
