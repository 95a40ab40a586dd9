// Leaving a ledger for good against the loopback server: the rights and phone checks that keep
// anything from being sent, the room closed after a deletion or a hand-over, and the room dropped
// after leaving.

#include "tests/app/core/controller/family_controller_fixture.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/started_task.h"

#include <QSignalSpy>

#include <algorithm>

using namespace api_test;

namespace {

constexpr qint64 kOtherLedger = 999;

TEST_F(FamilyControllerTest, DeletingOrHandingOverNeedsTheRightsAndAValidPhoneAndClosesTheRoom) {
    // The phone the check accepts is the one the server knows for Alice.
    const std::string alicePhone = "13800000001";
    world.server.edit([&](qbtest::ServerState& s) { s.user(world.alice)->phone = alicePhone; });
    loadList();
    const QString phone = q(alicePhone);
    const QString code = q(kSmsCode);

    // Alice is an ordinary member of the club: refused for want of the rights (the page tells it),
    // nothing sent, nothing shown here.
    EXPECT_EQ(runTask(controller->deleteOwnFamily(world.club, phone, code)).error().reason(), FamilyError::notPermitted);
    EXPECT_TRUE(ownToasts().empty());
    // A phone number of 10 digits or a ledger without a room: refused, nothing sent.
    EXPECT_EQ(runTask(controller->deleteOwnFamily(world.home, QStringLiteral("1380000000"), code)).error().reason(),
              FamilyError::invalidPhone);
    EXPECT_EQ(runTask(controller->transferOwnFamily(world.home, QStringLiteral("1380000000"), code, world.bobMember))
                  .error()
                  .reason(),
              FamilyError::invalidPhone);
    EXPECT_EQ(runTask(controller->deleteOwnFamily(kOtherLedger, phone, code)).error().reason(), FamilyError::notFound);
    EXPECT_EQ(sent("/family/delete") + sent("/family/transfer"), 0u);
    EXPECT_TRUE(closer->closed.isEmpty());

    // A refused hand-over keeps the room open; an accepted one closes it.
    EXPECT_FALSE(runTask(controller->transferOwnFamily(world.home, phone, QStringLiteral("000000"), world.bobMember)));
    EXPECT_EQ(sent("/family/transfer"), 1u);
    EXPECT_TRUE(closer->closed.isEmpty());
    EXPECT_TRUE(runTask(controller->transferOwnFamily(world.home, phone, code, world.bobMember)));
    EXPECT_EQ(closer->closed, QList<qint64>({world.home}));
}

TEST_F(FamilyControllerTest, LeavingDropsTheRoomOnlyWhenTheServerAgreed) {
    loadList();
    // The last administrator of "home" may not leave it: the room stays.
    EXPECT_FALSE(runTask(controller->unfollowFamily(world.home)).has_value());
    EXPECT_TRUE(ServiceRegistry::instance().find<ChatRoomDataManager>()->find(world.home)->listed());
    EXPECT_TRUE(runTask(controller->unfollowFamily(world.club)).has_value());
    EXPECT_FALSE(ServiceRegistry::instance().find<ChatRoomDataManager>()->find(world.club)->listed());
    EXPECT_EQ(listedOnly(controller->roomDirectory().find(world.club)), nullptr);
}

// The server's notice of the user's own leave may be read while the leave is still answered: the
// ledger then reads as gone, but that is no news to tell.
TEST_F(FamilyControllerTest, LeavingHereIsNotToldAsALedgerLost) {
    loadList();
    QSignalSpy lost(controller.get(), &FamilyController::familyLost);
    world.server.delayAnswers("/family/member/leave", std::chrono::milliseconds(300), 1);
    auto leaving = StartedTask<FamilyResult<>>::start(controller->unfollowFamily(world.club));
    world.server.failWithEnvelope("/family/detail", 40004, "familyId不正确", 1);
    EXPECT_FALSE(runTask(controller->updateFamilyDetailAsync(world.club)).has_value());
    QElapsedTimer waited;
    waited.start();
    while (!leaving.done() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(leaving.done());
    EXPECT_TRUE(leaving.value().has_value());
    EXPECT_EQ(lost.size(), 0);
}

// Alice's mark in the club, on her own member or a new one: removed by Bob as the server does it.
void leaveTestRemoveAlice(api_test::ApiWorld& world) {
    world.server.edit([&](qbtest::ServerState& s) {
        for (auto& member : s.ledger(world.club)->members) {
            member.deleted = member.deleted || member.userId == world.alice;
        }
    });
}

// Alice joins the club again under a new member, as the server makes one on a return; true when
// her list names it again.
bool leaveTestJoinAgain(api_test::ApiWorld& world, FamilyController& controller) {
    world.server.edit([&](qbtest::ServerState& s) { s.addMember(world.club, "Alice", world.alice, 0, 2); });
    return runTask(controller.loadRemoteFamilies(true)).has_value() &&
           listedOnly(controller.roomDirectory().find(world.club)) != nullptr;
}

// A leave the server refused leaves Alice a member: Bob's removal right after it is news to her.
TEST_F(FamilyControllerTest, ARemovalAfterAFailedLeaveIsTold) {
    loadList();
    QSignalSpy lost(controller.get(), &FamilyController::familyLost);
    world.server.failWithEnvelope("/family/member/leave", 40005, "稍后再试", 1);
    EXPECT_FALSE(runTask(controller->unfollowFamily(world.club)).has_value());
    leaveTestRemoveAlice(world);
    EXPECT_FALSE(runTask(controller->updateFamilyDetailAsync(world.club)).has_value());
    ASSERT_EQ(lost.size(), 1);
    EXPECT_EQ(lost.front().at(1).toString(), QStringLiteral("Club"));
}

// Alice leaves the club, joins it again and leaves again 20 s later; the server's notice of the
// second leave, read while it is still answered, 10 s later, is still no news: the first leave's
// while does not end the second's.
TEST_F(FamilyControllerTest, ASecondLeaveSoonAfterTheFirstKeepsItsOwnWhile) {
    loadList();
    QSignalSpy lost(controller.get(), &FamilyController::familyLost);
    ASSERT_TRUE(runTask(controller->unfollowFamily(world.club)));
    ASSERT_TRUE(leaveTestJoinAgain(world, *controller));
    clock.advance(20000);

    world.server.delayAnswers("/family/member/leave", std::chrono::milliseconds(300), 1);
    auto leaving = StartedTask<FamilyResult<>>::start(controller->unfollowFamily(world.club));
    clock.advance(10000);
    world.server.failWithEnvelope("/family/detail", 40004, "familyId不正确", 1);
    EXPECT_FALSE(runTask(controller->updateFamilyDetailAsync(world.club)).has_value());
    familySettle([&] { return leaving.done(); });
    ASSERT_TRUE(leaving.done());
    EXPECT_TRUE(leaving.value().has_value());
    EXPECT_EQ(lost.size(), 0);
    // Its while over, a loss is news again: joined once more and removed by Bob.
    clock.advance(30000);
    ASSERT_TRUE(leaveTestJoinAgain(world, *controller));
    leaveTestRemoveAlice(world);
    EXPECT_FALSE(runTask(controller->updateFamilyDetailAsync(world.club)).has_value());
    EXPECT_EQ(lost.size(), 1);
}

// Alice leaves the club and joins it again at once (a new member of hers); Bob removes her 10 s
// after her leave. Her own leave's while ends with her return: the removal is news, told once.
TEST_F(FamilyControllerTest, ARemovalSoonAfterLeavingAndJoiningAgainIsTold) {
    loadList();
    QSignalSpy lost(controller.get(), &FamilyController::familyLost);
    ASSERT_TRUE(runTask(controller->unfollowFamily(world.club)));
    ASSERT_TRUE(leaveTestJoinAgain(world, *controller));
    clock.advance(10000);
    leaveTestRemoveAlice(world);
    EXPECT_FALSE(runTask(controller->updateFamilyDetailAsync(world.club)).has_value());
    ASSERT_EQ(lost.size(), 1);
    EXPECT_EQ(lost.front().at(1).toString(), QStringLiteral("Club"));
    EXPECT_EQ(listedOnly(controller->roomDirectory().find(world.club)), nullptr);
}

// Alice leaves the club, by leaving or by letting go of her own member, and the server takes it, but
// the list after it does not load: the club is off her list all the same, and neither the next list
// nor the first of her next start tells her own leave as a ledger lost.
TEST_F(FamilyControllerTest, ALedgerLeftHereIsNeverToldAsLostAlsoWhenTheListAfterItFailed) {
    struct Case {
        const char* name;
        bool unbind;
        bool restart;
    };
    const Case cases[] = {
        {"left, the next list", false, false},
        {"left, the next start", false, true},
        {"own member let go of, the next list", true, false},
        {"own member let go of, the next start", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A member of the club again (the case before left it).
        world.server.edit([&](qbtest::ServerState& s) {
            const auto& members = s.ledger(world.club)->members;
            if (std::none_of(members.begin(), members.end(),
                             [&](const auto& m) { return m.userId == world.alice && !m.deleted; })) {
                s.addMember(world.club, "Alice", world.alice, 0, 2);
            }
        });
        loadList();
        ASSERT_NE(listedOnly(room(world.club)), nullptr);
        auto lost = std::make_unique<QSignalSpy>(controller.get(), &FamilyController::familyLost);
        world.server.failWithEnvelope("/family/myfamily", 50000, "busy", 1);
        const qint64 mine = room(world.club)->myMemberId();
        ASSERT_TRUE(c.unbind ? runTask(controller->familyMemberDisbind(world.club, mine))
                             : runTask(controller->unfollowFamily(world.club)));
        EXPECT_EQ(listedOnly(room(world.club)), nullptr);
        // The while after the leave in which the server's notice of it is expected is long over.
        clock.advance(120000);
        if (c.restart) {
            lost.reset();
            runTask(manager->flushCache());
            runTask(manager->doLogout());
            remake({});
            lost = std::make_unique<QSignalSpy>(controller.get(), &FamilyController::familyLost);
            EXPECT_EQ(listedOnly(room(world.club)), nullptr) << "the stored list";
        }
        ASSERT_TRUE(runTask(controller->loadRemoteFamilies(true)));
        familySettle([] { return true; });
        EXPECT_EQ(lost->size(), 0);
        EXPECT_EQ(listedOnly(room(world.club)), nullptr);
        EXPECT_NE(listedOnly(room(world.home)), nullptr);
    }
}

}  // namespace
