// Inviting a person into a ledger and joining one: the invitation sheets as the family controller
// opens them, the join page and the role page against the loopback server.

#include "app/page/dialogs/invitation_dialog.h"
#include "app/page/family/invite/invite_role_dialog.h"
#include "app/page/home/home_family_reports.h"
#include "app/page/family/invite/invite_role_to_platfrom_dialog.h"
#include "app/page/family/invite/share_util.h"
#include "app/page/family/join/join_choose_role_page.h"
#include "app/page/family/join/join_the_family_page.h"
#include "common/ui/form/get_code_button.h"
#include "common/ui/form/user_phone.h"
#include "common/ui/form/user_phone_code_text.h"
#include "common/ui/form/user_text.h"
#include "common/ui/social_share/share_action_page.h"
#include "tests/app/page/family/family_pages_fixture.h"
#include "tests/support/keyboard_user.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

using namespace family_pages;

namespace {

template <typename W>
W* joinFind(QWidget* content) {
    if (auto* self = qobject_cast<W*>(content)) {
        return self;
    }
    return content->findChild<W*>();
}

TEST_F(FamilyPagesTest, InviteSheetStartsWithTheGreetingAndAnswersPhoneThenMessage) {
    EXPECT_EQ(ShareUtil::makeInviteList({ShareTypeEnum::none, ShareTypeEnum::toLocalApp}).size(), 2);
    EXPECT_EQ(ShareUtil::makeInviteList({ShareTypeEnum::none, ShareTypeEnum::toLocalApp}).at(0).label,
              QStringLiteral("添加记账成员"));
    EXPECT_EQ(ShareUtil::makeInviteList({ShareTypeEnum::none, ShareTypeEnum::toLocalApp}).at(1).label,
              QStringLiteral("应用内邀请"));

    QString prefilled;
    dialogs.hand = [&](QWidget* content) {
        auto* sheet = joinFind<InviteRoleDialog>(content);
        ASSERT_NE(sheet, nullptr);
        prefilled = sheet->message().text();
        // Digits only: the letter never reaches the text.
        QTest::keyClicks(sheet->phoneField()->lineEdit(), QStringLiteral("13a8"));
        EXPECT_EQ(sheet->phone().text(), QStringLiteral("138"));
        sheet->message().clear();
        sheet->invite();
        sheet->message().setText(QStringLiteral("来一起记账"));
        sheet->phone().clear();
        sheet->invite();
        // Fewer than 11 digits go as they are: the server judges the number.
        sheet->phone().setText(QStringLiteral("1380"));
        sheet->invite();
    };
    const auto answer = runTask(ShareUtil::showInviteRole(QStringLiteral("我们家"), QStringLiteral("宝宝")));
    EXPECT_TRUE(prefilled.endsWith(QStringLiteral("诚挚地邀请您加入帐本“我们家”。"))) << prefilled.toStdString();
    EXPECT_EQ(toasts(), (std::vector<QString>{QStringLiteral("邀请寄语不能为空"), QStringLiteral("被邀请人手机号不能为空")}));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, QStringLiteral(R"({"phone":"1380","message":"来一起记账"})"));
    EXPECT_EQ(dialogs.contentNames, QStringList{QStringLiteral("InviteRole")});
}

TEST_F(FamilyPagesTest, InvitingIntoAMemberSendsItAndANumberWithoutAccountGetsTheLinkToCopy) {
    asAlice();
    const auto baby = member(world.babyMember);
    ASSERT_TRUE(baby.has_value());
    QString phone = q(kCarolPhone);
    QList<ShareActionItem> offered;
    dialogs.hand = [&](QWidget* content) {
        if (auto* sheet = joinFind<InviteRoleDialog>(content)) {
            sheet->phone().setText(phone);
            sheet->invite();
        } else if (auto* link = joinFind<InviteRoleToPlatfromDialog>(content)) {
            auto* targets = link->findChild<ShareActionPage*>();
            ASSERT_NE(targets, nullptr);
            offered = targets->items();
            link->choose(ShareMethodEnum::copyLink);
        } else if (auto* button = content->findChild<QAbstractButton*>(QStringLiteral("invitationSentConfirm"))) {
            button->click();
        }
    };
    EXPECT_TRUE(runTask(ShareUtil::inviteByLocalApp(*controller, world.home, baby)));
    EXPECT_EQ(dialogs.contentNames, (QStringList{QStringLiteral("InviteRole"), QStringLiteral("InvitationSent")}));
    ASSERT_EQ(sent("/family/member/invite"), 1u);
    const Json body = requests("/family/member/invite").front().json();
    EXPECT_EQ(body["master"], world.aliceMember);
    EXPECT_EQ(body["target"], world.babyMember);
    EXPECT_EQ(body["phone"], kCarolPhone);
    EXPECT_TRUE(body.contains("inviteMsg"));

    // A number without an account: the link, with only the copy on the desktop.
    dialogs.contentNames.clear();
    phone = QStringLiteral("13900000009");
    EXPECT_TRUE(runTask(ShareUtil::inviteByLocalApp(*controller, world.home, baby)));
    EXPECT_EQ(dialogs.contentNames,
              (QStringList{QStringLiteral("InviteRole"), QStringLiteral("InviteRoleToPlatfrom")}));
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered.front().method, ShareMethodEnum::copyLink);
    settle([] { return QGuiApplication::clipboard()->text().contains(QStringLiteral("inviteCode=")); });
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("/#/inviteAddFamily?inviteCode=")))
        << QGuiApplication::clipboard()->text().toStdString();
}


// An invitation pushed while Bob reads the ones found at start: the open dialog is answered first,
// then only what is still unanswered is asked, so no invitation is answered twice (the server refuses
// the second answer, "[40000]: 邀请已处理", over a ledger the user had just joined).
TEST_F(FamilyPagesTest, AnInvitationPushedWhileTheDialogIsOpenIsAskedAfterItAlone) {
    qint64 first = 0;
    qint64 second = 0;
    world.server.edit([&](qbtest::ServerState& s) {
        first = s.addLedger("合租", "CNY", world.alice, "Alice 王");
        s.addInvitation(first, s.memberIdOf(first, world.alice), kBobPhone, "一起记账", 0);
    });
    asBob();
    const auto atStart = runTask(controller->myInvitingMessages());
    ASSERT_TRUE(atStart.has_value());
    ASSERT_EQ(atStart->size(), 1);
    world.server.edit([&](qbtest::ServerState& s) {
        second = s.addLedger("旅行", "CNY", world.alice, "Alice 王");
        s.addInvitation(second, s.memberIdOf(second, world.alice), kBobPhone, "一起去旅行", 0);
    });
    const auto afterPush = runTask(controller->myInvitingMessages());
    ASSERT_TRUE(afterPush.has_value());
    ASSERT_EQ(afterPush->size(), 2);

    QObject home;
    followFamilyReports(*controller, registryContext().chat, &home);
    std::vector<int> listed;
    dialogs.hand = [&](QWidget* content) {
        auto* invitation = joinFind<InvitationDialog>(content);
        ASSERT_NE(invitation, nullptr);
        listed.push_back(int(invitation->answers().size()));
        if (listed.size() == 1) {
            // The push comes while this dialog is open.
            controller->announceInvitations(*afterPush);
        }
        invitation->confirm();
    };
    controller->announceInvitations(*atStart);
    settle([&] {
        return listedOnly(controller->roomDirectory().find(first)) != nullptr &&
               listedOnly(controller->roomDirectory().find(second)) != nullptr;
    });
    EXPECT_EQ(listed, (std::vector<int>{1, 1}));
    EXPECT_EQ(sent("/family/member/handleInvite"), 2u);
    EXPECT_NE(listedOnly(controller->roomDirectory().find(first)), nullptr);
    EXPECT_NE(listedOnly(controller->roomDirectory().find(second)), nullptr);
    EXPECT_EQ(toasts(), std::vector<QString>{});
}

class FamilyJoinTest : public FamilyPagesTest {
public:
    FamilyJoinTest() {
        // Bob's club gets a free member to join as.
        world.server.edit([this](qbtest::ServerState& s) { guest = s.addMember(world.club, "Guest", 0, 0, 2); });
        asCarol();
    }
    JoinTheFamilyPage* joinPage() { return open<JoinTheFamilyPage>(QStringLiteral("/family/add_join")); }
    void fill(JoinTheFamilyPage* page, const QString& code) {
        page->phone().setText(q(kBobPhone));
        page->familyName().setText(QStringLiteral("Club"));
        page->code().setText(code);
    }
    qint64 guest = 0;
};

TEST_F(FamilyJoinTest, AShortCodeStopsNextAndTheRoleArgumentsRoundTrip) {
    JoinTheFamilyPage* page = joinPage();
    ASSERT_NE(page, nullptr);
    fill(page, QStringLiteral("123"));
    runTask(page->next());
    EXPECT_EQ(sent("/family/getJoinFamilyMemList"), 0u);
    EXPECT_EQ(topName(), QStringLiteral("/family/add_join"));

    fill(page, q(kSmsCode).left(4));
    runTask(page->next());
    ASSERT_EQ(sent("/family/getJoinFamilyMemList"), 1u);
    auto* role = window->shown<JoinChooseRolePage>();
    ASSERT_NE(role, nullptr);
    EXPECT_TRUE(role->hasArguments());
    EXPECT_EQ(role->freeNames(), QStringList{QStringLiteral("Guest")});
    EXPECT_EQ(role->usedNames(), (QStringList{QStringLiteral("Bob"), QStringLiteral("Alice")}));
    // The first free member is chosen and needs no typing.
    EXPECT_EQ(role->selected(), 0);
    EXPECT_FALSE(role->nameFieldShown());
    EXPECT_EQ(JoinChooseRolePage::decodeNames(QStringLiteral("null")), QStringList());

    runTask(role->submit());
    ASSERT_EQ(sent("/family/member/apply"), 1u);
    const Json body = requests("/family/member/apply").front().json();
    EXPECT_EQ(body["memberName"], "Guest");
    EXPECT_EQ(body["familyCreatorPhone"], kBobPhone);
    EXPECT_EQ(body["familyName"], "Club");
    EXPECT_TRUE(toasted(QStringLiteral("申请加入账本成功，快去看看吧")));
    // The list was reloaded and the home page is on top again.
    EXPECT_GE(sent("/family/myfamily"), 1u);
    EXPECT_NE(listedOnly(controller->roomDirectory().find(world.club)), nullptr);
    EXPECT_EQ(topName(), QStringLiteral("/home"));
}

// By the keys alone, the page reads top to bottom: the phone, the ledger's name, the code, its "Get
// phone code" at the field's end, then Next; Shift+Tab visits the same stops back.
TEST_F(FamilyJoinTest, TabAndShiftTabVisitTheFormInReadingOrder) {
    JoinTheFamilyPage* page = joinPage();
    ASSERT_NE(page, nullptr);
    KeyboardUser keys(window->window());
    QWidget* getCode = page->codeField()->getCodeButton();
    QWidget* next = page->findChild<QWidget*>(QStringLiteral("joinNext"));
    ASSERT_NE(next, nullptr);
    const std::vector<QWidget*> order{page->phoneField()->lineEdit(), page->nameField()->lineEdit(),
                                      page->codeField()->lineEdit(), getCode, next};
    ASSERT_TRUE(keys.tabTo(order.front()));
    for (std::size_t i = 1; i < order.size(); ++i) {
        keys.press(Qt::Key_Tab);
        EXPECT_EQ(keys.focus(), order[i]) << "Tab to stop " << i;
    }
    ASSERT_TRUE(keys.tabTo(next));
    for (std::size_t i = order.size() - 1; i-- > 0;) {
        keys.press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(keys.focus(), order[i]) << "Shift+Tab to stop " << i;
    }
}

// The application went through; the ledger list reloaded after it is refused: both are told, and
// the home page is on top again.
TEST_F(FamilyJoinTest, ARefusedListReloadAfterJoiningIsToldAfterTheSuccess) {
    JoinTheFamilyPage* page = joinPage();
    ASSERT_NE(page, nullptr);
    fill(page, q(kSmsCode).left(4));
    runTask(page->next());
    auto* role = window->shown<JoinChooseRolePage>();
    ASSERT_NE(role, nullptr);
    world.server.failWithEnvelope("/family/myfamily", 40001, "busy", 1);
    forget();
    runTask(role->submit());
    ASSERT_EQ(sent("/family/member/apply"), 1u);
    const auto all = toasts();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.front(), QStringLiteral("申请加入账本成功，快去看看吧"));
    EXPECT_TRUE(all.back().contains(QStringLiteral("busy"))) << all.back().toStdString();
    EXPECT_EQ(topName(), QStringLiteral("/home"));
}

TEST_F(FamilyJoinTest, TypedNamesAreRequiredAndMayNotBeTakenOnes) {
    const FamilyResponseJoinMemberList allTaken([](FamilyResponseJoinMemberListBuilder& b) {
        b.usedNames() = ImmutableList<QString>{QStringLiteral("Bob"), QStringLiteral("Alice")};
    });
    auto* role = open<JoinChooseRolePage>(
        QStringLiteral("/family/chooseRole"),
        JoinTheFamilyPage::roleArguments(q(kBobPhone), QStringLiteral("1234"), QStringLiteral("Club"), allTaken));
    ASSERT_NE(role, nullptr);
    // No free member: no chips, the name field is the only way.
    EXPECT_EQ(role->selected(), -1);
    EXPECT_TRUE(role->nameFieldShown());
    runTask(role->submit());
    role->name().setText(QStringLiteral("Bob"));
    runTask(role->submit());
    EXPECT_EQ(sent("/family/member/apply"), 0u);
    // Each refusal as a warning, then as a plain toast, with the name field focused.
    EXPECT_EQ(toasts(), (std::vector<QString>{QStringLiteral("请输入您在账本的称呼"), QStringLiteral("请输入您在账本的称呼"),
                                              QStringLiteral("Bob已存在于列表中"), QStringLiteral("Bob已存在于列表中")}));
    ASSERT_EQ(world.toasts->shown.size(), 4u);
    for (std::size_t i = 0; i < world.toasts->shown.size(); ++i) {
        EXPECT_EQ(world.toasts->shown[i].kind, i % 2 == 0 ? ToastKind::warning : ToastKind::plain) << i;
    }
    // A leading blank is kept and makes another name.
    role->name().setText(QStringLiteral(" Bob"));
    runTask(role->submit());
    ASSERT_EQ(sent("/family/member/apply"), 1u);
    EXPECT_EQ(requests("/family/member/apply").front().json()["memberName"], " Bob");
}

// The server takes the code and lists no members: the role page opens with none to choose, and the
// user names the member to become.
TEST_F(FamilyJoinTest, AnAnswerWithoutMembersOpensTheRolePageToNameOne) {
    JoinTheFamilyPage* page = joinPage();
    ASSERT_NE(page, nullptr);
    fill(page, q(kSmsCode).left(4));
    world.server.answerWithoutData("/family/getJoinFamilyMemList", 1);
    runTask(page->next());
    ASSERT_EQ(sent("/family/getJoinFamilyMemList"), 1u);
    auto* role = window->shown<JoinChooseRolePage>();
    ASSERT_NE(role, nullptr);
    EXPECT_TRUE(role->hasArguments());
    EXPECT_TRUE(role->freeNames().isEmpty());
    EXPECT_TRUE(role->usedNames().isEmpty());
    EXPECT_EQ(role->selected(), -1);
    EXPECT_TRUE(role->nameFieldShown());
    EXPECT_TRUE(toasts().empty());
}

TEST_F(FamilyJoinTest, WithoutArgumentsTheRolePageGoesBackAndOtherNeedsAName) {
    // The page says so at once and is gone.
    open<JoinChooseRolePage>(QStringLiteral("/family/chooseRole"));
    settle([&] { return topName() != QStringLiteral("/family/chooseRole"); });
    EXPECT_EQ(toasts(), std::vector<QString>{QStringLiteral("缺少加入账本的信息，请重新填写")});
    EXPECT_EQ(topName(), QStringLiteral("/home"));

    forget();
    JoinTheFamilyPage* page = joinPage();
    fill(page, q(kSmsCode).left(4));
    runTask(page->next());
    auto* role = window->shown<JoinChooseRolePage>();
    ASSERT_NE(role, nullptr);
    role->select(-1);
    EXPECT_TRUE(role->nameFieldShown());
    runTask(role->submit());
    EXPECT_EQ(sent("/family/member/apply"), 0u);
    EXPECT_EQ(toasts(), (std::vector<QString>{QStringLiteral("请输入您在账本的称呼"), QStringLiteral("请输入您在账本的称呼")}));
}

}  // namespace
