#pragma once

#include "tests/support/registry_context.h"
#include "app/core/provider/app_main_tab_status.h"
#include "app/page/home/tab_home_page.h"
#include "tests/app/page/home/home_fixture.h"

#include <optional>

// The home screen's tests: a signed-in user with the demo's three ledgers, monthly totals on the cards.
class HomePageTest : public FamilyFixture {
protected:
    void SetUp() override {
        FamilyFixture::SetUp();
        homeSignedInSetUp();
        assets.emplace(std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)}));
        tabs.emplace(std::make_shared<AppMainTabStatus>(0));
        TabHomePage::lastScrollOffset() = 0;
        state.list = demoLedgers();
        state.option = defaultChargeGlobalOption().rebuild([](ChargeGlobalOptionBuilder& b) {
            b.globalStatisticsRange() = 2;
        });
    }
    void TearDown() override {
        tabs.reset();
        assets.reset();
        SharedPreferenceUtils::set(SharedPreferenceUtils::kKeyAuthenticatePrefix + QStringLiteral("7"), false);
        LookGrabs::tearDown();
        FamilyFixture::TearDown();
    }

    // Three ledgers as the demo users keep them: a green cover with unread messages, a web cover that
    // cannot load (its placeholder shows) with a draft and a hidden income, a plain one in dollars.
    static HomeLedgerList demoLedgers() {
        auto family = homeLedger(1, QStringLiteral("家庭账本"), {QStringLiteral("Alice"), QStringLiteral("Bob")},
                                 {{"coverImage", "0xffddf6eb"}, {"currency", "CNY"}});
        homeUnread(*family, 7);
        family->setLastMessage(homeMessage(ChatMessageType::text, QStringLiteral("Dinner 128"), 2, false));
        family->setStatistics(homeStatistics("1280.5", "8000"),
                              ChargeOverviewStatisticsMap({{QStringLiteral("2"), homeStatistics("1280.5", "8000")}}));
        auto trip = homeLedger(2, QStringLiteral("Trip to Kyoto"), {QStringLiteral("Alice"), QStringLiteral("Bob"), QStringLiteral("Cai")},
                               {{"coverImage", "https://127.0.0.1:1/cover.png"}, {"currency", "CNY"}});
        homeDraft(*trip, QStringLiteral("taxi 35"));
        trip->setStatistics(homeStatistics("460", "0"),
                            ChargeOverviewStatisticsMap({{QStringLiteral("2"), homeStatistics("460", "0")}}));
        trip->setHideStatisticsIncome(true);
        auto work = homeLedger(3, QStringLiteral("Studio"), {QStringLiteral("Alice")}, {{"currency", "USD"}});
        work->setLastMessage(homeMessage(ChatMessageType::text, QStringLiteral("invoice sent"), 1, true, ChatSendStatus::error));
        work->setStatisticsMap(ChargeOverviewStatisticsMap({{QStringLiteral("2"), homeStatistics("99.9", "1500")}}));
        return {family, trip, work};
    }

    FakeHomeState state;
    std::optional<ScopedService<AssetsRoot>> assets;
    std::optional<ScopedService<AppMainTabStatus>> tabs;
};
