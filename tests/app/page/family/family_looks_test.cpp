// Pictures of every member screen and sheet in Chinese and English, light and dark, under
// build/test-output/family for a person to look at.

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
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/material_swatch.h"
#include "tests/app/page/family/family_pages_fixture.h"
#include "tests/support/look_grabs.h"

using namespace family_pages;

namespace {

class FamilyLooksTest : public FamilyPagesTest {
public:
    FamilyLooksTest() {
        QCursor::setPos(QPoint(-5000, -5000));
        if (AppTheme::instance() == nullptr) {
            AppTheme::install(materialColors().front(), ThemeMode::light);
        }
        window = std::make_unique<StackWindow>(QSize(400, 780));
    }

    // The page of `route` in the current language and look.
    template <typename Page>
    QImage page(const QString& route, const QVariant& arguments = {},
                const std::function<void(Page*)>& prepare = {}) {
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        auto* shown = open<Page>(route, arguments);
        EXPECT_NE(shown, nullptr) << route.toStdString();
        if (shown != nullptr && prepare) {
            prepare(shown);
        }
        settle([] { return false; }, 150);
        const QImage picture = window->grab();
        runTask(RouteMapBase::instance()->back());
        flushEvents();
        return picture;
    }
    // A sheet's content at the size it is shown with.
    QImage sheet(const std::function<QWidget*(const DialogCloser&)>& make, QSize size) {
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        PageRoute route(RouteKind::dialog, QStringLiteral("look"), {}, nullptr, false);
        const DialogCloser closer(std::make_shared<QPointer<PageRoute>>(&route));
        std::unique_ptr<QWidget> content(make(closer));
        content->resize(size);
        content->show();
        settle([] { return false; }, 150);
        return content->grab().toImage();
    }
};

TEST_F(FamilyLooksTest, EveryScreenAndSheet) {
    world.server.edit([this](qbtest::ServerState& s) {
        s.addMember(world.club, "Guest", 0, 0, 2);
        s.addInvitation(world.home, world.aliceMember, kBobPhone, "来吧", world.babyMember);
    });
    asAlice();
    const QString folder = QStringLiteral("family");
    LookGrabs::everyLook(folder, QStringLiteral("join"), [&] {
        return page<JoinTheFamilyPage>(QStringLiteral("/family/add_join"), {}, [](JoinTheFamilyPage* p) {
            p->phone().setText(QStringLiteral("13800000002"));
            p->familyName().setText(QStringLiteral("Club"));
        });
    });
    const FamilyResponseJoinMemberList memberSlots([](FamilyResponseJoinMemberListBuilder& b) {
        b.familyId() = 3;
        b.usedNames() = ImmutableList<QString>{QStringLiteral("Bob 李"), QStringLiteral("Alice 王")};
        b.notUsedNames() = ImmutableList<QString>{QStringLiteral("宝宝"), QStringLiteral("Guest")};
    });
    LookGrabs::everyLook(folder, QStringLiteral("choose_role"), [&] {
        return page<JoinChooseRolePage>(
            QStringLiteral("/family/chooseRole"),
            JoinTheFamilyPage::roleArguments(QStringLiteral("13800000002"), QStringLiteral("1234"), QStringLiteral("Club"),
                                             memberSlots));
    });
    LookGrabs::everyLook(folder, QStringLiteral("member_view_baby"), [&] {
        return page<ViewFamilyRolePage>(QStringLiteral("/chatroom/member_view?memId=%1").arg(world.babyMember), {},
                                        [](ViewFamilyRolePage* p) { settle([p] { return p->records().has_value(); }); });
    });
    LookGrabs::everyLook(folder, QStringLiteral("member_view_bob"), [&] {
        return page<ViewFamilyRolePage>(QStringLiteral("/chatroom/member_view?memId=%1").arg(world.bobMember));
    });
    LookGrabs::everyLook(folder, QStringLiteral("member_view_me"), [&] {
        return page<ViewFamilyRolePage>(QStringLiteral("/chatroom/member_view?memId=%1").arg(world.aliceMember));
    });
    LookGrabs::everyLook(folder, QStringLiteral("member_edit"), [&] {
        return page<AddFamilyRolePage>(QStringLiteral("/chatroom/member_add?memId=%1&action=edit").arg(world.bobMember));
    });
    LookGrabs::everyLook(folder, QStringLiteral("member_add"), [&] {
        return page<AddFamilyRolePage>(QStringLiteral("/chatroom/member_add?familyId=%1&action=add").arg(world.home));
    });
    LookGrabs::everyLook(folder, QStringLiteral("remove_member"), [&] {
        return page<RemoveMemberPage>(QStringLiteral("/chatroom/settings/remove_member?familyId=%1").arg(world.home), {},
                                      [this](RemoveMemberPage* p) { p->toggle(world.bobMember); });
    });
    LookGrabs::everyLook(folder, QStringLiteral("transfer"), [&] {
        return page<TransferTheFamilyPage>(QStringLiteral("/family/transfer?familyId=%1").arg(world.home));
    });
    LookGrabs::everyLook(folder, QStringLiteral("delete"), [&] {
        return page<DeleteTheFamilyPage>(QStringLiteral("/family/delete?familyId=%1").arg(world.home));
    });

    const QSize sheetSize(400, 480);
    LookGrabs::everyLook(folder, QStringLiteral("sheet_invite"), [&] {
        return sheet([](const DialogCloser& c) {
            return new InviteRoleDialog(QStringLiteral("我们家"), QStringLiteral("宝宝"), QStringLiteral("Alice"), c);
        }, sheetSize);
    });
    LookGrabs::everyLook(folder, QStringLiteral("sheet_link"), [&] {
        return sheet([](const DialogCloser& c) {
            return new InviteRoleToPlatfromDialog(SocialShareUtil::makeActionList(ShareUtil::inviteShareMethods()),
                                                  QStringLiteral("宝宝"), false, c);
        }, QSize(400, 300));
    });
    LookGrabs::everyLook(folder, QStringLiteral("dialog_sent"), [&] {
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        QImage picture;
        dialogs.hand = [&](QWidget* content) {
            content->resize(320, content->sizeHint().height());
            settle([] { return false; }, 150);
            picture = content->grab().toImage();
        };
        runTask(ShareUtil::showSendInvitationDialog());
        dialogs.hand = {};
        return picture;
    });
    LookGrabs::everyLook(folder, QStringLiteral("sheet_delete_member"), [&] {
        return sheet([this](const DialogCloser& c) {
            return new FamilyDeleteMemberDialog(world.home, world.babyMember, kAliceDigits, c);
        }, QSize(400, 320));
    });
    LookGrabs::everyLook(folder, QStringLiteral("sheet_choose_member"), [&] {
        return sheet([this](const DialogCloser& c) {
            QList<FamilyResponseDetail> families{*ledger(world.home), *ledger(world.club)};
            return new SelectFamilyMemberDialog(families, {SelectedFamilyAndMember(world.home, world.bobMember)}, c);
        }, QSize(400, 360));
    });
}

}  // namespace
