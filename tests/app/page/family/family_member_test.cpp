// The member view, the member editor with its removal sheet, and the batch unbinding page: who may
// do what (checked when the page opens and again when the request runs), the requests they send and
// the pages they close.

#include "app/page/family/invite/invite_role_dialog.h"
#include "app/page/family/kit/family_member_rules.h"
#include "app/page/family/member/add_family_role_page.h"
#include "app/page/family/member/family_delete_member_dialog.h"
#include "app/page/family/member/remove_member_page.h"
#include "app/page/family/member/view_family_role_page.h"
#include "common/ui/date_range/date_time_dialog_util.h"
#include "common/ui/dialog/widget_dialogs.h"
#include "common/ui/form/user_text.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/wheel_picker/wheel_picker.h"
#include "common/ui/social_share/share_task_type_dialog.h"
#include "common/ui/views/elided_label.h"
#include "tests/app/page/family/family_pages_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace family_pages;

namespace {

// User ids in the rule tests stay below 10 and member ids start at 10, so a rule that compared a
// member id with a user id could not pass by chance.
constexpr qint64 kMe = 1;
constexpr qint64 kOther = 2;

// An empty userId makes a free member, one that nobody has joined as. The name is derived from the
// id, 11 giving "m11", and the records test matches on it.
FamilyResponseMember ruleMember(qint64 memId, std::optional<qint64> userId, int manageFlag) {
    return FamilyResponseMember([&](FamilyResponseMemberBuilder& b) {
        b.memId() = memId;
        b.familyId() = 9;
        b.userId() = userId;
        b.manageFlag() = manageFlag;
        b.status() = 1;
        b.name() = QStringLiteral("m%1").arg(memId);
    });
}

// Member 10 is the manager whoever asks; the flag decides whether kMe sits on 10 or on 11. With
// meManager false, 10 belongs to user 2 and 11 to user 1. Member 12 is free, and 15 belongs to a
// third user, so there is a member that is neither the asker's nor the manager's.
FamilyResponseDetail ruleLedger(bool meManager, bool onlyManagerInvites) {
    return FamilyResponseDetail([&](FamilyResponseDetailBuilder& b) {
        b.familyId() = 9;
        b.familyName() = QStringLiteral("L");
        b.addTime() = QStringLiteral("2024-01-01 00:00:00");
        b.updateTime() = QStringLiteral("2024-01-01 00:00:00");
        b.creatorInvite() = onlyManagerInvites ? 1 : 0;
        b.members() = ImmutableList<FamilyResponseMember>{
            ruleMember(10, meManager ? kMe : kOther, 1),
            ruleMember(11, meManager ? kOther : kMe, 0),
            ruleMember(12, std::nullopt, 0),
            ruleMember(15, kOther + 1, 0),
        };
    });
}

// Each row builds a ledger, looks up the shown member and asks the rules about it on behalf of
// kMe. The last four columns are the expected answers, in the order unbind, invite, edit and
// records.
TEST(FamilyMemberRules, OnlyTheManagerUnbindsOthersAndEveryoneTheirOwnMember) {
    struct Case {
        const char* what;
        bool meManager;
        bool onlyManagerInvites;
        qint64 shown;
        bool disBind, invite, edit, records;
    };
    // Inviting is expected on the free member 12 alone, as a member with a user has nobody left to
    // invite. Unbinding is the reverse: it needs a user, and member 10 is refused even to the
    // manager. Edit and records agree in all rows.
    const Case cases[] = {
        {"manager on a member with a user", true, true, 11, true, false, true, true},
        {"manager on their own member", true, true, 10, false, false, true, true},
        {"manager on a member without a user", true, true, 12, false, true, true, true},
        {"member on their own member", false, true, 11, true, false, true, true},
        {"member on the manager's member", false, false, 10, false, false, false, false},
        // Invitations open to all: a member invites into a free member, but unbinds and edits only
        // their own; the manager's member is never unbound.
        {"member on a member without a user, invitations open", false, false, 12, false, true, false, false},
        {"member on a member without a user, invitations closed", false, true, 12, false, false, false, false},
        {"member on the manager's member, invitations open", false, false, 10, false, false, false, false},
        {"member on another user's member, invitations open", false, false, 15, false, false, false, false},
        {"member on another user's member, invitations closed", false, true, 15, false, false, false, false},
    };
    for (const Case& c : cases) {
        const FamilyResponseDetail ledger = ruleLedger(c.meManager, c.onlyManagerInvites);
        const auto member = FamilyResponseDetailExtenstion::findMember(ledger, c.shown);
        // The rules take the ledger, the member and the asking user as plain values, so the whole
        // table runs without a page, a server or a sign-in.
        const FamilyMemberRules rules = FamilyMemberRules::of(ledger, member, kMe);
        EXPECT_EQ(rules.showDisBind(), c.disBind) << c.what;
        EXPECT_EQ(rules.showInvite(), c.invite) << c.what;
        EXPECT_EQ(rules.showEdit(), c.edit) << c.what;
        EXPECT_EQ(rules.showRecords(), c.records) << c.what;
    }
    // Unknown member: nothing to act on.
    const FamilyMemberRules unknown = FamilyMemberRules::of(ruleLedger(true, true), std::nullopt, kMe);
    EXPECT_FALSE(unknown.showDisBind() || unknown.showInvite() || unknown.showEdit());

    // The editor's save: adding for whoever may invite; editing for the manager (a member the cache
    // does not hold too) and for the member's own user.
    const struct {
        const char* what;
        bool meManager;
        bool onlyManagerInvites;
        std::optional<qint64> shown;  // none: adding
        bool saves;
    } saves[] = {
        {"manager adds", true, true, std::nullopt, true},
        {"member adds, invitations open", false, false, std::nullopt, true},
        {"member adds, invitations closed", false, true, std::nullopt, false},
        {"manager edits another's member", true, true, 11, true},
        {"manager edits a member not in the cache", true, true, 99, true},
        {"member edits their own", false, true, 11, true},
        {"member edits a free member, invitations open", false, false, 12, false},
        {"member edits another user's member, invitations open", false, false, 15, false},
        {"member edits a member not in the cache", false, false, 99, false},
    };
    for (const auto& c : saves) {
        const FamilyResponseDetail ledger = ruleLedger(c.meManager, c.onlyManagerInvites);
        // Id 99 is not in the ledger, so the lookup gives the same empty member as adding does.
        const auto member = c.shown ? FamilyResponseDetailExtenstion::findMember(ledger, c.shown) : std::nullopt;
        // maySave() is told whether this is an add, since an empty member alone does not say so.
        // For an ordinary member with invitations open, adding is allowed and editing 99 is
        // refused, although both pass an empty member.
        EXPECT_EQ(FamilyMemberRules::of(ledger, member, kMe).maySave(!c.shown), c.saves) << c.what;
    }
    // Without a ledger there is no manager and no invitation setting to go by, so even adding is
    // refused.
    EXPECT_FALSE(FamilyMemberRules::of(std::nullopt, std::nullopt, kMe).maySave(true));
}

// The base ledger is extended by a deleted member and by one with an unusual manager flag, to pin
// down who can be unbound. The second half checks how records are picked for a member.
TEST(FamilyMemberLists, CandidatesAreActiveUserMembersButTheManagersAndRecordsFollowTheName) {
    const FamilyResponseDetail base = ruleLedger(true, true);
    // The ledger's list is immutable, so the members are copied into a vector, extended there and
    // put back through rebuild().
    std::vector<FamilyResponseMember> members(base.members().begin(), base.members().end());
    // Member 13 has a user and is not the manager, so the deletion mark is the one thing that
    // keeps it out.
    members.push_back(ruleMember(13, 7, 0).rebuild([](FamilyResponseMemberBuilder& m) { m.delete_() = true; }));
    // The flag 2 is neither 0 nor the manager's 1. This member must still be listed, so a test for
    // "not 0" would wrongly drop it.
    members.push_back(ruleMember(14, 8, 2));
    const FamilyResponseDetail ledger =
        base.rebuild([&](FamilyResponseDetailBuilder& b) { b.members() = ImmutableList<FamilyResponseMember>(members); });
    QList<qint64> ids;
    for (const FamilyResponseMember& member : FamilyMemberLists::unbindCandidates(ledger)) {
        ids << member.memId();
    }
    // Of 10, 11, 12, 15, 13 and 14, the manager 10, the free 12 and the deleted 13 drop out. The
    // rest keep the ledger's order, which is why 14 comes last and not between 11 and 15.
    EXPECT_EQ(ids, (QList<qint64>{11, 15, 14}));

    auto record = [](const char* name) {
        return FamilyResponseMemberInvitedRecord(
            [&](FamilyResponseMemberInvitedRecordBuilder& b) { b.name() = QString::fromUtf8(name); });
    };
    // The third name ends in a space. Names are compared exactly, so "m11" matches one record and
    // not two.
    const QList<FamilyResponseMemberInvitedRecord> records{record("m11"), record("old"), record("m11 ")};
    EXPECT_EQ(FamilyMemberLists::recordsOf(records, ruleMember(11, 1, 0)).size(), 1);
    // With no member to filter by, the list is returned whole.
    EXPECT_EQ(FamilyMemberLists::recordsOf(records, std::nullopt).size(), 3);
    // Member 99 is named "m99" and matches nothing. The builder then returns null instead of an
    // empty table, so its callers have to check for that.
    EXPECT_EQ(ViewFamilyRolePage::buildMemberInvitingRecordList(records, ruleMember(99, 1, 0)), nullptr);
}

// The route carries the member's id and no ledger; the page has to find the ledger from the
// member.
QString memberViewRoute(qint64 memId) {
    return QStringLiteral("/chatroom/member_view?memId=%1").arg(memId);
}

// The unbinding is run twice on the same page, first with the question refused and then with it
// confirmed, so the request count shows that the answer alone decides.
TEST_F(FamilyPagesTest, TheManagerUnbindsAnotherUserAfterConfirmingAndTheRecordsShowForTheManager) {
    asAlice();
    auto* page = open<ViewFamilyRolePage>(memberViewRoute(world.bobMember));
    ASSERT_NE(page, nullptr);
    // The route named just the member, so this shows that the ledger was found from it.
    EXPECT_EQ(page->familyId(), world.home);
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("memberDisBind")), nullptr);
    // Bob's member has a user, so it can be unbound but not invited into.
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("memberInvite")), nullptr);
    // The manager's records are loaded once.
    ASSERT_TRUE(settle([&] { return page->records().has_value(); }));
    EXPECT_EQ(sent("/family/invitedRecord"), 1u);

    // Refused question: nothing sent.
    dialogs.answerConfirm(false);
    runTask(page->disBindMember());
    EXPECT_EQ(sent("/family/member/disbind"), 0u);
    dialogs.answerConfirm(true);
    runTask(page->disBindMember());
    // This stops the test if nothing was sent, since front() on the next line needs a request.
    ASSERT_EQ(sent("/family/member/disbind"), 1u);
    const Json body = requests("/family/member/disbind").front().json();
    EXPECT_EQ(body["familyId"], world.home);
    EXPECT_EQ(body["memId"], world.bobMember);
    EXPECT_TRUE(dialogs.callsOf(ScriptedDialogs::Kind::confirm).back().text.startsWith(QStringLiteral("是否确定让")));
    // The result of the wait is not used: the check after it reports the route actually on top if
    // the page did not close.
    settle([&] { return topName() == QStringLiteral("/home"); });
    EXPECT_EQ(topName(), QStringLiteral("/home"));
    // Unbinding takes the user off the member and leaves the member in the ledger, so it can still
    // be looked up.
    EXPECT_FALSE(member(world.bobMember)->userId().has_value());
}

// The bottom buttons take at least 30 % of the page whatever the window's width, following it as it
// is resized; a record's name is cut at its column (and still read whole), not at a fixed width.
TEST_F(FamilyPagesTest, TheMemberViewFollowsTheWindowsWidth) {
    asAlice();
    auto* page = open<ViewFamilyRolePage>(memberViewRoute(world.bobMember));
    ASSERT_NE(page, nullptr);
    // The widths go up and then down again, so a button that grows with the window but does not
    // shrink is caught too.
    for (const int width : {420, 1280, 600}) {
        SCOPED_TRACE(width);
        window->resize(QSize(width, 860));
        // The button is looked up anew at each width, so the test does not rely on the page
        // keeping the same widget when it is resized.
        auto* button = page->findChild<QPushButton*>(QStringLiteral("memberDisBind"));
        ASSERT_NE(button, nullptr);
        // A difference of 2 pixels is tolerated. The check also makes sure that the page itself
        // followed the window, or the share measured below would mean little.
        EXPECT_GE(page->width(), width - 2);
        // The share is taken from the page and not from the window: a page 1280 wide asks for
        // about 384 pixels, one 420 wide for about 126.
        EXPECT_GE(button->width(), int(page->width() * 0.3));
    }

    const QString name = QStringLiteral("Bartholomew Montgomery");
    // The member gets the same name as the record. Records are matched by name, and without a
    // match the builder returns null and there would be no table to measure.
    const FamilyResponseMember named =
        ruleMember(11, std::nullopt, 0).rebuild([&](FamilyResponseMemberBuilder& m) { m.name() = name; });
    const QList<FamilyResponseMemberInvitedRecord> records{FamilyResponseMemberInvitedRecord(
        [&](FamilyResponseMemberInvitedRecordBuilder& b) { b.name() = name; })};
    // The host owns the layout and, through it, the table, so the table is deleted together with
    // the host at the end of the test.
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    column->addWidget(ViewFamilyRolePage::buildMemberInvitingRecordList(records, named));
    column->addStretch(1);
    auto* cell = host.findChild<ElidedLabel*>(QStringLiteral("memberInviteRecordName"));
    ASSERT_NE(cell, nullptr);
    host.resize(1280, 200);
    host.show();
    flushEvents();
    EXPECT_FALSE(cell->isElided()) << "a wide column shows the whole name";
    EXPECT_EQ(cell->shownText(), name);
    host.resize(420, 200);
    flushEvents();
    EXPECT_TRUE(cell->isElided()) << cell->width();
    // Eliding changes what is drawn and not what is stored: text() and the accessible name keep
    // the full name while shownText() is cut.
    EXPECT_EQ(cell->text(), name);
    EXPECT_EQ(cell->accessibleName(), name);
    // The cut text is measured in the label's own font, so it must really fit the column and not
    // merely be shorter than the name.
    EXPECT_LE(QFontMetrics(cell->font()).horizontalAdvance(cell->shownText()), cell->contentsRect().width());
}

// One call leads through three dialogs, and the hand below answers whichever one it is given. The
// request counts then show one invitation and a second load of the records.
TEST_F(FamilyPagesTest, AnInvitationFromTheViewReloadsItsRecords) {
    asAlice();
    auto* page = open<ViewFamilyRolePage>(memberViewRoute(world.babyMember));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(settle([&] { return page->records().has_value(); }));
    // The records are loaded, but none belongs to the baby yet, so there is no table. This is the
    // state that the end of the test compares with.
    EXPECT_EQ(ViewFamilyRolePage::buildMemberInvitingRecordList(*page->records(), member(world.babyMember)), nullptr);
    dialogs.hand = [&](QWidget* content) {
        // The sheet may be the content itself or lie inside it. findChild() searches descendants
        // and does not return the widget it is called on, so the content is cast as well.
        if (auto* sheet = content->findChild<InviteRoleDialog*>(); sheet || qobject_cast<InviteRoleDialog*>(content)) {
            sheet = sheet != nullptr ? sheet : qobject_cast<InviteRoleDialog*>(content);
            sheet->phone().setText(q(kCarolPhone));
            sheet->invite();
        } else if (auto* types = qobject_cast<ShareTaskTypeDialog*>(content)) {
            // A single way to share is expected, so clicking the first row is not a choice among
            // several.
            ASSERT_EQ(types->rows().size(), 1);
            // The row is a plain widget to the test, so it gets a real mouse click instead of a
            // call to click().
            QTest::mouseClick(types->rows().front(), Qt::LeftButton);
        } else if (auto* ok = content->findChild<QAbstractButton*>(QStringLiteral("invitationSentConfirm"))) {
            ok->click();
        }
    };
    runTask(page->callMemberInvite());
    // The question of how to share must come first, before the invitation sheet asks for a phone
    // number.
    EXPECT_EQ(dialogs.contentNames.first(), QStringLiteral("ShareTaskTypeDialog"));
    EXPECT_EQ(sent("/family/member/invite"), 1u);
    // Loaded again although it was loaded: the new invitation is in the table.
    EXPECT_EQ(sent("/family/invitedRecord"), 2u);
    ASSERT_TRUE(page->records().has_value());
    // The builder returns a widget without a parent, so the test takes ownership and deletes it.
    const std::unique_ptr<QWidget> table(ViewFamilyRolePage::buildMemberInvitingRecordList(*page->records(), member(world.babyMember)));
    EXPECT_NE(table, nullptr);
}

// Bob visits his own member, a free one, another user's and the manager's in turn. What he is
// offered differs each time, and for the last two the actions are also run directly.
TEST_F(FamilyPagesTest, AMemberWithInvitationsOpenInvitesButUnbindsOnlyTheirOwnMember) {
    // The edit passes on the lambda's return value, which is the id of Dan's member. Setting
    // creatorInvite to 0 opens invitations to ordinary members, without which Bob could not invite
    // into the baby's member.
    const qint64 dan = world.server.edit([this](qbtest::ServerState& s) {
        const qint64 user = s.addUser("13800000044", "", "Dan");
        s.ledger(world.home)->creatorInvite = 0;
        return s.addMember(world.home, "Dan", user, 0, 2);
    });
    asBob();
    auto* own = open<ViewFamilyRolePage>(memberViewRoute(world.bobMember));
    ASSERT_NE(own, nullptr);
    auto* exit = own->findChild<QPushButton*>(QStringLiteral("memberDisBind"));
    ASSERT_NE(exit, nullptr);
    // On his own member the unbind button carries the wording for leaving the ledger, although it
    // is the same widget the manager gets for others.
    EXPECT_EQ(exit->text(), QStringLiteral("退出账本"));
    EXPECT_NE(own->findChild<QWidget*>(QStringLiteral("memberMeBadge")), nullptr);
    // His own member's records he sees.
    EXPECT_TRUE(settle([&] { return own->records().has_value(); }));
    runTask(RouteMapBase::instance()->back());
    // What has been recorded so far is dropped, so the checks that follow do not count the
    // requests of Bob's own page.
    forget();

    // The baby's member has no user: he may invite into it, and edits only his own member.
    auto* baby = open<ViewFamilyRolePage>(memberViewRoute(world.babyMember));
    ASSERT_NE(baby, nullptr);
    EXPECT_NE(baby->findChild<QWidget*>(QStringLiteral("memberInvite")), nullptr);
    EXPECT_EQ(baby->findChild<QWidget*>(QStringLiteral("memberDisBind")), nullptr);
    EXPECT_EQ(baby->findChild<QWidget*>(QStringLiteral("memberEditAction")), nullptr);
    runTask(RouteMapBase::instance()->back());

    // Another user's member and the manager's: nothing; an unbind run anyway (a stale page) is
    // refused before any question or request.
    dialogs.answerConfirm(true);
    dialogs.answerConfirm(true);
    for (const qint64 other : {dan, world.aliceMember}) {
        forget();
        auto* page = open<ViewFamilyRolePage>(memberViewRoute(other));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("memberDisBind")), nullptr) << other;
        EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("memberInvite")), nullptr) << other;
        EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("memberEditAction")), nullptr) << other;
        // The buttons are absent, so the methods are called directly. The right has to be checked
        // inside them and not just by hiding the buttons.
        runTask(page->disBindMember());
        runTask(page->callMemberInvite());
        runTask(RouteMapBase::instance()->back());
        EXPECT_TRUE(dialogs.callsOf(ScriptedDialogs::Kind::confirm).empty()) << other;
        // A sum of zero means that both counts are zero. The records are therefore neither loaded
        // when the page opens nor reloaded after the refused invitation.
        EXPECT_EQ(sent("/family/member/disbind") + sent("/family/invitedRecord"), 0u) << other;
        EXPECT_TRUE(toasted(QStringLiteral("需要账本管理员才能进行操作。"))) << other;
    }
}

// The parsing of the route's type is checked first, then adding, then editing as the manager, as a
// member without the right and as a member on his own entry.
TEST_F(FamilyPagesTest, TheEditorAddsWithoutAPictureAndSavesOnlyWhatTheUserMayEdit) {
    // The type may come as a number, as a number in text or as a name. Anything unknown or missing
    // falls back to family.
    EXPECT_EQ(AddFamilyRolePage::typeOfParameter(QStringLiteral("0")), FamilyMemberType::none);
    EXPECT_EQ(AddFamilyRolePage::typeOfParameter(3), FamilyMemberType::virtual_);
    EXPECT_EQ(AddFamilyRolePage::typeOfParameter(QStringLiteral("friend")), FamilyMemberType::friend_);
    EXPECT_EQ(AddFamilyRolePage::typeOfParameter(QStringLiteral("x")), FamilyMemberType::family);
    EXPECT_EQ(AddFamilyRolePage::typeOfParameter(QVariant()), FamilyMemberType::family);

    asAlice();
    auto* add = open<AddFamilyRolePage>(QStringLiteral("/chatroom/member_add?familyId=%1&action=add").arg(world.home));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->type(), FamilyMemberType::family);
    // Empty name: refused on the page; the field takes 18 characters and no 19th.
    runTask(add->submit());
    EXPECT_EQ(sent("/family/member/add"), 0u);
    // Nineteen letters are typed as keys into the inner line edit, so they pass through the
    // field's input limit as a user's typing would.
    QTest::keyClicks(add->nameField()->lineEdit(), QStringLiteral("abcdefghijklmnopqrs"));
    EXPECT_EQ(add->name().text().size(), AddFamilyRolePage::kNameMax);
    add->birthday().setText(QStringLiteral("2020/01/02"));
    runTask(add->submit());
    ASSERT_EQ(sent("/family/member/add"), 1u);
    QStringList fields;
    // The requests are kept in a local variable, so the loop does not refer into a temporary.
    const auto added = requests("/family/member/add");
    for (const auto& part : added.front().parts) {
        fields << q(part.name);
    }
    // With no picture chosen, the part is left out of the form altogether instead of being sent
    // empty.
    EXPECT_FALSE(fields.contains(QStringLiteral("iconImgFile")));
    EXPECT_TRUE(fields.contains(QStringLiteral("birthday")));

    // Alice edits a member the cache does not hold: sent by its id.
    forget();
    // The ledger is named in the route because it cannot be found from a member that the cache
    // does not hold.
    auto* unknown = open<AddFamilyRolePage>(
        QStringLiteral("/chatroom/member_add?memId=987654&familyId=%1&action=edit").arg(world.home));
    ASSERT_NE(unknown, nullptr);
    unknown->name().setText(QStringLiteral("某人"));
    runTask(unknown->submit());
    ASSERT_EQ(sent("/family/member/update"), 1u);
    bool sentId = false;
    const auto updates = requests("/family/member/update");
    for (const auto& part : updates.front().parts) {
        // The name and the content must match in the same part, so the id turning up in another
        // field would not count.
        sentId = sentId || (part.name == "memId" && part.content == "987654");
    }
    EXPECT_TRUE(sentId);
    runTask(RouteMapBase::instance()->back());

    // Bob, not the manager, reaches the editor by its route: he may neither edit another member (nor
    // one the cache does not hold), nor add one while only the manager invites; nothing is sent.
    // Deleting stays the manager's.
    world.server.edit([this](qbtest::ServerState& s) { s.ledger(world.home)->creatorInvite = 1; });
    asBob();
    for (const QString& route :
         {QStringLiteral("/chatroom/member_add?memId=%1&action=edit").arg(world.babyMember),
          QStringLiteral("/chatroom/member_add?memId=987654&familyId=%1&action=edit").arg(world.home),
          QStringLiteral("/chatroom/member_add?familyId=%1&action=add").arg(world.home)}) {
        forget();
        auto* other = open<AddFamilyRolePage>(route);
        ASSERT_NE(other, nullptr);
        // An editor carries the delete action (it does nothing for him); adding carries none.
        EXPECT_EQ(other->findChild<QWidget*>(QStringLiteral("memberDeleteAction")) != nullptr,
                  route.contains(QStringLiteral("action=edit")));
        // A name is filled in, so the refusal comes from the missing right and not from the check
        // for an empty name.
        other->name().setText(QStringLiteral("改名"));
        runTask(other->submit());
        // Deleting is run directly as well. It must send nothing and add no message of its own.
        runTask(other->deleteMember());
        EXPECT_EQ(sent("/family/member/update") + sent("/family/member/add") + sent("/family/member/delete"), 0u)
            << route.toStdString();
        // The whole list is compared, so exactly one message is expected from the two calls
        // together, the one from saving.
        EXPECT_EQ(toasts(), std::vector<QString>{QStringLiteral("需要账本管理员才能进行操作。")}) << route.toStdString();
        runTask(RouteMapBase::instance()->back());
    }
    forget();
    // His own member he edits.
    auto* own = open<AddFamilyRolePage>(QStringLiteral("/chatroom/member_add?memId=%1&action=edit").arg(world.bobMember));
    ASSERT_NE(own, nullptr);
    own->name().setText(QStringLiteral("Bobby"));
    runTask(own->submit());
    ASSERT_EQ(sent("/family/member/update"), 1u);
}

// Two pages are stacked, the view and the editor it opened. A deletion confirmed in the sheet has
// to close both and hand the refresh result to whoever opened the view.
TEST_F(FamilyPagesTest, RemovingAMemberNeedsTheCodeAndClosesTheEditorAndTheViewWithRefresh) {
    asAlice();
    auto* view = open<ViewFamilyRolePage>(memberViewRoute(world.babyMember));
    ASSERT_NE(view, nullptr);
    // The view waits for the editor; the editor is opened the way the view opens it.
    const auto editing = StartedTask<void>::start(view->editMember());
    flushEvents();
    // The editor was pushed by the view and not by open(), so it is fetched from the window.
    auto* editor = window->shown<AddFamilyRolePage>();
    ASSERT_NE(editor, nullptr);

    int tries = 0;
    dialogs.hand = [&](QWidget* content) {
        auto* sheet = qobject_cast<FamilyDeleteMemberDialog*>(content);
        ASSERT_NE(sheet, nullptr);
        // A code of three characters is tried first. One request is counted at the end for the two
        // attempts, so this one must be stopped in the sheet, which stays usable for the next.
        sheet->code().setText(QStringLiteral("123"));
        runTask(sheet->confirm());
        ++tries;
        sheet->code().setText(q(kSmsCode).left(4));
        runTask(sheet->confirm());
    };
    runTask(editor->deleteMember());
    // The hand ran once, so both codes were entered in one and the same sheet.
    EXPECT_EQ(tries, 1);
    ASSERT_EQ(sent("/family/member/delete"), 1u);
    EXPECT_EQ(requests("/family/member/delete").front().json()["memId"], world.babyMember);
    // The fixture's opened still stands for the view, because the editor did not go through
    // open(). It is done when the view has closed.
    settle([&] { return opened->done(); });
    // Both pages closed: the view's caller has refresh.
    ASSERT_TRUE(opened->done());
    EXPECT_EQ(opened->value().value<OperationEnum>(), OperationEnum::refresh);
    EXPECT_EQ(topName(), QStringLiteral("/home"));
}

// The refusal comes before the sheet: no dialog content was shown, so no code is asked for in
// vain.
TEST_F(FamilyPagesTest, TheManagersMemberCannotBeRemoved) {
    asAlice();
    auto* editor = open<AddFamilyRolePage>(QStringLiteral("/chatroom/member_add?memId=%1&action=edit").arg(world.aliceMember));
    ASSERT_NE(editor, nullptr);
    runTask(editor->deleteMember());
    EXPECT_TRUE(dialogs.contentNames.isEmpty());
    EXPECT_EQ(toasts(), std::vector<QString>{QStringLiteral("不可以删除账本的管理员。")});
}

// Four visits to the page: a member who is sent away, the manager who unbinds two users, the
// manager of another ledger, and a manager who loses the role while the page is open.
TEST_F(FamilyPagesTest, BatchUnbindingListsTheLedgersUsersInTapOrderAndOnlyForTheManager) {
    const qint64 dan = world.server.edit([this](qbtest::ServerState& s) {
        const qint64 user = s.addUser("13800000044", "", "Dan");
        s.ledger(world.home)->creatorInvite = 0;
        return s.addMember(world.home, "Dan", user, 0, 2);
    });
    // A member, even while invitations are open to all, is told and sent back.
    asBob();
    // The returned page is ignored, since it closes itself again for Bob.
    open<RemoveMemberPage>(QStringLiteral("/chatroom/settings/remove_member?familyId=%1").arg(world.home));
    settle([&] { return topName() == QStringLiteral("/home"); });
    EXPECT_EQ(topName(), QStringLiteral("/home"));
    EXPECT_TRUE(toasted(QStringLiteral("需要账本管理员才能进行操作。")));
    forget();

    asAlice();
    auto* page = open<RemoveMemberPage>(QStringLiteral("/chatroom/settings/remove_member?familyId=%1").arg(world.home));
    ASSERT_NE(page, nullptr);
    QList<qint64> ids;
    for (const auto& candidate : page->candidates()) {
        ids << candidate.memId();
    }
    // Neither the manager's member nor the baby without a user.
    EXPECT_EQ(ids, (QList<qint64>{world.bobMember, dan}));
    EXPECT_EQ(page->actionText(), QStringLiteral("解除"));
    // Submitting with nothing picked gives a message. The count of one further down shows that it
    // sent no request.
    runTask(page->doSubmit());
    EXPECT_TRUE(toasted(QStringLiteral("请至少选择一个成员")));
    // Dan is picked once and Bob three times: on, off and on again. That leaves two selected, with
    // Dan tapped before Bob.
    page->toggle(dan);
    page->toggle(world.bobMember);
    page->toggle(world.bobMember);
    page->toggle(world.bobMember);
    EXPECT_EQ(page->actionText(), QStringLiteral("解除(2)"));
    runTask(page->doSubmit());
    ASSERT_EQ(sent("/family/member/deleteMany"), 1u);
    // The ids go out in the order of the taps, Dan and then Bob, although the page lists Bob
    // first. JSON arrays compare by order, so a sorted list would fail.
    EXPECT_EQ(requests("/family/member/deleteMany").front().json()["memIds"], Json::array({dan, world.bobMember}));

    // Opened for another ledger than the open one: that ledger's members (Bob's club, Alice a member
    // there).
    forget();
    // The signed-in user changes as well as the ledger: Bob, turned away from the home ledger
    // above, is the manager of the club.
    asBob();
    auto* club = open<RemoveMemberPage>(QStringLiteral("/chatroom/settings/remove_member?familyId=%1").arg(world.club));
    ASSERT_NE(club, nullptr);
    ASSERT_EQ(club->candidates().size(), 1);
    EXPECT_EQ(club->candidates().front().name(), QStringLiteral("Alice"));

    // A page that stopped being the manager's since it opened sends nothing.
    forget();
    auto* stale = open<RemoveMemberPage>(QStringLiteral("/chatroom/settings/remove_member?familyId=%1").arg(world.club));
    ASSERT_NE(stale, nullptr);
    const FamilyResponseDetail clubLedger = *ledger(world.club);
    // The page opened while Bob was manager. Now the manager flag is taken from all members of the
    // cached ledger, behind the page's back.
    std::vector<FamilyResponseMember> demoted;
    for (const FamilyResponseMember& m : clubLedger.members()) {
        demoted.push_back(m.rebuild([](FamilyResponseMemberBuilder& b) { b.manageFlag() = 0; }));
    }
    // The cache is changed directly and the server is left alone, so the refusal has to come from
    // the client reading the ledger again.
    controller->roomDirectory().find(world.club)->setFamilyDetail(
        clubLedger.rebuild([&](FamilyResponseDetailBuilder& b) { b.members() = ImmutableList<FamilyResponseMember>(demoted); }));
    // A member is picked so that the submission gets past the check for an empty selection and
    // reaches the check of the role.
    stale->toggle(stale->candidates().front().memId());
    runTask(stale->doSubmit());
    EXPECT_EQ(sent("/family/member/deleteMany"), 0u);
    EXPECT_TRUE(toasted(QStringLiteral("需要账本管理员才能进行操作。")));
}

// The members are unbound; the ledger's detail reloaded after it is refused: both are told.
TEST_F(FamilyPagesTest, ARefusedDetailReloadAfterUnbindingIsTold) {
    asAlice();
    auto* page = open<RemoveMemberPage>(QStringLiteral("/chatroom/settings/remove_member?familyId=%1").arg(world.home));
    ASSERT_NE(page, nullptr);
    page->toggle(world.bobMember);
    // The failure is set after the page has opened, so it meets the reload that follows the
    // unbinding and not a load made while opening.
    world.server.failWithEnvelope("/family/detail", 40005, "稍后再试", 1);
    // Requests made while opening are dropped, so the single detail request counted below is the
    // reload.
    forget();
    runTask(page->doSubmit());
    ASSERT_EQ(sent("/family/member/deleteMany"), 1u);
    EXPECT_EQ(sent("/family/detail"), 1u);
    const auto all = toasts();
    // The size is asserted before front() and back() are used. The order matters too: the success
    // is told first and then the server's reason for the failed reload.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.front(), QStringLiteral("解除成员绑定成功"));
    EXPECT_TRUE(all.back().contains(QStringLiteral("稍后再试"))) << all.back().toStdString();
}

}  // namespace

// A member edited by the keys alone, as a desktop user does: from the member's page Enter on the edit
// action opens the editor; Tab to "Birthday" (ringed), Enter opens the date sheet, the arrows turn its
// wheels and Enter on "Confirm" takes the date; the keys are back on the field. Space on "Member Type"
// opens its sheet, Tab and Enter choose "friend", the keys are back on the field; Enter on "Submit"
// sends both, and the keys are back on the edit action of the member's page, made anew.
TEST_F(FamilyPagesTest, AMembersBirthdayAndTypeAreSetByTheKeysAlone) {
    FocusRing::install();
    // The real presenter stands in for the scripted dialogs until the end of this test, so the
    // sheets are built and take the focus as they do for a user.
    ScopedService<DialogPresenter> sheets{std::make_shared<WidgetDialogs>()};
    asAlice();
    auto* view = open<ViewFamilyRolePage>(memberViewRoute(world.babyMember));
    ASSERT_NE(view, nullptr);
    // Qt reports a focus widget just for the active window, and the key presses and checks below
    // depend on it.
    QApplication::setActiveWindow(&window->window());
    const auto press = [&](Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        // The key goes to whichever widget has the focus, as on a desktop, and to the window
        // itself if none has.
        QTest::keyClick(focus != nullptr ? focus : &window->window(), key);
        flushEvents();
    };
    // Tabs until `target` has the keys (as far as round the window once).
    const auto tabTo = [&](const std::function<bool(QWidget*)>& target) {
        // The target is tested before each press, so nothing is pressed if it already has the
        // focus. Thirty presses are the limit, which keeps a missing target from looping without
        // end. The focus may be null, so the predicates have to cope with that.
        for (int i = 0; i < 30 && !target(QApplication::focusWidget()); ++i) {
            press(Qt::Key_Tab);
        }
        return target(QApplication::focusWidget());
    };
    const auto editAction = [](QWidget* w) { return w != nullptr && w->objectName() == QLatin1String("memberEditAction"); };
    ASSERT_TRUE(tabTo(editAction));
    press(Qt::Key_Return);
    AddFamilyRolePage* editor = nullptr;
    // The condition also assigns the editor, so the pointer is set once the wait succeeds.
    ASSERT_TRUE(settle([&] { return (editor = window->shown<AddFamilyRolePage>()) != nullptr; }));
    // A known date is entered first, because the wheels start from it and the expected result is
    // counted from there.
    editor->birthday().setText(QStringLiteral("2020/01/02"));
    // The focus sits on the line edit inside the form field, so that inner widget is what the
    // checks compare with.
    QWidget* birthday = editor->findChild<UserText*>(QStringLiteral("memberBirthday"))->lineEdit();
    QWidget* type = editor->findChild<UserTextBase*>(QStringLiteral("memberTypeField"))->lineEdit();
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == birthday; }));
    EXPECT_EQ(FocusRing::shownOn(), birthday);

    press(Qt::Key_Return);
    ASSERT_TRUE(settle([&] { return topName() == QLatin1String(DateTimeDialogUtil::kRouteName); }));
    ASSERT_TRUE(tabTo([](QWidget* w) { return qobject_cast<WheelPicker*>(w) != nullptr; }));
    EXPECT_EQ(FocusRing::shownOn(), QApplication::focusWidget());
    // Down moves a wheel forward by one and Right goes on to the next wheel. From 2020/01/02 this
    // gives 2021, then 02, and the day is left at 02, so the field must read 2021/02/02.
    press(Qt::Key_Down);   // the year: 2021
    press(Qt::Key_Right);
    press(Qt::Key_Down);   // the month: February
    ASSERT_TRUE(tabTo([](QWidget* w) { return w != nullptr && w->objectName() == QLatin1String("confirm"); }));
    press(Qt::Key_Return);
    ASSERT_TRUE(settle([&] { return topName() != QLatin1String(DateTimeDialogUtil::kRouteName); }));
    EXPECT_EQ(editor->birthday().text(), QStringLiteral("2021/02/02"));
    EXPECT_EQ(QApplication::focusWidget(), birthday);
    EXPECT_EQ(FocusRing::shownOn(), birthday);

    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == type; }));
    EXPECT_EQ(FocusRing::shownOn(), type);
    // The type field is opened with Space where the birthday was opened with Enter, so both keys
    // are covered.
    press(Qt::Key_Space);
    ASSERT_TRUE(settle([&] { return topName() == QLatin1String("FamilyMemberTypeDialog"); }));
    // The keys start on the rows, ringed, and Down moves along them.
    const auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    // The focus reaches the row a little after the sheet is on top, so the test waits for it
    // before pressing Down. On failure the name of the focused widget is printed.
    ASSERT_TRUE(settle([&] { return focusName() == QLatin1String("memberTypeRow_family"); })) << focusName().toStdString();
    EXPECT_EQ(FocusRing::shownOn(), QApplication::focusWidget());
    press(Qt::Key_Down);
    ASSERT_EQ(focusName(), QStringLiteral("memberTypeRow_friend"));
    EXPECT_EQ(FocusRing::shownOn(), QApplication::focusWidget());
    press(Qt::Key_Return);
    ASSERT_TRUE(settle([&] { return topName() != QLatin1String("FamilyMemberTypeDialog"); }));
    EXPECT_EQ(editor->type(), FamilyMemberType::friend_);
    EXPECT_EQ(QApplication::focusWidget(), type);
    EXPECT_EQ(FocusRing::shownOn(), type);

    // Earlier requests are dropped before saving, so the wait for exactly one update sees this
    // one.
    forget();
    ASSERT_TRUE(tabTo([](QWidget* w) { return w != nullptr && w->objectName() == QLatin1String("memberSubmit"); }));
    press(Qt::Key_Return);
    ASSERT_TRUE(settle([&] { return sent("/family/member/update") == 1u; }));
    QMap<QString, QString> fields;
    const auto updates = requests("/family/member/update");
    for (const auto& part : updates.front().parts) {
        // The parts are gathered by name, so the checks do not depend on their order in the form.
        fields.insert(q(part.name), q(part.content));
    }
    EXPECT_EQ(fields.value(QStringLiteral("birthday")), QStringLiteral("2021/02/02"));
    // The chosen "friend" is sent as the number 1 and not as its name.
    EXPECT_EQ(fields.value(QStringLiteral("type")), QStringLiteral("1"));
    // The edit action is recognised by its object name and not by a saved pointer, because the
    // view has been rebuilt and the button is a new widget.
    ASSERT_TRUE(settle([&] { return window->shown<AddFamilyRolePage>() == nullptr && editAction(QApplication::focusWidget()); }));
    EXPECT_EQ(FocusRing::shownOn(), QApplication::focusWidget());
}
