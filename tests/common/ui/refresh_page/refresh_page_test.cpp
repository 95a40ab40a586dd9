/*
 * Drives a refreshable page through opening, pulling, F5, failure and closing, and checks header,
 * list and server calls at each step. Time is a fake clock that moves when a test advances it, so
 * a load hangs in its delay until then. A test fills the server's answer, opens the page in a
 * window, advances by 0 to start the first remote load and by 100 ms to let it answer. Page and
 * fixture share that one server, which also counts calls and keeps who asked for them. Smaller
 * tests cover the write-once settings and the indicators' texts, and the last one takes pictures.
 */
#include "common/ui/refresh_page/block_view.h"
#include "common/ui/refresh_page/pull_to_refresh.h"
#include "common/ui/refresh_page/refresh_indicator.h"
#include "common/ui/refresh_page/refreshable_page_state.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/empty_view.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/ui/widget_style/widget_style.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_scope.h"
#include "common/utils/locale/kit_texts.h"
#include "tests/support/look_grabs.h"
#include "tests/support/os_scope.h"
#include "tests/support/started_task.h"

#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

enum class SampleBlock { charges };
}  // namespace
// Used at global scope, which is why the unnamed namespace is closed above and opened again below;
// names in an unnamed namespace can still be reached from the scope around it.
QB_ENUM_NAMES(SampleBlock, charges)
namespace {

struct Charge {
    QString title;
    QString amount;
};

// What the sample page's server answers: after `delayMs` of the fake clock, its charges, or a failure.
struct SampleServer {
    // Read when a request starts, so a change affects the requests made after it.
    int delayMs = 100;
    QList<Charge> charges;
    // Read after the delay, not when the request starts: flipping it while a request waits changes
    // that request's outcome.
    bool fails = false;
    int calls = 0;
    // Gets one entry for each call counted in `calls`, in the same order, so front() is the
    // opening load and back() the latest.
    std::vector<RefreshActor> actors;
};

// A page of one block of charges, with what the device kept as its cached load.
class SamplePage : public RefreshablePageState {
public:
    // Keeps the server's address without owning it, so the server must outlive the page and any
    // request still waiting in fetch().
    SamplePage(SampleServer* server, QList<Charge> cached) : RefreshablePageState(QStringLiteral("SamplePage")),
                                                             _server(server), _cached(std::move(cached)) {
        // These settings take one assignment each and must be in place before the page is set up;
        // a second assignment throws, and so does reading one that was left out.
        pageMode = RefreshPageMode::scaffoldPage;
        initMode = RefreshInitMode::pullDownRemote;
        loadingSyncMode = PageLoadingSyncMode::async;
        enablePullDownRefresh = true;
        enablePullUpLoadMore = false;
    }

    // Looks the block up on each call instead of keeping the pointer, because remakeBlocks() makes
    // the blocks anew.
    BlockLoadingController<Charge>* block() { return loadingController().find<Charge>(SampleBlock::charges); }
    // What a page does when what it shows changes underneath (a filter, another ledger): blocks anew.
    void remakeBlocks() {
        loadingController().init();
        setState();
    }

    // Static, because BlockView takes it as a plain function and it needs nothing from the page.
    // The column comes back without a parent, so the caller has to take it over; the cards and
    // labels belong to it through their layouts.
    static QWidget* chargeRows(BlockLoadingController<Charge>&, const QList<Charge>& items) {
        auto* column = new QWidget;
        auto* rows = new QVBoxLayout(column);
        rows->setContentsMargins(12, 12, 12, 4);
        rows->setSpacing(8);
        for (const Charge& charge : items) {
            auto* card = new KitPanel(PaletteColor::c_bg_white, 8);
            auto* line = new QHBoxLayout(card);
            line->setContentsMargins(14, 12, 14, 12);
            auto* title = new QLabel(charge.title);
            WidgetStyle::setTextStyle(title, TextStyleName::f_15_black80);
            auto* amount = new QLabel(charge.amount);
            WidgetStyle::setTextStyle(amount, TextStyleName::f_b_15_red);
            line->addWidget(title);
            // Takes up the spare width, so the title stays at the left and the amount at the
            // right.
            line->addStretch(1);
            line->addWidget(amount);
            rows->addWidget(card);
        }
        return column;
    }

protected:
    void onInitPageController(PageLoadingController& page) override {
        // Gives the block two sources: the first lambda answers at once from the cached list, the
        // second is a coroutine that asks the server. The second runs under life().guard because
        // the page can be deleted while the request waits.
        page.create<Charge>(
            SampleBlock::charges, [this](BlockLoadingController<Charge>&) { return _cached; },
            [this](BlockLoadingController<Charge>&, RefreshActor actor,
                   bool) -> QCoro::Task<std::optional<QList<Charge>>> { return life().guard(fetch(actor)); });
    }
    QWidget* pageBuilder(PageLoadingController& page) override {
        // The key must be the one given to create() in onInitPageController(), and the item type
        // must match too.
        return new BlockView(page.find<Charge>(SampleBlock::charges), BlockView::ItemsBody<Charge>(&chargeRows));
    }
    QString getAppBarTitle() const override { return zhEn(QStringLiteral("账单明细"), QStringLiteral("Charges")); }

private:
    // Records the call before it first waits, so a test sees `calls` go up as soon as the load
    // starts, without moving the clock.
    QCoro::Task<std::optional<QList<Charge>>> fetch(RefreshActor actor) {
        // A local lives in the coroutine's own frame. After the delay the page may be gone, so the
        // lines below go through this copy and never through the page's field.
        SampleServer* server = _server;
        ++server->calls;
        server->actors.push_back(actor);
        co_await Clock::delay(server->delayMs);
        if (server->fails) {
            // Leaves through the awaited task and reaches the page as a failed load, unlike an
            // empty list, which is an answer.
            throw std::runtime_error("HTTP 503");
        }
        // A copy: QCoro's co_return moves from the lvalue it is given.
        QList<Charge> answer = server->charges;
        // Handing over `server->charges` itself would leave the shared list emptied, and the next
        // refresh would find no charges.
        co_return answer;
    }

    SampleServer* _server;
    QList<Charge> _cached;
};

// Three charges, against the single cached one in the opening test, so the item count tells which
// load is on screen.
QList<Charge> someCharges() {
    return {{QStringLiteral("午饭"), QStringLiteral("-35.00")},
            {QStringLiteral("超市"), QStringLiteral("-128.40")},
            {QStringLiteral("工资"), QStringLiteral("+8,000.00")}};
}

// Counts shows and hides apart, so a test can check in mid-load that the overlay is up and not yet
// taken down.
class CountingIndicator : public LoadingIndicator {
public:
    void showLoading() override { ++shown; }
    void hideLoading() override { ++hidden; }
    int shown = 0;
    int hidden = 0;
};

class RefreshPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LookGrabs::setUp(); }
    static void TearDownTestSuite() { LookGrabs::tearDown(); }

    // Shows the page in a window; its first frame is drawn.
    SamplePage* open(QList<Charge> cached = {}) {
        // The layout below gives the page to the window as its child. The returned pointer is
        // therefore borrowed: it ends with the window, or earlier if a test deletes the page.
        auto* page = new SamplePage(&server, std::move(cached));
        window = std::make_unique<QWidget>();
        window->resize(420, 640);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        window->show();
        flushEvents();
        // repaint() paints at once instead of queueing. The page waits for its first frame before
        // it asks the server, so after this the next clock.advance(0) starts the load.
        page->repaint();
        return page;
    }

    RefreshHeader* header(SamplePage* page) { return page->refreshController()->header(); }

    // Members are destroyed in reverse order, so the clock, declared first, outlasts the page and
    // its timers.
    FakeClock clock;
    // Chinese is the language of the literal texts the tests expect.
    LanguageScope language{QStringLiteral("zh")};
    // The placeholders' pictures from the bundle the build renders.
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
    SampleServer server;
    // Declared last so that it goes first, taking the page with it while the server the page
    // points to still exists.
    std::unique_ptr<QWidget> window;
};

TEST(WriteOnceTest, SecondAssignmentNamesTheField) {
    WriteOnce<RefreshPageMode> pageMode("pageMode");
    // Reading before any assignment throws rather than giving a default value.
    EXPECT_THROW(static_cast<void>(*pageMode), FieldNotInitialized);
    pageMode = RefreshPageMode::scaffoldPage;
    EXPECT_EQ(*pageMode, RefreshPageMode::scaffoldPage);
    try {
        // The same value again is refused too: what counts is the second assignment, not a changed
        // value.
        pageMode = RefreshPageMode::scaffoldPage;
        ADD_FAILURE() << "assigned twice";
    } catch (const FieldAlreadyInitialized& error) {
        EXPECT_EQ(error.field(), "pageMode");
        EXPECT_STREQ(error.what(), "Field 'pageMode' has already been initialized.");
    }

    // A page that leaves a setting out is refused when it is set up, naming the setting.
    class Unset : public RefreshablePageState {
    public:
        // Sets pageMode and leaves the rest out, so the error below also shows that initMode is
        // the first missing setting to be reported.
        Unset() : RefreshablePageState(QStringLiteral("Unset")) { pageMode = RefreshPageMode::scaffoldPage; }
        void onInitPageController(PageLoadingController&) override {}
        QWidget* pageBuilder(PageLoadingController&) override { return nullptr; }
        QString getAppBarTitle() const override { return {}; }
    };
    Unset page;
    try {
        page.setUpPage();
        ADD_FAILURE() << "set up without its settings";
    } catch (const FieldNotInitialized& error) {
        EXPECT_EQ(error.field(), "initMode");
    }
}

TEST(RefreshIndicatorTest, TextsDistancesAndTimes) {
    struct Row {
        RefreshIndicatorMode mode;
        const char* headerZh;
        const char* headerEn;
        const char* footerZh;
        const char* footerEn;
    };
    // Armed and noMore read the same in header and footer. The others differ in Chinese at least,
    // so the two widgets can't share one set of texts.
    const std::vector<Row> table = {
        {RefreshIndicatorMode::drag, "向下拉动刷新", "Pull to refresh", "松开加载更多", "Pull  to load"},
        {RefreshIndicatorMode::armed, "松开后刷新", "Release ready", "松开后刷新", "Release ready"},
        {RefreshIndicatorMode::processing, "刷新中···", "Refreshing...", "努力加载中...", "loading..."},
        {RefreshIndicatorMode::processed, "刷新成功", "Succeeded", "加载成功", "Succeeded"},
        {RefreshIndicatorMode::noMore, "下面没有了", "No more", "下面没有了", "No more"},
        {RefreshIndicatorMode::failed, "刷新失败", "Failed", "加载失败", "Failed"},
    };
    FakeClock clock;
    RefreshHeader header;
    RefreshFooter footer;
    for (const char* language : {"zh", "en"}) {
        LanguageScope scope(QString::fromLatin1(language));
        // The string_view makes this compare characters; two `const char*` would compare
        // addresses.
        const bool zh = language == std::string_view("zh");
        for (const Row& row : table) {
            header.setMode(row.mode);
            footer.setMode(row.mode);
            EXPECT_EQ(header.stateText(), QString::fromUtf8(zh ? row.headerZh : row.headerEn));
            EXPECT_EQ(footer.stateText(), QString::fromUtf8(zh ? row.footerZh : row.footerEn));
        }
        // A single-digit hour and minute, to show that both are padded: 9:05 must read 09:05.
        header.setLastLoaded(QDateTime(QDate(2024, 3, 1), QTime(9, 5)));
        footer.setLastLoaded(QDateTime(QDate(2024, 3, 1), QTime(9, 5)));
        EXPECT_EQ(header.messageText(), zh ? QStringLiteral("最后加载于09:05") : QStringLiteral("Last Updated at 09:05"));
        // The footer shows no time even though it has just been given one.
        EXPECT_EQ(footer.messageText(), QString());
    }
    // The page tests lean on these values: a refreshing header stays pulled out by 56, and its
    // result stays for 1000 ms before it folds away.
    EXPECT_EQ(header.settings().triggerDistance, 56);
    EXPECT_EQ(header.settings().resultDurationMs, 1000);
    EXPECT_EQ(footer.settings().triggerDistance, 70);
    EXPECT_EQ(footer.settings().resultDurationMs, 0);
}

TEST_F(RefreshPageTest, OpeningLoadsTheCacheThenRefreshesAfterTheFirstFrame) {
    server.charges = someCharges();
    SamplePage* page = open({{QStringLiteral("昨天的午饭"), QStringLiteral("-30.00")}});
    // Set up: the cached items show at once; nothing asked of the server before the first frame.
    ASSERT_NE(page->block(), nullptr);
    EXPECT_EQ(page->block()->loadState(), RefreshResult::cache);
    EXPECT_EQ(page->block()->itemCount(), 1);
    EXPECT_EQ(server.calls, 0);
    EXPECT_TRUE(page->hasFocus());

    // Advancing by 0 runs what is already due: the refresh waiting for the first frame. The
    // server's answer is still 100 ms away, so the page is caught in mid-load.
    clock.advance(0);
    EXPECT_EQ(server.calls, 1);
    EXPECT_EQ(server.actors.front(), RefreshActor::pullDown);
    EXPECT_TRUE(page->refreshController()->isRefreshing());
    EXPECT_EQ(header(page)->mode(), RefreshIndicatorMode::processing);
    EXPECT_EQ(header(page)->stateText(), QStringLiteral("刷新中···"));
    EXPECT_EQ(page->refreshController()->pullDistance(), 56);
    // With items already there, only the thin progress line shows while it loads.
    auto* view = page->findChild<BlockView*>();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->stateWidgets().size(), 1);
    // A failed cast means the one state widget is not the big placeholder.
    EXPECT_EQ(qobject_cast<EmptyView*>(view->stateWidgets().front()), nullptr);

    clock.advance(100);
    EXPECT_EQ(page->block()->loadState(), RefreshResult::success);
    EXPECT_EQ(page->block()->itemCount(), 3);
    EXPECT_EQ(header(page)->mode(), RefreshIndicatorMode::processed);
    EXPECT_EQ(header(page)->stateText(), QStringLiteral("刷新成功"));
    EXPECT_EQ(header(page)->messageText(), QStringLiteral("最后加载于12:00"));
    // 999 ms and then 1 ms more meet the header's 1000 ms exactly, so a result that folds too
    // early or too late fails here.
    clock.advance(999);
    EXPECT_EQ(header(page)->mode(), RefreshIndicatorMode::processed);
    clock.advance(1);
    EXPECT_EQ(header(page)->mode(), RefreshIndicatorMode::inactive);
    EXPECT_EQ(page->refreshController()->pullDistance(), 0);
    EXPECT_FALSE(header(page)->isVisible());
    // Looked up anew rather than through `view`, so the check holds even if the page has built
    // another BlockView since.
    EXPECT_EQ(page->findChild<BlockView*>()->stateWidgets().size(), 0);
}

TEST_F(RefreshPageTest, EmptyAnswerEndsWithoutTextAndShowsTheEmptyView) {
    SamplePage* page = open();
    // Loading without items: the big loading text.
    clock.advance(0);
    // value(0) gives null for an empty list instead of stopping the program, so a missing view
    // fails at the ASSERT below.
    auto* loading = qobject_cast<EmptyView*>(page->findChild<BlockView*>()->stateWidgets().value(0));
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->text(), QStringLiteral("努力加载中..."));

    clock.advance(100);
    EXPECT_EQ(page->block()->loadState(), RefreshResult::empty);
    // An empty answer skips the 1000 ms result step: the header is inactive as soon as the load
    // ends.
    EXPECT_EQ(header(page)->mode(), RefreshIndicatorMode::inactive);
    EXPECT_FALSE(page->refreshController()->isRefreshing());
    flushEvents();
    auto* empty = qobject_cast<EmptyView*>(page->findChild<BlockView*>()->stateWidgets().value(0));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->showsImage());
    EXPECT_EQ(empty->text(), QStringLiteral("暂无内容"));
}

TEST_F(RefreshPageTest, FailureShowsTheNetworkViewWhoseReloadRefreshesThePage) {
    server.fails = true;
    SamplePage* page = open();
    clock.advance(0);
    clock.advance(100);
    EXPECT_EQ(header(page)->stateText(), QStringLiteral("刷新失败"));
    // Lets the header's "failed" text run out its 1000 ms before the view under it is examined.
    clock.advance(1000);
    flushEvents();
    auto* failed = qobject_cast<EmptyView*>(page->findChild<BlockView*>()->stateWidgets().value(0));
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->showsImage());
    ASSERT_TRUE(failed->hasReload());

    // Must change before the click, since the reload's request reads the server's state once its
    // delay is over.
    server.fails = false;
    server.charges = someCharges();
    QTest::mouseClick(failed->reloadButton(), Qt::LeftButton);
    flushEvents();
    EXPECT_EQ(server.calls, 2);
    // The reload button goes the way of a pull, so the header makes its round again; F5 does not.
    EXPECT_EQ(server.actors.back(), RefreshActor::pullDown);
    EXPECT_EQ(header(page)->mode(), RefreshIndicatorMode::processing);
    clock.advance(100);
    EXPECT_EQ(page->block()->loadState(), RefreshResult::success);
    EXPECT_EQ(header(page)->stateText(), QStringLiteral("刷新成功"));
}

TEST_F(RefreshPageTest, F5ReloadsWithTheLoadingOverlayOnWindows) {
    OsScope windows(QStringLiteral("windows"));
    auto indicator = std::make_shared<CountingIndicator>();
    ScopedService<LoadingIndicator> scope(indicator);
    server.charges = someCharges();
    SamplePage* page = open();
    clock.advance(0);
    // Covers the 100 ms load and the 1000 ms result, so the header is at rest and the opening load
    // can't be mistaken for F5's.
    clock.advance(2000);
    ASSERT_EQ(server.calls, 1);

    QTest::keyPress(page, Qt::Key_F5);
    EXPECT_EQ(server.calls, 2);
    EXPECT_EQ(server.actors.back(), RefreshActor::f5);
    EXPECT_EQ(indicator->shown, 1);
    // Held down, the key repeats; a second press while it loads starts nothing either.
    QTest::keyPress(page, Qt::Key_F5, Qt::NoModifier, -1);
    // Built by hand because the last argument, `true`, marks the event as an auto-repeat, which
    // QTest::keyPress has no parameter for.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(page, &repeat);
    EXPECT_EQ(server.calls, 2);
    clock.advance(100);
    EXPECT_EQ(indicator->hidden, 1);
    // No header round for F5.
    EXPECT_EQ(header(page)->mode(), RefreshIndicatorMode::inactive);
    QTest::keyPress(page, Qt::Key_F5);
    EXPECT_EQ(server.calls, 3);

    // The blocks made anew while F5 loads: the old blocks' load reports nothing, yet once it has ended
    // F5 reloads again.
    page->remakeBlocks();
    QTest::keyPress(page, Qt::Key_F5);
    // Still 3: new blocks don't free F5 while the load started from the old ones is running.
    EXPECT_EQ(server.calls, 3);
    clock.advance(100);
    // The overlay for the replaced blocks' load must come down as well, or it would stay over the
    // page.
    EXPECT_EQ(indicator->hidden, 2);
    QTest::keyPress(page, Qt::Key_F5);
    EXPECT_EQ(server.calls, 4);
    EXPECT_EQ(server.actors.back(), RefreshActor::f5);
    clock.advance(100);
    EXPECT_EQ(page->block()->loadState(), RefreshResult::success);

    for (const char* other : {"android", "linux", "macos"}) {
        OsScope elsewhere(QString::fromLatin1(other));
        QTest::keyPress(page, Qt::Key_F5);
        EXPECT_EQ(server.calls, 4) << other;
    }
    // Three overlays for four calls: the opening load was shown by the header, calls 2, 3 and 4
    // came from F5.
    EXPECT_EQ(indicator->shown, 3);
}

TEST_F(RefreshPageTest, PullingWithMouseOrWheel) {
    server.charges = someCharges();
    SamplePage* page = open(someCharges());
    clock.advance(0);
    clock.advance(2000);
    ASSERT_EQ(server.calls, 1);
    QWidget* viewport = page->refreshController()->scrollArea()->viewport();

    // Not far enough: the header says pull, and letting go loads nothing.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(200, 20));
    QTest::mouseMove(viewport, QPoint(200, 100));
    // The pointer moved from y 20 to y 100, so 80 pixels of travel give 40 of pull, short of the
    // 56 that arm the header.
    EXPECT_EQ(page->refreshController()->pullDistance(), 40);
    EXPECT_EQ(header(page)->stateText(), QStringLiteral("向下拉动刷新"));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(200, 100));
    EXPECT_EQ(page->refreshController()->pullDistance(), 0);
    EXPECT_EQ(server.calls, 1);

    // Past 56 pixels it is armed; released, it refreshes.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(200, 20));
    // 140 pixels of travel. At the half rate seen above that is a pull of 70, past 56.
    QTest::mouseMove(viewport, QPoint(200, 160));
    EXPECT_EQ(header(page)->stateText(), QStringLiteral("松开后刷新"));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(200, 160));
    EXPECT_EQ(server.calls, 2);
    EXPECT_EQ(header(page)->mode(), RefreshIndicatorMode::processing);
    clock.advance(100);
    // The step before ends the load, this one the result text, so the wheel part starts with the
    // header folded away.
    clock.advance(1000);

    // Three wheel notches up at the top arm it; when the wheel rests it refreshes.
    for (int i = 0; i < 3; ++i) {
        // An angle delta of 120 is one notch of an ordinary wheel. With no scroll phase there is
        // no event saying the scrolling is over, so the page has to go by time.
        QWheelEvent wheel(QPointF(200, 50), viewport->mapToGlobal(QPointF(200, 50)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    }
    // 72 for three notches is 24 each if they count alike: two would give 48, under the trigger of
    // 56, and the third passes it.
    EXPECT_EQ(page->refreshController()->pullDistance(), 72);
    // Armed by the wheel is not enough: no request goes out until the wheel has been still for
    // kWheelSettleMs.
    EXPECT_EQ(server.calls, 2);
    clock.advance(PullToRefresh::kWheelSettleMs);
    EXPECT_EQ(server.calls, 3);
    EXPECT_EQ(header(page)->mode(), RefreshIndicatorMode::processing);
    clock.advance(100);
    EXPECT_EQ(page->block()->loadState(), RefreshResult::success);
    EXPECT_EQ(header(page)->mode(), RefreshIndicatorMode::processed);
}

TEST_F(RefreshPageTest, ClosingWhileLoadingEndsQuietly) {
    auto logger = std::make_shared<RecordingLogger>();
    LogScope logs(true, logger);
    server.charges = someCharges();
    SamplePage* page = open();
    clock.advance(0);
    ASSERT_EQ(server.calls, 1);
    delete page;
    // Moves past the delay of the request that was waiting when the page was deleted, so the
    // coroutine resumes without its page.
    clock.advance(100);
    flushEvents();
    EXPECT_TRUE(logger->texts(LogLevel::error).isEmpty());
}

// The header at each step of its round, and the sample page refreshing and refreshed.
TEST_F(RefreshPageTest, Pictures) {
    LookGrabs::everyLook(QStringLiteral("refresh_page"), QStringLiteral("refresh_header_states"), [](Look& look) {
        FakeClock clock;
        auto board = std::make_unique<QWidget>();
        board->setAttribute(Qt::WA_StyledBackground);
        WidgetStyle::setBackground(board.get(), PaletteColor::c_bg_grayF2);
        board->setFixedWidth(360);
        auto* column = new QVBoxLayout(board.get());
        column->setContentsMargins(0, 8, 0, 8);
        column->setSpacing(1);
        // The order must match `steps` below, where the header at each position is compared with
        // the text at the same position.
        for (RefreshIndicatorMode mode :
             {RefreshIndicatorMode::drag, RefreshIndicatorMode::armed, RefreshIndicatorMode::processing,
              RefreshIndicatorMode::processed, RefreshIndicatorMode::failed, RefreshIndicatorMode::noMore}) {
            auto* header = new RefreshHeader;
            header->setFixedHeight(56);
            header->setLastLoaded(QDateTime(QDate(2024, 3, 1), QTime(9, 41)));
            header->setMode(mode);
            column->addWidget(header);
        }
        auto* footer = new RefreshFooter;
        footer->setFixedHeight(56);
        footer->setMode(RefreshIndicatorMode::processing);
        column->addWidget(footer);
        board->adjustSize();
        board->show();
        flushEvents();
        look.grab(board.get());
        // Each step paints its own text and the yellow icon beside it.
        const QStringList steps{KitText::refreshPullToRefresh.text(), KitText::refreshReleaseReady.text(),
                                KitText::refreshRefreshing.text(),    KitText::refreshSucceeded.text(),
                                KitText::refreshFailed.text(),        KitText::refreshNoMore.text()};
        const QList<RefreshHeader*> headers = board->findChildren<RefreshHeader*>();
        // Guards the indexing of `steps` in the loop. Inside this lambda a failed ASSERT leaves
        // the lambda, not the whole test.
        ASSERT_EQ(headers.size(), steps.size());
        for (int i = 0; i < headers.size(); ++i) {
            EXPECT_EQ(headers[i]->stateText(), steps[i]);
            look.hasColourIn(headers[i], KitStyle::color(PaletteColor::c_yellow), 40);
        }
        look.hasBackground(board.get(), KitStyle::color(PaletteColor::c_bg_grayF2));
        look.nothingClipped();
    });
    const auto shootPage = [this](Look& look, bool done) {
        server.charges = someCharges();
        // The two pictures get their rows from different sources. The refreshing one needs a
        // cached charge, as the server hasn't answered yet; the refreshed one starts without any,
        // so its rows prove the load arrived. The first charge is in both, which lets one text
        // check serve them.
        open(done ? QList<Charge>() : someCharges().mid(0, 1));
        clock.advance(0);
        if (done) {
            clock.advance(100);
        }
        flushEvents();
        look.grab(window.get());
        look.showsText(zhEn(QStringLiteral("账单明细"), QStringLiteral("Charges")));
        look.showsText(someCharges().first().title);
        if (!done) {
            // The header, still pulled into view, paints its yellow icon.
            look.hasColourIn(window.get(), KitStyle::color(PaletteColor::c_yellow), 40);
        }
        look.nothingClipped();
        // Closes the page before the next look opens its own. After a refreshing picture the
        // request is still waiting, and a later advance of the shared clock ends it without its
        // page.
        window.reset();
    };
    LookGrabs::everyLook(QStringLiteral("refresh_page"), QStringLiteral("page_refreshing"),
                         [&](Look& look) { shootPage(look, false); });
    LookGrabs::everyLook(QStringLiteral("refresh_page"), QStringLiteral("page_refreshed"),
                         [&](Look& look) { shootPage(look, true); });
    LookGrabs::everyLook(QStringLiteral("refresh_page"), QStringLiteral("page_failed"), [&](Look& look) {
        server.fails = true;
        open();
        clock.advance(0);
        // Stops right at the failure, with the header's 1000 ms result step still running, and the
        // reload text must already be on the page.
        clock.advance(100);
        flushEvents();
        look.grab(window.get());
        look.showsTexts(
            {zhEn(QStringLiteral("账单明细"), QStringLiteral("Charges")), KitText::networkErrorReload.text()});
        look.nothingClipped();
        window.reset();
        // The server belongs to the fixture and outlives this look, so the failure is taken back
        // here.
        server.fails = false;
    });
}

}  // namespace
