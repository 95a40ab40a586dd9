#pragma once

#include "app/generated/l10n.h"
#include "common/utils/money/money.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/user_profile/user_profile_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>

// An exact amount from its decimal text; the text must be one.
inline Money money(const char* text) {
    return Money::parse(std::string_view(text)).value();
}

// Language and the signed-in user for the ledger and currency tests; both are put back after each
// test.
class FamilyFixture : public ::testing::Test {
protected:
    struct FixedUser : UserProfileBase {
        explicit FixedUser(qint64 id) : id(id) {}
        qint64 getUserId() const override { return id; }
        QString getToken() const override { return QStringLiteral("token"); }
        bool getIsLogined() const override { return id > 0; }
        qint64 id;
    };

    void SetUp() override {
        useLanguage("zh");
    }
    void TearDown() override {
        signOut();
        useLanguage("zh");
    }

    static void useLanguage(const char* code) {
        LocaleUtil::storeLocaleConfig(QString::fromLatin1(code));
        LocaleMessages::setup(QString::fromLatin1(code));
        S::load(CatalogueLocale{QString::fromLatin1(code), std::nullopt, std::nullopt});
    }

    // Registers a profile of user `id` until signOut or the end of the test.
    void signIn(qint64 id) {
        _user.reset();
        _user.emplace(std::make_shared<FixedUser>(id));
    }
    void signOut() { _user.reset(); }

private:
    std::optional<ScopedService<UserProfileBase>> _user;
};
