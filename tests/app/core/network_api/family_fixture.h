#pragma once

#include "app/core/network_api/signed_in_user.h"
#include "app/utils/currency/currency_service.h"
#include "common/utils/money/money.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/runtime/service_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

// An exact amount from its decimal text; the text must be one.
inline Money money(const char* text) {
    return Money::parse(std::string_view(text)).value();
}

// Language, a few currencies and the signed-in user for the ledger and currency tests; everything is
// put back after each test.
class FamilyFixture : public ::testing::Test {
protected:
    struct FixedUser : SignedInUser {
        qint64 id = 0;
        qint64 userId() const override { return id; }
    };

    void SetUp() override {
        CurrencyService::instance().setCurrencies({
            Currency{.code = "CNY", .codeCn = "人民币", .name = "Chinese Yuan", .nameCn = "人民币元", .symbol = "¥"},
            Currency{.code = "USD", .codeCn = "美元", .name = "US Dollar", .nameCn = "美国美元", .symbol = "$"},
            Currency{.code = "EUR", .codeCn = "欧元", .name = "Euro", .symbol = "€"},
            Currency{.code = "XAU", .name = "Gold"},
        });
    }
    void TearDown() override {
        CurrencyService::instance().setCurrencies({});
        ServiceRegistry::instance().remove<SignedInUser>(true);
        useLanguage("zh");
    }

    static void useLanguage(const char* code) {
        LocaleUtil::storeLocaleConfig(QString::fromLatin1(code));
        LocaleMessages::setup(QString::fromLatin1(code));
    }

    void signIn(qint64 id) {
        auto user = std::make_shared<FixedUser>();
        user->id = id;
        ServiceRegistry::instance().put<SignedInUser>(user);
    }
};
