// The family controller's invitations against the loopback server: reading and answering pending
// invitations, inviting by phone with the link on "22222", the social-media link and the candidates
// for the new administrator.

#include "app/core/controller/user_controller.h"
#include "common/utils/http/device_token.h"
#include "common/utils/storage/credential_store.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "tests/app/core/controller/family_controller_fixture.h"
#include "tests/common/utils/storage/storage_fixture.h"
#include "tests/support/log_scope.h"


using namespace api_test;

namespace {

// The signed-in user is the application's own profile, signed in against the server: the invitation
// texts carry its nick name and the invitation code is asked through it.
class FamilyInvitationsTest : public FamilyControllerTest {
protected:
    FamilyInvitationsTest() {
        runTask(SharedPreferenceUtils::init(PreferenceOptions{dir.path(), false}));
        world.signOut();
        users = std::make_shared<UserController>();
        usersScope.emplace(users);
        EXPECT_TRUE(runTask(users->loginByPhone(q(kAlicePhone), q(kSmsCode))));
        remake({.users = users.get()});
    }
    ~FamilyInvitationsTest() override {
        usersScope.reset();
        users.reset();
        SharedPreferenceUtils::close();
    }

    ScopedService<CredentialStore> credentials{std::make_shared<FakeCredentialStore>()};
    ScopedService<DeviceToken> noDeviceToken{std::shared_ptr<DeviceToken>()};
    ScopedService<UserProfileBase> profileBaseScope{std::shared_ptr<UserProfileBase>()};
    ScopedService<UserProfile> profileScope{std::shared_ptr<UserProfile>()};
    std::shared_ptr<UserController> users;
    std::optional<ScopedService<UserController>> usersScope;
};


TEST_F(FamilyInvitationsTest, AnsweredInvitationsGoOutInOrderThenTheListReloads) {
    const qint64 party = world.server.edit([&](qbtest::ServerState& s) {
        const qint64 ledger = s.addLedger("Party", "CNY", world.carol, "Carol");
        return s.addInvitation(ledger, s.memberIdOf(ledger, world.carol), kAlicePhone, "聚会", 0);
    });
    LogScope logs;
    const auto waiting = runTask(controller->myInvitingMessages());
    ASSERT_TRUE(waiting.has_value());
    ASSERT_EQ(waiting->size(), 2);
    // Reading them opens the pending-invitations step, logged under its name.
    EXPECT_EQ(LogScope::lines().filter(QStringLiteral("processMyInvitingMessage...")).size(), 1);
    const FamilyInvitationAnswers answered =
        runTask(controller->processMyInvitingMessage({{world.inviteToTrip, true}, {party, false}}));
    EXPECT_TRUE(answered.handled());
    EXPECT_EQ(answered.sent, 2);
    EXPECT_TRUE(answered.refused.isEmpty());
    const auto answers = requests("/family/member/handleInvite");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].json()["inviteId"], world.inviteToTrip);
    EXPECT_EQ(answers[0].json()["status"], 1);
    EXPECT_EQ(answers[1].json()["inviteId"], party);
    EXPECT_EQ(answers[1].json()["status"], 4);
    EXPECT_EQ(sent("/family/myfamily"), 1u);
    // Trip joined, the party refused.
    EXPECT_NE(listedOnly(controller->roomDirectory().find(world.trip)), nullptr);
    EXPECT_EQ(controller->familyCount(), 3);
    // The controller asks nothing itself.
    EXPECT_TRUE(dialogs.contentNames.isEmpty());

    // Nothing waits any more; no answers send nothing and reload nothing.
    forget();
    EXPECT_TRUE(runTask(controller->myInvitingMessages()).value().isEmpty());
    EXPECT_FALSE(runTask(controller->processMyInvitingMessage({})).handled());
    EXPECT_EQ(sent("/family/member/handleInvite"), 0u);
    EXPECT_EQ(sent("/family/myfamily"), 0u);
}

// Each answer's notice on the stream has the invitations read again, and a read made before the
// answers took effect still names them: the home screen is not asked again about invitations already
// answered (a second dialog whose answers the server refuses as "邀请已处理"). One the server refused
// to take the answer of may be asked again; a new one is.
TEST_F(FamilyInvitationsTest, InvitationsAnsweredAreNotAskedAboutAgainByAListReadBefore) {
    const auto [party, club] = world.server.edit([&](qbtest::ServerState& s) {
        const qint64 partyLedger = s.addLedger("Party", "CNY", world.carol, "Carol");
        const qint64 clubLedger = s.addLedger("Club", "CNY", world.carol, "Carol");
        return std::pair{s.addInvitation(partyLedger, s.memberIdOf(partyLedger, world.carol), kAlicePhone, "聚会", 0),
                         s.addInvitation(clubLedger, s.memberIdOf(clubLedger, world.carol), kAlicePhone, "俱乐部", 0)};
    });
    QList<QList<qint64>> asked;
    QObject::connect(controller.get(), &FamilyController::invitationsWaiting,
                     [&](const QList<FamilyResponseMemberInvitingMessage>& invitations) {
                         QList<qint64> ids;
                         for (const auto& invitation : invitations) {
                             ids << invitation.inviteId();
                         }
                         asked << ids;
                     });
    const auto readBefore = runTask(controller->myInvitingMessages());
    ASSERT_TRUE(readBefore.has_value());
    ASSERT_EQ(readBefore->size(), 3);
    world.server.failWithEnvelope("/family/member/handleInvite", 40021, "不收", 1);
    const FamilyInvitationAnswers answered =
        runTask(controller->processMyInvitingMessage({{party, true}, {world.inviteToTrip, true}, {club, false}}));
    ASSERT_EQ(answered.refused.size(), 1);

    controller->announceInvitations(*readBefore);
    EXPECT_EQ(asked, QList<QList<qint64>>{{party}});
}

// The controller shows nothing: an invitation list it could not read, and an answer the server
// refused, come up with their calls (a refused answer does not stop the others).
TEST_F(FamilyInvitationsTest, FailedReadsAndRefusedAnswersComeUpWithTheirCalls) {
    world.server.failWithEnvelope("/family/member/invitingMessage", 40020, "读不到", 1);
    const auto unread = runTask(controller->myInvitingMessages());
    ASSERT_FALSE(unread.has_value());
    EXPECT_EQ(unread.error().reason(), FamilyError::requestFailed);
    EXPECT_EQ(unread.error().call()->errorMessage(), QStringLiteral("[40020]: 读不到"));

    const qint64 party = world.server.edit([&](qbtest::ServerState& s) {
        const qint64 ledger = s.addLedger("Party", "CNY", world.carol, "Carol");
        return s.addInvitation(ledger, s.memberIdOf(ledger, world.carol), kAlicePhone, "聚会", 0);
    });
    world.server.failWithEnvelope("/family/member/handleInvite", 40021, "不收", 1);
    const FamilyInvitationAnswers answered =
        runTask(controller->processMyInvitingMessage({{world.inviteToTrip, true}, {party, true}}));
    EXPECT_EQ(answered.sent, 2);
    ASSERT_EQ(answered.refused.size(), 1);
    EXPECT_EQ(answered.refused.front().call()->errorMessage(), QStringLiteral("[40021]: 不收"));
    EXPECT_EQ(sent("/family/member/handleInvite"), 2u);
    EXPECT_TRUE(ownToasts().empty());
}

TEST_F(FamilyInvitationsTest, InviteByPhoneSendsTheSheetsNumberOrGivesALinkOn22222) {
    loadList();
    // A registered number is invited in the application.
    const FamilyResult<FamilyInvitation> invited = runTask(controller->memberInviteByLocalApp(
        world.home, std::nullopt, QStringLiteral(R"({"phone":"13800000003","message":"一起记账"})")));
    ASSERT_TRUE(invited.has_value());
    EXPECT_TRUE(invited->sent());
    ASSERT_EQ(sent("/family/member/invite"), 1u);
    const Json invite = requests("/family/member/invite").front().json();
    EXPECT_EQ(invite["master"], world.aliceMember);
    EXPECT_TRUE(invite["target"].is_null());
    EXPECT_EQ(invite["inviteMsg"], "一起记账");
    // The number comes back for the screen's notice and toast; nothing is shown here.
    EXPECT_EQ(invited->invitedPhone, std::optional<QString>(QStringLiteral("13800000003")));
    EXPECT_EQ(InvitationShare::invitedPhoneText(*invited->invitedPhone), QStringLiteral("您已邀请“13800000003”加入帐本"));
    EXPECT_FALSE(invited->link.has_value());
    EXPECT_TRUE(ownToasts().empty());
    EXPECT_TRUE(dialogs.contentNames.isEmpty());

    // A number without an account: the server answers 22222 and a link comes back to share instead.
    forget();
    const auto baby = controller->findFamilyMember(world.home, world.babyMember);
    ASSERT_TRUE(baby.has_value());
    const FamilyResult<FamilyInvitation> linked = runTask(controller->memberInviteByLocalApp(
        world.home, baby, QStringLiteral(R"({"phone":"13900000009","message":""})")));
    ASSERT_TRUE(linked.has_value());
    EXPECT_TRUE(linked->sent());
    // The server's 22222 comes back too, for the screen to tell.
    ASSERT_TRUE(linked->linkInstead.has_value());
    EXPECT_EQ(linked->linkInstead->code(), FamilyController::kInviteByLinkCode);
    ASSERT_EQ(sent("/user/inviteCode"), 1u);
    const RecordedRequest code = requests("/user/inviteCode").front();
    EXPECT_EQ(code.json()["targetMemId"], world.babyMember);
    ASSERT_TRUE(linked->link.has_value());
    const InvitationShareRequest& link = *linked->link;
    EXPECT_FALSE(link.socialMedia);
    EXPECT_EQ(link.memberName, QStringLiteral("宝宝"));
    EXPECT_EQ(link.description, QStringLiteral("您的好友Alice邀请你加入帐本“我们家”"));
    EXPECT_EQ(link.title, InvitationShare::inviteTitle());
    EXPECT_TRUE(link.url.contains(QStringLiteral("/inviteAddFamily?inviteCode="))) << link.url.toStdString();
    EXPECT_TRUE(dialogs.contentNames.isEmpty());

    // A refused code: the refusal, and why there is no link.
    forget();
    world.server.failWithEnvelope("/user/inviteCode", 40008, "不行", 1);
    const FamilyResult<FamilyInvitation> unlinked = runTask(controller->memberInviteByLocalApp(
        world.home, baby, QStringLiteral(R"({"phone":"13900000009","message":""})")));
    ASSERT_TRUE(unlinked.has_value());
    EXPECT_FALSE(unlinked->sent());
    ASSERT_TRUE(unlinked->linkFailed.has_value());
    EXPECT_EQ(unlinked->linkFailed->call()->errorMessage(), QStringLiteral("[40008]: 不行"));

    // An answer without a phone: nothing is sent.
    forget();
    const auto noPhone = runTask(controller->memberInviteByLocalApp(world.home, std::nullopt, QStringLiteral("x")));
    ASSERT_FALSE(noPhone.has_value());
    EXPECT_EQ(noPhone.error().reason(), FamilyError::invalidPhone);
    EXPECT_EQ(sent("/family/member/invite"), 0u);

    // Any other refusal ends the flow.
    EXPECT_FALSE(runTask(controller->memberInviteByLocalApp(  // Bob is a member already
        world.home, std::nullopt, QStringLiteral(R"({"phone":"13800000002","message":""})"))));
    EXPECT_EQ(sent("/user/inviteCode"), 0u);
}

TEST_F(FamilyInvitationsTest, InviteBySocialMediaGivesTheCodesLink) {
    loadList();
    const FamilyResult<InvitationShareRequest> link =
        runTask(controller->memberInviteBySocialMedia(world.home, std::nullopt));
    ASSERT_TRUE(link.has_value());
    EXPECT_TRUE(link->socialMedia);
    EXPECT_EQ(link->memberName, QString());
    EXPECT_TRUE(link->url.contains(QStringLiteral("/inviteAddFamily?inviteCode="))) << link->url.toStdString();
    EXPECT_EQ(sent("/user/inviteCode"), 1u);
    // A refused code gives none.
    world.server.failWithEnvelope("/user/inviteCode", 40008, "不行", 1);
    const auto refused = runTask(controller->memberInviteBySocialMedia(world.home, std::nullopt));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().reason(), FamilyError::requestFailed);
    // Without the ledger's detail there is no own member to invite from.
    const auto unknown = runTask(controller->memberInviteBySocialMedia(424242, std::nullopt));
    ASSERT_FALSE(unknown.has_value());
    EXPECT_EQ(unknown.error().reason(), FamilyError::notFound);
    EXPECT_EQ(sent("/user/inviteCode"), 2u);
}

// ---- the new administrator ----

TEST_F(FamilyInvitationsTest, TransferCandidatesAreBoundMembersWhoAreNotAdministrators) {
    loadList();
    const FamilyResult<FamilyResponseDetail> candidates = controller->transferCandidates(world.home);
    ASSERT_TRUE(candidates.has_value());
    ASSERT_EQ(candidates->members().size(), 1u);  // not Alice (administrator), not the baby (no user)
    EXPECT_EQ(candidates->members().at(0).memId(), world.bobMember);
    EXPECT_EQ(candidates->familyId(), world.home);

    // Only unbound members besides the administrator: nobody to hand the ledger to.
    const qint64 solo = world.server.edit([&](qbtest::ServerState& s) {
        const qint64 ledger = s.addLedger("Solo", "CNY", world.alice, "Alice");
        s.addMember(ledger, "Teddy", 0, 0, 3);
        return ledger;
    });
    EXPECT_TRUE(runTask(controller->loadRemoteFamilies(true)));
    const auto nobody = controller->transferCandidates(solo);
    ASSERT_FALSE(nobody.has_value());
    // The hand-over page tells it.
    EXPECT_EQ(nobody.error().reason(), FamilyError::noCandidates);
    EXPECT_EQ(controller->transferCandidates(424242).error().reason(), FamilyError::notFound);
}

}  // namespace
