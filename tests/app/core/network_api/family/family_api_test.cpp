// The ledger and member calls as the server receives them, and their answers read back.

#include "app/core/network_api/family/family_api.h"
#include "common/utils/config/app_global_vars_base.h"
#include "tests/app/core/network_api/api_call_fixture.h"

using namespace api_test;

namespace {

// Queries and form fields carry ids as text, while the JSON bodies below hold them as numbers.
std::string id(qint64 value) {
    return std::to_string(value);
}

// Two small system categories for a new ledger.
std::vector<qint64> twoSystemSmallCategories() {
    std::vector<qint64> ids;
    for (const auto& c : qbtest::ServerCatalogue::systemCategories()) {
        // Looks one level up: a category qualifies when its parent exists and itself has a parent.
        // A root has parentId 0, so its direct children fail the test and their children pass. The
        // null check must come first, since a category may have no parent to look at.
        const auto* parent = qbtest::ServerCatalogue::systemCategory(c.parentId);
        if (parent != nullptr && parent->parentId != 0 && ids.size() < 2) {
            // The loop runs on after two hits, but the size check above stops further ids from
            // being added.
            ids.push_back(c.categoryId);
        }
    }
    return ids;
}

// The icon reached the server as a picture within 1200 x 1200.
void fitsTheIconBound(const ReceivedPart& part) {
    // Bytes that are no picture decode to a null image of size 0 x 0, so the size check below also
    // catches a broken upload.
    const QImage image = QImage::fromData(QByteArray::fromStdString(part.content));
    // The source icon is 2400 x 600. Fitting it into 1200 x 1200 halves both sides, which gives
    // 1200 x 300 and keeps the 4:1 shape.
    EXPECT_EQ(image.size(), QSize(1200, 300));
    EXPECT_EQ(part.filename, "icon.png");
}

// Adds nothing to the base; it gives the ledger list test an object whose app life stage it can
// set.
class TestGlobalVars : public AppGlobalVarsBase {};

}  // namespace

// Runs a table of calls. Each row holds a name, a function that makes the call in a given ApiWorld
// and returns its response, and a function that builds the request the server should have
// received. The expected request is a function because it needs ids from the world, such as
// w.home. Answers are read only when status() is true, since data() may hold nothing after a
// failure.
TEST(FamilyApiTest, EveryCallSendsTheServersFormAndReadsItsAnswer) {
    const FamilyApi api;
    // Wider than the 1200 bound on purpose: an icon that already fits would not show whether it
    // gets scaled. The rows capture it by reference, so it must live until runApiCases returns.
    const QByteArray bigIcon = pngBytes(2400, 600);
    const std::vector<qint64> categoryIds = twoSystemSmallCategories();
    // Must be an ASSERT: the rows below index categoryIds[0] and [1], which would read past the
    // end of a shorter vector.
    ASSERT_EQ(categoryIds.size(), 2u);
    const std::vector<ApiCase> cases{
        {"myFamily",
         [&](ApiWorld& w) {
             auto r = runTask(api.myFamily());
             if (r.status()) {
                 // The signed-in user sees two ledgers, with the home ledger first.
                 EXPECT_EQ(r.data()->size(), 2);
                 EXPECT_EQ(r.data()->at(0).familyId(), w.home);
             }
             return r;
         },
         [](const ApiWorld&) { return get("/family/myfamily"); }},
        {"detail",
         [&](ApiWorld& w) {
             auto r = runTask(api.detail(w.home));
             if (r.status()) {
                 EXPECT_EQ(r.data()->familyName(), QStringLiteral("我们家"));
                 EXPECT_EQ(r.data()->members().size(), 3);
             }
             return r;
         },
         [](const ApiWorld& w) { return get("/family/detail", "familyId=" + id(w.home)); }},
        {"create with every key, the missing ones null",
         [&](ApiWorld&) {
             // The arguments run atId, categoryIds, currency, ledger name, member name, time zone,
             // which is not the order of the body. The three texts in a row have the same type, so
             // a swap would compile; their distinct values make it show up in the expected body.
             auto r = runTask(api.create(std::nullopt, std::nullopt, QStringLiteral("CNY"), QStringLiteral("新账本"),
                                         QStringLiteral("Alice"), 480));
             if (r.status()) {
                 EXPECT_GT(r.data()->familyId(), 0);
             }
             return r;
         },
         [](const ApiWorld&) {
             // atId and categoryIds were not given, yet both keys must be in the body as null.
             // updateFamily below does the opposite and leaves out what is not set.
             return post("/family/create", Json{{"familyName", "新账本"},
                                                {"name", "Alice"},
                                                {"atId", nullptr},
                                                {"currency", "CNY"},
                                                {"timeZone", 480},
                                                {"categoryIds", nullptr}});
         }},
        {"create with chosen categories",
         [&](ApiWorld&) {
             // Covers what the row above does not: a list of category ids, and a negative time
             // zone that must keep its sign.
             return runTask(api.create(std::nullopt, QList<qint64>{categoryIds[0], categoryIds[1]},
                                       QStringLiteral("EUR"), QStringLiteral("Reise"), QStringLiteral("A"), -210));
         },
         [&](const ApiWorld&) {
             return post("/family/create", Json{{"familyName", "Reise"},
                                                {"name", "A"},
                                                {"atId", nullptr},
                                                {"currency", "EUR"},
                                                {"timeZone", -210},
                                                {"categoryIds", categoryIds}});
         }},
        {"updateFamily with one setting sends two keys",
         [&](ApiWorld& w) { return runTask(api.updateFamily(w.home, FamilyUpdateFields{.timeZone = 60})); },
         [](const ApiWorld& w) { return post("/family/update", Json{{"familyId", w.home}, {"timeZone", 60}}); }},
        {"updateFamily sends switches as 0/1 under the server's names",
         [&](ApiWorld& w) {
             // Designated initialisers must follow the order in which FamilyUpdateFields declares
             // its members. The time zone is left unset here, so no timeZone key is expected in
             // the body.
             return runTask(api.updateFamily(w.home, FamilyUpdateFields{.familyName = QStringLiteral("我们的家"),
                                                                        .iconUrl = QStringLiteral("/static/i.svg"),
                                                                        .optionOnlyCreatorInvite = true,
                                                                        .optionForbidMemberEditSetting = false,
                                                                        .optionForbidEditOthersChargeItem = true,
                                                                        .statisticsRangeType = StatisticsRangeType::year,
                                                                        .currency = QStringLiteral("USD")}));
         },
         [](const ApiWorld& w) {
             // The switch names differ from the field names: optionOnlyCreatorInvite becomes
             // creatorInvite, optionForbidMemberEditSetting becomes forbidMemberSetting, and
             // optionForbidEditOthersChargeItem becomes forbidMemberEdite, spelled just so. A
             // switch set to false is sent as 0, not dropped, because a missing key means "not
             // set". The range year goes out as the number 3.
             return post("/family/update", Json{{"familyId", w.home},
                                                {"familyName", "我们的家"},
                                                {"iconUrl", "/static/i.svg"},
                                                {"creatorInvite", 1},
                                                {"forbidMemberSetting", 0},
                                                {"forbidMemberEdite", 1},
                                                {"statisticsRangeType", 3},
                                                {"currency", "USD"}});
         }},
        {"familySort",
         [&](ApiWorld& w) { return runTask(api.familySort({w.club, w.home})); },
         [](const ApiWorld& w) { return post("/family/sort", Json{{"familyIds", {w.club, w.home}}}); }},
        {"delete carries phone and code in the query",
         [&](ApiWorld& w) { return runTask(api.delete_(w.home, q(kAlicePhone), q(kSmsCode))); },
         [](const ApiWorld& w) {
             // The plus sign of the phone number must arrive as %2B, because a bare plus in a
             // query is commonly decoded as a space.
             return get("/family/delete", "familyId=" + id(w.home) + "&phone=%2B8613800000001&verifyCode=123456");
         }},
        {"transferFamily",
         [&](ApiWorld& w) { return runTask(api.transferFamily(w.home, w.bobMember, q(kAlicePhone), q(kSmsCode))); },
         [](const ApiWorld& w) {
             // The new admin is named by member id, not by user id, and comes last in the query
             // although it is the second argument of the call.
             return get("/family/transfer", "familyId=" + id(w.home) +
                                                "&phone=%2B8613800000001&verifyCode=123456&newAdminMemberId=" +
                                                id(w.bobMember));
         }},
        {"memberAdd without an icon sends four fields",
         [&](ApiWorld& w) {
             // No file is passed, so the form expected below has no iconImgFile part at all.
             auto r = runTask(api.memberAdd(w.home, QStringLiteral("爷爷"), FamilyMemberType::virtual_,
                                            QStringLiteral("1950-01-01")));
             if (r.status()) {
                 EXPECT_EQ(r.data()->name(), QStringLiteral("爷爷"));
                 EXPECT_FALSE(r.data()->icon().has_value());
             }
             return r;
         },
         [](const ApiWorld& w) {
             // Form fields are text, so the member type goes out as its number in digits: virtual_
             // is "3".
             return form("/family/member/add", {field("familyId", id(w.home)), field("name", "爷爷"),
                                                field("type", "3"), field("birthday", "1950-01-01")});
         }},
        {"memberAdd with an icon",
         [&](ApiWorld& w) {
             // The birthday is an empty string here. It must still be sent as an empty field, as
             // the expected form shows, and not be left out.
             auto r = runTask(api.memberAdd(w.home, QStringLiteral("奶奶"), FamilyMemberType::family, QString(),
                                            pickedFile(QStringLiteral("icon.png"), bigIcon)));
             if (r.status()) {
                 // The picture goes up as a file, and the answer gives it back as an address in
                 // iconUrl.
                 EXPECT_TRUE(r.data()->iconUrl().has_value());
             }
             return r;
         },
         [](const ApiWorld& w) {
             // The file part is checked by a function rather than by its bytes, since the uploaded
             // picture is a scaled one and not the bytes of bigIcon.
             return form("/family/member/add", {field("familyId", id(w.home)), field("name", "奶奶"), field("type", "2"),
                                                field("birthday", ""), file("iconImgFile", fitsTheIconBound)});
         }},
        {"memberUpdate",
         [&](ApiWorld& w) {
             // An update names the member alone: the form carries memId and no familyId, unlike
             // memberAdd.
             return runTask(api.memberUpdate(w.babyMember, QStringLiteral("宝贝"), FamilyMemberType::virtual_,
                                             QStringLiteral("2020-02-02"),
                                             pickedFile(QStringLiteral("icon.png"), bigIcon)));
         },
         [](const ApiWorld& w) {
             return form("/family/member/update", {field("memId", id(w.babyMember)), field("name", "宝贝"),
                                                   field("type", "3"), field("birthday", "2020-02-02"),
                                                   file("iconImgFile", fitsTheIconBound)});
         }},
        {"memberDelete",
         [&](ApiWorld& w) { return runTask(api.memberDelete(w.bobMember, q(kSmsCode))); },
         [](const ApiWorld& w) {
             // The code travels in the JSON body as validateCode here, while delete and transfer
             // send it in the query as verifyCode.
             return post("/family/member/delete", Json{{"memId", w.bobMember}, {"validateCode", kSmsCode}});
         }},
        {"memberDeleteMany",
         [&](ApiWorld& w) { return runTask(api.memberDeleteMany({w.babyMember})); },
         [](const ApiWorld& w) { return post("/family/member/deleteMany", Json{{"memIds", {w.babyMember}}}); }},
        {"memberLeave",
         [&](ApiWorld& w) { return runTask(api.memberLeave(w.club)); },
         [](const ApiWorld& w) { return post("/family/member/leave", Json{{"familyId", w.club}}); }},
        {"memberDisbind",
         [&](ApiWorld& w) { return runTask(api.memberDisbind(w.home, w.bobMember)); },
         [](const ApiWorld& w) {
             // Both the ledger and the member are named. memberLeave above sends just the ledger,
             // so the member who leaves is not part of its body.
             return post("/family/member/disbind", Json{{"familyId", w.home}, {"memId", w.bobMember}});
         }},
        {"memberInvite for a member slot",
         [&](ApiWorld& w) {
             // The first argument is the inviter's member id in the ledger, the second the member
             // slot the invited person would take.
             return runTask(api.memberInvite(w.aliceMember, w.babyMember, q(kCarolPhone), QStringLiteral("来记账")));
         },
         [](const ApiWorld& w) {
             return post("/family/member/invite", Json{{"master", w.aliceMember},
                                                       {"target", w.babyMember},
                                                       {"phone", kCarolPhone},
                                                       {"inviteMsg", "来记账"}});
         }},
        {"memberInvite without slot or message",
         [&](ApiWorld& w) { return runTask(api.memberInvite(w.aliceMember, std::nullopt, q(kCarolPhone), std::nullopt)); },
         [](const ApiWorld& w) {
             // Without a slot or a message the two keys stay in the body as null.
             return post("/family/member/invite",
                         Json{{"master", w.aliceMember}, {"target", nullptr}, {"phone", kCarolPhone}, {"inviteMsg", nullptr}});
         }},
        {"memberApply names the signed-in user",
         [&](ApiWorld&) {
             // The call takes no user id. The phone is that of the ledger's creator, and the
             // ledger is named by its title, not by an id.
             return runTask(api.memberApply(q(kBobPhone), q(kSmsCode), QStringLiteral("Road trip"),
                                            QStringLiteral("Alice")));
         },
         [](const ApiWorld& w) {
             // userId is filled in from the signed-in user, who is Alice in this world.
             return post("/family/member/apply", Json{{"userId", w.alice},
                                                      {"familyCreatorPhone", kBobPhone},
                                                      {"validateCode", kSmsCode},
                                                      {"familyName", "Road trip"},
                                                      {"memberName", "Alice"}});
         }},
        {"memberHandleInvite sends five keys, the last two null",
         [&](ApiWorld& w) {
             // Just the invitation and the decision are passed in; the call adds the remaining
             // three keys of the body itself.
             auto r = runTask(api.memberHandleInvite(w.inviteToTrip, FamilyMemberStatus::added));
             if (r.status()) {
                 EXPECT_EQ(r.data()->familyName(), QStringLiteral("Road trip"));
                 // The answer nests the invitation under datas(), and its id must match the one
                 // that was handled.
                 EXPECT_EQ(r.data()->datas()->inviteId(), w.inviteToTrip);
             }
             return r;
         },
         [](const ApiWorld& w) {
             // The status added is sent as 1. msgId and mgId are two separate keys, and both must
             // be present even though they are null.
             return post("/family/member/handleInvite", Json{{"inviteId", w.inviteToTrip},
                                                             {"status", 1},
                                                             {"userId", w.alice},
                                                             {"msgId", nullptr},
                                                             {"mgId", nullptr}});
         }},
        {"memberInvitingMessage",
         [&](ApiWorld& w) {
             // Takes no argument: the query names the signed-in user, so the answer depends on who
             // is signed in.
             auto r = runTask(api.memberInvitingMessage());
             if (r.status()) {
                 EXPECT_EQ(r.data()->size(), 1);
                 EXPECT_EQ(r.data()->at(0).inviteId(), w.inviteToTrip);
             }
             return r;
         },
         [](const ApiWorld& w) { return get("/family/member/invitingMessage", "userId=" + id(w.alice)); }},
        {"familyInvitedRecord",
         [&](ApiWorld& w) {
             auto r = runTask(api.familyInvitedRecord(w.home));
             if (r.status()) {
                 EXPECT_EQ(r.data()->size(), 1);
                 // Carol's phone number shows that this is the home ledger's own record, not just
                 // a list of the right length.
                 EXPECT_EQ(r.data()->at(0).targetPhone(), q(kCarolPhone));
             }
             return r;
         },
         [](const ApiWorld& w) { return get("/family/invitedRecord", "familyId=" + id(w.home)); }},
        {"getJoinFamilyMemList",
         [&](ApiWorld& w) {
             auto r = runTask(api.getJoinFamilyMemList(q(kBobPhone), q(kSmsCode), QStringLiteral("Road trip")));
             if (r.status()) {
                 // The request gives the creator's phone and the ledger's name, and the answer
                 // resolves them to the ledger's id.
                 EXPECT_EQ(r.data()->familyId(), w.trip);
                 EXPECT_EQ(r.data()->usedNames().size(), 1);
             }
             return r;
         },
         [](const ApiWorld&) {
             // The phone and the code go in a JSON body here, not in the query.
             return post("/family/getJoinFamilyMemList",
                         Json{{"familyCreatorPhone", kBobPhone}, {"validateCode", kSmsCode}, {"familyName", "Road trip"}});
         }},
        {"getFamilySettingResources",
         [&](ApiWorld&) {
             auto r = runTask(api.getFamilySettingResources());
             if (r.status()) {
                 // A missing colour list reads as an empty one, so checking that it is not empty
                 // is what proves the key was there and was read.
                 EXPECT_FALSE(r.data()->bgColorList().isEmpty());
             }
             return r;
         },
         [](const ApiWorld&) { return get("/family/setting/resources"); }},
    };
    runApiCases(cases);
}

TEST(FamilyApiTest, ALedgerListFailureIsAnsweredNeverShown) {
    ApiWorld world;
    const FamilyApi api;
    // The server answers this path with an error code and message of its own inside the response,
    // as opposed to an HTTP error status.
    world.server.failWithEnvelope("/family/myfamily", 40099, "不行");
    TestGlobalVars vars;
    // Puts the app at the stage where home is showing before the call is made, so the check on
    // toasts below applies to a running app.
    vars.changeAppLifeStage(AppLifeStage::homeShowed);
    // The error text is built as the code in brackets, a colon and the server's message, so 40099
    // with 不行 gives "[40099]: 不行". It reaches the caller in the response, while no toast appears.
    EXPECT_EQ(runTask(api.myFamily()).errorMessage(), QStringLiteral("[40099]: 不行"));
    EXPECT_TRUE(world.toasts->shown.empty());
}

TEST(FamilyApiTest, LedgerDeleteAndTransferLogTheirPathsNeverTheirAddresses) {
    // Created first, so it also sees what is logged while the world is set up, and is destroyed
    // last, after the world has gone.
    CapturedLog log;
    ApiWorld world;
    const FamilyApi api;
    // Sets up two kinds of failure, an HTTP 404 for delete and an error code inside the answer for
    // transfer, as each may log in its own way.
    world.server.failWithStatus("/family/delete", 404, "gone");
    world.server.failWithEnvelope("/family/transfer", 40099, "不行");
    EXPECT_FALSE(runTask(api.delete_(world.home, q(kAlicePhone), q(kSmsCode))).status());
    EXPECT_FALSE(runTask(api.transferFamily(world.home, world.bobMember, q(kAlicePhone), q(kSmsCode))).status());

    // Adds a third kind of failure, no server at all. It must come after the two calls above,
    // which need the server's answers.
    world.server.stop();
    const auto unreachable = runTask(api.transferFamily(world.home, world.bobMember, q(kAlicePhone), q(kSmsCode)));
    // A server that cannot be reached is reported with the code -2000, as text.
    EXPECT_EQ(unreachable.code(), QStringLiteral("-2000"));

    // The paths must be found in the log first. If nothing had been logged, the checks for missing
    // secrets below would pass without proving anything.
    EXPECT_FALSE(log.linesWith("/family/transfer").isEmpty());
    EXPECT_FALSE(log.linesWith("/family/delete").isEmpty());
    // The phone number is searched without its plus sign, so it matches whether the plus was
    // logged plainly or as %2B. Searching for verifyCode finds a logged query even if its values
    // were masked. std::string is spelled out because all the elements of the list must have one
    // type.
    for (const std::string& secret : {kSmsCode, std::string("8613800000001"), std::string("verifyCode")}) {
        // On failure the offending lines are printed, which shows where the secret was logged.
        EXPECT_TRUE(log.linesWith(secret).isEmpty()) << log.linesWith(secret).join(QLatin1Char('\n')).toStdString();
    }
}
