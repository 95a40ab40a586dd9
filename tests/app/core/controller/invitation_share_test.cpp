// The invitation link and the texts of an invitation.

#include "app/core/controller/invitation_share.h"
#include "app/generated/l10n.h"
#include "common/utils/config/app_env.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/language_scope.h"

#include <gtest/gtest.h>

namespace {

// Checks the link and the Chinese texts that InvitationShare builds. Each test starts with the
// "zh" language scope, built with the fixture, and then SetUp loads the matching catalogue,
// because the expected texts are Chinese literals.
class InvitationShareTest : public ::testing::Test {
protected:
    void SetUp() override { S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt}); }
    LanguageScope _language{QStringLiteral("zh")};
};

TEST_F(InvitationShareTest, InvitationLinkAndTexts) {
    // Must stay in scope for the whole test and come before the base address is read below.
    ScopedService<AppEnv> env(std::make_shared<AppEnv>(AppEnvSettings{
        QStringLiteral("test"), QString(), QString(), QStringLiteral("http://127.0.0.1:9"), QString()}));
    // Taken from the environment, so the expected links hold no fixed address.
    const QString pages = AppEnv::instance().envConfig().pagesBaseUrl;
    // The base is joined directly to "#/", with no separator added, and the query sits inside the
    // fragment.
    EXPECT_EQ(InvitationShare::getInviteAddFamilyUrl(QStringLiteral("AB12")),
              pages + QStringLiteral("#/inviteAddFamily?inviteCode=AB12"));
    // A code is one query value, whatever it holds.
    EXPECT_EQ(InvitationShare::getInviteAddFamilyUrl(QStringLiteral("a&b=c")),
              pages + QStringLiteral("#/inviteAddFamily?inviteCode=a%26b%3Dc"));
    // The first argument is the inviter, the second the ledger's name inside the quotes.
    EXPECT_EQ(InvitationShare::inviteDescription(QStringLiteral("Alice"), QStringLiteral("我们家")),
              QStringLiteral("您的好友Alice邀请你加入帐本“我们家”"));
    // The app's name comes from the catalogue, so renaming the app there doesn't break this check.
    EXPECT_EQ(InvitationShare::inviteTitle(),
              QStringLiteral("【") + LocaleMessages::get(QStringLiteral("APP_TITLE")) + QStringLiteral("】邀请加入帐本"));
    // A name holding "%s" is taken as it is.
    EXPECT_EQ(InvitationShare::inviteDescription(QStringLiteral("%s"), QStringLiteral("x")),
              QStringLiteral("您的好友%s邀请你加入帐本“x”"));
}

}  // namespace
