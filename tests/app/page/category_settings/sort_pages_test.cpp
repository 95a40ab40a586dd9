/*
 * Drives the category and ledger sort pages against the loopback server and checks the ids a page
 * lists, the bodies its save button sends and the toasts it raises. The fixture has already loaded
 * Alice's ledger, so expected orders come from the loaded data rather than from written-out ids. A
 * move made on the page's list is repeated on a plain vector with std::rotate, and both must agree
 * on the page and in the request. Page work runs unawaited, so settle() stands between a click and
 * the checks on its effects.
 */
#include "app/page/category_settings/category_access.h"
#include "app/page/category_settings/category_sort_page.h"
#include "app/page/sort_list/sort_list_page.h"
#include "common/ui/reorderable_list/reorderable_list.h"
#include "app/generated/l10n.h"
#include "tests/app/page/category_settings/category_world.h"

#include <QAbstractButton>

namespace {

using Json = nlohmann::ordered_json;

using category_test::CategoryWorld;

std::vector<qint64> idsOf(const QList<ChargeResponseCategoryItem>& items) {
    std::vector<qint64> ids;
    for (const auto& item : items) {
        // An item without an id becomes 0 rather than being skipped, so the result keeps the
        // length and positions of the input.
        ids.push_back(item.categoryId().value_or(0));
    }
    return ids;
}

std::vector<qint64> jsonIds(const Json& body, const char* field) {
    std::vector<qint64> ids;
    // at() throws when the field is missing, so a body of the wrong shape fails the test instead
    // of passing as an empty order.
    for (const Json& id : body.at(field)) {
        ids.push_back(id.get<qint64>());
    }
    return ids;
}

std::vector<qint64> toStd(const QList<qint64>& ids) {
    return {ids.begin(), ids.end()};
}

class SortPagesTest : public CategoryWorld {};

TEST_F(SortPagesTest, EachLevelListsItsOwnCategories) {
    const ChargeCategoryInfo split = info();
    ASSERT_GE(split.incomeList.size(), 2);
    ASSERT_GE(split.expenseList.size(), 2);
    struct Case {
        CategorySortPage::Args args;
        std::vector<qint64> expected;
    };
    // Needs the size check above, and stays valid because split is a const local that outlives the
    // cases.
    const auto& second = split.expenseList.at(1);
    // The parent name decides the level: empty means the top level whatever the index (5 in the
    // second case), while an unknown name with index 99 gives an empty list.
    const Case cases[] = {
        {{world.home, ChargeKind::income, {}, 0}, idsOf(split.incomeList)},
        {{world.home, ChargeKind::expense, {}, 5}, idsOf(split.expenseList)},  // no parent: the index is not read
        {{world.home, ChargeKind::expense, second.categoryName().value_or(QString()), 1},
         idsOf(second.children() ? QList<ChargeResponseCategoryItem>(second.children()->begin(), second.children()->end())
                               : QList<ChargeResponseCategoryItem>{})},
        {{world.home, ChargeKind::expense, QStringLiteral("nowhere"), 99}, {}},
    };
    for (const Case& c : cases) {
        CategorySortPage page(services(), c.args, nullptr);
        // The constructor only starts the loading; ids read before this wait could still be empty.
        settle();
        EXPECT_EQ(toStd(page.categoryIds()), c.expected) << c.args.parentName.toStdString() << " " << c.args.parentIndex;
    }
}

TEST_F(SortPagesTest, SavingSendsTheMovedLevelOnlyAndReportsOnce) {
    const ChargeCategoryInfo split = info();
    CategorySortPage page(services(), {world.home, ChargeKind::income, {}, 0}, nullptr);
    settle();
    std::vector<qint64> expected = idsOf(split.incomeList);
    ASSERT_GE(expected.size(), 2U);
    // The target is a gap, not a row: with three rows, 0 to 3 turns a, b, c into b, c, a, as the
    // rotate below does.
    page.list()->moveRow(0, page.list()->count());  // the first to the end
    std::rotate(expected.begin(), expected.begin() + 1, expected.end());
    EXPECT_EQ(toStd(page.categoryIds()), expected);

    // Recording starts once the page is open, so the texts below belong to the save alone.
    ScopedRecordingToast toasts;
    page.saveButton()->click();
    settle();
    const auto bodies = sent("/accounting/category/sort");
    ASSERT_EQ(bodies.size(), 1U);
    EXPECT_EQ(jsonIds(bodies[0], "categoryIds"), expected);
    EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("大类排序成功")});
    // The reload after the change brings the new order into the room.
    EXPECT_EQ(idsOf(info().incomeList), expected);
}

TEST_F(SortPagesTest, AnEmptyLevelSendsNothingAndClaimsNoSuccess) {
    CategorySortPage page(services(), {world.home, ChargeKind::expense, QStringLiteral("nowhere"), 99}, nullptr);
    settle();
    ScopedRecordingToast toasts;
    page.saveButton()->click();
    settle();
    EXPECT_TRUE(sent("/accounting/category/sort").empty());
    EXPECT_TRUE(toasts->texts().empty());
}

TEST_F(SortPagesTest, AMemberOfALedgerThatForbidsSettingsIsRefusedOnOpening) {
    // The ledger is changed before Bob's families are loaded, because the permission check below
    // reads the client's loaded copy.
    world.server.edit([&](qbtest::ServerState& s) { s.ledger(world.home)->forbidMemberSetting = 1; });
    // Bob's view of the ledger: a member, not a manager.
    client->signIn(world.bob, world.bobToken);
    // Replaces the controller the fixture built for Alice. services() hands out a raw pointer to
    // the current one, so it is called only after this.
    useFamilies(world.bob);
    EXPECT_TRUE(runTask(families->loadRemoteFamilies(true)));
    // Guards the premise: if Bob could still edit, the refusal checks below would say nothing
    // about the page.
    ASSERT_FALSE(canEditCategories(services().families, world.home));

    // Recording must begin before the page is built, since the refusal is raised while it opens.
    ScopedRecordingToast toasts;
    CategorySortPage page(services(), {world.home, ChargeKind::expense, {}, 0}, nullptr);
    settle();
    EXPECT_EQ(page.list()->count(), 0);
    EXPECT_EQ(toasts->texts(), std::vector<QString>{S::current()->family_manage_privilege()});
    // The refusal of an action that needs the ledger's manager is an error toast.
    ASSERT_EQ(toasts->shown.size(), 1u);
    EXPECT_EQ(toasts->shown.front().kind, ToastKind::error);
    // Saving after the refusal must stay silent on the network too, not just leave the list empty.
    page.saveButton()->click();
    settle();
    EXPECT_TRUE(sent("/accounting/category/sort").empty());
}

TEST_F(SortPagesTest, LedgerSortSendsTheDraggedOrderAndReloads) {
    // A second and a third ledger of Alice's.
    qint64 second = 0;
    qint64 third = 0;
    world.server.edit([&](qbtest::ServerState& s) {
        second = s.addLedger("旅行", "CNY", world.alice, "Alice");
        third = s.addLedger("公司", "CNY", world.alice, "Alice");
    });
    // The page's order is read right after it is built, without settling, so the new ledgers have
    // to be in the controller by now.
    EXPECT_TRUE(runTask(families->loadRemoteFamilies(true)));
    LedgerSortPage page(services().families, nullptr);
    std::vector<qint64> order = toStd(page.familyIds());
    // The fixture's own ledger plus the two added here.
    ASSERT_EQ(order.size(), 3U);
    page.list()->moveRow(order.size() - 1, 0);  // the last to the top
    // Rotating through reverse iterators brings the last element to the front: a, b, c becomes c,
    // a, b.
    std::rotate(order.rbegin(), order.rbegin() + 1, order.rend());
    EXPECT_EQ(toStd(page.familyIds()), order);

    ScopedRecordingToast toasts;
    page.saveButton()->click();
    settle();
    const auto bodies = sent("/family/sort");
    ASSERT_EQ(bodies.size(), 1U);
    EXPECT_EQ(jsonIds(bodies[0], "familyIds"), order);
    EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("账本排序成功")});
    (void)second;
    (void)third;
}

// The order is saved; the list reloaded after it is refused: both are told, the success first.
TEST_F(SortPagesTest, ARefusedReloadAfterTheSortIsToldAfterItsSuccess) {
    world.server.edit([&](qbtest::ServerState& s) { s.addLedger("旅行", "CNY", world.alice, "Alice"); });
    EXPECT_TRUE(runTask(families->loadRemoteFamilies(true)));
    LedgerSortPage page(services().families, nullptr);
    page.list()->moveRow(1, 0);
    // Set up only after the load above, which has to succeed; the failure is then met by the
    // reload that follows the save.
    world.server.failWithEnvelope("/family/myfamily", 40001, "busy", 1);
    ScopedRecordingToast toasts;
    page.saveButton()->click();
    // The second toast depends on another round trip, so this waits for it for up to ten seconds;
    // the settle after it gives an unwanted third toast time to show.
    EXPECT_TRUE(QTest::qWaitFor([&] { return toasts->texts().size() >= 2; }, 10000));
    settle();
    EXPECT_EQ(sent("/family/sort").size(), 1U);
    const std::vector<QString> shown = toasts->texts();
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(shown[0], QStringLiteral("账本排序成功"));
    EXPECT_TRUE(shown[1].contains(QStringLiteral("busy"))) << shown[1].toStdString();
}

}  // namespace
