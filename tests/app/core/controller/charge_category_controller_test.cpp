// Category changes against the loopback server: a change the server accepts starts one forced reload
// of the ledger's tree, a refused one none; and the split of a tree for the category screens.

#include "app/core/controller/charge_category_controller.h"
#include "app/core/controller/charge_category_info.h"
#include "tests/app/core/network_api/api_call_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace api_test;

namespace {

// The family controller's part: records each reload and answers with the server's tree.
class RecordingCategoriesSource : public FamilyCategoriesSource {
public:
    // QCoro tasks start at once, so the call is recorded before the first suspension: a test sees
    // it in calls while the answer is still on its way.
    QCoro::Task<std::optional<ImmutableList<ChargeResponseCategoryItem>>> getFamilyCategories(qint64 familyId,
                                                                                             bool forced) override {
        calls.emplace_back(familyId, forced);
        // The forced flag is only recorded; the request goes out whichever value it has.
        const auto response = co_await ChargeCategoryApi().getFamilyCategories(familyId);
        ++answered;
        co_return response.data();
    }
    // The reload runs on after the change answered; a test waits for it before its server goes, or
    // its failure would toast in whichever test runs next.
    void waitForAnswers() const {
        // The reload resumes from the event loop, so the wait has to keep processing events. It
        // gives up after ten seconds without reporting it, which is why the caller checks answered
        // afterwards. With no calls recorded it returns at once.
        QElapsedTimer waited;
        waited.start();
        while (answered < calls.size() && waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    std::vector<std::pair<qint64, bool>> calls;
    std::size_t answered = 0;
};

// A name of nullopt builds a category without a name, and children keep the order of the list. In
// the split test below, a root of type 1 feeds the income lists and one of type 2 the expense
// lists.
ChargeResponseCategoryItem categoryNode(qint64 type, std::optional<QString> name,
                                        QList<ChargeResponseCategoryItem> children = {}) {
    return ChargeResponseCategoryItem([&](ChargeResponseCategoryItemBuilder& b) {
        b.type() = type;
        b.categoryName() = name;
        for (const auto& child : children) {
            b.children().add(child);
        }
    });
}

}  // namespace

TEST(ChargeCategoryControllerTest, AcceptedChangesReloadTheLedgerAndRefusedOnesDoNot) {
    // The path is kept without the /api prefix: failWithEnvelope takes it as it stands, while the
    // request log is searched with the prefix added.
    struct Row {
        std::string name;
        std::string path;
        std::function<CategoryResult<>(ChargeCategoryController&, ApiWorld&)> call;
    };
    const std::vector<Row> rows{
        {"add", "/accounting/category/add",
         [](ChargeCategoryController& c, ApiWorld& w) {
             return runTask(c.addCategory(QStringLiteral("宠物"), w.home, 0, ChargeKind::expense));
         }},
        {"add small", "/accounting/category/add",
         [](ChargeCategoryController& c, ApiWorld& w) {
             // A small category goes to the same path as a big one; what differs is the id of its
             // big category, passed last.
             return runTask(c.addCategory(QStringLiteral("猫粮"), w.home, 0, ChargeKind::expense, QStringLiteral("猫"),
                                          w.homeExpenseCategories().first));
         }},
        {"update", "/accounting/category/update",
         [](ChargeCategoryController& c, ApiWorld& w) {
             return runTask(c.updateCategory(w.homeExpenseCategories().first, QStringLiteral("吃饭"), w.home, 0));
         }},
        {"sort", "/accounting/category/sort",
         [](ChargeCategoryController& c, ApiWorld& w) {
             const auto [big, small] = w.homeExpenseCategories();
             // A structured binding has to name both halves of the pair, and this marks the second
             // as deliberately unused.
             Q_UNUSED(small);
             return runTask(c.sortCategory({big}, w.home));
         }},
        {"delete", "/accounting/category/delete",
         [](ChargeCategoryController& c, ApiWorld& w) {
             return runTask(c.deleteCategory(w.homeExpenseCategories().second, w.home));
         }},
    };
    for (const Row& row : rows) {
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(row.name + (refused ? " (refused)" : ""));
            // Each of the ten rounds, five rows accepted and refused, gets its own server, so the
            // request counts below start from zero and a refusal set in one round cannot reach the
            // next.
            ApiWorld world;
            auto source = std::make_shared<RecordingCategoriesSource>();
            ChargeCategoryController controller(source);
            if (refused) {
                world.server.failWithEnvelope(row.path, 40099, "不行");
            }
            const CategoryResult<> response = row.call(controller, world);
            EXPECT_EQ(response.has_value(), !refused);
            // Holds for both outcomes: a refused change also reaches the server exactly once, so
            // it is neither stopped beforehand nor sent again.
            EXPECT_EQ(world.server.http().requestsTo("/api" + row.path).size(), 1U);
            if (refused) {
                // The refusal comes back to the screen that asked, with its call; nothing is shown from here.
                ASSERT_FALSE(response);
                EXPECT_EQ(response.error().reason(), CategoryError::requestFailed);
                EXPECT_EQ(response.error().call()->message(), QStringLiteral("不行"));
                EXPECT_TRUE(world.toasts->shown.empty());
                EXPECT_TRUE(source->calls.empty());
                EXPECT_TRUE(world.server.http().requestsTo("/api/accounting/category/list").empty());
            } else {
                // Checked before waiting, because the reload must have been started by the time
                // the change has answered. The ASSERT also guards the index on the next line.
                ASSERT_EQ(source->calls.size(), 1U);
                EXPECT_EQ(source->calls[0], std::make_pair(world.home, true));
                source->waitForAnswers();
                // Tells a reload that was answered from a wait that ran into its time limit.
                EXPECT_EQ(source->answered, 1U);
            }
        }
    }
}

TEST(ChargeCategoryControllerTest, ReadingCallsChangeNothingAndTheReloadNeedsItsSource) {
    ApiWorld world;
    auto source = std::make_shared<RecordingCategoriesSource>();
    // With no source the reload cannot be made, and the caller gets a result without a value.
    EXPECT_FALSE(runTask(ChargeCategoryController(nullptr).loadFamilyCategories(world.home)).has_value());
    ChargeCategoryController controller(source);
    {
        // The system tree has to be read before the ledger's: the query check below looks at the
        // first request to the list path.
        EXPECT_TRUE(runTask(controller.getSystemCategories()).has_value());
        EXPECT_TRUE(runTask(controller.getAccountTemplateList()).has_value());
        EXPECT_TRUE(runTask(controller.getAllIcon()).has_value());
        EXPECT_TRUE(source->calls.empty());
        const auto tree = runTask(controller.loadFamilyCategories(world.home));
        ASSERT_TRUE(tree.has_value());
        EXPECT_FALSE(tree->isEmpty());
        // Comparing the whole vector shows that the three reads above added no call, and that
        // loading the ledger's tree asks the source once, with the forced flag set.
        EXPECT_EQ(source->calls, (std::vector<std::pair<qint64, bool>>{{world.home, true}}));
    }
    // The system tree names no ledger.
    EXPECT_EQ(world.server.http().requestsTo("/api/accounting/category/list").front().rawQuery, "");
    // A refused read answers the failed call.
    world.server.failWithEnvelope("/accounting/category/list", 40099, "不行");
    // The same read succeeded above; now the list path is set to fail, and the error has to carry
    // the call so that a screen can show its message.
    const auto refused = runTask(controller.getSystemCategories());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().reason(), CategoryError::requestFailed);
    EXPECT_TRUE(refused.error().call().has_value());

    // The choice for a new ledger starts empty and is the screens' to fill.
    EXPECT_TRUE(controller.newLedgerCategoryIds().isEmpty());
    EXPECT_TRUE(controller.newLedgerCategoryNames().isEmpty());
}

TEST(ChargeCategoryInfoTest, SplitsTheBigCategoriesByKind) {
    const auto food = categoryNode(2, QStringLiteral("餐饮"));
    const auto unnamed = categoryNode(2, std::nullopt);
    const auto salary = categoryNode(1, QStringLiteral("工资"));
    // The root's type picks the side and its children fill the lists. The third root is a second
    // one of type 2: its child salary joins neither side, so the first root of a type counts and a
    // child's own type does not.
    const ImmutableList<ChargeResponseCategoryItem> both({categoryNode(1, QStringLiteral("收入"), {salary}),
                                                          categoryNode(2, QStringLiteral("支出"), {food, unnamed}),
                                                          categoryNode(2, QStringLiteral("另一个支出"), {salary})});
    ChargeCategoryInfo info;
    ASSERT_TRUE(info.update(both));
    EXPECT_EQ(info.expenseList, (QList<ChargeResponseCategoryItem>{food, unnamed}));
    // The unnamed category gives an empty string instead of being skipped, so names and categories
    // stay in step: index 1 is the unnamed one in both lists.
    EXPECT_EQ(info.expenseNames, (QStringList{QStringLiteral("餐饮"), QString()}));
    EXPECT_EQ(info.incomeList, QList<ChargeResponseCategoryItem>{salary});
    EXPECT_EQ(info.incomeNames, QStringList{QStringLiteral("工资")});

    // Only an expense root: the income lists are emptied.
    ASSERT_TRUE(info.update(ImmutableList<ChargeResponseCategoryItem>({categoryNode(2, QStringLiteral("支出"), {food})})));
    // The earlier expense entries are replaced, not added to: the unnamed category is gone.
    EXPECT_EQ(info.expenseNames, QStringList{QStringLiteral("餐饮")});
    EXPECT_TRUE(info.incomeList.isEmpty());
    EXPECT_TRUE(info.incomeNames.isEmpty());

    // Nothing to split: false, and the lists stay.
    EXPECT_FALSE(info.update(ImmutableList<ChargeResponseCategoryItem>()));
    // A missing tree is treated like an empty one.
    EXPECT_FALSE(info.update(std::nullopt));
    // What remains is the split of the last successful update, so a caller that ignores the false
    // goes on with older lists.
    EXPECT_EQ(info.expenseList, QList<ChargeResponseCategoryItem>{food});
}
