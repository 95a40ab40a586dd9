/*
 * Follows a refresh from the server's answer to what the user sees. The first tests convert
 * answers into RefreshResult values, indicator endings and state views. The later ones build a
 * page whose init hook creates blocks, start a refresh that runs one load per block, and move a
 * fake clock until the scripted loads answer. The page combines the block results and reports them
 * through a hook that the fixture records. Order matters in these tests: a load is settled only
 * once the clock has been advanced past its delay.
 */
#include "common/utils/paged_loading/page_loading_controller.h"
#include "common/utils/paged_loading/refresh_result.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_scope.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Status, data and page are set independently, so contradictory answers can be built, such as a
// failed one that still carries items.
ApiResponse<Json> answer(bool status, std::optional<Json> data, std::optional<ApiResponsePage> page = std::nullopt) {
    return ApiResponse<Json>(status, status ? QStringLiteral("0") : QStringLiteral("500"), QString(), std::move(data),
                             nullptr, page);
}

ApiResponsePage pageOf(qint64 number, qint64 pages) {
    ApiResponsePage page;
    page.pageNum = number;
    page.pages = pages;
    return page;
}

TEST(RefreshResultTest, ServerAnswersAndOtherValues) {
    const Json items = Json::array({1, 2});
    struct Case {
        const char* what;
        // The result expected without the footer flag.
        RefreshResult plain;
        // The result expected when the load-more footer asks, where reaching the last page
        // matters.
        RefreshResult footer;
        ApiResponse<Json> value;
    };
    // The rows fix which check wins. A false status beats any data, and a page count of 0 is empty
    // even with items present. For the footer the last page is tested before emptiness, so an
    // empty list on page 3 of 3 is noMore there but empty otherwise. A number counts as data, even
    // 0.
    const std::vector<Case> cases = {
        {"status false", RefreshResult::failed, RefreshResult::failed, answer(false, items)},
        {"no data", RefreshResult::empty, RefreshResult::empty, answer(true, std::nullopt)},
        {"page count 0", RefreshResult::empty, RefreshResult::empty, answer(true, items, pageOf(1, 0))},
        {"page 3 of 3", RefreshResult::success, RefreshResult::noMore, answer(true, items, pageOf(3, 3))},
        {"page 4 of 3", RefreshResult::success, RefreshResult::noMore, answer(true, items, pageOf(4, 3))},
        {"page 2 of 3", RefreshResult::success, RefreshResult::success, answer(true, items, pageOf(2, 3))},
        {"empty list", RefreshResult::empty, RefreshResult::empty, answer(true, Json::array())},
        {"empty map", RefreshResult::empty, RefreshResult::empty, answer(true, Json::object())},
        {"last page, empty list", RefreshResult::empty, RefreshResult::noMore, answer(true, Json::array(), pageOf(3, 3))},
        {"a map", RefreshResult::success, RefreshResult::success, answer(true, Json{{"id", 1}})},
        {"a number", RefreshResult::success, RefreshResult::success, answer(true, Json(0))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toRefreshResult(c.value), c.plain) << c.what;
        EXPECT_EQ(toRefreshResult(c.value, true), c.footer) << c.what;
    }

    // Typed data counts as empty by its own emptiness.
    EXPECT_EQ(toRefreshResult(ApiResponse<QList<int>>(true, {}, {}, QList<int>())), RefreshResult::empty);
    EXPECT_EQ(toRefreshResult(ApiResponse<QList<int>>(true, {}, {}, QList<int>{7})), RefreshResult::success);
    // Emptiness is asked of lists but not of text: an empty string is still data and counts as
    // success.
    EXPECT_EQ(toRefreshResult(ApiResponse<QString>(true, {}, {}, QString())), RefreshResult::success);

    // No answer at all reads as empty, whether as a bare nullopt or an empty optional. A filled
    // optional is judged by the answer inside it.
    EXPECT_EQ(toRefreshResult(std::nullopt), RefreshResult::empty);
    EXPECT_EQ(toRefreshResult(std::optional<ApiResponse<Json>>()), RefreshResult::empty);
    EXPECT_EQ(toRefreshResult(std::optional<ApiResponse<Json>>(answer(false, items))), RefreshResult::failed);
    for (RefreshResult r : EnumNames<RefreshResult>::values()) {
        // A value that is already a RefreshResult passes through unchanged, even with the footer
        // flag set.
        EXPECT_EQ(toRefreshResult(r, true), r);
    }
    // Anything else is a success, even an empty list: only server answers are looked into.
    EXPECT_EQ(toRefreshResult(QList<int>()), RefreshResult::success);
    EXPECT_EQ(toRefreshResult(QStringLiteral("text")), RefreshResult::success);
}

TEST(RefreshResultTest, ConversionIsLogged) {
    auto logger = std::make_shared<RecordingLogger>();
    LogScope scope(true, logger);
    toRefreshResult(answer(true, Json::array({1}), pageOf(3, 3)), true);
    toRefreshResult(RefreshResult::loading);
    // Each line has the result on the left of the arrow and the value it came from on the right. A
    // plain RefreshResult is logged too, although nothing was converted.
    EXPECT_EQ(logger->texts(LogLevel::debug),
              QStringList({QStringLiteral("RefreshResult.noMore <- ApiResponse(status: true, page: 3/3, data)"),
                           QStringLiteral("RefreshResult.loading <- RefreshResult.loading")}));
}

TEST(RefreshResultTest, IndicatorEndings) {
    // Only failed, success and noMore end the indicator with a visible result; empty ends it with
    // none, just like the states before or during a load.
    const std::vector<std::pair<RefreshResult, IndicatorResult>> table = {
        {RefreshResult::unknown, IndicatorResult::none}, {RefreshResult::init, IndicatorResult::none},
        {RefreshResult::cache, IndicatorResult::none},   {RefreshResult::loading, IndicatorResult::none},
        {RefreshResult::failed, IndicatorResult::fail},  {RefreshResult::empty, IndicatorResult::none},
        {RefreshResult::success, IndicatorResult::success}, {RefreshResult::noMore, IndicatorResult::noMore},
    };
    for (const auto& [result, ending] : table) {
        EXPECT_EQ(toIndicatorResult(result), ending) << enumText(result).toStdString();
    }
    // Other values are converted first, with the same footer flag.
    EXPECT_EQ(toIndicatorResult(answer(true, Json::array({1}), pageOf(3, 3)), true), IndicatorResult::noMore);
    EXPECT_EQ(toIndicatorResult(answer(true, Json::array({1}), pageOf(3, 3))), IndicatorResult::success);
    // Two steps lead here: a missing answer is first read as empty, and empty has no ending of its
    // own.
    EXPECT_EQ(toIndicatorResult(std::nullopt), IndicatorResult::none);

    // Loaded means that some outcome is there, not that it was good: cache and failed count, init
    // and loading do not.
    EXPECT_FALSE(RefreshResultHelper::isLoaded(RefreshResult::init));
    EXPECT_FALSE(RefreshResultHelper::isLoaded(RefreshResult::loading));
    EXPECT_TRUE(RefreshResultHelper::isLoaded(RefreshResult::cache));
    EXPECT_TRUE(RefreshResultHelper::isLoaded(RefreshResult::failed));
}

TEST(BlockStateViewTest, ViewPerResult) {
    // Left at its defaults, which ask for the big views; the checks below rely on that.
    BlockStateLayout big;
    BlockStateLayout small;
    small.size = BlockStateSize::small;
    using K = BlockStateViewKind;
    struct Row {
        RefreshResult result;
        K state;
        K more;
    };
    // The two columns differ for loading, failed and empty. An empty load-more state shows
    // nothing, since the load state already has a view for it.
    const std::vector<Row> table = {
        {RefreshResult::unknown, K::unknownText, K::unknownText},
        {RefreshResult::init, K::none, K::none},
        {RefreshResult::cache, K::none, K::none},
        {RefreshResult::loading, K::loading, K::loadingMoreText},
        {RefreshResult::failed, K::failed, K::loadMoreFailed},
        {RefreshResult::empty, K::empty, K::none},
        {RefreshResult::success, K::none, K::none},
        {RefreshResult::noMore, K::none, K::none},
    };
    for (const Row& row : table) {
        const QString what = enumText(row.result);
        // The first argument selects the column: false for the load state, true for the load-more
        // state.
        EXPECT_EQ(blockStateView(false, row.result, big).kind, row.state) << what.toStdString();
        EXPECT_EQ(blockStateView(true, row.result, big).kind, row.more) << what.toStdString();
        EXPECT_TRUE(blockStateView(false, row.result, big).big);
        EXPECT_FALSE(blockStateView(false, row.result, small).big);
    }

    // An auto size asks the sizer, and is big without one or when the sizer says auto.
    BlockStateLayout sized;
    sized.size = BlockStateSize::auto_;
    EXPECT_TRUE(sized.isBig());
    sized.sizer = [] { return BlockStateSize::small; };
    EXPECT_EQ(sized.trueSize(), BlockStateSize::small);
    // The sizer is asked again on each call, so replacing it changes the answer at once.
    sized.sizer = [] { return BlockStateSize::auto_; };
    EXPECT_EQ(sized.trueSize(), BlockStateSize::big);
}

enum class TestBlock { first, second };
}  // namespace
// Stands at global scope, which is why the unnamed namespace closes before it and opens again
// after it. The names given here appear in block names such as [TestBlock.first].
QB_ENUM_NAMES(TestBlock, first, second)
namespace {

// A loader that answers after `delayMs` of the fake clock with `items`, or throws.
struct ScriptedLoad {
    int delayMs = 100;
    std::optional<QList<int>> items = QList<int>();
    // Checked after the delay, so a failure arrives at the moment an answer would have, and the
    // items are then ignored.
    bool fails = false;
};

// Holds the state that the page hooks write to, so several pages in one test add to the same
// reports and counter. The hooks capture this fixture; pages are locals of the test body and are
// gone before its members are.
class PageLoadingTest : public ::testing::Test {
protected:
    // One call of the page's completion hook. The load-more state can be absent, as it is after a
    // refresh that brought nothing.
    struct Report {
        RefreshResult refreshState;
        std::optional<RefreshResult> loadMoreState;
        std::optional<UpdateMethod> update;
    };

    // A page whose blocks `onInit` creates.
    std::unique_ptr<PageLoadingController> makePage(std::function<void(PageLoadingController&)> onInit) {
        PageLoadingController::Hooks hooks;
        // The page keeps this callback and runs it again on each init(), so whatever it captures
        // by reference has to outlive the page.
        hooks.onInitPageController = std::move(onInit);
        // Only counts the request and starts no load, which lets the retry test see that the block
        // was left alone.
        hooks.startRefresh = [this] { ++outerRefreshes; };
        hooks.onPageLoadingRemoteComplete = [this](PageLoadingController&, RefreshResult state,
                                                   std::optional<RefreshResult> more, std::optional<UpdateMethod> update) {
            reports.push_back({state, more, update});
        };
        auto page = std::make_unique<PageLoadingController>(QStringLiteral("TestPage"), std::move(hooks));
        // Runs the hook, so block pointers set by the caller's callback are valid once makePage
        // returns.
        page->init();
        return page;
    }

    // The page owns the block, and the returned pointer does not keep it alive. The script is
    // passed by pointer, so a test can change it between two refreshes.
    BlockLoadingController<int>* addBlock(PageLoadingController& page, TestBlock id, ScriptedLoad* remote,
                                          QList<int> cached = {}) {
        return page.create<int>(
            id, [cached](BlockLoadingController<int>&) { return cached; },
            [remote](BlockLoadingController<int>&, RefreshActor, bool) -> QCoro::Task<std::optional<QList<int>>> {
                // Copied before the first suspension: a running load keeps the delay and outcome
                // it started with even if the test edits the script meanwhile, and nothing in the
                // closure is read after the wait.
                const ScriptedLoad script = *remote;
                co_await Clock::delay(script.delayMs);
                if (script.fails) {
                    throw std::runtime_error("server down");
                }
                co_return script.items;
            });
    }

    FakeClock clock;
    std::vector<Report> reports;
    int outerRefreshes = 0;
};

TEST_F(PageLoadingTest, PageReportsTheBestResultOnce) {
    // The item listed here is not delivered while the script fails; it matters later in the test,
    // once the failure is lifted.
    ScriptedLoad failing{100, QList<int>{1}, true};
    ScriptedLoad loading{300, QList<int>{1, 2, 3}};
    BlockLoadingController<int>* a = nullptr;
    BlockLoadingController<int>* b = nullptr;
    auto page = makePage([&](PageLoadingController& p) {
        a = addBlock(p, TestBlock::first, &failing, {9});
        b = addBlock(p, TestBlock::second, &loading);
    });
    // One block with cached items is enough for the page to answer cache, although the second
    // block has none.
    EXPECT_EQ(page->pageLoadCached(), RefreshResult::cache);
    EXPECT_EQ(a->items(), QList<int>{9});

    int aUpdates = 0;
    QObject::connect(a, &BlockLoadingControllerBase::updated, [&] { ++aUpdates; });
    page->pageRemoteRefresh(RefreshActor::pullDown);
    // The load begins inside the call, so the loading state and its update are there before the
    // clock moves.
    EXPECT_EQ(a->loadState(), RefreshResult::loading);
    EXPECT_EQ(aUpdates, 1);
    clock.advance(100);
    EXPECT_EQ(a->loadState(), RefreshResult::failed);
    EXPECT_EQ(aUpdates, 2);
    // The failed load keeps what was there before.
    EXPECT_EQ(a->items(), QList<int>{9});
    EXPECT_EQ(a->loadMoreState(), RefreshResult::init);
    // The first block has ended, but the second needs 300 ms, and the page reports only when both
    // are done.
    EXPECT_TRUE(reports.empty());
    clock.advance(200);
    ASSERT_EQ(reports.size(), 1U);
    // The success of the second block outranks the failure of the first.
    EXPECT_EQ(reports[0].refreshState, RefreshResult::success);
    EXPECT_EQ(reports[0].loadMoreState, RefreshResult::success);
    EXPECT_EQ(reports[0].update, UpdateMethod::update);
    clock.advance(1000);
    EXPECT_EQ(reports.size(), 1U);

    // Two refreshes that overlap each report once, with their own results.
    loading.items = QList<int>();
    // The first refresh keeps its failure at 500 ms and has its empty list at 300 ms, so it
    // reports at 500 ms, with empty ranking above failed. The second starts at 250 ms with the
    // failure lifted; its loads end at 550 and 750 ms, and the item from the first block makes it
    // a success.
    failing.delayMs = 500;
    page->pageRemoteRefresh(RefreshActor::pullDown);
    clock.advance(250);
    failing.fails = false;
    page->pageRemoteRefresh(RefreshActor::f5);
    clock.advance(2000);
    ASSERT_EQ(reports.size(), 3U);
    EXPECT_EQ(reports[1].refreshState, RefreshResult::empty);
    EXPECT_EQ(reports[2].refreshState, RefreshResult::success);
}

TEST_F(PageLoadingTest, EmptySlotsCountAndAPageWithoutBlocksNeverReports) {
    ScriptedLoad remote{100, QList<int>{}};
    auto page = makePage([&](PageLoadingController& p) { addBlock(p, TestBlock::first, &remote); });
    // Adds a second slot without a block in it. The primary block is the one in the last slot, so
    // there is none now, and at() throws for the hole.
    page->setLength(2);
    EXPECT_EQ(page->primaryBlock(), nullptr);
    EXPECT_THROW(page->at(1), std::out_of_range);
    page->pageRemoteRefresh(RefreshActor::pullDown);
    clock.advance(100);
    // The slot without a block does not hold the report back.
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].refreshState, RefreshResult::empty);
    EXPECT_EQ(reports[0].loadMoreState, std::nullopt);

    auto bare = makePage([](PageLoadingController&) {});
    // With no blocks there is nothing to judge, so the result is unknown, and the remote refresh
    // below does not report even after a long wait.
    EXPECT_EQ(bare->pageLoadCached(), RefreshResult::unknown);
    bare->pageRemoteRefresh(RefreshActor::pullDown);
    clock.advance(1000);
    EXPECT_EQ(reports.size(), 1U);
}

TEST_F(PageLoadingTest, StateViewsFollowTheBlocksAndTheirPlace) {
    ScriptedLoad firstRemote{100, QList<int>{1}};
    ScriptedLoad lastRemote{100, QList<int>()};
    BlockLoadingController<int>* first = nullptr;
    BlockLoadingController<int>* last = nullptr;
    auto page = makePage([&](PageLoadingController& p) {
        first = addBlock(p, TestBlock::first, &firstRemote);
        last = addBlock(p, TestBlock::second, &lastRemote);
    });
    using K = BlockStateViewKind;
    // Reduces each view to its kind and size, so a whole list of views can be compared in one
    // line.
    const auto kinds = [](const BlockLoadingControllerBase* block) {
        std::vector<std::pair<K, bool>> out;
        for (const BlockStateView& v : block->stateViews()) {
            out.emplace_back(v.kind, v.big);
        }
        return out;
    };

    // Loading without items: the big loading view.
    page->pageRemoteRefresh(RefreshActor::pullDown);
    EXPECT_EQ(kinds(first), (std::vector<std::pair<K, bool>>{{K::loading, true}}));
    clock.advance(100);
    // The empty answer: the big empty view; the load-more state (empty) shows nothing.
    EXPECT_EQ(last->loadState(), RefreshResult::empty);
    EXPECT_EQ(kinds(last), (std::vector<std::pair<K, bool>>{{K::empty, true}}));
    // After a success the items speak for themselves and no state view is shown.
    EXPECT_TRUE(kinds(first).empty());
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].refreshState, RefreshResult::success);

    // A block with items shows only the progress line while it reloads.
    page->pageRemoteRefresh(RefreshActor::pullDown);
    EXPECT_EQ(kinds(first), (std::vector<std::pair<K, bool>>{{K::loading, false}}));
    clock.advance(100);

    // The failed view has its picture only on the page's last block.
    firstRemote.fails = true;
    lastRemote.fails = true;
    page->pageRemoteRefresh(RefreshActor::pullDown);
    clock.advance(100);
    // Only the first entry is looked at, because the view of the load state comes before that of
    // the load-more state.
    EXPECT_EQ(kinds(first).front(), std::make_pair(K::failed, false));
    EXPECT_EQ(kinds(last).front(), std::make_pair(K::failed, true));
    ASSERT_EQ(reports.size(), 3U);
    // With both blocks failed there is no better result to report.
    EXPECT_EQ(reports[2].refreshState, RefreshResult::failed);

    // The load-more state's view follows the load state's, except "no more" before anything loaded.
    last->changeMoreState(RefreshResult::noMore);
    EXPECT_EQ(kinds(last), (std::vector<std::pair<K, bool>>{{K::failed, true}}));
    // States are set directly here, without a load, to pair up load and load-more views that a
    // scripted answer would not give together.
    last->changeMoreState(RefreshResult::failed);
    EXPECT_EQ(kinds(last), (std::vector<std::pair<K, bool>>{{K::failed, true}, {K::loadMoreFailed, true}}));
    last->changeState(RefreshResult::unknown, std::nullopt);
    last->changeMoreState(RefreshResult::loading);
    EXPECT_EQ(kinds(last), (std::vector<std::pair<K, bool>>{{K::unknownText, true}, {K::loadingMoreText, true}}));
}

TEST_F(PageLoadingTest, CachedLoaderFailureAndLoadMore) {
    auto logger = std::make_shared<RecordingLogger>();
    LogScope logs(true, logger);
    ScriptedLoad remote;
    BlockLoadingController<int>* block = nullptr;
    auto page = makePage([&](PageLoadingController& p) {
        block = p.create<int>(
            TestBlock::first, [](BlockLoadingController<int>&) -> QList<int> { throw std::runtime_error("disk"); },
            [&remote](BlockLoadingController<int>&, RefreshActor, bool) -> QCoro::Task<std::optional<QList<int>>> {
                // A copy: QCoro's co_return moves from the lvalue it is given.
                std::optional<QList<int>> items = remote.items;
                // With no co_await before it, this loader finishes inside the call that starts it,
                // so the test never has to advance the clock.
                co_return items;
            });
    });
    // The name is made of the item type, the page's name and the block's id, and it starts each
    // log line checked below.
    EXPECT_EQ(block->name(), QStringLiteral("BlockLoadingController<int>.TestPage[TestBlock.first]"));
    EXPECT_EQ(page->pageLoadCached(), RefreshResult::failed);
    // The failure shows in the page's result and in the log, while the block itself stands at
    // loading with no items.
    EXPECT_EQ(block->loadState(), RefreshResult::loading);
    EXPECT_TRUE(block->items().isEmpty());
    EXPECT_TRUE(logger->texts(LogLevel::error)
                    .contains(QStringLiteral("BlockLoadingController<int>.TestPage[TestBlock.first]: disk")));

    // Drops the lines logged so far, as the check below compares the whole log and not just a part
    // of it.
    logger->lines.clear();
    bool done = false;
    RefreshResult more = RefreshResult::success;
    // Everything comes in as parameters, which the coroutine copies into its own frame. Captures
    // would live in the lambda object, which is destroyed at the end of this statement.
    [](BlockLoadingControllerBase* b, RefreshResult* out, bool* finished) -> QCoro::Task<void> {
        *out = co_await b->loadMore();
        *finished = true;
    }(block, &more, &done);
    EXPECT_TRUE(done);
    // Without a load-more callback the call ends at once with unknown, changes no state and leaves
    // one line in the log.
    EXPECT_EQ(more, RefreshResult::unknown);
    EXPECT_EQ(block->loadState(), RefreshResult::loading);
    EXPECT_EQ(logger->texts(), QStringList{QStringLiteral("BlockLoadingController<int>.TestPage[TestBlock.first]: no onLoadingMore")});

    // A remote load logs who started it and every state change.
    logger->lines.clear();
    remote.items = QList<int>{4, 5};
    page->pageRemoteRefresh(RefreshActor::f5);
    const QString name = block->name();
    // The order is the point: both states are set before the final doUpdate, so listeners see the
    // finished block and not a half-changed one. Only the first six lines are compared; others may
    // follow.
    EXPECT_EQ(logger->texts(LogLevel::debug).mid(0, 6),
              QStringList({name + QStringLiteral(": callRefresh(actor=RefreshActor.f5, showLoading=false)"),
                           name + QStringLiteral(": state = RefreshResult.loading, count = 0"),
                           name + QStringLiteral(": doUpdate"),
                           name + QStringLiteral(": moreState = RefreshResult.success, count = 2"),
                           name + QStringLiteral(": state = RefreshResult.success, count = 2"),
                           name + QStringLiteral(": doUpdate")}));
}

// Counts how often the loading overlay is shown and hidden.
class CountingIndicator : public LoadingIndicator {
public:
    void showLoading() override { ++shown; }
    void hideLoading() override { ++hidden; }
    int shown = 0;
    int hidden = 0;
};

TEST_F(PageLoadingTest, LoadingOverlayIsHiddenOnEveryPath) {
    auto indicator = std::make_shared<CountingIndicator>();
    // Registered before the refresh starts, so that the overlay calls reach this counter.
    ScopedService<LoadingIndicator> scope(indicator);
    ScriptedLoad remote{100, QList<int>{1}};
    auto page = makePage([&](PageLoadingController& p) { addBlock(p, TestBlock::first, &remote); });
    page->pageRemoteRefresh(RefreshActor::f5, true);
    EXPECT_EQ(indicator->shown, 1);
    EXPECT_EQ(indicator->hidden, 0);
    clock.advance(100);
    EXPECT_EQ(indicator->hidden, 1);

    remote.fails = true;
    page->pageRemoteRefresh(RefreshActor::f5, true);
    clock.advance(100);
    // The counts run on from the first refresh: each one shows the overlay once and hides it once,
    // also when the loader throws.
    EXPECT_EQ(indicator->shown, 2);
    EXPECT_EQ(indicator->hidden, 2);
    ASSERT_EQ(reports.size(), 2U);
    EXPECT_EQ(reports[1].refreshState, RefreshResult::failed);

    // Without the flag the overlay stays away.
    page->pageRemoteRefresh(RefreshActor::pullDown);
    clock.advance(100);
    EXPECT_EQ(indicator->shown, 2);
}

TEST_F(PageLoadingTest, ClearedPageEndsItsLoadsQuietly) {
    auto logger = std::make_shared<RecordingLogger>();
    LogScope logs(true, logger);
    ScriptedLoad remote{100, QList<int>{1, 2}};
    BlockLoadingController<int>* block = nullptr;
    auto page = makePage([&](PageLoadingController& p) { block = addBlock(p, TestBlock::first, &remote); });
    // Keeps the block alive after the page lets go of it; without this the raw pointer used in the
    // checks below could dangle.
    std::shared_ptr<BlockLoadingControllerBase> kept = block->shared_from_this();
    int updates = 0;
    QObject::connect(block, &BlockLoadingControllerBase::updated, [&] { ++updates; });
    page->pageRemoteRefresh(RefreshActor::pullDown);
    EXPECT_EQ(updates, 1);
    // The load still has its full 100 ms to run, so it wakes in a block that has already been
    // disposed.
    page->clear();
    EXPECT_EQ(page->length(), 0);
    EXPECT_TRUE(block->isDisposed());
    clock.advance(100);
    // The fields are set, nobody is told, and the page hears nothing.
    EXPECT_EQ(block->loadState(), RefreshResult::success);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(reports.size(), 0U);
    EXPECT_TRUE(logger->texts(LogLevel::error).isEmpty());

    // A page destroyed while its blocks load ends them quietly too.
    page = makePage([&](PageLoadingController& p) { addBlock(p, TestBlock::first, &remote); });
    page->pageRemoteRefresh(RefreshActor::pullDown);
    page.reset();
    // The loads wake when their page no longer exists; they must neither report nor log an error.
    clock.advance(100);
    EXPECT_EQ(reports.size(), 0U);
    EXPECT_TRUE(logger->texts(LogLevel::error).isEmpty());
}

// Whoever started a refresh hears when none of its loads runs any more, whether the page heard the
// result or not.
TEST_F(PageLoadingTest, TheEndOfARefreshIsToldHoweverItsLoadsEnded) {
    ScriptedLoad quick{100, QList<int>{1}};
    ScriptedLoad slow{300, QList<int>{2}};
    auto page = makePage([&](PageLoadingController& p) {
        addBlock(p, TestBlock::first, &quick);
        addBlock(p, TestBlock::second, &slow);
    });
    int ended = 0;
    // The last argument is called once when the refresh is over, separately from the report hook.
    page->pageRemoteRefresh(RefreshActor::f5, false, [&] { ++ended; });
    clock.advance(100);
    // The quick load is done, but the slow one runs until 300 ms.
    EXPECT_EQ(ended, 0);
    clock.advance(200);
    EXPECT_EQ(reports.size(), 1U);
    EXPECT_EQ(ended, 1);

    // Blocks made anew while the refresh runs: no report, but the end once the old loads are over.
    page->pageRemoteRefresh(RefreshActor::f5, false, [&] { ++ended; });
    // Replaces the blocks while both old loads are still running. Those end at 100 and 300 ms as
    // before, so the callback again waits for the slow one.
    page->init();
    clock.advance(100);
    EXPECT_EQ(ended, 1);
    clock.advance(200);
    EXPECT_EQ(reports.size(), 1U);
    EXPECT_EQ(ended, 2);

    // A page without blocks ends at once.
    auto bare = makePage([](PageLoadingController&) {});
    bare->pageRemoteRefresh(RefreshActor::f5, false, [&] { ++ended; });
    EXPECT_EQ(ended, 3);
}

TEST_F(PageLoadingTest, RetryRefreshesThePageOrElseTheBlock) {
    ScriptedLoad remote{100, QList<int>{1}, true};
    BlockLoadingController<int>* block = nullptr;
    auto page = makePage([&](PageLoadingController& p) { block = addBlock(p, TestBlock::first, &remote); });
    page->pageRemoteRefresh(RefreshActor::pullDown);
    clock.advance(100);
    ASSERT_EQ(block->loadState(), RefreshResult::failed);
    // This page has a startRefresh hook, so the retry goes there and the block keeps its failed
    // state.
    block->retry();
    EXPECT_EQ(outerRefreshes, 1);
    EXPECT_EQ(block->loadState(), RefreshResult::failed);

    // A page without a pull-down refresh: the block reloads alone and rebuilds.
    PageLoadingController::Hooks hooks;
    // No startRefresh hook is set, and block now points to the one created for the second page.
    hooks.onInitPageController = [&](PageLoadingController& p) { block = addBlock(p, TestBlock::first, &remote); };
    PageLoadingController bare(QStringLiteral("Bare"), hooks);
    bare.init();
    int updates = 0;
    QObject::connect(block, &BlockLoadingControllerBase::updated, [&] { ++updates; });
    remote.fails = false;
    block->retry();
    EXPECT_EQ(block->loadState(), RefreshResult::loading);
    clock.advance(100);
    EXPECT_EQ(block->loadState(), RefreshResult::success);
    // One update for the change to loading and one for the success.
    EXPECT_EQ(updates, 2);
    // Still just the failure of the first page, as the second was given no completion hook.
    EXPECT_EQ(reports.size(), 1U);
}

TEST_F(PageLoadingTest, FindAndSlots) {
    ScriptedLoad remote;
    auto page = makePage([&](PageLoadingController& p) {
        addBlock(p, TestBlock::first, &remote);
        addBlock(p, TestBlock::second, &remote);
    });
    ASSERT_NE(page->find(TestBlock::second), nullptr);
    // The primary block is the one in the last slot.
    EXPECT_EQ(page->find(TestBlock::second), page->primaryBlock());
    // The typed search also checks the item type: the same id asked for with QString finds
    // nothing.
    EXPECT_EQ(page->find<int>(TestBlock::first), &page->at(0));
    EXPECT_EQ(page->find<QString>(TestBlock::first), nullptr);
    EXPECT_EQ(page->find(7), nullptr);

    // Shrinking drops and disposes; init starts over.
    BlockLoadingControllerBase* second = page->primaryBlock();
    std::shared_ptr<BlockLoadingControllerBase> kept = second->shared_from_this();
    page->setLength(1);
    EXPECT_TRUE(second->isDisposed());
    EXPECT_EQ(page->primaryBlock(), page->find(TestBlock::first));
    // Slot 1 is in range again but holds no block, so the throw below comes from the disposed
    // block and not from the index.
    page->setLength(2);
    // A disposed block belongs to no page any more.
    EXPECT_THROW(page->assign(1, kept), std::invalid_argument);
    EXPECT_THROW(page->assign(5, nullptr), std::out_of_range);
    page->init();
    // The hook creates both blocks afresh; they replace the old slots instead of being added after
    // them.
    EXPECT_EQ(page->length(), 2);
    // The old block is still held by kept, so its address cannot be reused and differing pointers
    // do mean a new block.
    EXPECT_NE(page->primaryBlock(), second);
}

}  // namespace
