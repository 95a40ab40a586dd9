// The family controller's invitations, sharing and member pickers against the loopback server:
// answering pending invitations, inviting by phone with the link on "22222", sharing by social media
// and the new-administrator picker.

#include "app/core/controller/user_controller.h"
#include "common/utils/http/device_token.h"
#include "common/utils/storage/credential_store.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "tests/app/core/controller/family_controller_fixture.h"
#include "tests/common/utils/storage/storage_fixture.h"

#include <QTest>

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
    dialogs.hand = [](QWidget* content) {
        QWidget* refuse = content->findChildren<QWidget*>(QStringLiteral("invitationRefuse")).value(1);
        ASSERT_NE(refuse, nullptr);
        QTest::mouseClick(refuse, Qt::LeftButton, {}, refuse->rect().center());
        QWidget* confirm = content->findChild<QWidget*>(QStringLiteral("invitationConfirm"));
        QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
    };
    const FamilyResult<FamilyInvitationAnswers> answered = runTask(controller->processMyInvitingMessage());
    ASSERT_TRUE(answered.has_value());
    EXPECT_TRUE(answered->handled());
    EXPECT_EQ(answered->sent, 2);
    EXPECT_TRUE(answered->refused.isEmpty());
    const auto answers = requests("/family/member/handleInvite");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].json()["inviteId"], world.inviteToTrip);
    EXPECT_EQ(answers[0].json()["status"], 1);
    EXPECT_EQ(answers[1].json()["inviteId"], party);
    EXPECT_EQ(answers[1].json()["status"], 4);
    EXPECT_EQ(sent("/family/myfamily"), 1u);
    // Trip joined, the party refused.
    EXPECT_NE(controller->findFamily(world.trip), nullptr);
    EXPECT_EQ(controller->familyCount(), 3);

    // Nothing waits any more: no dialog.
    dialogs.contentNames.clear();
    EXPECT_FALSE(runTask(controller->processMyInvitingMessage()).value().handled());
    EXPECT_TRUE(dialogs.contentNames.isEmpty());
}

// The controller shows nothing: an invitation list it could not read, and an answer the server
// refused, come up with their calls (a refused answer does not stop the others).
TEST_F(FamilyInvitationsTest, FailedReadsAndRefusedAnswersComeUpWithTheirCalls) {
    world.server.failWithEnvelope("/family/member/invitingMessage", 40020, "读不到", 1);
    const FamilyResult<FamilyInvitationAnswers> unread = runTask(controller->processMyInvitingMessage());
    ASSERT_FALSE(unread.has_value());
    EXPECT_EQ(unread.error().reason(), FamilyError::requestFailed);
    EXPECT_EQ(unread.error().call()->errorMessage(), QStringLiteral("[40020]: 读不到"));
    EXPECT_TRUE(dialogs.contentNames.isEmpty());

    world.server.edit([&](qbtest::ServerState& s) {
        const qint64 ledger = s.addLedger("Party", "CNY", world.carol, "Carol");
        s.addInvitation(ledger, s.memberIdOf(ledger, world.carol), kAlicePhone, "聚会", 0);
    });
    dialogs.hand = [](QWidget* content) {
        QWidget* confirm = content->findChild<QWidget*>(QStringLiteral("invitationConfirm"));
        QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
    };
    world.server.failWithEnvelope("/family/member/handleInvite", 40021, "不收", 1);
    const FamilyResult<FamilyInvitationAnswers> answered = runTask(controller->processMyInvitingMessage());
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(answered->sent, 2);
    ASSERT_EQ(answered->refused.size(), 1);
    EXPECT_EQ(answered->refused.front().call()->errorMessage(), QStringLiteral("[40021]: 不收"));
    EXPECT_EQ(sent("/family/member/handleInvite"), 2u);
    EXPECT_TRUE(ownToasts().empty());
}

TEST_F(FamilyInvitationsTest, SkippedInvitationsSendNoAnswer) {
    dialogs.confirmCustom = true;
    dialogs.hand = [](QWidget* content) {
        QWidget* close = content->findChild<QWidget*>(QStringLiteral("invitationClose"));
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    };
    EXPECT_FALSE(runTask(controller->processMyInvitingMessage()).value().handled());
    EXPECT_EQ(dialogs.contentNames, QStringList{QStringLiteral("InvitationDialog")});
    EXPECT_EQ(sent("/family/member/handleInvite"), 0u);
    EXPECT_EQ(sent("/family/myfamily"), 0u);
}

TEST_F(FamilyInvitationsTest, InviteByPhoneToastsOrFallsBackToALinkOn22222) {
    loadList();
    // A registered number is invited in the application.
    share->sheet = QStringLiteral(R"({"phone":"13800000003","message":"一起记账"})");
    const FamilyResult<FamilyInvitation> invited = runTask(controller->memberInviteByLocalApp(world.home, std::nullopt));
    ASSERT_TRUE(invited.has_value());
    EXPECT_TRUE(invited->sent());
    EXPECT_EQ(share->sheets, QStringList{QStringLiteral("我们家/")});
    ASSERT_EQ(sent("/family/member/invite"), 1u);
    const Json invite = requests("/family/member/invite").front().json();
    EXPECT_EQ(invite["master"], world.aliceMember);
    EXPECT_TRUE(invite["target"].is_null());
    EXPECT_EQ(invite["inviteMsg"], "一起记账");
    EXPECT_EQ(share->sentNotices, 1);
    // The number comes back for the screen's toast; nothing is shown here.
    EXPECT_EQ(invited->invitedPhone, std::optional<QString>(QStringLiteral("13800000003")));
    EXPECT_EQ(InvitationShare::invitedPhoneText(*invited->invitedPhone), QStringLiteral("您已邀请“13800000003”加入帐本"));
    EXPECT_TRUE(ownToasts().empty());
    EXPECT_TRUE(share->links.empty());

    // A number without an account: the server answers 22222 and a link is shared instead.
    forget();
    share->sheet = QStringLiteral(R"({"phone":"13900000009","message":""})");
    const auto baby = controller->findFamilyMember(world.home, world.babyMember);
    ASSERT_TRUE(baby.has_value());
    const FamilyResult<FamilyInvitation> linked = runTask(controller->memberInviteByLocalApp(world.home, baby));
    ASSERT_TRUE(linked.has_value());
    EXPECT_TRUE(linked->sent());
    // The server's 22222 comes back too, for the screen to tell.
    ASSERT_TRUE(linked->linkInstead.has_value());
    EXPECT_EQ(linked->linkInstead->code(), FamilyController::kInviteByLinkCode);
    ASSERT_EQ(sent("/user/inviteCode"), 1u);
    const RecordedRequest code = requests("/user/inviteCode").front();
    EXPECT_EQ(code.json()["targetMemId"], world.babyMember);
    ASSERT_EQ(share->links.size(), 1u);
    const InvitationShareRequest& link = share->links.front();
    EXPECT_FALSE(link.socialMedia);
    EXPECT_EQ(link.memberName, QStringLiteral("宝宝"));
    EXPECT_EQ(link.description, QStringLiteral("您的好友Alice邀请你加入帐本“我们家”"));
    EXPECT_EQ(link.title, InvitationShare::inviteTitle());
    EXPECT_TRUE(link.url.contains(QStringLiteral("/inviteAddFamily?inviteCode="))) << link.url.toStdString();
    EXPECT_EQ(share->sentNotices, 1);

    // The sheet closed, or an answer without a phone: nothing is sent.
    forget();
    share->sheet = std::nullopt;
    EXPECT_FALSE(runTask(controller->memberInviteByLocalApp(world.home, std::nullopt)));
    share->sheet = QStringLiteral("not json");
    EXPECT_FALSE(runTask(controller->memberInviteByLocalApp(world.home, std::nullopt)));
    EXPECT_EQ(sent("/family/member/invite"), 0u);

    // Any other refusal ends the flow.
    share->sheet = QStringLiteral(R"({"phone":"13800000002","message":""})");  // Bob is a member already
    EXPECT_FALSE(runTask(controller->memberInviteByLocalApp(world.home, std::nullopt)));
    EXPECT_EQ(sent("/user/inviteCode"), 0u);
}

TEST_F(FamilyInvitationsTest, InviteBySocialMediaSharesTheCodesLink) {
    loadList();
    share->shared = false;
    EXPECT_FALSE(runTask(controller->memberInviteBySocialMedia(world.home, std::nullopt)));
    ASSERT_EQ(share->links.size(), 1u);
    EXPECT_TRUE(share->links.front().socialMedia);
    EXPECT_EQ(share->links.front().memberName, QString());
    // A refused code opens nothing.
    world.server.failWithEnvelope("/user/inviteCode", 40008, "不行", 1);
    EXPECT_FALSE(runTask(controller->memberInviteBySocialMedia(world.home, std::nullopt)));
    EXPECT_EQ(share->links.size(), 1u);
    // Without the ledger's detail there is no own member to invite from.
    EXPECT_FALSE(runTask(controller->memberInviteBySocialMedia(424242, std::nullopt)));
    EXPECT_EQ(share->links.size(), 1u);
}

// ---- pickers ----

TEST_F(FamilyInvitationsTest, TransferPickerOffersBoundMembersWhoAreNotAdministrators) {
    loadList();
    auto picker = std::make_shared<RecordingPicker>();
    ScopedService<FamilyMemberPicker> pickerScope(picker);
    picker->choice = SelectedFamilyAndMember(world.home, world.bobMember);
    const auto chosen = runTask(controller->showSelectTransferFamilyDialog(world.home, world.bobMember));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->memId(), world.bobMember);
    ASSERT_EQ(picker->offered.size(), 1);
    ASSERT_EQ(picker->offered.front().members().size(), 1u);  // not Alice (administrator), not the baby (no user)
    EXPECT_EQ(picker->offered.front().members().at(0).memId(), world.bobMember);
    EXPECT_EQ(picker->preselected, (QList<SelectedFamilyAndMember>{SelectedFamilyAndMember(world.home, world.bobMember)}));

    picker->choice = std::nullopt;
    EXPECT_FALSE(runTask(controller->showSelectTransferFamilyDialog(world.home, std::nullopt)).has_value());

    // Only unbound members besides the administrator: nobody to hand the ledger to.
    picker->offered.clear();
    const qint64 solo = world.server.edit([&](qbtest::ServerState& s) {
        const qint64 ledger = s.addLedger("Solo", "CNY", world.alice, "Alice");
        s.addMember(ledger, "Teddy", 0, 0, 3);
        return ledger;
    });
    runTask(controller->loadRemoteFamilies(true));
    const auto nobody = runTask(controller->showSelectTransferFamilyDialog(solo, std::nullopt));
    ASSERT_FALSE(nobody.has_value());
    // The hand-over page tells it.
    EXPECT_EQ(nobody.error().reason(), FamilyError::noCandidates);
    EXPECT_FALSE(toasted(QStringLiteral("没有可供转让的成员")));
    EXPECT_TRUE(picker->offered.isEmpty());
}

}  // namespace
