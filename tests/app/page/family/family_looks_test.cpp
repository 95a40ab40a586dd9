// Pictures of every member screen and sheet in Chinese and English, light and dark, under
// build/test-output/family for a person to look at.

#include "tests/support/registry_context.h"
#include "app/page/family/invite/invite_role_dialog.h"
#include "app/page/family/invite/invite_role_to_platfrom_dialog.h"
#include "app/page/family/invite/share_util.h"
#include "app/page/family/join/join_choose_role_page.h"
#include "app/page/family/join/join_the_family_page.h"
#include "app/page/family/member/add_family_role_page.h"
#include "app/page/family/member/family_delete_member_dialog.h"
#include "app/page/family/member/remove_member_page.h"
#include "app/page/family/member/view_family_role_page.h"
#include "app/page/family/transfer/delete_the_family_page.h"
#include "app/page/family/transfer/select_family_member_dialog.h"
#include "app/page/family/transfer/transfer_the_family_page.h"
#include "common/ui/social_share/social_share_util.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/material_swatch.h"
#include "tests/app/page/family/family_pages_fixture.h"
#include "tests/support/look_grabs.h"

using namespace family_pages;

namespace {

// Each look gets its own fresh page or sheet: LookGrabs::everyLook hands the test body a Look, and
// page() or sheet() loads the strings, shows the content, waits for it to settle, grabs it and
// then checks it. page() goes through the router and the fixture's window and steps back at the
// end, so the next look starts from the same place. sheet() needs no router: it shows the bare
// content with a closer made on the spot. Expected texts come from S::current() where they are
// translated and from the fixture's names where they are data.
class FamilyLooksTest : public FamilyPagesTest {
public:
    FamilyLooksTest() {
        // The pointer is parked far off the screen, so no widget is under it and drawn in its
        // hovered state in the pictures.
        QCursor::setPos(QPoint(-5000, -5000));
        // A theme that is already installed is kept. Without one, the first swatch in light mode
        // is used, which needs materialColors() to be non-empty.
        if (AppTheme::instance() == nullptr) {
            AppTheme::install(materialColors().front(), ThemeMode::light);
        }
        // This replaces the fixture's window with a narrow, tall one. The new window is built
        // before the assignment destroys the one held until then.
        window = std::make_unique<StackWindow>(QSize(400, 780));
    }

    // The page of `route` in the current language and look, grabbed into `look`, which finds
    // `texts` on it, whole, and nothing cut off.
    template <typename Page>
    void page(Look& look, const QStringList& texts, const QString& route, const QVariant& arguments = {},
              const std::function<void(Page*)>& prepare = {}) {
        // The body runs again for another language, so the strings are loaded for the current code
        // before the page is built from them.
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        auto* shown = open<Page>(route, arguments);
        // The failure is recorded but does not end the function: the grab and the step back still
        // run, so the looks that follow start from the usual route.
        EXPECT_NE(shown, nullptr) << route.toStdString();
        // Filling in fields or waiting for data belongs in prepare, because it runs on the open
        // page and ahead of the settling and the grab.
        if (shown != nullptr && prepare) {
            prepare(shown);
        }
        // The condition never holds, so the wait runs its whole length and gives animations and
        // late layout time to finish before the picture.
        settle([] { return false; }, 150);
        flushEvents();
        // The grab is the step that is handed the window; the checks after it name no widget, so
        // it has to come first.
        look.grab(&window->window());
        look.shows<Page>();
        look.showsTexts(texts);
        look.nothingClipped();
        // The page is closed again. Left open, it would lie under the page of the next look.
        runTask(RouteMapBase::instance()->back());
        flushEvents();
    }
    // A sheet's content at the size it is shown with, grabbed into `look` with `texts` on it.
    void sheet(Look& look, const QStringList& texts, const std::function<QWidget*(const DialogCloser&)>& make,
               QSize size) {
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        // The route lives on the stack and is declared ahead of the closer and the content, so it
        // is destroyed after both. The closer reaches it through a QPointer, which does not own it
        // and turns null once the route is gone.
        PageRoute route(RouteKind::dialog, QStringLiteral("look"), {}, PageRoute::Builder(), false);
        const DialogCloser closer(std::make_shared<QPointer<PageRoute>>(&route));
        // The widget made by the callback has no parent here, so this pointer owns it and deletes
        // it when the function ends. The callback must therefore return a heap object that nothing
        // else owns.
        std::unique_ptr<QWidget> content(make(closer));
        // The size is set before show(), so the first layout is already made for it.
        content->resize(size);
        content->show();
        settle([] { return false; }, 150);
        look.grab(content.get());
        look.showsTexts(texts);
        look.nothingClipped();
    }
};

TEST_F(FamilyLooksTest, EveryScreenAndSheet) {
    // Both additions are made before anyone signs in. The invitation is for the baby's member,
    // whose view is pictured below after its records are in.
    world.server.edit([this](qbtest::ServerState& s) {
        s.addMember(world.club, "Guest", 0, 0, 2);
        s.addInvitation(world.home, world.aliceMember, kBobPhone, "来吧", world.babyMember);
    });
    asAlice();
    const QString folder = QStringLiteral("family");
    LookGrabs::everyLook(folder, QStringLiteral("join"), [&](Look& look) {
        page<JoinTheFamilyPage>(look,
                                {S::current()->joinTheFamily(), S::current()->creatorsPhone(),
                                 S::current()->familyJoinLedgerName(), S::current()->familyNext()},
                                QStringLiteral("/family/add_join"), {}, [](JoinTheFamilyPage* p) {
                                    // The fields are filled so that the picture shows entered text
                                    // instead of an empty form.
                                    p->phone().setText(QStringLiteral("13800000002"));
                                    p->familyName().setText(QStringLiteral("Club"));
                                });
    });
    // One name from each list is looked for on the page: "Bob 李" comes from the used names and
    // "宝宝" from the unused ones.
    const FamilyResponseJoinMemberList memberSlots([](FamilyResponseJoinMemberListBuilder& b) {
        b.familyId() = 3;
        b.usedNames() = ImmutableList<QString>{QStringLiteral("Bob 李"), QStringLiteral("Alice 王")};
        b.notUsedNames() = ImmutableList<QString>{QStringLiteral("宝宝"), QStringLiteral("Guest")};
    });
    LookGrabs::everyLook(folder, QStringLiteral("choose_role"), [&](Look& look) {
        // The page gets its data through route arguments, built by the same helper of the join
        // page, so no join request has to be run first.
        page<JoinChooseRolePage>(look,
                                 {S::current()->chooseRole(), QStringLiteral("宝宝"), QStringLiteral("Bob 李"),
                                  S::current()->familyRoleUsedHeading()},
                                 QStringLiteral("/family/chooseRole"),
                                 JoinTheFamilyPage::roleArguments(QStringLiteral("13800000002"), QStringLiteral("1234"),
                                                                  QStringLiteral("Club"), memberSlots));
    });
    // A ledger that lists no members to join as: the user names the member to become.
    const FamilyResponseJoinMemberList noSlots([](FamilyResponseJoinMemberListBuilder& b) {
        // Both lists are given and empty. The page must still show the heading for used names, and
        // shows the prompt to enter a member instead of names to choose from.
        b.usedNames() = ImmutableList<QString>();
        b.notUsedNames() = ImmutableList<QString>();
    });
    LookGrabs::everyLook(folder, QStringLiteral("choose_role_none"), [&](Look& look) {
        page<JoinChooseRolePage>(look,
                                 {S::current()->chooseRole(), S::current()->inputFamilyRole(),
                                  S::current()->familyRoleUsedHeading()},
                                 QStringLiteral("/family/chooseRole"),
                                 JoinTheFamilyPage::roleArguments(QStringLiteral("13800000002"), QStringLiteral("1234"),
                                                                  QStringLiteral("Club"), noSlots));
    });
    LookGrabs::everyLook(folder, QStringLiteral("member_view_baby"), [&](Look& look) {
        page<ViewFamilyRolePage>(look, {S::current()->viewFamilyRole(), QStringLiteral("宝宝")},
                                 QStringLiteral("/chatroom/member_view?memId=%1").arg(world.babyMember), {},
                                 [](ViewFamilyRolePage* p) { settle([p] { return p->records().has_value(); }); });
    });
    // Together with the baby's view above and Alice's own below, this covers a member without a
    // user, another user's member and the signed-in user's own.
    LookGrabs::everyLook(folder, QStringLiteral("member_view_bob"), [&](Look& look) {
        page<ViewFamilyRolePage>(look, {S::current()->viewFamilyRole(), QStringLiteral("Bob")},
                                 QStringLiteral("/chatroom/member_view?memId=%1").arg(world.bobMember));
    });
    LookGrabs::everyLook(folder, QStringLiteral("member_view_me"), [&](Look& look) {
        page<ViewFamilyRolePage>(look, {S::current()->viewFamilyRole(), QStringLiteral("Alice")},
                                 QStringLiteral("/chatroom/member_view?memId=%1").arg(world.aliceMember));
    });
    LookGrabs::everyLook(folder, QStringLiteral("member_edit"), [&](Look& look) {
        // Editing names the member and adding, further down, names the ledger. The same page
        // serves both, and its title tells which one was opened.
        page<AddFamilyRolePage>(look, {S::current()->changeFamilyRole(), S::current()->memberType()},
                                QStringLiteral("/chatroom/member_add?memId=%1&action=edit").arg(world.bobMember));
    });
    LookGrabs::everyLook(folder, QStringLiteral("member_add"), [&](Look& look) {
        page<AddFamilyRolePage>(look, {S::current()->addFamilyRole(), S::current()->memberType()},
                                QStringLiteral("/chatroom/member_add?familyId=%1&action=add").arg(world.home));
    });
    LookGrabs::everyLook(folder, QStringLiteral("remove_member"), [&](Look& look) {
        page<RemoveMemberPage>(look, {S::current()->disBindUser(), S::current()->familyDisbindNote()},
                               QStringLiteral("/chatroom/settings/remove_member?familyId=%1").arg(world.home), {},
                               [this](RemoveMemberPage* p) { p->toggle(world.bobMember); });
    });
    LookGrabs::everyLook(folder, QStringLiteral("transfer"), [&](Look& look) {
        page<TransferTheFamilyPage>(
            look, {S::current()->transferAccountBook(), S::current()->familyNewManager(), S::current()->familyNext()},
            QStringLiteral("/family/transfer?familyId=%1").arg(world.home));
    });
    LookGrabs::everyLook(folder, QStringLiteral("delete"), [&](Look& look) {
        page<DeleteTheFamilyPage>(
            look, {S::current()->deleteAccountBook(), S::current()->familyDeleteNotice1(), S::current()->familyNext()},
            QStringLiteral("/family/delete?familyId=%1").arg(world.home));
    });

    // The width equals the window's 400, so a sheet is laid out as wide as it would be across the
    // whole window.
    const QSize sheetSize(400, 480);
    LookGrabs::everyLook(folder, QStringLiteral("sheet_invite"), [&](Look& look) {
        sheet(
            look,
            {S::current()->familyInviteMessageLabel(), S::current()->familyInviteButton(),
             S::current()->familyCancel()},
            [](const DialogCloser& c) {
                return new InviteRoleDialog(QStringLiteral("我们家"), QStringLiteral("宝宝"), QStringLiteral("Alice"),
                                            c);
            },
            sheetSize);
    });
    LookGrabs::everyLook(folder, QStringLiteral("sheet_link"), [&](Look& look) {
        sheet(
            look, {S::current()->familyInviteUnreachable1()},
            [](const DialogCloser& c) {
                // The choices are made from the app's own invite methods, so a change to that list
                // shows up in this picture.
                return new InviteRoleToPlatfromDialog(SocialShareUtil::makeActionList(ShareUtil::inviteShareMethods()),
                                                      QStringLiteral("宝宝"), false, c);
            },
            QSize(400, 300));
    });
    LookGrabs::everyLook(folder, QStringLiteral("dialog_sent"), [&](Look& look) {
        // sheet() cannot be used here because showSendInvitationDialog() builds its content
        // itself, so the strings are loaded by hand.
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        // The hand receives the dialog's content while it is being shown, and the picture has to
        // be taken there.
        dialogs.hand = [&](QWidget* content) {
            // The width is fixed and the height follows the content's own hint, so longer text in
            // one language gives a taller dialog instead of a cut one.
            content->resize(320, content->sizeHint().height());
            settle([] { return false; }, 150);
            look.grab(content);
            look.showsTexts({S::current()->familyInvitationSent(), S::current()->familyConfirm()});
            look.showsWidget(QStringLiteral("invitationSentConfirm"));
            look.hasBackground(content, KitStyle::color(PaletteColor::c_white));
            look.nothingClipped();
        };
        runTask(ShareUtil::showSendInvitationDialog());
        // The hand captures this look by reference, so it is cleared before the look goes out of
        // scope.
        dialogs.hand = {};
    });
    LookGrabs::everyLook(folder, QStringLiteral("sheet_delete_member"), [&](Look& look) {
        sheet(
            look, {S::current()->familyRemoveMemeber(), S::current()->familyManagerPhoneNumber()},
            [this](const DialogCloser& c) {
                return new FamilyDeleteMemberDialog(registryContext().families, world.home, world.babyMember, kAliceDigits, c);
            },
            QSize(400, 320));
    });
    LookGrabs::everyLook(folder, QStringLiteral("sheet_choose_member"), [&](Look& look) {
        sheet(
            look, {QStringLiteral("Bob")},
            [this](const DialogCloser& c) {
                // Both results are dereferenced unchecked, so both ledgers must be loaded for
                // Alice by now. Two ledgers are passed so that the sheet has more than one to
                // choose from, with Bob in the home ledger already selected.
                QList<FamilyResponseDetail> families{*ledger(world.home), *ledger(world.club)};
                return new SelectFamilyMemberDialog(families, {SelectedFamilyAndMember(world.home, world.bobMember)},
                                                    c);
            },
            QSize(400, 360));
    });
}

}  // namespace
