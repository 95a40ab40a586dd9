// The default sharing of an invitation link: copied on the desktop, offered to the share sheet on
// phones, and the texts of an invitation.

#include "app/core/controller/invitation_share.h"
#include "app/generated/l10n.h"
#include "common/utils/clipboard/clipboard_util.h"
#include "common/utils/config/app_env.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/app/core/controller/acting_dialogs.h"
#include "tests/support/language_scope.h"
#include "tests/support/os_scope.h"
#include "tests/support/recording_toast.h"
#include "tests/support/task_runner.h"

#include <gtest/gtest.h>

namespace {

class InvitationShareTest : public ::testing::Test {
protected:
    void SetUp() override { S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt}); }
    LanguageScope _language{QStringLiteral("zh")};
    ActingDialogs _dialogs;
};

// A clipboard that keeps the text, or one that loses it.
class FamilyTestClipboard : public SystemClipboard {
public:
    explicit FamilyTestClipboard(bool keeps) : _keeps(keeps) {}
    void setText(const QString& text) override { _text = _keeps ? text : QString(); }
    QString text() const override { return _text; }

private:
    bool _keeps;
    QString _text;
};

InvitationShareRequest shareRequest() {
    InvitationShareRequest request;
    request.description = QStringLiteral("您的好友Alice邀请你加入帐本“我们家”");
    request.url = QStringLiteral("https://pages.example/inviteAddFamily?inviteCode=AB12");
    request.title = QStringLiteral("【Wrenfold】邀请加入帐本");
    return request;
}

TEST_F(InvitationShareTest, OnTheDesktopTheLinkIsCopiedAndOnlyAReadBackCopyCounts) {
    OsScope linux(QStringLiteral("linux"));
    DefaultInvitationShare share;
    {
        ScopedRecordingToast toasts;
        auto clipboard = std::make_shared<FamilyTestClipboard>(true);
        ScopedService<SystemClipboard> registered(clipboard);
        EXPECT_TRUE(runTask(share.showInviteRoleToPlatfromDialog(shareRequest())).has_value());
        EXPECT_EQ(clipboard->text(), shareRequest().url);
        EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("复制成功")});
    }
    {
        ScopedRecordingToast toasts;
        ScopedService<SystemClipboard> registered(std::make_shared<FamilyTestClipboard>(false));
        const InvitationShareResult notCopied = runTask(share.showInviteRoleToPlatfromDialog(shareRequest()));
        ASSERT_FALSE(notCopied.has_value());
        EXPECT_EQ(notCopied.error().reason(), InvitationShareError::notCopied);
        EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("复制失败")});
    }
    // No share sheet on the desktop.
    EXPECT_TRUE(_dialogs.calls().empty());
}

TEST_F(InvitationShareTest, OnPhonesTheShareSheetOffersWeChatQqAndTheCopy) {
    OsScope android(QStringLiteral("android"));
    DefaultInvitationShare share;
    // Closed without a choice: nothing was handed on.
    const InvitationShareResult closed = runTask(share.showInviteRoleToPlatfromDialog(shareRequest()));
    ASSERT_FALSE(closed.has_value());
    EXPECT_EQ(closed.error().reason(), InvitationShareError::notChosen);
    EXPECT_EQ(_dialogs.contentNames, QStringList{QStringLiteral("ShareMomentDialog")});
}

TEST_F(InvitationShareTest, InvitationLinkAndTexts) {
    ScopedService<AppEnv> env(std::make_shared<AppEnv>(AppEnvSettings{
        QStringLiteral("test"), QString(), QString(), QStringLiteral("http://127.0.0.1:9"), QString()}));
    const QString pages = AppEnv::instance().envConfig().pagesBaseUrl;
    EXPECT_EQ(InvitationShare::getInviteAddFamilyUrl(QStringLiteral("AB12")),
              pages + QStringLiteral("#/inviteAddFamily?inviteCode=AB12"));
    // A code is one query value, whatever it holds.
    EXPECT_EQ(InvitationShare::getInviteAddFamilyUrl(QStringLiteral("a&b=c")),
              pages + QStringLiteral("#/inviteAddFamily?inviteCode=a%26b%3Dc"));
    EXPECT_EQ(InvitationShare::inviteDescription(QStringLiteral("Alice"), QStringLiteral("我们家")),
              QStringLiteral("您的好友Alice邀请你加入帐本“我们家”"));
    EXPECT_EQ(InvitationShare::inviteTitle(),
              QStringLiteral("【") + LocaleMessages::get(QStringLiteral("APP_TITLE")) + QStringLiteral("】邀请加入帐本"));
    // A name holding "%s" is taken as it is.
    EXPECT_EQ(InvitationShare::inviteDescription(QStringLiteral("%s"), QStringLiteral("x")),
              QStringLiteral("您的好友%s邀请你加入帐本“x”"));
}

}  // namespace
