// The family controller against the loopback server with the fake clock: the freshness windows of
// the ledger list, details and category trees, the gone-ledger path, every operation's toast and
// reload, the statistics range and currency checks, and the chat background.

#include "app/core/controller/common_controller.h"
#include "common/utils/event/event_bus.h"
#include "tests/app/core/controller/family_controller_fixture.h"
#include "common/utils/runtime/service_registry.h"

#include <QSignalSpy>

using namespace api_test;

namespace {

// ---- the ledger list ----

TEST_F(FamilyControllerTest, LedgerListIsFetchedAgainOnlyAfter361WholeMinutes) {
    // The fixture's constructor has already bound the controller to Alice, so it counts as set up
    // for her and for no other user here.
    EXPECT_TRUE(controller->isInited(world.alice));
    EXPECT_FALSE(controller->isInited(world.bob));
    // Nothing loaded yet: a load that is not forced fetches whatever the time.
    EXPECT_TRUE(runTask(controller->loadRemoteFamilies(false)));
    EXPECT_EQ(sent("/family/myfamily"), 1u);
    EXPECT_TRUE(controller->isLoaded());
    EXPECT_EQ(controller->familyCount(), 2);  // home and club; trip is only an invitation
    EXPECT_EQ(controller->lastLoadTime(), clock.now());

    // 21,659 seconds are 360 whole minutes; the started minute does not count, so the list is
    // still fresh.
    clock.advance((360 * 60 + 59) * 1000);
    EXPECT_TRUE(runTask(controller->loadRemoteFamilies(false)));
    EXPECT_EQ(sent("/family/myfamily"), 1u) << "360 minutes and 59 seconds are still fresh";
    // One second more makes 21,660 seconds, which is 361 whole minutes.
    clock.advance(1000);
    EXPECT_TRUE(runTask(controller->loadRemoteFamilies(false)));
    EXPECT_EQ(sent("/family/myfamily"), 2u) << "361 minutes are stale";

    // The load just before has restarted the window, so only the force flag can be the reason for
    // this request.
    EXPECT_TRUE(runTask(controller->loadRemoteFamilies(true)));
    EXPECT_EQ(sent("/family/myfamily"), 3u) << "a forced load always fetches";

    // Signing out forgets the load but not its time.
    const QDateTime loadedAt = controller->lastLoadTime();
    // The time of the load is kept on purpose in the check: after signing out, the loaded flag
    // alone has to bring the next fetch.
    controller->logout();
    // The write of the rooms it started goes first; this one ends after it.
    runTask(ServiceRegistry::instance().find<ChatRoomDataManager>()->flushCache());
    EXPECT_FALSE(controller->isLoaded());
    EXPECT_EQ(controller->lastLoadTime(), loadedAt);
    // The clock has not moved since the last load, so by age the list would be fresh. It is
    // fetched because nothing counts as loaded any more.
    EXPECT_TRUE(runTask(controller->loadRemoteFamilies(false)));
    EXPECT_EQ(sent("/family/myfamily"), 4u);
}

TEST_F(FamilyControllerTest, ASecondLoadWhileOneRunsReturnsAtOnceAndAFailureChangesNothing) {
    // The coroutine runs up to its first wait as soon as it is called, so the loading flag is up
    // before the test awaits anything.
    auto first = controller->loadRemoteFamilies(true);
    EXPECT_TRUE(controller->isLoading());
    // Comes back while the first load is still on its way and succeeds without a request of its
    // own; the count below stays at one.
    EXPECT_TRUE(runTask(controller->loadRemoteFamilies(true)));
    // The task is moved in because it can be awaited only by its owner. Its value is the number of
    // ledgers, home and club.
    EXPECT_EQ(runTask(std::move(first)).value(), 2);
    EXPECT_EQ(sent("/family/myfamily"), 1u);
    EXPECT_FALSE(controller->isLoading());
    EXPECT_EQ(controller->familyCount(), 2);

    world.server.failWithEnvelope("/family/myfamily", 40001, "busy");
    // Moves the time on by an hour, so a failed load that stamped its own time would show as a
    // difference from `before`.
    clock.advance(3600 * 1000);
    const QDateTime before = controller->lastLoadTime();
    const FamilyResult<int> failed = runTask(controller->loadRemoteFamilies(true));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().reason(), FamilyError::requestFailed);
    // The failure carries the server's answer along, and its text is put together as "[code]:
    // message".
    ASSERT_TRUE(failed.error().call().has_value());
    EXPECT_EQ(failed.error().call()->errorMessage(), QStringLiteral("[40001]: busy"));
    // Told by whoever asked, never here.
    EXPECT_TRUE(ownToasts().empty());
    EXPECT_EQ(controller->familyCount(), 2);
    EXPECT_EQ(controller->lastLoadTime(), before);
    // The flag has to fall after a failure too; left up, it would make later loads return at once
    // without fetching.
    EXPECT_FALSE(controller->isLoading());
}

// ---- details ----

TEST_F(FamilyControllerTest, DetailFetchesWhenForcedOrOlderThanItsWindow) {
    loadList();
    // Stored with the list at 12:00; a window of one minute is stale only from two whole minutes on.
    clock.advance(119 * 1000);
    // 119 seconds are one whole minute, which is not more than the window of 1, so the cached room
    // is given.
    EXPECT_NE(runTask(controller->updateFamilyDetailAsync(world.home, false, 1)).value(), nullptr);
    EXPECT_EQ(sent("/family/detail"), 0u);
    // 120 seconds are two whole minutes, more than the window, so this call goes to the server.
    clock.advance(1000);
    EXPECT_NE(runTask(controller->updateFamilyDetailAsync(world.home, false, 1)).value(), nullptr);
    EXPECT_EQ(sent("/family/detail"), 1u);
    // The defaults always fetch.
    EXPECT_TRUE(runTask(controller->updateFamilyDetailAsync(world.home)));
    // Fetched again although the clock stands still since the last fetch.
    EXPECT_EQ(sent("/family/detail"), 2u);
    // A ledger without a room is fetched and appended.
    const qint64 other = world.server.edit([&](qbtest::ServerState& s) { return s.addLedger("其他", "CNY", world.alice, "我"); });
    // The window of 60 minutes plays no part, since there is no cached room whose age could be
    // measured.
    const auto added = runTask(controller->updateFamilyDetailAsync(other, false, 60));
    ASSERT_TRUE(added.has_value());
    // Checked apart from the result itself: a successful result holds a pointer, and that could
    // still be null.
    ASSERT_NE(*added, nullptr);
    EXPECT_EQ((*added)->familyDetail()->familyName(), QStringLiteral("其他"));
    // Home and club from the list, and now the appended one.
    EXPECT_EQ(controller->familyCount(), 3);
}

TEST_F(FamilyControllerTest, AGoneLedgerReloadsTheListClosesItsRoomAnnouncesItAndGivesNull) {
    loadList();
    QSignalSpy notified(controller.get(), &FamilyController::familiesChanged);
    // Two signals tell of a gone ledger: this one carries its id, the next one also its name as
    // the second argument.
    QSignalSpy announced(controller.get(), &FamilyController::familyGone);
    QSignalSpy lost(controller.get(), &FamilyController::familyLost);
    // Answers the next detail request with the code for an unknown ledger, once; the list request
    // that follows is answered normally.
    world.server.failWithEnvelope("/family/detail", 40004, "familyId不正确", 1);
    const auto gone = runTask(controller->updateFamilyDetailAsync(world.club));
    // The home screen takes the window home, and tells the user by the ledger's name.
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.front().front().toLongLong(), world.club);
    ASSERT_EQ(lost.size(), 1);
    EXPECT_EQ(lost.front().at(1).toString(), QStringLiteral("Club"));
    // The gone ledger comes back as a failure with its own reason, so a caller can tell it from a
    // request that merely failed.
    ASSERT_FALSE(gone.has_value());
    EXPECT_EQ(gone.error().reason(), FamilyError::notFound);
    ASSERT_TRUE(gone.error().call().has_value());
    EXPECT_EQ(gone.error().call()->errorMessage(), QStringLiteral("[40004]: familyId不正确"));
    // The controller reloads the list by itself, once, and the call has already waited for it.
    EXPECT_EQ(sent("/family/myfamily"), 1u);
    // The fixture's closer only records ids, so this shows which room was asked to close and that
    // it happened once.
    EXPECT_EQ(closer->closed, QList<qint64>{world.club});
    // The caller tells it.
    EXPECT_TRUE(ownToasts().empty());

    // Any other failure keeps the room as it is, unannounced.
    world.server.failWithEnvelope("/family/detail", 40005, "稍后再试", 1);
    // The first half has reloaded the list and may have told the views; only what follows counts.
    notified.clear();
    const std::shared_ptr<ChatRoom> before = room(world.home);
    const auto kept = runTask(controller->updateFamilyDetailAsync(world.home));
    ASSERT_FALSE(kept.has_value());
    // Still the one announcement from the club ledger above.
    EXPECT_EQ(announced.size(), 1);
    EXPECT_EQ(kept.error().reason(), FamilyError::requestFailed);
    // The same object as before, not a rebuilt room with equal content, so views holding it stay
    // valid.
    EXPECT_EQ(room(world.home), before);
    EXPECT_EQ(sent("/family/myfamily"), 1u);
    EXPECT_EQ(closer->closed.size(), 1);
    EXPECT_EQ(notified.size(), 0);
}

// ---- category trees ----

TEST_F(FamilyControllerTest, CategoriesFetchOnceThenOnlyAfter61WholeMinutes) {
    loadList();
    QSignalSpy changed(controller.get(), &FamilyController::familyChanged);
    QList<qint64> announced;
    // The message carries the ledger's id, which shows that the right ledger was announced and how
    // often.
    EventSubscription subscription = eventBus().onMessage<XEvent::addCategory>(
        controller.get(), [&](const EventMessage<qint64>& m) { announced << m.data; });

    // Never loaded: fetched although no time has passed.
    const auto fetched = runTask(controller->getFamilyCategories(world.home));
    ASSERT_TRUE(fetched.has_value());
    const std::optional<ChargeResponseCategoryList> tree = *fetched;
    // Two layers: the outer result says whether the call worked, the inner optional whether there
    // is a tree at all.
    ASSERT_TRUE(tree.has_value());
    EXPECT_TRUE(room(world.home)->categoriesLoaded);
    EXPECT_EQ(sent("/accounting/category/list"), 1u);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_FALSE(controller->getFamilyExpendList(world.home).isEmpty());
    EXPECT_FALSE(controller->getFamilyIncomeList(world.home).isEmpty());
    // The event may still be queued when the call returns, so the loop runs until it has arrived.
    familySettle([&] { return !announced.isEmpty(); });
    EXPECT_EQ(announced, QList<qint64>{world.home});

    // 60 minutes and 59 seconds are 60 whole minutes and still fresh; the next second makes it 61.
    clock.advance(60 * 60 * 1000 + 59 * 1000);
    // The same tree is given from the cache, without a second request.
    EXPECT_EQ(runTask(controller->getFamilyCategories(world.home)).value(), tree);
    EXPECT_EQ(sent("/accounting/category/list"), 1u);
    clock.advance(1000);
    world.server.failWithEnvelope("/accounting/category/list", 40006, "忙", 1);
    // A failed fetch keeps the cached tree and restarts the window all the same.
    const auto failed = runTask(controller->getFamilyCategories(world.home));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().reason(), FamilyError::requestFailed);
    EXPECT_EQ(failed.error().call()->errorMessage(), QStringLiteral("[40006]: 忙"));
    // The failure is told to the caller, yet the tree fetched earlier can still be read.
    EXPECT_EQ(controller->cachedCategories(world.home), tree);
    EXPECT_TRUE(ownToasts().empty());
    EXPECT_EQ(sent("/accounting/category/list"), 2u);
    // Sixty minutes after the failed fetch but 121 after the successful one: no request here
    // proves that the window runs from the last attempt.
    clock.advance(60 * 60 * 1000);
    EXPECT_TRUE(runTask(controller->getFamilyCategories(world.home)));
    EXPECT_EQ(sent("/accounting/category/list"), 2u);
    // The second argument may name a room; with null the controller finds the ledger's room
    // itself. The last one forces the fetch.
    EXPECT_TRUE(runTask(controller->getFamilyCategories(world.home, nullptr, true)));
    EXPECT_EQ(sent("/accounting/category/list"), 3u);

    // A room that is not the ledger's gives none; an unknown ledger too.
    EXPECT_FALSE(runTask(controller->getFamilyCategories(world.club, room(world.home), true)).value().has_value());
    // A successful result without a tree, not a failure: `value()` can be read in both calls.
    EXPECT_FALSE(runTask(controller->getFamilyCategories(424242)).value().has_value());
}

TEST_F(FamilyControllerTest, AnEmptyCategoryListLeavesTheTreeUnloaded) {
    loadList();
    // Only the next request gets the empty list; later ones are answered from the server's own
    // state again. The path is given here with its "/api" in front.
    world.server.http().scriptOnce("/api/accounting/category/list", qbtest::Reply::ok(Json::array()));
    EXPECT_FALSE(runTask(controller->getFamilyCategories(world.club)).value().has_value());
    // An empty answer does not set the flag, which would otherwise hold back the next fetch for a
    // whole window.
    EXPECT_FALSE(room(world.club)->categoriesLoaded);
    EXPECT_TRUE(controller->getFamilyExpendList(world.club).isEmpty());
    // Never loaded, so the next call fetches again at once.
    EXPECT_TRUE(runTask(controller->getFamilyCategories(world.club)).value().has_value());
    // Both calls reached the server although the clock did not move between them.
    EXPECT_EQ(sent("/accounting/category/list"), 2u);
}

// ---- operations: toasts and reloads ----

enum class Reload { none, list, detail };

// One row of the table: which request is expected, how a screen starts the operation, and what
// must follow when it succeeds. The bool from `call` tells whether the operation succeeded.
struct OperationCase {
    const char* name;
    // Without "/api", which the fixture's helpers put in front. It is used both to refuse the
    // request and to count it.
    std::string path;
    std::function<bool(FamilyControllerTest&, ApiWorld&, FamilyController&)> call;
    QString toast;  // empty: none of the controller's own
    Reload reload;
};

// Declared ahead because the filter below reads the table, while the table itself is defined only
// after the test class.
const std::vector<OperationCase>& operationCases();

// What the recorder holds of the operations' own toasts.
std::vector<QString> ownToastsOf(const std::vector<QString>& shown) {
    std::vector<QString> own;
    // Keeps only texts that some row names as its success toast. A refusal's words, such as those
    // for code 40099, are in no row and drop out, so a refused run must end up empty.
    for (const QString& text : shown) {
        for (const OperationCase& row : operationCases()) {
            if (!row.toast.isEmpty() && row.toast == text) {
                own.push_back(text);
                // Several rows share a text: rename, cover and option all save the ledger's info.
                // Without leaving the loop, one shown toast would be counted once for each of
                // them.
                break;
            }
        }
    }
    return own;
}

// One operation per test, on a world of its own: answered, then refused. Each is started as its
// screen starts it, through ErrorReport with the screen's words for a success.
class FamilyOperationsTest : public FamilyControllerTest, public ::testing::WithParamInterface<std::size_t> {
public:
    // Hides the fixture's method of the same name and narrows its result further: first the
    // connection toast goes, then everything outside the table.
    std::vector<QString> ownToasts() const { return ownToastsOf(FamilyControllerTest::ownToasts()); }
    // Loads the list, runs the operation once and compares the requests and toasts with the row.
    // Loading also clears the recorded requests and toasts, so the counts belong to this operation
    // alone.
    void run(const OperationCase& row, bool refused) {
        SCOPED_TRACE(std::string(row.name) + (refused ? " (refused)" : ""));
        loadList();
        if (refused) {
            world.server.failWithEnvelope(row.path, 40099, "不行", 1);
        }
        // An answered operation with a detail reload is run until that refresh has told the views.
        // A refused one starts no refresh, and waiting for it would last the full ten seconds and
        // then fail.
        const bool ok = !refused && row.reload == Reload::detail
                            ? refreshing([&] { return row.call(*this, world, *controller); })
                            : row.call(*this, world, *controller);
        EXPECT_EQ(ok, !refused);
        // The request goes out exactly once in both runs: a refusal is not tried again.
        EXPECT_EQ(sent(row.path), 1u);
        const bool listReloaded = sent("/family/myfamily") > 0;
        const bool detailReloaded = sent("/family/detail") > 0;
        if (refused) {
            EXPECT_FALSE(listReloaded || detailReloaded) << "a failed call reloads nothing";
            // The text after the check is built only when the check fails, that is when the list
            // is not empty, so `front()` has an element to give.
            EXPECT_TRUE(ownToasts().empty()) << ownToasts().front().toStdString();
            return;
        }
        // Compared in both directions: a missing list reload fails the row, and so does one that
        // is not expected.
        EXPECT_EQ(listReloaded, row.reload == Reload::list);
        EXPECT_EQ(detailReloaded, row.reload == Reload::detail);
        // The controller's own toasts only: a transport hiccup of the test's client may add the HTTP
        // client's connection toast, which is not the controller's.
        if (row.toast.isEmpty()) {
            EXPECT_TRUE(ownToasts().empty()) << ownToasts().front().toStdString();
        } else {
            // Compares the whole list, so the same toast shown twice fails as well.
            EXPECT_EQ(ownToasts(), std::vector<QString>{row.toast});
        }
    }
};

const std::vector<OperationCase>& operationCases() {
    // Built on the first call and kept until the program ends, so references to its rows stay
    // valid. The success words inside the calls are looked up when a row runs, in the Chinese the
    // fixture has loaded, and have to match the literal in `toast`.
    static const std::vector<OperationCase> cases = {
        {"create", "/family/create",
         [](auto&, ApiWorld&, FamilyController& c) {
             // The toast comes from this wrapper, which gets the operation's task and the words
             // for its success; the controller itself only answers.
             return runTask(ErrorReport::reported(
                                c.createFamily(QStringLiteral("CNY"), QStringLiteral("旅行"), QStringLiteral("我"), 480),
                                S::current()->familyCreateSuccess()))
                 .has_value();
         },
         QStringLiteral("创建账本成功！"), Reload::list},
        {"rename", "/family/update",
         [](auto&, ApiWorld& w, FamilyController& c) {
             return runTask(ErrorReport::reported(c.updateFamily(std::nullopt, std::nullopt, w.home, QStringLiteral("新家")),
                                                  S::current()->familyInfoSaved()))
                 .has_value();
         },
         QStringLiteral("保存账本信息成功"), Reload::detail},
        {"cover", "/family/update",
         [](auto&, ApiWorld& w, FamilyController& c) {
             return runTask(ErrorReport::reported(c.updateFamilyCover(std::nullopt, QStringLiteral("0xFF336699"), w.home),
                                                  S::current()->familyInfoSaved()))
                 .has_value();
         },
         QStringLiteral("保存账本信息成功"), Reload::detail},
        {"option", "/family/update",
         [](auto&, ApiWorld& w, FamilyController& c) {
             FamilyController::FamilyOptions options;
             // One option is set and the others stay unset, which is how a settings switch changes
             // a single value.
             options.timeZone = 60;
             return runTask(ErrorReport::reported(c.updateFamilyOption(w.home, options), S::current()->familyInfoSaved()))
                 .has_value();
         },
         QStringLiteral("保存账本信息成功"), Reload::detail},
        {"option without toast", "/family/update",
         [](auto&, ApiWorld& w, FamilyController& c) {
             FamilyController::FamilyOptions options;
             options.optionOnlyCreatorInvite = true;
             // No words are handed over for success, so this row differs from the one above in its
             // toast but not in its reload.
             return runTask(ErrorReport::reported(c.updateFamilyOption(w.home, options))).has_value();
         },
         QString(), Reload::detail},
        {"delete", "/family/delete",
         [](auto&, ApiWorld& w, FamilyController& c) {
             return runTask(ErrorReport::reported(c.deleteFamily(w.home, q(kAlicePhone), q(kSmsCode)),
                                                  S::current()->familyDeleteSuccess()))
                 .has_value();
         },
         QStringLiteral("删除账本成功！"), Reload::list},
        {"transfer", "/family/transfer",
         [](auto&, ApiWorld& w, FamilyController& c) {
             return runTask(ErrorReport::reported(c.transferFamily(w.home, w.bobMember, q(kAlicePhone), q(kSmsCode)),
                                                  S::current()->familyTransferSuccess()))
                 .has_value();
         },
         QStringLiteral("转让账本成功"), Reload::list},
        {"leave", "/family/member/leave",
         [](auto&, ApiWorld& w, FamilyController& c) { return runTask(c.familyMemberLeave(w.club)).has_value(); },
         QString(), Reload::list},
        {"unbind", "/family/member/disbind",
         [](auto&, ApiWorld& w, FamilyController& c) {
             // Started without the wrapper: the row expects no toast, and the result alone tells
             // how it went.
             return runTask(c.familyMemberDisbind(w.home, w.bobMember)).has_value();
         },
         QString(), Reload::list},
        {"add member", "/family/member/add",
         [](auto&, ApiWorld& w, FamilyController& c) {
             return runTask(ErrorReport::reported(c.memberAdd(w.home, QStringLiteral("奶奶"), FamilyMemberType::family,
                                                              QStringLiteral("1950-01-01")),
                                                  S::current()->addFamilyRolePrompt()))
                 .has_value();
         },
         QStringLiteral("添加记账成员成功。"), Reload::detail},
        {"change member", "/family/member/update",
         [](auto&, ApiWorld& w, FamilyController& c) {
             return runTask(ErrorReport::reported(c.memberUpdate(w.home, w.babyMember, QStringLiteral("宝贝"),
                                                                 FamilyMemberType::family, QStringLiteral("2020-02-02")),
                                                  S::current()->familyMemberUpdateSuccess()))
                 .has_value();
         },
         QStringLiteral("修改账本成员信息成功。"), Reload::detail},
        {"remove member", "/family/member/delete",
         [](auto&, ApiWorld& w, FamilyController& c) {
             return runTask(ErrorReport::reported(c.memberDelete(w.home, w.babyMember, q(kSmsCode)),
                                                  S::current()->familyMemberDeletePrompt()))
                 .has_value();
         },
         QStringLiteral("删除账本角色成功。"), Reload::detail},
        {"remove members", "/family/member/deleteMany",
         [](auto&, ApiWorld& w, FamilyController& c) {
             // Expects no reload at all, unlike the removal of a single member in the row above.
             return runTask(c.memberDeleteMany({w.babyMember})).has_value();
         },
         QString(), Reload::none},
        {"invite", "/family/member/invite",
         [](auto&, ApiWorld& w, FamilyController& c) {
             return runTask(c.memberInvite(w.aliceMember, std::nullopt, q(kCarolPhone), QStringLiteral("来")))
                 .has_value();
         },
         QString(), Reload::none},
        {"sort", "/family/sort",
         [](auto&, ApiWorld& w, FamilyController& c) { return runTask(c.familySort({w.club, w.home})).has_value(); },
         QString(), Reload::none},
    };
    return cases;
}

// The refused run comes second, on the world the first one has changed. After "delete", for
// example, home is already gone, but the scripted refusal still answers the repeated request.
TEST_P(FamilyOperationsTest, ToastsAndReloadsWhatItChangedOnlyWhenAnswered) {
    const OperationCase& row = operationCases().at(GetParam());
    run(row, false);
    forget();
    run(row, true);
}

// The parameter is an index into the table, and the range follows its size, so a new row gets its
// test without a change here.
INSTANTIATE_TEST_SUITE_P(Operations, FamilyOperationsTest, ::testing::Range<std::size_t>(0, operationCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             // Test names allow no spaces: "option without toast" becomes
                             // "option_without_toast". Two rows with the same name would clash.
                             std::string name = operationCases().at(info.param).name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST_F(FamilyControllerTest, ToastsFollowTheLanguage) {
    loadList();
    // The message locale and the catalogue are switched together; the words for a success are read
    // after this point and so come in English.
    LocaleMessages::setup(QStringLiteral("en"));
    S::load(CatalogueLocale{QStringLiteral("en"), std::nullopt, std::nullopt});
    EXPECT_TRUE(runTask(ErrorReport::reported(
                            controller->createFamily(QStringLiteral("USD"), QStringLiteral("Trip"), QStringLiteral("me"), 0),
                            S::current()->familyCreateSuccess()))
                    .has_value());
    // Waits for the detail refresh the update starts, so that it does not run on into the
    // following steps.
    EXPECT_TRUE(refreshing([&] {
        return runTask(ErrorReport::reported(
            controller->updateFamily(std::nullopt, std::nullopt, world.home, QStringLiteral("Home")),
            S::current()->familyInfoSaved()));
    }));
    EXPECT_TRUE(runTask(ErrorReport::reported(controller->memberUpdate(world.home, world.babyMember, QStringLiteral("Baby"),
                                                                       FamilyMemberType::family,
                                                                       QStringLiteral("2020-02-02")),
                                              S::current()->familyMemberUpdateSuccess())));
    // All three in the order they were shown; only the connection toast is left out of the
    // comparison.
    EXPECT_EQ(ownToasts(), (std::vector<QString>{QStringLiteral("Creat account success."), QStringLiteral("Account info saved."),
                                               QStringLiteral("Edit account member success.")}));
    // The language is shared by the whole program, so it goes back to Chinese for whatever runs
    // next.
    LocaleMessages::setup(QStringLiteral("zh"));
    S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt});
}

// The controller answers; it shows nothing itself, neither a success nor the server's refusal.
TEST_F(FamilyControllerTest, OperationsShowNothingThemselves) {
    loadList();
    forget();
    // Called directly, without the wrapper the screens use; a toast seen at the end could only
    // come from the controller.
    EXPECT_TRUE(runTask(controller->createFamily(QStringLiteral("CNY"), QStringLiteral("旅行"), QStringLiteral("我"), 480))
                    .has_value());
    world.server.failWithEnvelope("/family/member/update", 40099, "不行", 1);
    const FamilyResult<> refused = runTask(controller->memberUpdate(world.home, world.babyMember, QStringLiteral("宝贝"),
                                                                    FamilyMemberType::family, QStringLiteral("2020-02-02")));
    // A refusal is handed back as a value with its reason and the server's words, which leaves it
    // to the caller to show them.
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().reason(), FamilyError::requestFailed);
    ASSERT_TRUE(refused.error().call().has_value());
    EXPECT_EQ(refused.error().call()->errorMessage(), QStringLiteral("[40099]: 不行"));
    EXPECT_TRUE(ownToasts().empty());
}

TEST_F(FamilyControllerTest, OptionsResendTheCachedLedgerFieldsAndOnlyTheGivenOptions) {
    loadList();
    FamilyController::FamilyOptions options;
    // Set to false on purpose: a given "no" has to be sent and must not be mistaken for an option
    // left unset.
    options.optionForbidEditOthersChargeItem = false;
    EXPECT_TRUE(refreshing([&] { return runTask(controller->updateFamilyOption(world.home, options)); }));
    const auto updates = requests("/family/update");
    ASSERT_EQ(updates.size(), 1u);
    const Json body = updates.front().json();
    EXPECT_EQ(body["familyId"], world.home);
    // The test passes no name; it is taken from the cached ledger and sent along with the option.
    EXPECT_EQ(body["familyName"], "我们家");
    // The false from above travels as the number 0.
    EXPECT_EQ(body["forbidMemberEdite"], 0);
    // Options that were not given are missing from the body altogether, so the request cannot
    // overwrite them with a default.
    EXPECT_FALSE(body.contains("creatorInvite"));
    EXPECT_FALSE(body.contains("currency"));
    EXPECT_FALSE(body.contains("timeZone"));
}

TEST_F(FamilyControllerTest, LeavingTheActiveLedgerClearsIt) {
    loadList();
    ChatRoomDataManager* rooms = ServiceRegistry::instance().find<ChatRoomDataManager>();
    // Set on the room manager directly; the controller reads the active ledger from there and
    // keeps in step with it.
    rooms->setActiveFamilyId(world.club);
    EXPECT_EQ(controller->activeFamily(), room(world.club));
    EXPECT_TRUE(runTask(controller->familyMemberLeave(world.club)).has_value());
    // The id itself has to go, not only the room: a leftover id would name a ledger Alice no
    // longer belongs to.
    EXPECT_FALSE(rooms->activeFamilyId().has_value());
    EXPECT_EQ(controller->activeFamily(), nullptr);
    EXPECT_EQ(listedOnly(controller->roomDirectory().find(world.club)), nullptr);
}

// ---- statistics range and currency ----

TEST_F(FamilyControllerTest, StatisticsRangeSavesOnlyANewOne) {
    loadList();
    EXPECT_EQ(FamilyController::statisticsRanges(),
              (QList<StatisticsRangeType>{StatisticsRangeType::day, StatisticsRangeType::month,
                                          StatisticsRangeType::year, StatisticsRangeType::all}));
    // The ledger's month again: nothing is saved.
    const auto same = runTask(controller->changeStatisticsRangeType(world.home, StatisticsRangeType::month));
    // Picking the current range counts as a failure with a reason of its own, so a caller can tell
    // "nothing chosen" from a refused request.
    ASSERT_FALSE(same);
    EXPECT_EQ(same.error().reason(), FamilyError::notChosen);
    EXPECT_EQ(sent("/family/update"), 0u);

    // A new range is saved through the ledger's update, followed by a detail refresh that has to
    // end before the counts are read.
    EXPECT_TRUE(refreshing(
        [&] { return runTask(controller->changeStatisticsRangeType(world.home, StatisticsRangeType::year)); }));
    ASSERT_EQ(sent("/family/update"), 1u);
    EXPECT_EQ(requests("/family/update").front().json()["statisticsRangeType"], int(StatisticsRangeType::year));

    // From a week range, which is not offered.
    world.server.edit([&](qbtest::ServerState& s) { s.ledger(world.club)->statisticsRangeType = 5; });
    // The edit above changed only the server; this fetch brings the new range into the cached
    // room, from which the next change starts.
    EXPECT_TRUE(runTask(controller->updateFamilyDetailAsync(world.club)));
    EXPECT_TRUE(refreshing(
        [&] { return runTask(controller->changeStatisticsRangeType(world.club, StatisticsRangeType::month)); }));

    // An unknown ledger gives a failure.
    EXPECT_FALSE(runTask(controller->changeStatisticsRangeType(424242, StatisticsRangeType::day)));
}

// Builds totals from decimal text, so an amount such as "12.5" does not pass through a
// floating-point number. Both texts have to be valid amounts, because the parsed value is taken
// without a check.
ChargeOverviewResponseStatistics totals(const char* in, const char* out) {
    return ChargeOverviewResponseStatistics([&](ChargeOverviewResponseStatisticsBuilder& b) {
        b.inTotalMoney() = Money::parse(std::string_view(in)).value();
        b.outTotalMoney() = Money::parse(std::string_view(out)).value();
    });
}

TEST_F(FamilyControllerTest, CurrencyChangesOnlyWhileNothingIsBooked) {
    loadList();
    // A ledger without a room cannot be judged, and the answer is a failure.
    EXPECT_FALSE(runTask(controller->canChangeCurrencyType(424242)));

    // Booked totals in the cache answer at once.
    room(world.home)->setStatistics(totals("0", "12.5"));
    // Income of 0 and expenses of 12.5: one booked side is enough to lock the currency.
    EXPECT_EQ(runTask(controller->canChangeCurrencyType(world.home)).error().reason(), FamilyError::currencyLocked);
    // Booked money in any range already settles the question, so the server is not asked.
    EXPECT_EQ(sent("/accounting/item/stats"), 0u);
    // The settings page tells it.
    EXPECT_TRUE(ownToasts().empty());

    // Cached zeros may be one range only: the totals of all time decide.
    forget();
    room(world.home)->setStatistics(totals("0", "0"));
    // The cached zeros are not believed: the server is asked, finds nothing booked, and the change
    // is allowed.
    EXPECT_TRUE(runTask(controller->canChangeCurrencyType(world.home)));
    ASSERT_EQ(sent("/accounting/item/stats"), 1u);
    EXPECT_EQ(requests("/accounting/item/stats").front().queryValue("dateRangeType"), "0");
    EXPECT_TRUE(ownToasts().empty());

    // The server now reports an income of 3 while the cached totals were set to zero; its answer
    // has to win.
    world.server.http().scriptOnce("/api/accounting/item/stats",
                                   qbtest::Reply::ok(Json{{"inTotalMoney", 3}, {"outTotalMoney", 0}}));
    EXPECT_EQ(runTask(controller->canChangeCurrencyType(world.home)).error().reason(), FamilyError::currencyLocked);
    EXPECT_TRUE(ownToasts().empty());
}

// The API only answers; the controller hands the server's refusal up with its reason, showing
// nothing (the settings page shows the refusal once, then its own words).
TEST_F(FamilyControllerTest, AFailedStatisticsCallIsHandedUpOnce) {
    loadList();
    // Zeros in the cache make the controller ask the server, and that is the call which is to
    // fail.
    room(world.club)->setStatistics(totals("0", "0"));
    forget();
    world.server.failWithEnvelope("/accounting/item/stats", 40007, "忙", 1);
    const FamilyResult<> may = runTask(controller->canChangeCurrencyType(world.club));
    ASSERT_FALSE(may.has_value());
    // A reason other than the locked currency: the question could not be answered, which is not
    // the same as money being booked.
    EXPECT_EQ(may.error().reason(), FamilyError::statisticsUnavailable);
    ASSERT_TRUE(may.error().call().has_value());
    // The text a screen would show for this failure, taken without showing it.
    EXPECT_EQ(ErrorReport::textOf(*may.error().call()), QStringLiteral("[40007]: 忙"));
    EXPECT_TRUE(ownToasts().empty());
}

// ---- chat background ----

TEST_F(FamilyControllerTest, APickedPictureBecomesTheChatBackground) {
    loadList();
    runTask(StorageUtil::openListAsync({}));
    ScopedService<CommonController> common(std::make_shared<CommonController>());
    // The controller gets its services when it is made, so it has to be made again to know the
    // common controller. The rooms live in the manager and outlast the change, so the list need
    // not be loaded again.
    remake({.common = common.get()});
    // Made after the new controller: a spy on the old one would be watching an object that is
    // gone.
    QSignalSpy notified(controller.get(), &FamilyController::familiesChanged);
    const SelectedFile picture = pickedFile(QStringLiteral("bg.png"), pngBytes(20, 10));
    EXPECT_TRUE(runTask(controller->changeChatBackground(world.home, picture)));
    ASSERT_TRUE(room(world.home)->chatBackground().has_value());
    // The room keeps the address the server gave for the uploaded picture, not the path of the
    // local file.
    EXPECT_TRUE(room(world.home)->chatBackground()->startsWith(q(world.server.rootUrl()) + QStringLiteral("/files/")))
        << room(world.home)->chatBackground()->toStdString();
    // Uploading and storing together tell the views once.
    EXPECT_EQ(notified.size(), 1);

    // A failed upload keeps the background.
    const auto before = room(world.home)->chatBackground();
    // Refuses the next upload only.
    world.server.failWithEnvelope("/image/upload", 40010, "满了", 1);
    const ChatBackgroundResult failed =
        runTask(controller->changeChatBackground(world.home, pickedFile(QStringLiteral("bg2.png"), pngBytes(20, 10))));
    ASSERT_FALSE(failed.has_value());
    // The upload's failure comes up with its words for the screen.
    ASSERT_TRUE(failed.error().upload().has_value());
    // The words name the picked file and give the server's message, here without its code.
    EXPECT_EQ(failed.error().upload()->text(), QStringLiteral("图片bg2.png上传失败[满了]"));
    EXPECT_TRUE(ownToasts().empty());
    EXPECT_EQ(room(world.home)->chatBackground(), before);
    // Still the one notice from the successful change; a failed one does not make the views
    // redraw.
    EXPECT_EQ(notified.size(), 1);
}

TEST_F(FamilyControllerTest, AChatBackgroundForALedgerNotInTheListIsAFailure) {
    loadList();
    ScopedService<CommonController> common(std::make_shared<CommonController>());
    remake({.common = common.get()});
    QSignalSpy notified(controller.get(), &FamilyController::familiesChanged);
    // Uploaded, but there is no room to keep it in.
    const SelectedFile picture = pickedFile(QStringLiteral("bg.png"), pngBytes(20, 10));
    // The upload itself can succeed, but the result is a failure all the same, because the address
    // could not be kept for any ledger.
    EXPECT_FALSE(runTask(controller->changeChatBackground(424242, picture)));
    EXPECT_EQ(notified.size(), 0);
}

TEST_F(FamilyControllerTest, ClearingTheChatBackgroundTellsTheViews) {
    loadList();
    // Put straight into the room, before the spy exists, so the one notice counted below belongs
    // to the clearing.
    room(world.home)->setChatBackground(QStringLiteral("https://files/bg.png"));
    QSignalSpy notified(controller.get(), &FamilyController::familiesChanged);
    // Answers at once without a task to await: no upload is involved.
    EXPECT_TRUE(controller->clearChatBackground(world.home));
    EXPECT_FALSE(room(world.home)->chatBackground().has_value());
    EXPECT_EQ(notified.size(), 1);
}

TEST_F(FamilyControllerTest, TheCategoryControllersReloadGivesTheTreesRoots) {
    loadList();
    // Collects the failures of work that nobody awaits; a signal is the only way these can reach a
    // screen.
    std::vector<Failure<FamilyError>> announced;
    QObject::connect(controller.get(), &FamilyController::backgroundFailed,
                     [&](const Failure<FamilyError>& failure) { announced.push_back(failure); });
    // The fixture's unique pointer owns the controller. The empty deleter lets the registry share
    // it without destroying it a second time.
    ScopedService<FamilyCategoriesSource> source(std::shared_ptr<FamilyCategoriesSource>(controller.get(), [](auto*) {}));
    // Looked up through the registry by its interface, so the call takes the way of a caller that
    // does not know the controller's class.
    const auto roots = runTask(ServiceRegistry::instance().find<FamilyCategoriesSource>()->getFamilyCategories(world.home, true));
    ASSERT_TRUE(roots.has_value());
    // Only the top level of the tree is given, as the room holds it after the fetch.
    EXPECT_EQ(roots, room(world.home)->categories()->list());
    EXPECT_EQ(sent("/accounting/category/list"), 1u);
    EXPECT_TRUE(announced.empty());

    // Nobody awaits this reload: a failure gives the cached roots and is announced for the home screen.
    world.server.failWithEnvelope("/accounting/category/list", 40006, "忙", 1);
    // The caller gets the same roots as before and cannot see from them that the reload failed;
    // only the signal tells.
    EXPECT_EQ(runTask(ServiceRegistry::instance().find<FamilyCategoriesSource>()->getFamilyCategories(world.home, true)),
              roots);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced.front().call()->errorMessage(), QStringLiteral("[40006]: 忙"));
    EXPECT_TRUE(ownToasts().empty());
}

// A reload the controller starts after an operation that succeeded is awaited by nobody: its
// failure is announced (the home screen tells it), the operation still succeeds.
TEST_F(FamilyControllerTest, AFailedReloadAfterAnOperationIsAnnounced) {
    loadList();
    std::vector<Failure<FamilyError>> announced;
    QObject::connect(controller.get(), &FamilyController::backgroundFailed,
                     [&](const Failure<FamilyError>& failure) { announced.push_back(failure); });
    // Fails the detail request once, so the member update itself is answered and only the refresh
    // after it goes wrong.
    world.server.failWithEnvelope("/family/detail", 40005, "稍后再试", 1);
    EXPECT_TRUE(runTask(controller->memberUpdate(world.home, world.babyMember, QStringLiteral("宝贝"),
                                                 FamilyMemberType::family, QStringLiteral("2020-02-02"))));
    // The failed refresh is announced once, while the operation above still reported success.
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced.front().call()->errorMessage(), QStringLiteral("[40005]: 稍后再试"));

    // The same for the other kind of reload: unbinding a member loads the list again, and this
    // time that request fails.
    world.server.failWithEnvelope("/family/myfamily", 40001, "busy", 1);
    EXPECT_TRUE(runTask(controller->familyMemberDisbind(world.home, world.bobMember)).has_value());
    // The list keeps the first failure, so the second operation adds exactly one.
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced.back().call()->errorMessage(), QStringLiteral("[40001]: busy"));
    EXPECT_TRUE(ownToasts().empty());
}

TEST_F(FamilyControllerTest, QueriesReadTheRooms) {
    loadList();
    // Indexing follows the order of the loaded list, where home comes first.
    EXPECT_EQ((*controller)[0]->familyId(), world.home);
    EXPECT_EQ(controller->createFamilyCount(), 1);  // home; Alice is an ordinary member of club
    // Found by the member's id alone, without naming the ledger; the next lookup is held to one
    // ledger.
    EXPECT_EQ(controller->findMember(world.bobMember)->name(), QStringLiteral("Bob"));
    EXPECT_EQ(controller->findFamilyMember(world.home, world.babyMember)->name(), QStringLiteral("宝宝"));
    // An unknown ledger gives an empty result even though the member's id exists elsewhere.
    EXPECT_FALSE(controller->findFamilyMember(424242, world.babyMember).has_value());
    EXPECT_EQ(listedOnly(controller->roomDirectory().find(std::nullopt)), nullptr);
    // Loading the list makes no ledger the active one; that takes an explicit choice.
    EXPECT_EQ(controller->activeFamily(), nullptr);
}

}  // namespace
