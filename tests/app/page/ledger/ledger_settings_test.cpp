// A ledger's settings hub and its edits against the loopback server: who sees which row, and what
// each edit sends.

#include "tests/support/registry_context.h"
#include "app/core/network_api/charge/charge_overview_response_statistics.h"
#include "app/page/ledger/pickers/currency_exchange_rates_page.h"
#include "app/page/ledger/settings/chatroom_settings_page.h"
#include "common/ui/router/page_route.h"
#include "common/ui/social_share/share_task_type_dialog.h"
#include "tests/app/page/ledger/ledger_world.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/utils/runtime/loading_indicator.h"
#include "tests/support/look_grabs.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeZone>

namespace ledger_test {
namespace {

class LedgerSettingsTest : public LedgerWorld {
protected:
    // Alice (the manager of "我们家") or Bob (a member) on the settings page of `familyId`.
    ChatroomSettingsPage* openSettings(qint64 familyId) {
        if (!window) {
            openWindow();
        }
        window->stack()->popUntilFirst();
        flushEvents();
        open(QStringLiteral("/chatroom/settings"), {{QStringLiteral("familyId"), QString::number(familyId)}});
        auto* page = shown<ChatroomSettingsPage>();
        EXPECT_NE(page, nullptr);
        settle([] { return true; });
        return page;
    }
    std::shared_ptr<ChatRoom> home() const { return families->roomDirectory().find(world.home); }
    // The cached detail of the home ledger with every member of `userId` made `flag`.
    void setCachedFlag(qint64 userId, qint64 flag) {
        const FamilyResponseDetail detail = *home()->familyDetail();
        std::vector<FamilyResponseMember> changed;
        for (const FamilyResponseMember& member : detail.members()) {
            changed.push_back(member.userId() == userId
                            ? member.rebuild([flag](FamilyResponseMemberBuilder& b) { b.manageFlag() = flag; })
                            : member);
        }
        home()->setFamilyDetail(detail.rebuild([&](FamilyResponseDetailBuilder& b) { b.members() = ImmutableList<FamilyResponseMember>(changed); }));
    }
    static bool has(QWidget* page, const char* name) {
        return page->findChild<QWidget*>(QString::fromLatin1(name)) != nullptr;
    }
    static bool usable(QWidget* page, const char* name) {
        QWidget* row = page->findChild<QWidget*>(QString::fromLatin1(name));
        return row != nullptr && row->property("usable").toBool();
    }
};

TEST_F(LedgerSettingsTest, RowsFollowTheRoleOfTheUser) {
    signIn(world.alice, world.aliceToken);
    const FamilyResponseDetail base = *home()->familyDetail();
    const auto with = [&base](qint64 creatorInvite, qint64 forbidSetting) {
        return base.rebuild([&](FamilyResponseDetailBuilder& b) {
            b.creatorInvite() = creatorInvite;
            b.forbidMemberSetting() = forbidSetting;
        });
    };
    // Columns: add tile, remove tile, cover, categories, arrows on the ledger rows, permissions,
    // transfer, delete, exit, nickname usable.
    struct Row {
        const char* who;
        std::optional<FamilyResponseDetail> detail;
        qint64 userId;
        const char* shown;
    } rows[] = {
        {"manager", base, world.alice, "1111111101"},
        {"manager, everything restricted", with(1, 1), world.alice, "1111111101"},
        {"member, invitations open", base, world.bob, "1001000011"},
        {"member, only managers invite", with(1, 0), world.bob, "0001000011"},
        {"member, categories forbidden", with(0, 1), world.bob, "1000000011"},
        {"user without a member", base, world.carol, "1001000010"},
        {"unknown ledger", std::nullopt, world.alice, "0000000000"},
    };
    for (const Row& row : rows) {
        const LedgerSettingsRoles roles = LedgerSettingsRoles::of(row.detail, row.userId);
        const bool got[] = {roles.addTile(),          roles.removeTile(),        roles.coverRow(),
                            roles.categoriesRow(),    roles.ledgerRowsUsable(),  roles.permissionSection(),
                            roles.transferButton(),   roles.deleteButton(),      roles.exitButton(),
                            roles.nicknameUsable()};
        std::string text;
        for (const bool bit : got) {
            text += bit ? '1' : '0';
        }
        EXPECT_EQ(text, row.shown) << row.who;
    }
}

TEST_F(LedgerSettingsTest, TheManagerSeesEveryRowAndAMemberOnlyWhatTheyMayUse) {
    signIn(world.alice, world.aliceToken);
    ChatroomSettingsPage* page = openSettings(world.home);
    // Three active members; the title counts them.
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("appBarTitle"))->text(), QStringLiteral("账本信息(3)"));
    for (const char* name : {"settingsCover", "settingsCategories", "settingsAddMember", "settingsRemoveMember",
                             "settingsOnlyManagersInviteSwitch", "settingsTransfer", "settingsDelete"}) {
        EXPECT_TRUE(has(page, name)) << name;
    }
    EXPECT_FALSE(has(page, "settingsExit"));
    EXPECT_TRUE(usable(page, "settingsName"));
    EXPECT_TRUE(usable(page, "settingsNickname"));
    // No range stored: month.
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("settingsRangeValue"))->text(), QStringLiteral("月"));

    signIn(world.bob, world.bobToken);
    page = openSettings(world.home);
    for (const char* name : {"settingsCover", "settingsRemoveMember", "settingsOnlyManagersInviteSwitch",
                             "settingsTransfer", "settingsDelete"}) {
        EXPECT_FALSE(has(page, name)) << name;
    }
    // He may invite (the add tile) but never unbinds others (no remove tile).
    EXPECT_TRUE(has(page, "settingsAddMember"));
    EXPECT_TRUE(has(page, "settingsExit"));
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("settingsExit"))->text(), QStringLiteral("退出账本"));
    EXPECT_FALSE(usable(page, "settingsName"));
    // A tap on a row without its arrow does nothing.
    forget();
    tapOn(page->findChild<QWidget*>(QStringLiteral("settingsName")));
    settle([] { return true; });
    EXPECT_TRUE(dialogs.calls().empty());
    // Edits started anyway (a stale page) are refused by the role read when they run.
    runTask(page->clickChangeAccountName());
    runTask(page->clickChangeTimeZone());
    EXPECT_TRUE(dialogs.calls().empty());
}

TEST_F(LedgerSettingsTest, RowsOpenTheirPagesWithTheLedger) {
    signIn(world.alice, world.aliceToken);
    const QString ledger = QStringLiteral("familyId=%1").arg(world.home);
    struct Row {
        const char* control;
        const char* route;
        QStringList query;
    } rows[] = {
        {"settingsCover", "/chatroom/settings/set_cover", {ledger, QStringLiteral("familyName=")}},
        {"settingsCategories", "/chatroom/settings/classification_settings", {ledger}},
        {"settingsRemoveMember", "/chatroom/settings/remove_member", {ledger}},
        {"settingsChatBackground", "/chatroom/settings/chats_background", {ledger}},
        {"settingsList_shop", "/family/text_list_editor", {ledger, QStringLiteral("field=shop")}},
        {"settingsList_project", "/family/text_list_editor", {ledger, QStringLiteral("field=project")}},
        {"settingsTransfer", "/family/transfer", {ledger}},
        {"settingsDelete", "/family/delete", {ledger}},
        {"settingsMember", "/chatroom/member_view", {QStringLiteral("memId=%1").arg(world.aliceMember)}},
    };
    for (const Row& row : rows) {
        ChatroomSettingsPage* page = openSettings(world.home);
        tapOn(page->findChild<QWidget*>(QString::fromLatin1(row.control)));
        settle([] { return true; });
        const QString shown = RouteMapBase::currentRouteText();
        EXPECT_TRUE(shown.startsWith(QString::fromLatin1(row.route) + QLatin1Char('?'))) << shown.toStdString();
        for (const QString& part : row.query) {
            EXPECT_TRUE(shown.contains(part)) << row.control << ": " << shown.toStdString();
        }
    }

    // The add tile asks how: adding a member opens the member editor.
    ChatroomSettingsPage* page = openSettings(world.home);
    dialogs.hand = [](QWidget* content) {
        const auto* sheet = qobject_cast<ShareTaskTypeDialog*>(content);
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->rows().size(), 2);
        tapOn(sheet->rows().front());
    };
    runTask(page->clickMemberAdd());
    settle([] { return true; });
    EXPECT_EQ(dialogs.contentNames.last(), QStringLiteral("clickMemberAddDialog"));
    const QString shown = RouteMapBase::currentRouteText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/chatroom/member_add?"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(ledger) && shown.contains(QStringLiteral("action=add"))) << shown.toStdString();
}

// A member's tile opens the member's view with the member's stored values beside its id.
TEST_F(LedgerSettingsTest, AMembersTileOpensItsViewWithItsValues) {
    signIn(world.alice, world.aliceToken);
    ChatroomSettingsPage* page = openSettings(world.home);
    EXPECT_EQ(page->familyMemberCount(), 3);
    EXPECT_EQ(page->myManageFlag(), FamilyManageFlag::manager);
    EXPECT_TRUE(page->isAdminUser() && page->iCanInviteOrEdit());
    EXPECT_EQ(page->findIndex(world.alice),
              FamilyResponseDetailExtenstion::indexOfMemberId(*page->currentFamily(), world.aliceMember));
    EXPECT_EQ(page->findIndex(987654), -1);
    const FamilyResponseMember bob = *FamilyResponseDetailExtenstion::findMember(*page->currentFamily(), world.bobMember);
    page->memberClicked(bob);
    settle([] { return RouteMapBase::currentRouteText().startsWith(QStringLiteral("/chatroom/member_view")); });
    EXPECT_EQ(RouteMapBase::currentRouteText(), QStringLiteral("/chatroom/member_view?memId=%1").arg(world.bobMember));
    const QVariantMap arguments = window->stack()->currentPage()->arguments().toMap();
    EXPECT_EQ(arguments.value(QStringLiteral("familyId")).toLongLong(), world.home);
    EXPECT_EQ(arguments.value(QStringLiteral("name")).toString(), bob.name().value_or(QString()));
}

// The range waits under the loading overlay; the currency and the zone are compared with the ledger
// as it is when the picker closes, not as it was when it opened.
TEST_F(LedgerSettingsTest, EditsWaitUnderTheOverlayAndCompareWithTheLedgerNow) {
    struct CountingLoading : LoadingIndicator {
        void showLoading() override { ++shown; }
        void hideLoading() override {}
        int shown = 0;
    };
    const auto loading = std::make_shared<CountingLoading>();
    const ScopedService<LoadingIndicator> loadingScope(loading);
    signIn(world.alice, world.aliceToken);
    forget();
    // Every fetch of the detail ends with this signal; the page's own load and the save's refresh
    // are not waited for by anyone, so the test waits for them before it changes the ledger.
    QSignalSpy detailFetched(families.get(), &FamilyController::familiesChanged);
    const auto fetchesDone = [&] {
        settle([&] { return detailFetched.count() >= static_cast<int>(requests("/family/detail").size()); });
    };
    ChatroomSettingsPage* page = openSettings(world.home);

    dialogs.answerIconTextSelect(3);
    runTask(page->changeStatisticsRange());
    EXPECT_EQ(lastBody("/family/update")["statisticsRangeType"], 0);
    EXPECT_EQ(loading->shown, 1);
    fetchesDone();

    // The ledger changes while the picker is open (another device saved +09:00); picking +08:00,
    // where it was, is a change now and is sent.
    const auto changeCached = [this](const std::function<void(FamilyResponseDetailBuilder&)>& change) {
        home()->setFamilyDetail(home()->familyDetail()->rebuild(change));
    };
    ASSERT_EQ(home()->timeZone(), 480);
    forget();
    detailFetched.clear();
    dialogs.hand = [&](QWidget* content) {
        changeCached([](FamilyResponseDetailBuilder& b) { b.timeZone() = 540; });
        pickZone(content, QStringLiteral("+08:00"));
    };
    runTask(page->clickChangeTimeZone());
    EXPECT_EQ(lastBody("/family/update")["timeZone"], 480);
    fetchesDone();

    // The same for the currency: CNY when it opened, USD by the time CNY is picked.
    forget();
    detailFetched.clear();
    dialogs.hand = [&](QWidget* content) {
        auto* picker = qobject_cast<CurrencyExchangeRatesPage*>(content);
        ASSERT_NE(picker, nullptr);
        changeCached([](FamilyResponseDetailBuilder& b) { b.currency() = QStringLiteral("USD"); });
        tapOn(picker->favouriteRows().front());
    };
    runTask(page->clickChangeCurrency());
    EXPECT_EQ(lastBody("/family/update")["currency"], "CNY");
    dialogs.hand = {};
}

TEST_F(LedgerSettingsTest, AnUnknownLedgerGivesAnEmptyPageAndAToast) {
    signIn(world.alice, world.aliceToken);
    ChatroomSettingsPage* page = openSettings(424242);
    EXPECT_TRUE(toasted(QStringLiteral("未找到的帐本或成员")));
    EXPECT_FALSE(has(page, "settingsName"));
    EXPECT_FALSE(has(page, "settingsExit"));
    EXPECT_TRUE(requests("/family/detail").empty());
    runTask(page->clickChangeAccountName());
    runTask(page->leaveFamily());
    EXPECT_TRUE(dialogs.calls().empty());
}

// The page refreshes the ledger's detail as it opens; a refused refresh is told, the page stays
// with the ledger as it was.
TEST_F(LedgerSettingsTest, ARefusedDetailRefreshIsToldAndThePageStays) {
    signIn(world.alice, world.aliceToken);
    world.server.failWithEnvelope("/family/detail", 40005, "稍后再试", 1);
    forget();
    ChatroomSettingsPage* page = openSettings(world.home);
    settle([&] { return !toasts().empty(); });
    ASSERT_EQ(requests("/family/detail").size(), 1u);
    const std::vector<QString> shown = toasts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown.front().contains(QStringLiteral("稍后再试"))) << shown.front().toStdString();
    EXPECT_TRUE(has(page, "settingsName"));
}

// The name the user gave stays on the page when the refresh after the rename fails, whatever
// rebuilds the page later.
TEST_F(LedgerSettingsTest, ARenameStaysShownWhenTheRefreshAfterItFails) {
    signIn(world.alice, world.aliceToken);
    ChatroomSettingsPage* page = openSettings(world.home);
    const qsizetype detailsBefore = qsizetype(requests("/family/detail").size());
    // Every refresh after the rename is refused (the page's and the controller's).
    world.server.failWithEnvelope("/family/detail", 40005, "稍后再试", 10);
    dialogs.answerEditor(ScriptedDialogs::Kind::editorPage, QStringLiteral("新家"));
    runTask(page->clickChangeAccountName());
    ASSERT_EQ(lastBody("/family/update")["familyName"], "新家");
    settle([&] { return qsizetype(requests("/family/detail").size()) > detailsBefore; });
    families->notifyListeners();
    flushEvents();
    EXPECT_EQ(page->ledgerName(), QStringLiteral("新家"));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("settingsNameValue"))->text(), QStringLiteral("新家"));
}

TEST_F(LedgerSettingsTest, ZoneBadgeAndHiddenTotalsFollowTheLedgerAndTheDevice) {
    signIn(world.alice, world.aliceToken);
    ASSERT_EQ(home()->timeZone(), 480);
    ChatroomSettingsPage* page = openSettings(world.home);
    // A ledger at +08:00 seen from +01:00: the alert colour and the badge naming both offsets.
    EXPECT_TRUE(has(page, "settingsZoneDifferent"));
    forget();
    tapOn(page->findChild<QWidget*>(QStringLiteral("settingsZoneBadge")));
    ASSERT_EQ(world.toasts->shown.size(), 1u);
    EXPECT_TRUE(world.toasts->shown.front().text.contains(QStringLiteral("UTC+08:00")));
    EXPECT_TRUE(world.toasts->shown.front().text.contains(QStringLiteral("UTC+01:00")));
    EXPECT_EQ(world.toasts->shown.front().milliseconds, 5000);

    // The same ledger on a device at +08:00: plain, no badge.
    clock.setNow(QDateTime(QDate(2024, 3, 1), QTime(12, 0), QTimeZone(480 * 60)));
    page = openSettings(world.home);
    EXPECT_TRUE(has(page, "settingsZone"));
    EXPECT_FALSE(has(page, "settingsZoneBadge"));

    // Each toggle writes the negation of the stored flag; the room announces it and every view of
    // the ledgers is asked to rebuild.
    QSignalSpy notified(home().get(), &ChatRoom::viewSettingsChanged);
    QSignalSpy listNotices(families.get(), &FamilyController::familiesChanged);
    const bool before = home()->hideStatisticsExpense();
    page->toggleHideExpense();
    EXPECT_EQ(home()->hideStatisticsExpense(), !before);
    page->toggleHideExpense();
    EXPECT_EQ(home()->hideStatisticsExpense(), before);
    EXPECT_EQ(notified.size(), 2);
    EXPECT_EQ(listNotices.size(), 2);
    EXPECT_TRUE(requests("/family/update").empty());
}

TEST_F(LedgerSettingsTest, EditsSendWhatChangedAndNothingWhenNothingDid) {
    signIn(world.alice, world.aliceToken);
    ChatroomSettingsPage* page = openSettings(world.home);
    const FamilyResponseDetail detail = *home()->familyDetail();

    // Rename, to the same name as well: each saves.
    for (const QString& name : {QStringLiteral("新家"), QStringLiteral("新家")}) {
        forget();
        dialogs.answerEditor(ScriptedDialogs::Kind::editorPage, name);
        runTask(page->clickChangeAccountName());
        const Json body = lastBody("/family/update");
        EXPECT_EQ(body["familyName"], name.toStdString());
        EXPECT_EQ(page->ledgerName(), name);
    }
    EXPECT_EQ(dialogs.callsOf(ScriptedDialogs::Kind::editorPage).back().title, QStringLiteral("修改账本名称"));

    // A permission: one option, with the ledger's current name, icon, cover and animation; no toast.
    forget();
    runTask(page->setPermission(ChatroomSettingsPage::Permission::onlyManagersInvite, true));
    Json body = lastBody("/family/update");
    EXPECT_EQ(body["creatorInvite"], 1);
    EXPECT_EQ(body["familyName"], "新家");
    EXPECT_EQ(body["familyId"], world.home);
    EXPECT_FALSE(body.contains("forbidMemberSetting"));
    EXPECT_TRUE(toasts().empty());

    // The four ranges, the ledger's month preselected; choosing it again sends nothing.
    forget();
    dialogs.answerIconTextSelect(1);
    runTask(page->changeStatisticsRange());
    ASSERT_FALSE(dialogs.calls().empty());
    EXPECT_EQ(dialogs.calls().back().title, QStringLiteral("默认记账统计周期"));
    EXPECT_EQ(dialogs.calls().back().items.size(), 4);
    EXPECT_EQ(dialogs.calls().back().selectedIndex, std::optional<int>(1));
    EXPECT_TRUE(requests("/family/update").empty());

    // The range "全部" (the fourth choice) sends 0.
    forget();
    dialogs.answerIconTextSelect(3);
    runTask(page->changeStatisticsRange());
    EXPECT_EQ(lastBody("/family/update")["statisticsRangeType"], 0);

    // The time zone: a new one is sent, the present one is not.
    forget();
    dialogs.hand = [](QWidget* content) { pickZone(content, QStringLiteral("+09:00")); };
    runTask(page->clickChangeTimeZone());
    EXPECT_EQ(lastBody("/family/update")["timeZone"], 540);
    settle([&] { return home()->timeZone() == 540; });
    forget();
    dialogs.hand = [](QWidget* content) { pickZone(content, QStringLiteral("+09:00")); };
    runTask(page->clickChangeTimeZone());
    EXPECT_TRUE(requests("/family/update").empty());

    // The currency: the present one sends nothing; nor does a ledger that holds charges, before
    // any picker opens.
    forget();
    dialogs.hand = [](QWidget* content) {
        auto* picker = qobject_cast<CurrencyExchangeRatesPage*>(content);
        ASSERT_NE(picker, nullptr);
        tapOn(picker->favouriteRows().front());
    };
    runTask(page->clickChangeCurrency());
    EXPECT_TRUE(requests("/family/update").empty());
    home()->setStatistics(ChargeOverviewResponseStatistics([](ChargeOverviewResponseStatisticsBuilder& b) {
        b.inTotalMoney() = Money::parse(std::string_view("0")).value();
        b.outTotalMoney() = Money::parse(std::string_view("0.01")).value();
    }));
    forget();
    const auto opened = dialogs.contentNames.size();
    runTask(page->clickChangeCurrency());
    EXPECT_EQ(dialogs.contentNames.size(), opened);
    EXPECT_TRUE(toasted(QStringLiteral("已经存在记账记录，不允许修改帐本货币")));
    // Totals of all time that cannot be read: the server's refusal once, that the totals did not
    // load, then the page's own words, and nothing else.
    home()->setStatistics(ChargeOverviewResponseStatistics([](ChargeOverviewResponseStatisticsBuilder& b) {
        b.inTotalMoney() = Money::parse(std::string_view("0")).value();
        b.outTotalMoney() = Money::parse(std::string_view("0")).value();
    }));
    forget();
    world.server.failWithEnvelope("/accounting/item/stats", 40007, "忙", 1);
    const std::size_t before = toasts().size();
    runTask(page->clickChangeCurrency());
    EXPECT_EQ(dialogs.contentNames.size(), opened);
    const std::vector<QString> all = toasts();
    EXPECT_EQ(std::vector<QString>(all.begin() + std::ptrdiff_t(before), all.end()),
              (std::vector<QString>{QStringLiteral("[40007]: 忙"), QStringLiteral("网络异常，请点击重新加载或检查网络"),
                                    QStringLiteral("无法获取历史记账数据，请点击重试")}));
    dialogs.hand = {};

    // My nickname: my member, its type and birthday sent back.
    forget();
    dialogs.answerEditor(ScriptedDialogs::Kind::editorPage, QStringLiteral("阿丽"));
    runTask(page->changeNickname());
    ASSERT_EQ(requests("/family/member/update").size(), 1u);
    EXPECT_EQ(page->nickname(), QStringLiteral("阿丽"));
}

TEST_F(LedgerSettingsTest, ActionsReadTheRoleAgainWhenTheyRun) {
    signIn(world.alice, world.aliceToken);
    ChatroomSettingsPage* page = openSettings(world.home);
    ASSERT_TRUE(has(page, "settingsOnlyManagersInviteSwitch"));
    // Alice stops being the manager after the page was drawn.
    setCachedFlag(world.alice, 0);
    forget();
    runTask(page->setPermission(ChatroomSettingsPage::Permission::onlyManagersInvite, true));
    runTask(page->clickChangeCurrency());
    runTask(page->changeStatisticsRange());
    EXPECT_TRUE(requests("/family/update").empty());
    EXPECT_TRUE(dialogs.calls().empty());
    page->goTransferAccountBook();
    EXPECT_TRUE(toasted(QStringLiteral("需要账本管理员才能进行操作。")));
    EXPECT_EQ(RouteMapBase::currentRouteText(),
              QStringLiteral("/chatroom/settings?familyId=%1").arg(world.home));
}

TEST_F(LedgerSettingsTest, WithoutAMemberTheNicknameRowIsInert) {
    signIn(world.alice, world.aliceToken);
    const FamilyResponseDetail detail = *home()->familyDetail();
    std::vector<FamilyResponseMember> others;
    for (const FamilyResponseMember& member : detail.members()) {
        if (member.userId() != world.alice) {
            others.push_back(member);
        }
    }
    home()->setFamilyDetail(detail.rebuild([&](FamilyResponseDetailBuilder& b) { b.members() = ImmutableList<FamilyResponseMember>(others); }));
    ChatroomSettingsPage page(registryContext().families, registryContext().chat, world.home);
    EXPECT_TRUE(toasted(QStringLiteral("no member for me ?!")));
    EXPECT_FALSE(usable(&page, "settingsNickname"));
    forget();
    runTask(page.changeNickname());
    EXPECT_TRUE(dialogs.calls().empty());
    EXPECT_TRUE(requests("/family/member/update").empty());
}

TEST_F(LedgerSettingsTest, LeavingKeepsTheQuestionOnFailureAndGoesHomeOnSuccess) {
    // Leaving reaches the stored preferences.
    LookGrabs::setUp();
    signIn(world.bob, world.bobToken);
    ChatroomSettingsPage* page = openSettings(world.home);
    const auto ask = [&] {
        auto route = std::make_shared<PageRoute>(RouteKind::dialog, QStringLiteral("custom"), QVariant(),
                                                 PageRoute::Builder(), false);
        const DialogCloser closer(std::make_shared<QPointer<PageRoute>>(route.get()));
        const bool left = runTask(page->confirmLeave(closer));
        return std::make_pair(left, route->result().isCompleted());
    };
    world.server.failWithEnvelope("/family/member/leave", 40001, "不行", 1);
    forget();
    EXPECT_EQ(ask(), std::make_pair(false, false));
    EXPECT_FALSE(toasted(QStringLiteral("退出账本成功")));
    forget();
    EXPECT_EQ(ask(), std::make_pair(true, true));
    EXPECT_TRUE(toasted(QStringLiteral("退出账本成功")));
    EXPECT_EQ(listedOnly(families->roomDirectory().find(world.home)), nullptr);
    settle([] { return RouteMapBase::currentRouteText() == QStringLiteral("/home"); });
    EXPECT_EQ(RouteMapBase::currentRouteText(), QStringLiteral("/home"));
    LookGrabs::tearDown();
}

TEST_F(LedgerSettingsTest, ANewLedgersChangesReachAMemberWhoJoinsLater) {
    // A new user's ledger, renamed and restricted by its maker on the settings page.
    signInNewUser();
    const qint64 created = runTask(families->createFamily(QStringLiteral("JPY"), QStringLiteral("Test ledger"),
                                                          QString(), 540, std::nullopt, QList<qint64>{}))
                               .value()
                               .familyId();
    EXPECT_TRUE(runTask(families->loadRemoteFamilies(true)));
    ChatroomSettingsPage* page = openSettings(created);
    ASSERT_TRUE(page->isAdminUser());
    dialogs.answerEditor(ScriptedDialogs::Kind::editorPage, QStringLiteral("Our trip"));
    runTask(page->clickChangeAccountName());
    runTask(page->setPermission(ChatroomSettingsPage::Permission::onlyManagersInvite, true));
    settle([&] { return FamilyResponseDetailExtenstion::optionOnlyCreatorInvite(*page->currentFamily()); });

    // Bob joins and sees both changes; as a member he may not invite any more.
    world.server.edit([&](qbtest::ServerState& s) { return s.addMember(created, "Bob", world.bob); });
    signIn(world.bob, world.bobToken);
    const auto room = families->roomDirectory().find(created);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->familyName(), QStringLiteral("Our trip"));
    EXPECT_TRUE(FamilyResponseDetailExtenstion::optionOnlyCreatorInvite(*room->familyDetail()));
    page = openSettings(created);
    EXPECT_FALSE(has(page, "settingsAddMember"));
    EXPECT_TRUE(has(page, "settingsExit"));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("settingsNameValue"))->text(), QStringLiteral("Our trip"));
}

// The member tiles follow the page's width: built while the page was wide, they shrink with it,
// so the page never grows past a narrow window (values, arrows and switches cut off at its side).
TEST_F(LedgerSettingsTest, MemberTilesFollowTheWidth) {
    signIn(world.alice, world.aliceToken);
    ChatroomSettingsPage* page = openSettings(world.home);
    ASSERT_NE(page, nullptr);
    // Rebuilt while wide (the ledgers changed), then narrowed.
    page->resize(1280, 780);
    Q_EMIT families->familiesChanged();
    flushEvents();
    page->resize(400, 780);
    flushEvents();
    auto* members = page->findChild<QWidget*>(QStringLiteral("settingsMembers"));
    ASSERT_NE(members, nullptr);
    EXPECT_LE(members->minimumSizeHint().width(), 400);
    EXPECT_LE(page->minimumSizeHint().width(), 400);
    // A fifth of the width less 112, at most 120.
    const auto side = [page] {
        return page->findChild<QWidget*>(QStringLiteral("settingsMember"))->findChild<UrlImage*>()->width();
    };
    EXPECT_EQ(side(), (400 - 112) / 5);
    page->resize(1280, 780);
    flushEvents();
    EXPECT_EQ(side(), 120);
}

TEST_F(LedgerSettingsTest, Pictures) {
    LookGrabs::setUp();
    for (const bool manager : {true, false}) {
        if (manager) {
            signIn(world.alice, world.aliceToken);
        } else {
            signIn(world.bob, world.bobToken);
        }
        LookGrabs::everyLook(QStringLiteral("ledger"),
                             manager ? QStringLiteral("settings_manager") : QStringLiteral("settings_member"),
                             [&](Look& look) {
                                 S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
                                 openSettings(world.home);
                                 look.grab(&window->window());
                                 look.showsTexts({S::current()->settingsName(), S::current()->accountCurrency(),
                                                  S::current()->accountTimeZone(), S::current()->settingsNickname()});
                                 if (manager) {
                                     look.showsText(S::current()->memberChargeSetting());
                                 }
                                 look.nothingClipped();
                             });
    }
    LookGrabs::tearDown();
}

}  // namespace
}  // namespace ledger_test
