// The loopback server's ledgers, members and invitations: ids that belong to someone else, the
// manager's calls, and replies read into the application's records.

#include "app/core/network_api/charge/charge_response_category_add.h"
#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/core/network_api/charge/charge_response_category_template_list.h"
#include "app/core/network_api/common/common_response_icon_item.h"
#include "app/core/network_api/common/common_response_image_upload.h"
#include "app/core/network_api/common/common_response_weather.h"
#include "app/core/network_api/family/family_response_create.h"
#include "app/core/network_api/family/family_response_detail.h"
#include "app/core/network_api/family/family_response_member.h"
#include "app/core/network_api/family/family_response_member_inviting_message.h"
#include "app/core/network_api/family/family_response_setting_resouces.h"
#include "app/core/network_api/message/message_response_group_messages.h"
#include "app/core/network_api/user/user_response_invite_code.h"
#include "tests/server_tests/loopback_server_fixture.h"

#include <gtest/gtest.h>

#include <functional>

// Alice signs in properly but names ids that are not hers. A foreign member or user answers 40003,
// a ledger she is not in answers 40004, and the client must see that code each time.
TEST_F(LoopbackServerTest, RefusesIdsThatAreNotTheTokensUser) {
    struct Case {
        const char* what;
        // A function rather than a finished response, so that the request goes out inside the
        // loop, after the identity is set and under the trace of its case.
        std::function<ApiResponse<Json>()> call;
        QString code;
    };
    const std::vector<Case> cases = {
        {"send as another member",
         [&] { return client->post("chat/message/send", sendBody("g-foreign", family, bobMem, 1, textData("x"))); },
         "40003"},
        {"list as another member",
         [&] {
             // The ledger is Alice's own and only the member is Bob's, so the refusal can come
             // from nothing but the member id.
             return client->post(
                 "/chat/message/list",
                 Json{{"familyList", {{{"familyId", family}, {"memId", bobMem}, {"msgId", 0}, {"direction", 3}}}}});
         },
         "40003"},
        {"read as another member",
         [&] {
             return client->post("/chat/message/read", Json{{"familyId", family}, {"memId", bobMem}, {"msgId", 1}});
         },
         "40003"},
        {"profile of another user",
         [&] {
             return client->post("/user/profile/get", Json{{"uid", bob.userId}});
         },
         "40003"},
        {"invitations of another user",
         [&] {
             return client->get("/family/member/invitingMessage", Json{{"userId", bob.userId}});
         },
         "40003"},
        {"invite code in another's name",
         [&] {
             // The user id is right here; it is masterMemId, Bob's member, that the endpoint
             // refuses to let Alice invite with.
             return client->post("/user/inviteCode", Json{{"userId", alice.userId},
                                                          {"familyId", family},
                                                          {"masterMemId", bobMem},
                                                          {"targetMemId", nullptr}});
         },
         "40003"},
        {"ledger of someone else",
         [&] {
             return client->get("/family/detail", Json{{"familyId", carolFamily}});
         },
         "40004"},
        {"service figures for a plain user", [&] { return client->get("/accounting/item/adminStats"); }, "40003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set afresh for each case, so no case depends on the identity left by the one before.
        client->as(alice);
        const auto response = c.call();
        EXPECT_FALSE(response.isSuccess());
        EXPECT_EQ(response.code(), c.code);
    }
    // The first case tried to send a message; a refusal that still stored it would show here.
    EXPECT_TRUE(server.messagesOf(family).empty());

    // A "uid" header naming someone else than the token's user is refused on any call.
    client->as(bob.userId, alice.token);
    EXPECT_EQ(client->get("/family/myfamily").code(), QStringLiteral("40003"));

    // The service figures are the administrator's, decided by the token.
    client->as(admin);
    const Json figures = dataOf(client->get("/accounting/item/adminStats"));
    // These figures count what the fixture sets up: the users Alice, Bob, Carol and the
    // administrator, and the two ledgers `family` and `carolFamily`. Adding a user or ledger there
    // changes them.
    EXPECT_EQ(figures["userCount"], 4);
    EXPECT_EQ(figures["familyCount"], 2);
}

// Unbinding or removing other users' members and editing other members are the manager's, even
// while invitations are open to every member; a member still edits and unbinds their own member.
TEST_F(LoopbackServerTest, RefusesTheManagersMemberCallsToAMember) {
    // Carol is put into the ledger directly in the state, without an invitation, so that there is
    // a member bound to a third user. The lambda's result, the new member's id, comes back through
    // edit.
    const qint64 carolMem = server.edit([this](ServerState& s) {
        // Checks the starting point the test is about: invitations are open to every member, and
        // still the calls below are the manager's.
        EXPECT_EQ(s.ledger(family)->creatorInvite, 0);
        return s.addMember(family, "Carol", carol.userId);
    });
    // Taken after Carol was added, so the same number must be found after the refused calls.
    const std::size_t before = server.edit([this](ServerState& s) { return s.ledger(family)->members.size(); });
    struct Case {
        const char* what;
        std::function<ApiResponse<Json>()> call;
    };
    // The targets are of two kinds: Carol's member, which is bound to a user, and the child's,
    // which is not. Having no user behind it must not make a member free for others to remove or
    // edit.
    const std::vector<Case> cases = {
        {"unbind many", [&] { return client->post("/family/member/deleteMany", Json{{"memIds", {carolMem}}}); }},
        {"unbind many, a member without a user",
         [&] { return client->post("/family/member/deleteMany", Json{{"memIds", {kidMem}}}); }},
        {"delete a member", [&] { return client->post("/family/member/delete", Json{{"memId", kidMem}}); }},
        {"unbind another user",
         [&] { return client->post("/family/member/disbind", Json{{"familyId", family}, {"memId", carolMem}}); }},
        {"edit another's member",
         [&] {
             return client->postForm("/family/member/update",
                                     {{QStringLiteral("memId"), QVariant(kidMem)}, {QStringLiteral("name"), QStringLiteral("x")}});
         }},
    };
    // Bob belongs to the ledger but does not manage it, so he is refused for his role and not as a
    // stranger.
    client->as(bob);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto response = c.call();
        EXPECT_FALSE(response.isSuccess());
        EXPECT_EQ(response.code(), QStringLiteral("40003"));
    }
    // Looks at the state itself, since a refusal code alone does not prove that nothing was
    // changed.
    server.edit([&](ServerState& s) {
        const qbtest::LedgerRecord& ledger = *s.ledger(family);
        EXPECT_EQ(ledger.members.size(), before);
        for (const qbtest::MemberRecord& m : ledger.members) {
            // A removed member can stay in the list with its flag set, so the size alone would not
            // reveal a deletion.
            EXPECT_FALSE(m.deleted) << m.name;
            if (m.memId == carolMem) {
                EXPECT_EQ(m.userId, carol.userId);
            }
            // The refused edit tried to rename the child to "x".
            if (m.memId == kidMem) {
                EXPECT_EQ(m.name, "小宝");
            }
        }
    });

    // His own member he edits; the manager does the rest.
    dataOf(client->postForm("/family/member/update",
                            {{QStringLiteral("memId"), QVariant(bobMem)}, {QStringLiteral("name"), QStringLiteral("老爸")}}));
    // The manager now makes the same kinds of calls on the same members, which shows that the
    // refusals above depended on the caller and not on the request.
    client->as(alice);
    dataOf(client->postForm("/family/member/update",
                            {{QStringLiteral("memId"), QVariant(kidMem)}, {QStringLiteral("name"), QStringLiteral("宝宝")}}));
    dataOf(client->post("/family/member/disbind", Json{{"familyId", family}, {"memId", carolMem}}));
    // Stands last because it takes away Bob's member, which his own edit above still needed.
    dataOf(client->post("/family/member/deleteMany", Json{{"memIds", {bobMem}}}));
}

// Feeds real replies of the server to the application's own fromMap readers, so a field that is
// renamed or changes its type on one side shows up here. The values checked are mostly ones the
// test sent itself or that the fixture fixes.
TEST_F(LoopbackServerTest, RepliesReadIntoTheApplicationsRecords) {
    for (const auto& detail : dataOf(client->get("/family/myfamily"))) {
        const auto ledger = FamilyResponseDetail::fromMap(detail);
        EXPECT_EQ(ledger.familyId(), family);
        // The fixture's ledger holds three members: Alice's, Bob's and the child's.
        EXPECT_EQ(ledger.members().size(), 3);
    }
    const auto created =
        FamilyResponseCreate::fromMap(dataOf(client->post("/family/create", Json{{"familyName", "新账本"},
                                                                                 {"name", "我"},
                                                                                 {"atId", 2},
                                                                                 {"currency", "EUR"},
                                                                                 {"timeZone", 60},
                                                                                 {"categoryIds", nullptr}})));
    // The new ledger is fetched again by its id, so the currency proves to be stored and not just
    // echoed by the create call.
    const auto detail =
        FamilyResponseDetail::fromMap(dataOf(client->get("/family/detail", Json{{"familyId", created.familyId()}})));
    EXPECT_EQ(detail.currency(), QStringLiteral("EUR"));

    const Json tree = dataOf(client->get("/accounting/category/list", Json{{"familyId", created.familyId()}}));
    // Stops the test if the tree has another shape, since its first root is read by index right
    // after.
    ASSERT_EQ(tree.size(), 2u);
    const auto expenseRoot = ChargeResponseCategoryItem::fromMap(tree[0]);
    EXPECT_EQ(expenseRoot.type(), 2);
    // The optional is dereferenced below, so an absent list must end the test here.
    ASSERT_TRUE(expenseRoot.children().has_value());
    // Walks down the tree by first children: the root of type 2, then food, then breakfast. The
    // test therefore also fixes the order in which the server lists categories.
    EXPECT_EQ(expenseRoot.children()->first().categoryKey(), QStringLiteral("expense_food"));
    EXPECT_EQ(expenseRoot.children()->first().children()->first().categoryKey(),
              QStringLiteral("expense_food_breakfast"));
    // Without a familyId the call answers the system's categories rather than those of a ledger.
    const Json system = dataOf(client->get("/accounting/category/list"));
    EXPECT_GT(ChargeResponseCategoryItem::fromMap(system[1]).children()->size(), 0);
    for (const auto& t : dataOf(client->get("/accounting/category/template/list"))) {
        EXPECT_FALSE(ChargeResponseCategoryTemplateList::fromMap(t).categoryList().isEmpty());
    }
    // No parent is given, and type 2 is the type of the expense root read above.
    const auto added = ChargeResponseCategoryAdd::fromMap(
        dataOf(client->post("/accounting/category/add", Json{{"categoryName", "宠物"},
                                                             {"categoryShortName", nullptr},
                                                             {"iconId", 11},
                                                             {"type", 2},
                                                             {"familyId", created.familyId()},
                                                             {"parentId", nullptr}})));
    EXPECT_EQ(added.categoryName(), QStringLiteral("宠物"));
    for (const auto& kind : dataOf(client->get("/allIcons"))) {
        EXPECT_FALSE(CommonResponseIconKind::fromMap(kind).iconDetailVOList().isEmpty());
    }
    const auto weather =
        CommonResponseWeather::fromMap(dataOf(client->get("/weather", Json{{"latitude", 31.2}, {"longitude", 121.4}})));
    EXPECT_TRUE(weather.temperature().has_value());
    const auto resources = FamilyResponseSettingResouces::fromMap(dataOf(client->get("/family/setting/resources")));
    EXPECT_FALSE(resources.bgColorList().isEmpty());
    const Json rates = dataOf(client->get("/exchangeRates"));
    // The yuan is the base of the table, hence exactly 1. The date sits among the rates in the
    // same object, so a reader must expect one text between the numbers.
    EXPECT_EQ(rates["CNY"], 1.0);
    EXPECT_TRUE(rates["date"].is_string());

    // Uploads come back under the server's own address.
    const QByteArray picture("\x89PNG fake picture bytes", 23);
    const auto upload = CommonResponseImageUpload::fromMap(
        dataOf(client->postForm("/image/upload", {{QStringLiteral("file"), QVariant(picture)}})));
    ASSERT_TRUE(upload.imageUrl().has_value());
    const std::string address = upload.imageUrl()->toStdString();
    // rfind with position 0 finds a match only at the very start, so the result 0 means that the
    // address begins with the server's root.
    ASSERT_EQ(address.rfind(server.rootUrl(), 0), 0u);
    // `raw` takes a path, so the root is cut off the address first. What remains leads back to the
    // stored file, and its body must equal the picture byte for byte.
    EXPECT_EQ(client->raw("GET", address.substr(server.rootUrl().size())).body, picture);
    const auto member = FamilyResponseMemberAdd::fromMap(
        dataOf(client->postForm("/family/member/add", {{"familyId", QVariant(family)},
                                                       {"name", QStringLiteral("奶奶")},
                                                       {"type", 2},
                                                       {"birthday", QStringLiteral("1950-01-01")}})));
    EXPECT_EQ(member.name(), QStringLiteral("奶奶"));

    // Meets both conditions of the endpoint: the inviting member is Alice's own, and the target
    // exists in the same ledger.
    const auto code = UserResponseInviteCode::fromMap(dataOf(client->post(
        "/user/inviteCode",
        Json{{"userId", alice.userId}, {"familyId", family}, {"masterMemId", aliceMem}, {"targetMemId", kidMem}})));
    EXPECT_FALSE(code.inviteCode().isEmpty());
}

// Follows one invitation from both sides: Alice offers the child's member, Carol hears of it on
// her stream, finds it pending and accepts, and Alice then sees it recorded as joined.
TEST_F(LoopbackServerTest, InvitationsReachTheInviteeAndBindTheOfferedMember) {
    EventStreamReader carolStream(server, carol.token);
    // The stream must be open before the invitation is sent, or its notice could pass unseen; the
    // first event proves that it is.
    ASSERT_TRUE(carolStream.waitFor([&] { return !carolStream.events().empty(); }));
    // A phone number that no user has gets a code of its own, 22222, instead of an invitation.
    const auto unknown =
        client->post("/family/member/invite",
                     Json{{"master", aliceMem}, {"target", nullptr}, {"phone", "13000000000"}, {"inviteMsg", "hi"}});
    EXPECT_EQ(unknown.code(), QStringLiteral("22222"));
    // This is Carol's phone number, and the target names the existing member she is to take over.
    dataOf(client->post(
        "/family/member/invite",
        Json{{"master", aliceMem}, {"target", kidMem}, {"phone", "13900000003"}, {"inviteMsg", "来记账"}}));
    // Has to stop the test on failure, because front() below needs at least one such event.
    ASSERT_TRUE(carolStream.waitForEvent("FAMILY_MESSAGE_STATUS_TEXT"));
    const Json change =
        carolStream.named("FAMILY_MESSAGE_STATUS_TEXT").front().json()["data"]["loadData"]["familyDetailChange"];
    EXPECT_EQ(change["familyChangeType"], 2);

    client->as(carol);
    // Read with Carol's identity and id; the same call with someone else's id is refused.
    const Json pending = dataOf(client->get("/family/member/invitingMessage", Json{{"userId", carol.userId}}));
    ASSERT_EQ(pending.size(), 1u);
    const auto invitation = FamilyResponseMemberInvitingMessage::fromMap(pending[0]);
    // The inviter appears under the name of Alice's member in the ledger.
    EXPECT_EQ(invitation.masterName(), QStringLiteral("妈妈"));
    // Status 1 accepts the invitation. The record that is read is not kept: the point is that the
    // reply can be read as group messages.
    MessageResponseGroupMessages::fromMap(
        dataOf(client->post("/family/member/handleInvite", Json{{"inviteId", invitation.inviteId()},
                                                                {"status", 1},
                                                                {"userId", carol.userId},
                                                                {"msgId", nullptr},
                                                                {"mgId", nullptr}})));
    const auto detail =
        FamilyResponseDetail::fromMap(dataOf(client->get("/family/detail", Json{{"familyId", family}})));
    // Looks for the child's old member id: accepting bound Carol to that member, so its id stays
    // and only its user and status change.
    const auto kid = FamilyResponseDetailExtenstion::findMember(detail, kidMem);
    ASSERT_TRUE(kid.has_value());
    EXPECT_EQ(kid->userId(), carol.userId);
    EXPECT_EQ(kid->status(), 1);
    // An answered invitation is no longer pending for the invitee, but it stays in the ledger's
    // record, which Alice reads next.
    EXPECT_TRUE(dataOf(client->get("/family/member/invitingMessage", Json{{"userId", carol.userId}})).empty());
    client->as(alice);
    const Json record = dataOf(client->get("/family/invitedRecord", Json{{"familyId", family}}));
    // Exactly one entry, so the attempt with the unknown number left no trace in the record.
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(FamilyResponseMemberInvitedRecord::fromMap(record[0]).status(), QStringLiteral("已加入"));
}

// Bob leaves, is invited again without a target and accepts. He then has a new member beside the
// one that left, and the notice of his return must carry the new id.
TEST_F(LoopbackServerTest, AMemberWhoCameBackSpeaksAsHisNewMemberNotTheOneThatLeft) {
    client->as(bob);
    dataOf(client->post("/family/member/leave", Json{{"familyId", family}, {"memId", bobMem}}));
    client->as(alice);
    // With a null target no existing member is offered, so accepting has to make a new one. Naming
    // bobMem here would defeat the test.
    dataOf(client->post("/family/member/invite",
                        Json{{"master", aliceMem}, {"target", nullptr}, {"phone", "13900000002"}, {"inviteMsg", ""}}));
    // Opened after the invitation and before Bob accepts, so that the notice of his joining
    // reaches this stream.
    EventStreamReader aliceStream(server, alice.token);
    ASSERT_TRUE(aliceStream.waitFor([&] { return !aliceStream.events().empty(); }));
    client->as(bob);
    const Json pending = dataOf(client->get("/family/member/invitingMessage", Json{{"userId", bob.userId}}));
    ASSERT_EQ(pending.size(), 1u);
    // The invite id is taken from Bob's pending list, as the application would do it.
    dataOf(client->post("/family/member/handleInvite",
                        Json{{"inviteId", FamilyResponseMemberInvitingMessage::fromMap(pending[0]).inviteId()},
                             {"status", 1},
                             {"userId", bob.userId},
                             {"msgId", nullptr},
                             {"mgId", nullptr}}));
    // Waits for the notice before the ledger is read, and makes sure that back() at the end has an
    // event to return.
    ASSERT_TRUE(aliceStream.waitForEvent("FAMILY_MESSAGE_STATUS_TEXT"));
    const auto detail = FamilyResponseDetail::fromMap(dataOf(client->get("/family/detail", Json{{"familyId", family}})));
    qint64 bobNow = 0;
    for (const auto& member : detail.members()) {
        // The member that left may still be listed, so the user id alone is not enough: the status
        // must be 1 and the member not deleted. A reply without the delete field counts as not
        // deleted.
        if (member.userId() == bob.userId && member.status() == 1 && !member.delete_().value_or(false)) {
            bobNow = member.memId();
        }
    }
    // 0 means that the loop found no member. It must be ruled out first, because 0 also differs
    // from bobMem and would pass the next test.
    ASSERT_NE(bobNow, 0);
    ASSERT_NE(bobNow, bobMem);
    // The notice of his joining is his new member's: the other members read his name of now.
    EXPECT_EQ(aliceStream.named("FAMILY_MESSAGE_STATUS_TEXT").back().json()["data"]["memId"], bobNow);
}
