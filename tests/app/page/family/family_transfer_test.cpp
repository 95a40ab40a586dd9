// The ledger-and-member picker, handing a ledger over and deleting it, and the whole road of two
// users against the loopback server: invited, joined, refused where they do not manage, handed the
// ledger and deleting it.

#include "tests/support/registry_context.h"

#include <QSignalSpy>
#include "app/core/controller/verify_code_controller.h"
#include "app/page/dialogs/invitation_dialog.h"
#include "app/page/family/join/join_the_family_page.h"
#include "app/page/family/member/family_delete_member_dialog.h"
#include "common/ui/form/get_code_button.h"
#include "common/ui/form/user_phone_code_text.h"
#include "app/page/family/member/remove_member_page.h"
#include "app/page/family/member/view_family_role_page.h"
#include "app/page/family/transfer/delete_the_family_page.h"
#include "app/page/family/transfer/family_confirm_form.h"
#include "app/page/family/transfer/family_dialog_util.h"
#include "app/page/family/transfer/select_family_member_dialog.h"
#include "app/page/family/transfer/transfer_the_family_page.h"
#include "app/page/family/invite/invite_role_dialog.h"
#include "app/page/family/invite/share_util.h"
#include "app/page/home/home_family_reports.h"
#include "tests/app/page/family/family_pages_fixture.h"

#include <QAbstractButton>
#include <QScrollArea>

using namespace family_pages;

namespace {

// Builds a ledger without the server. Member ids are the ledger id times ten plus the position, so
// ledger 11 with three members holds 111, 112 and 113, and the tests can write an id down by hand.
// Ids stay distinct across ledgers up to ten members each; an eleventh member of ledger 1 would be
// 21, the first of ledger 2. Zero members gives an empty list.
FamilyResponseDetail pickerLedger(qint64 familyId, int members) {
    return FamilyResponseDetail([&](FamilyResponseDetailBuilder& b) {
        b.familyId() = familyId;
        b.familyName() = QStringLiteral("L%1").arg(familyId);
        b.addTime() = QStringLiteral("2024-01-01 00:00:00");
        b.updateTime() = QStringLiteral("2024-01-01 00:00:00");
        std::vector<FamilyResponseMember> list;
        for (int i = 1; i <= members; ++i) {
            list.push_back(FamilyResponseMember([&](FamilyResponseMemberBuilder& m) {
                m.memId() = familyId * 10 + i;
                m.familyId() = familyId;
                m.status() = 1;
                m.name() = QStringLiteral("n%1").arg(familyId * 10 + i);
            }));
        }
        b.members() = ImmutableList<FamilyResponseMember>(list);
    });
}

// Plays the picker three times through one hand: a tap, a close with a current choice, and a close
// without one. The hand counts the highlighted rows of each dialog, then passes it to `act`, which
// the test replaces between the calls.
TEST_F(FamilyPagesTest, ThePickerAnswersTheTappedPairOrKeepsTheChoiceWhenClosed) {
    QList<FamilyResponseDetail> families;
    for (qint64 id = 1; id <= 12; ++id) {
        // Ledger 5 is the one without members; its neighbours have three each.
        families << pickerLedger(id, id == 5 ? 0 : 3);
    }
    // Second member of ledger 11: 11 * 10 + 2.
    const SelectedFamilyAndMember current(11, 112);
    int highlighted = 0;
    // The hand holds this by reference, so a new assignment takes effect with the next dialog. It
    // must be set before a dialog opens, because calling an empty std::function throws.
    std::function<void(SelectFamilyMemberDialog*)> act;
    dialogs.hand = [&](QWidget* content) {
        auto* shown = qobject_cast<SelectFamilyMemberDialog*>(content);
        ASSERT_NE(shown, nullptr);
        // Counted anew for each dialog; otherwise the zero expected of the last one would still
        // include the row highlighted in the earlier ones.
        highlighted = 0;
        // Goes through every descendant widget. One without the property yields an invalid
        // QVariant, which reads as false and adds nothing.
        for (QWidget* row : shown->findChildren<QWidget*>()) {
            highlighted += row->property("selectedRow").toBool() ? 1 : 0;
        }
        act(shown);
    };
    // A tap answers its pair. The block of the current choice is the one scrolled to; the empty
    // ledger shows its name only.
    QString scrolledTo;
    // Starts at -1 so that a hand that never ran is not mistaken for an empty ledger without rows.
    qsizetype emptyRows = -1;
    act = [&](SelectFamilyMemberDialog* dialog) {
        // With no selected block the name stays empty, so the comparison below fails with a
        // message instead of the test crashing on a null pointer.
        scrolledTo = dialog->selectedBlock() != nullptr ? dialog->selectedBlock()->objectName() : QString();
        emptyRows = 0;
        for (QWidget* row : dialog->findChild<QWidget*>(QStringLiteral("familyBlock_5"))->findChildren<QWidget*>()) {
            emptyRows += row->objectName().startsWith(QStringLiteral("memberRow_")) ? 1 : 0;
        }
        // First member of ledger 3, a pair different from the current one, so the answer cannot be
        // confused with a choice that was merely kept.
        dialog->choose(SelectedFamilyAndMember(3, 31));
    };
    auto picked = runTask(FamilyDialogUtil::showSelectFamilyAndMemberDialog2(families, {current}));
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, SelectedFamilyAndMember(3, 31));
    EXPECT_EQ(highlighted, 1);
    EXPECT_EQ(scrolledTo, QStringLiteral("familyBlock_11"));
    EXPECT_EQ(emptyRows, 0);
    // Closed: the current choice unchanged; without one, none and nothing highlighted.
    act = [](SelectFamilyMemberDialog* dialog) { dialog->closeWithoutChoice(); };
    picked = runTask(FamilyDialogUtil::showSelectFamilyAndMemberDialog2(families, {current}));
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, current);
    // The hand still closes the dialog, and with nothing to fall back on the answer is empty. The
    // highlight count checked after this call belongs to this dialog.
    picked = runTask(FamilyDialogUtil::showSelectFamilyAndMemberDialog2(families, {}));
    EXPECT_FALSE(picked.has_value());
    EXPECT_EQ(highlighted, 0);
    // A choice made from a ledger id alone matches the row whose member id is 0, so a ledger can
    // be marked as selected without naming a member.
    EXPECT_TRUE(SelectFamilyMemberDialog::isSelected({SelectedFamilyAndMember(4)}, SelectedFamilyAndMember(4, 0)));
}

// Adds to the shared world a second member who can take "home" over, along with helpers to open
// the transfer page and to read the picker's rows. The tests sign in themselves, after the
// constructor, so the ledgers they load already contain this member.
class FamilyTransferTest : public FamilyPagesTest {
public:
    // A member with a long name (15 characters) bound to Carol: a candidate like Bob.
    FamilyTransferTest() {
        world.server.edit([this](qbtest::ServerState& s) {
            carolMember = s.addMember(world.home, "Carol the third", world.carol, 0, 2);
        });
    }
    // Needs a signed-in user: the family controller the screens work with is registered only by
    // signOn().
    TransferTheFamilyPage* transferPage(qint64 familyId) {
        return open<TransferTheFamilyPage>(QStringLiteral("/family/transfer?familyId=%1").arg(familyId));
    }
    // The members the picker offers, in its order.
    static QList<qint64> offeredMembers(const SelectFamilyMemberDialog& dialog) {
        QList<qint64> offered;
        for (const QWidget* row : dialog.findChildren<QWidget*>()) {
            if (row->objectName().startsWith(QStringLiteral("memberRow_"))) {
                // The prefix "memberRow_" is ten characters long, so "memberRow_112" leaves 112.
                offered << row->objectName().mid(10).toLongLong();
            }
        }
        return offered;
    }
    qint64 carolMember = 0;
};

// Takes one transfer from the refusal without a member, through the picker, to the request and
// what it leaves behind on the client.
TEST_F(FamilyTransferTest, ThePickerOffersUsersButTheManagerAndALongNamePassesNext) {
    asAlice();
    TransferTheFamilyPage* page = transferPage(world.home);
    ASSERT_NE(page, nullptr);
    // Phone and code are filled in first, so the missing member is the only thing next() has left
    // to object to.
    page->form()->phone().setText(kAliceDigits);
    page->form()->code().setText(q(kSmsCode).left(4));
    // No member chosen: told so, nothing sent.
    runTask(page->next());
    // The whole list is compared, so a second message would fail too. toasts() has already dropped
    // the notice about the unavailable network.
    EXPECT_EQ(toasts(), std::vector<QString>{QStringLiteral("请选择新的账本管理员")});
    EXPECT_EQ(sent("/family/transfer"), 0u);

    QList<qint64> offered;
    bool openWhilePicking = false;
    dialogs.hand = [&](QWidget* content) {
        // Read inside the hand because the flag holds only while the dialog is up; once
        // pickManager() has finished it is false again.
        openWhilePicking = page->pickerOpen();
        auto* dialog = qobject_cast<SelectFamilyMemberDialog*>(content);
        ASSERT_NE(dialog, nullptr);
        offered = offeredMembers(*dialog);
        dialog->choose(SelectedFamilyAndMember(world.home, carolMember));
    };
    runTask(page->pickManager());
    EXPECT_TRUE(openWhilePicking);
    EXPECT_FALSE(page->pickerOpen());
    // Neither the manager nor the baby without a user.
    EXPECT_EQ(offered, (QList<qint64>{world.bobMember, carolMember}));
    EXPECT_EQ(page->chosenName(), QStringLiteral("Carol the third"));

    CapturedLog log;
    // Drops the refusal toast and the earlier requests, so the counts below belong to the next()
    // that follows.
    forget();
    runTask(page->next());
    ASSERT_EQ(sent("/family/transfer"), 1u);
    // Taken as a copy: requests() returns a temporary vector, and a reference to its front would
    // dangle after this statement.
    const RecordedRequest request = requests("/family/transfer").front();
    EXPECT_EQ(request.method, "GET");
    // The new manager is named by member id, not by user id.
    EXPECT_EQ(request.queryValue("newAdminMemberId"), std::to_string(carolMember));
    EXPECT_EQ(request.queryValue("phone"), kAliceDigits.toStdString());
    // Neither the phone nor the code reaches the log.
    EXPECT_TRUE(log.linesWith(kAliceDigits.toStdString()).isEmpty()) << log.linesWith(kAliceDigits.toStdString()).join('\n').toStdString();
    EXPECT_TRUE(log.linesWith("verifyCode=").isEmpty());
    EXPECT_TRUE(toasted(QStringLiteral("转让账本成功")));
    EXPECT_EQ(closer->closed, QList<qint64>{world.home});
    EXPECT_EQ(topName(), QStringLiteral("/home"));
    // Alice stays in the ledger as an ordinary member, so the room is still found and only her
    // manager role is gone.
    EXPECT_FALSE(controller->roomDirectory().find(world.home)->isAdminUser());
}

// Bob left "home" and came back: its detail lists his member of then, deleted, beside his member of
// now. Only the member of now is offered (the server refuses the other), and the ledger goes to him.
TEST_F(FamilyTransferTest, ADepartedMemberIsNotOfferedBesideTheUsersMemberOfNow) {
    qint64 bobNow = 0;
    // Must come before asAlice(), which loads the ledgers; an edit after it would not be in the
    // detail the picker reads. The old member is flagged, not removed, so both of Bob's entries
    // exist on the server.
    world.server.edit([&](qbtest::ServerState& s) {
        s.ledger(world.home)->member(world.bobMember)->deleted = true;
        bobNow = s.addMember(world.home, "Bob 李", world.bob, 0, 2);
    });
    asAlice();
    TransferTheFamilyPage* page = transferPage(world.home);
    ASSERT_NE(page, nullptr);
    QList<qint64> offered;
    dialogs.hand = [&](QWidget* content) {
        auto* dialog = qobject_cast<SelectFamilyMemberDialog*>(content);
        ASSERT_NE(dialog, nullptr);
        offered = offeredMembers(*dialog);
        dialog->choose(SelectedFamilyAndMember(world.home, bobNow));
    };
    runTask(page->pickManager());
    // Carol's member was added in the fixture's constructor and Bob's new one in this test, hence
    // this order.
    EXPECT_EQ(offered, (QList<qint64>{carolMember, bobNow}));
    EXPECT_EQ(page->chosenName(), QStringLiteral("Bob 李"));

    page->form()->phone().setText(kAliceDigits);
    page->form()->code().setText(q(kSmsCode).left(4));
    forget();
    runTask(page->next());
    ASSERT_EQ(sent("/family/transfer"), 1u);
    EXPECT_EQ(requests("/family/transfer").front().queryValue("newAdminMemberId"), std::to_string(bobNow));
    // front() on an empty vector is undefined, so the message falls back to an empty string when
    // no toast was shown.
    EXPECT_TRUE(toasted(QStringLiteral("转让账本成功"))) << (toasts().empty() ? std::string() : toasts().front().toStdString());
}

// A ledger the server no longer knows: the controller announces it and the home screen's follower
// takes the window home from whatever page is open, and tells the user once which ledger went.
TEST_F(FamilyTransferTest, ALedgerTheServerNoLongerKnowsSendsTheWindowHome) {
    asAlice();
    QObject home;
    // Follower and spy are attached after the sign-on, because signOn() builds a new controller
    // and anything tied to an earlier one would hear nothing from this one.
    followFamilyReports(*controller, registryContext().chat, &home);
    QSignalSpy lost(controller.get(), &FamilyController::familyLost);
    ASSERT_NE(transferPage(world.club), nullptr);
    // The window has to be away from home first, or the wait below would succeed without any
    // navigation.
    ASSERT_NE(topName(), QStringLiteral("/home"));
    forget();
    // From here the detail request is answered with an error envelope, which makes the update
    // below end without a value.
    world.server.failWithEnvelope("/family/detail", 40004, "familyId不正确", 1);
    EXPECT_FALSE(runTask(controller->updateFamilyDetailAsync(world.club)).has_value());
    // The way home runs through the event loop after the update has returned, so it is waited for.
    // The result is left to the next check, which prints the actual route on failure.
    settle([&] { return topName() == QStringLiteral("/home"); });
    EXPECT_EQ(topName(), QStringLiteral("/home"));
    EXPECT_EQ(lost.size(), 1);
    EXPECT_EQ(toasts(), std::vector<QString>{QStringLiteral("您已不是账本「Club」的成员。")});
}

// Alice appears in both roles: an ordinary member in "Club", where deleting is refused, and the
// manager of "home", where it goes through.
TEST_F(FamilyTransferTest, AMemberWhoDoesNotManageIsRefusedAndTheManagerDeletes) {
    asAlice();
    // Alice is only a member of Bob's club.
    TransferTheFamilyPage* page = transferPage(world.club);
    page->form()->phone().setText(kAliceDigits);
    page->form()->code().setText(q(kSmsCode).left(4));
    dialogs.hand = [&](QWidget* content) {
        qobject_cast<SelectFamilyMemberDialog*>(content)->choose(SelectedFamilyAndMember(world.club, 0));
    };
    auto* deletePage = open<DeleteTheFamilyPage>(QStringLiteral("/family/delete?familyId=%1").arg(world.club));
    ASSERT_NE(deletePage, nullptr);
    deletePage->form()->phone().setText(kAliceDigits);
    // Three characters are too short for a code, so the form stops here and no request leaves.
    deletePage->form()->code().setText(QStringLiteral("123"));
    runTask(deletePage->next());
    EXPECT_EQ(sent("/family/delete"), 0u);
    // With a full code the form is in order and the refusal now rests on her role. It is made on
    // the client: the toast appears while the request count stays at zero.
    deletePage->form()->code().setText(q(kSmsCode).left(4));
    runTask(deletePage->next());
    EXPECT_EQ(sent("/family/delete"), 0u);
    EXPECT_TRUE(toasted(QStringLiteral("需要账本管理员才能进行操作。")));
    // Two pages were opened on top of each other, transfer and delete, so it takes two steps back
    // to leave both.
    runTask(RouteMapBase::instance()->back());
    runTask(RouteMapBase::instance()->back());

    forget();
    auto* own = open<DeleteTheFamilyPage>(QStringLiteral("/family/delete?familyId=%1").arg(world.home));
    own->form()->phone().setText(kAliceDigits);
    own->form()->code().setText(q(kSmsCode).left(4));
    runTask(own->next());
    ASSERT_EQ(sent("/family/delete"), 1u);
    EXPECT_EQ(requests("/family/delete").front().queryValue("familyId"), std::to_string(world.home));
    EXPECT_TRUE(toasted(QStringLiteral("删除账本成功！")));
    EXPECT_EQ(listedOnly(controller->roomDirectory().find(world.home)), nullptr);
    // forget() does not clear this list, so it covers the whole test: the refused attempt on
    // "Club" closed no room.
    EXPECT_EQ(closer->closed, QList<qint64>{world.home});
    EXPECT_EQ(topName(), QStringLiteral("/home"));
}

// Runs four screens through the same steps: open, press the code button, compare the path and the
// type sent. A new screen with a code button needs one more entry in the table.
TEST_F(FamilyTransferTest, EachCodeButtonAsksForTheCodeOfItsPurpose) {
    asAlice();
    struct Case {
        // A function rather than a pointer, so each screen is opened only when its turn comes in
        // the loop.
        std::function<UserPhoneCodeText*()> field;
        std::string path;
        std::string type;
    };
    std::unique_ptr<FamilyDeleteMemberDialog> sheet;
    // The sheet is built directly and never pushed on the page stack, so its closer gets a route
    // of its own. Locals are destroyed in reverse order, so this route goes before the sheet; the
    // QPointer in the closer then turns null.
    PageRoute sheetRoute(RouteKind::dialog, QStringLiteral("sheet"), {}, PageRoute::Builder(), false);
    const Case cases[] = {
        {[&] {
             auto* page = open<TransferTheFamilyPage>(QStringLiteral("/family/transfer?familyId=%1").arg(world.home));
             page->form()->phone().setText(kAliceDigits);
             return page->form()->codeField();
         },
         "/user/sendValidateSms", "11"},
        {[&] {
             auto* page = open<DeleteTheFamilyPage>(QStringLiteral("/family/delete?familyId=%1").arg(world.home));
             page->form()->phone().setText(kAliceDigits);
             return page->form()->codeField();
         },
         "/user/sendValidateSms", "10"},
        {[&] {
             sheet = std::make_unique<FamilyDeleteMemberDialog>(
                 registryContext().families, world.home, world.babyMember, kAliceDigits,
                 DialogCloser(std::make_shared<QPointer<PageRoute>>(&sheetRoute)));
             return sheet->codeField();
         },
         "/user/sendValidateSms", "7"},
        {[&] {
             auto* page = open<JoinTheFamilyPage>(QStringLiteral("/family/add_join"));
             page->phone().setText(q(kBobPhone));
             page->familyName().setText(QStringLiteral("Club"));
             return page->codeField();
         },
         "/family/sendApplyValidateSms", "6"},
    };
    for (const Case& c : cases) {
        VerifyCodeController codes;
        // Three of the cases share one path, so without this the request of the previous case
        // would be counted again.
        forget();
        UserPhoneCodeText* field = c.field();
        ASSERT_NE(field, nullptr) << c.type;
        runTask(field->getCodeButton()->press());
        const auto sentCodes = requests(c.path);
        ASSERT_EQ(sentCodes.size(), 1u) << c.type;
        EXPECT_EQ(sentCodes.front().json()["type"], c.type);
        // Someone asking to join is not in the ledger yet, so this request also names the ledger
        // and the phone of its creator.
        if (c.type == "6") {
            EXPECT_EQ(sentCodes.front().json()["familyName"], "Club");
            EXPECT_EQ(sentCodes.front().json()["familyCreatorPhone"], kBobPhone);
        }
        // Only a page on the stack is stepped back from. The sheet stays set after its own case,
        // so the type is tested as well: "11" and "10" go back because there is no sheet yet, "7"
        // does not, and "6" does although the sheet still exists.
        if (sheet == nullptr || c.type != "7") {
            runTask(RouteMapBase::instance()->back());
        }
    }
}

// Two users on one server, taking turns at this client: Alice invites Bob's phone into a member of
// her new ledger, Bob answers the invitation and is in; Bob cannot unbind or remove anyone there,
// even by opening the routes; Alice hands the ledger to Bob with the SMS code, Bob deletes it and it
// is gone from both lists.
TEST_F(FamilyPagesTest, AliceInvitesBobWhoJoinsTakesTheLedgerOverAndDeletesIt) {
    qint64 ledger = 0;
    qint64 slot = 0;
    qint64 aliceOwn = 0;
    world.server.edit([&](qbtest::ServerState& s) {
        ledger = s.addLedger("合租", "CNY", world.alice, "Alice 王");
        aliceOwn = s.memberIdOf(ledger, world.alice);
        // User id 0 leaves the member without a user. Accepting the invitation is expected to bind
        // Bob to this same member id.
        slot = s.addMember(ledger, "室友", 0, 0, 3);
    });
    asAlice();
    dialogs.hand = [&](QWidget* content) {
        // One hand serves two dialogs in turn, the invitation sheet and then the confirmation that
        // it was sent. The sheet may be the content itself or lie inside it, so both are tried;
        // any other dialog is left alone.
        if (auto* sheet = content->findChild<InviteRoleDialog*>(); sheet || qobject_cast<InviteRoleDialog*>(content)) {
            sheet = sheet != nullptr ? sheet : qobject_cast<InviteRoleDialog*>(content);
            sheet->phone().setText(q(kBobPhone));
            sheet->invite();
        } else if (auto* ok = content->findChild<QAbstractButton*>(QStringLiteral("invitationSentConfirm"))) {
            ok->click();
        }
    };
    ASSERT_TRUE(runTask(ShareUtil::inviteByLocalApp(*controller, ledger, member(slot))));

    // Bob's turn: the invitation is waiting for him; he agrees.
    asBob();
    // An invitation that is still open does not put the ledger in Bob's list.
    EXPECT_EQ(listedOnly(controller->roomDirectory().find(ledger)), nullptr);
    dialogs.hand = [&](QWidget* content) {
        auto* invitation = qobject_cast<InvitationDialog*>(content);
        if (invitation == nullptr) {
            invitation = content->findChild<InvitationDialog*>();
        }
        ASSERT_NE(invitation, nullptr);
        invitation->confirm();
    };
    // The invitations found are announced; the home screen asks and hands the answers in.
    QObject home;
    // Tied to Bob's controller, so it has to follow asBob(). It must also precede the
    // announcement, which would otherwise find nobody listening.
    followFamilyReports(*controller, registryContext().chat, &home);
    const auto waiting = runTask(controller->myInvitingMessages());
    ASSERT_TRUE(waiting.has_value());
    ASSERT_EQ(waiting->size(), 1);
    controller->announceInvitations(*waiting);
    // Announcing only starts the exchange: the dialog opens, the hand confirms, the answer is sent
    // and the ledger gets listed. The wait ends at that last step.
    settle([&] { return listedOnly(controller->roomDirectory().find(ledger)) != nullptr; });
    EXPECT_EQ(sent("/family/member/handleInvite"), 1u);
    ASSERT_NE(listedOnly(controller->roomDirectory().find(ledger)), nullptr);
    EXPECT_TRUE(runTask(controller->updateFamilyDetailAsync(ledger)));
    ASSERT_TRUE(member(slot).has_value());
    EXPECT_EQ(member(slot)->userId(), world.bob);

    // Not the manager: the batch page sends him back, Alice's member has no unbind, nothing is sent.
    open<RemoveMemberPage>(QStringLiteral("/chatroom/settings/remove_member?familyId=%1").arg(ledger));
    settle([&] { return topName() == QStringLiteral("/home"); });
    EXPECT_EQ(topName(), QStringLiteral("/home"));
    auto* view = open<ViewFamilyRolePage>(QStringLiteral("/chatroom/member_view?memId=%1").arg(aliceOwn));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("memberDisBind")), nullptr);
    // Called directly although the button is absent, to show that the action itself refuses and
    // not just the screen.
    runTask(view->disBindMember());
    runTask(RouteMapBase::instance()->back());
    // Both counts are unsigned, so their sum is zero only if neither request was sent. They start
    // at Bob's sign-on, which cleared the record.
    EXPECT_EQ(sent("/family/member/disbind") + sent("/family/member/deleteMany"), 0u);

    // Alice sees him in the member, and hands him the ledger.
    asAlice();
    EXPECT_TRUE(runTask(controller->updateFamilyDetailAsync(ledger)));
    EXPECT_EQ(member(slot)->userId(), world.bob);
    auto* transfer = open<TransferTheFamilyPage>(QStringLiteral("/family/transfer?familyId=%1").arg(ledger));
    ASSERT_NE(transfer, nullptr);
    dialogs.hand = [&](QWidget* content) {
        qobject_cast<SelectFamilyMemberDialog*>(content)->choose(SelectedFamilyAndMember(ledger, slot));
    };
    // The member has to be picked before next(), which sends nothing without one.
    runTask(transfer->pickManager());
    transfer->form()->phone().setText(kAliceDigits);
    transfer->form()->code().setText(q(kSmsCode).left(4));
    runTask(transfer->next());
    EXPECT_EQ(topName(), QStringLiteral("/home"));
    // The room is still found for Alice, now without the manager role.
    EXPECT_FALSE(controller->roomDirectory().find(ledger)->isAdminUser());

    // Bob deletes it; it leaves both lists.
    asBob();
    auto* remove = open<DeleteTheFamilyPage>(QStringLiteral("/family/delete?familyId=%1").arg(ledger));
    ASSERT_NE(remove, nullptr);
    remove->form()->phone().setText(q(kBobPhone));
    remove->form()->code().setText(q(kSmsCode).left(4));
    runTask(remove->next());
    EXPECT_EQ(listedOnly(controller->roomDirectory().find(ledger)), nullptr);
    // A fresh load for Alice, so this checks the server's list and not something her earlier
    // controller remembered.
    asAlice();
    EXPECT_EQ(listedOnly(controller->roomDirectory().find(ledger)), nullptr);
}

}  // namespace
