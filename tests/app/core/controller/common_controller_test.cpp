// The common controller against the loopback server: icons and rates kept in the common box with
// their once-per-run fetches, the rate table and its arithmetic, the weather's reuse window on the
// fake clock, uploads with one result per file, and image addresses that never read a path handed
// in from elsewhere.

#include "app/core/controller/common_controller.h"
#include "common/utils/media/image_util.h"
#include "common/utils/media/local_file_access.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/storage/storage_util.h"
#include "tests/app/core/network_api/api_call_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/started_task.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace api_test;

namespace {

class CountingLoading : public LoadingIndicator {
public:
    void showLoading() override { ++shown; }
    void hideLoading() override { ++hidden; }
    int shown = 0;
    int hidden = 0;
};

// Lets the event loop run until `done` holds (network answers arrive), at most 10 s.
void spinUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

std::optional<std::string> rateText(const std::optional<Decimal>& value) {
    return value ? std::optional<std::string>(value->toStdString()) : std::nullopt;
}

}  // namespace

class CommonControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        runTask(StorageUtil::initAsync(dir.path()));
        runTask(StorageUtil::openListAsync({}));
        LocalFileAccess::reset();
        make();
    }
    void TearDown() override {
        hook.reset();
        controller.reset();
        LocalFileAccess::reset();
        StorageUtil::shutdown();
    }
    // A new run on the same storage: the flags start again, the box keeps what was stored.
    void restart() {
        hook.reset();
        controller.reset();
        EXPECT_TRUE(runTask(StorageUtil::flushAll()));
        StorageUtil::shutdown();
        runTask(StorageUtil::initAsync(dir.path()));
        runTask(StorageUtil::openListAsync({}));
        make();
    }
    // The controller, installed as the application's image-address hook as start-up does.
    void make() {
        hook.reset();
        controller.emplace();
        hook.emplace(controller->imageUriHook());
    }
    std::size_t requestsTo(const std::string& path) {
        return world.server.http().requestsTo("/api" + path).size();
    }
    void storeRates(const Json& table) {
        runTask(StorageUtil::commonBox()->write(CommonController::kExchangeRatesKey, StorageValue(table)));
    }
    QString writePng(const QString& name) {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(pngBytes(20, 10));
        return path;
    }

    FakeClock clock;
    QTemporaryDir dir;
    ApiWorld world;
    std::optional<CommonController> controller;
    std::optional<ScopedService<MakeImageUriHook>> hook;
};

TEST(ExchangeRateTableTest, KeepsOnlyUsableRatesAndTheDateApart) {
    struct Row {
        const char* name;
        Json value;
        std::optional<std::string> rate;  // of "X"; none: absent
    };
    const Row rows[] = {
        {"number", Json{{"X", 7.1}}, "7.1"},
        {"number text", Json{{"X", " 0.0485 "}}, "0.0485"},
        {"zero", Json{{"X", 0}}, std::nullopt},
        {"negative", Json{{"X", -2.5}}, std::nullopt},
        {"words", Json{{"X", "abc"}}, std::nullopt},
        {"NaN text", Json{{"X", "NaN"}}, std::nullopt},
        {"infinity text", Json{{"X", "INF"}}, std::nullopt},
        {"true", Json{{"X", true}}, std::nullopt},
        {"null", Json{{"X", nullptr}}, std::nullopt},
        {"list", Json{{"X", Json::array({1})}}, std::nullopt},
        // Beyond the range of amounts: no product with a rate may leave the range of a decimal.
        {"1e37", Json{{"X", 1e37}}, std::nullopt},
        {"1e37 text", Json{{"X", "1e37"}}, std::nullopt},
        {"10^18 text", Json{{"X", "1000000000000000000"}}, std::nullopt},
        {"below 10^18 text", Json{{"X", "999999999999999999"}}, "999999999999999999"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto table = ExchangeRateTable::parse(row.value);
        ASSERT_TRUE(table.has_value());
        EXPECT_EQ(rateText(table->rate(QStringLiteral("X"))), row.rate);
        EXPECT_EQ(table->rates.size(), row.rate ? 1 : 0);
    }

    // "date" is no rate: kept apart, and a table of only a date is empty.
    const auto dated = ExchangeRateTable::parse(Json{{"USD", 7}, {"date", "2024-05-01"}});
    ASSERT_TRUE(dated.has_value());
    EXPECT_EQ(dated->rates.keys(), QStringList{QStringLiteral("USD")});
    EXPECT_EQ(dated->date, QStringLiteral("2024-05-01"));
    EXPECT_TRUE(ExchangeRateTable::parse(Json{{"date", "2024-05-01"}})->isEmpty());

    // JSON text reads as the map it holds and round-trips; anything but a map is no table.
    const auto fromText = ExchangeRateTable::parse(Json(R"({"USD":7.1,"CNY":1,"date":"2024-05-01"})"));
    ASSERT_TRUE(fromText.has_value());
    EXPECT_EQ(ExchangeRateTable::parse(fromText->toJson()), fromText);
    EXPECT_EQ(fromText->rate(QStringLiteral("USD")), Decimal::fromDouble(7.1));
    for (const Json& bad : {Json(), Json(5), Json("not json"), Json::array({1, 2})}) {
        EXPECT_FALSE(ExchangeRateTable::parse(bad).has_value()) << bad.dump();
    }
}

TEST_F(CommonControllerTest, RateArithmeticAnswersNoneForUnknownRates) {
    EXPECT_FALSE(controller->getExchangeRate(QStringLiteral("USD"), QStringLiteral("CNY")).has_value());
    storeRates(Json{{"USD", 7.0}, {"CNY", 1.0}, {"JPY", 0.0485}, {"EUR", "7.75"}, {"BAD", 0}, {"TXT", "x"},
                    {"date", "2024-05-01"}});
    struct Row {
        const char* from;
        const char* to;
        int multiple;
        std::optional<std::string> expected;
    };
    const Row rows[] = {
        {"USD", "CNY", 100, "700"},
        {"USD", "CNY", 1, "7"},
        {"CNY", "USD", 100, "14.2857142857"},
        {"EUR", "JPY", 1, "159.793814433"},
        {"JPY", "CNY", 100, "4.85"},
        // Only usable rates convert; "date" is none.
        {"USD", "date", 1, std::nullopt},
        {"USD", "BAD", 100, std::nullopt},
        {"USD", "TXT", 100, std::nullopt},
        {"USD", "GBP", 100, std::nullopt},
        {"BAD", "CNY", 100, std::nullopt},
        {"date", "CNY", 100, std::nullopt},
        {"GBP", "CNY", 100, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.from) + "->" + row.to);
        EXPECT_EQ(rateText(controller->getExchangeRate(QString::fromLatin1(row.from), QString::fromLatin1(row.to),
                                                       Decimal(row.multiple))),
                  row.expected);
    }
    // Rates far apart have no quotient within the range of amounts: none, never an error.
    storeRates(Json{{"HUGE", 9e17}, {"TINY", 1e-28}, {"USD", 7.0}});
    EXPECT_FALSE(controller->getExchangeRate(QStringLiteral("HUGE"), QStringLiteral("TINY"), Decimal(100)));
    EXPECT_FALSE(controller->getExchangeRate(QStringLiteral("USD"), QStringLiteral("TINY")));
    EXPECT_EQ(rateText(controller->getExchangeRate(QStringLiteral("TINY"), QStringLiteral("USD"))), "0");
    // The yuan needs no rate of its own.
    storeRates(Json{{"USD", 7.0}});
    EXPECT_EQ(rateText(controller->getExchangeRate(QStringLiteral("USD"), QStringLiteral("CNY"))), "700");
    EXPECT_EQ(controller->exchangeRatessCacheCount(), 1);
}

TEST_F(CommonControllerTest, RatesAndIconsAreFetchedOncePerRunAndKeptAcrossRuns) {
    // A table stored as JSON text by an earlier version reads back as rates.
    runTask(StorageUtil::commonBox()->write(CommonController::kExchangeRatesKey,
                                            StorageValue(QStringLiteral(R"({"USD":"7.1","CNY":1})"))));
    EXPECT_EQ(controller->exchangeRatessCacheCount(), 2);
    EXPECT_EQ(controller->exchangeRates()->rate(QStringLiteral("USD")), Decimal::fromDouble(7.1));

    const auto loaded = runTask(controller->loadExchangeRates(false));
    ASSERT_TRUE(loaded.has_value());
    const std::optional<ExchangeRateTable> first = *loaded;
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->rates.size(), 14);
    EXPECT_TRUE(first->date.has_value());
    EXPECT_FALSE(first->rates.contains(QStringLiteral("date")));
    EXPECT_TRUE(runTask(controller->loadExchangeRates(false)).has_value());
    EXPECT_EQ(requestsTo("/exchangeRates"), 1U);
    EXPECT_TRUE(runTask(controller->loadExchangeRates(true)).has_value());
    EXPECT_EQ(requestsTo("/exchangeRates"), 2U);

    EXPECT_EQ(controller->iconsCacheCount(), 0);
    EXPECT_FALSE(controller->findById(1).has_value());
    const auto iconsLoaded = runTask(controller->loadRemoteIcons(false));
    ASSERT_TRUE(iconsLoaded.has_value());
    const std::optional<CommonResponseIconList> icons = *iconsLoaded;
    ASSERT_TRUE(icons.has_value());
    const int kinds = controller->iconsCacheCount();
    EXPECT_GT(kinds, 0);
    const qint64 firstIcon = *icons->list()->at(0).iconDetailVOList().at(0).iconId();
    EXPECT_TRUE(controller->findById(firstIcon).has_value());
    EXPECT_TRUE(runTask(controller->loadRemoteIcons(false)).has_value());
    EXPECT_EQ(requestsTo("/allIcons"), 1U);

    // The next run fetches again once; a failed fetch keeps what the earlier run stored.
    restart();
    EXPECT_EQ(controller->iconsCacheCount(), kinds);
    EXPECT_EQ(controller->findById(firstIcon), icons->list()->at(0).iconDetailVOList().at(0).iconUrl());
    world.server.failWithEnvelope("/exchangeRates", 50000, "busy");
    world.server.failWithEnvelope("/allIcons", 50000, "busy");
    const auto failed = runTask(controller->loadExchangeRates(false));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().reason(), CommonError::requestFailed);
    EXPECT_EQ(failed.error().call()->errorMessage(), QStringLiteral("[50000]: busy"));
    EXPECT_EQ(controller->exchangeRates(), first);
    EXPECT_EQ(controller->iconsCacheCount(), kinds);
    const auto unloaded = runTask(controller->loadRemoteIcons(false));
    ASSERT_FALSE(unloaded.has_value());
    EXPECT_EQ(unloaded.error().reason(), CommonError::requestFailed);
    EXPECT_EQ(unloaded.error().call()->errorMessage(), QStringLiteral("[50000]: busy"));
    EXPECT_EQ(controller->iconsCacheCount(), kinds);
    EXPECT_EQ(requestsTo("/exchangeRates"), 3U);
    EXPECT_EQ(requestsTo("/allIcons"), 2U);
    // Neither the icon nor the rate requests toast: the screen that asked tells a failure.
    EXPECT_TRUE(world.toasts->texts().empty());

    // A reply without one usable rate stores nothing.
    world.server.clearFailures();
    world.server.http().script("/api/exchangeRates", qbtest::Reply::ok(Json{{"USD", 0}, {"date", "2024-05-01"}}));
    EXPECT_EQ(runTask(controller->loadExchangeRates(true)).value(), first);
}

TEST_F(CommonControllerTest, StartWaitsForRatesOnlyWhenTooFewAreStored) {
    ASSERT_TRUE(runTask(controller->loadRemoteIcons(false)).has_value());
    for (const int stored : {5, 6}) {
        SCOPED_TRACE(stored);
        Json table = Json::object();
        for (int i = 0; i < stored; ++i) {
            table["C" + std::to_string(i)] = 1.5;
        }
        storeRates(table);
        restart();
        world.server.http().clearRequests();
        auto started = StartedTask<CommonResult<>>::start(controller->autoLoadRemote(false));
        // Icons are stored, so only the rates may hold the start.
        EXPECT_EQ(started.done(), stored >= CommonController::kMinStoredRates);
        // Either way the table is fetched once, waited for or in the background.
        spinUntil([&] { return started.done() && requestsTo("/exchangeRates") == 1 && controller->exchangeRatessCacheCount() == 14; });
        EXPECT_TRUE(started.done());
        EXPECT_EQ(requestsTo("/exchangeRates"), 1U);
        EXPECT_EQ(controller->exchangeRatessCacheCount(), 14);
    }
}

TEST_F(CommonControllerTest, WeatherIsReusedOnlyForTheSamePositionWithinItsSecond) {
    EXPECT_FALSE(runTask(controller->getWeather(std::nullopt, 121.0)).value().has_value());
    EXPECT_EQ(CommonController::weatherKey(31.2304, 121.4737), QStringLiteral("31.23,121.47"));

    const auto shanghai = runTask(controller->getWeather(31.2304, 121.4737)).value();
    ASSERT_TRUE(shanghai.has_value());
    EXPECT_EQ(controller->lastWeather().value(), shanghai);
    // Another point of the same key within the whole second after: no request.
    clock.advance(1999);
    EXPECT_EQ(runTask(controller->getWeather(31.2349, 121.4712)).value(), shanghai);
    EXPECT_EQ(requestsTo("/weather"), 1U);
    clock.advance(1);
    // The server's answer follows its own clock: the point's weather may differ from the first.
    const auto again = runTask(controller->getWeather(31.2349, 121.4712)).value();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(controller->lastWeather().value(), again);
    EXPECT_EQ(requestsTo("/weather"), 2U);

    // Another position always asks, and a failure gives none, never the last position's weather.
    world.server.failWithEnvelope("/weather", 50000, "busy");
    const auto failed = runTask(controller->getWeather(39.9042, 116.4074));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().call()->errorMessage(), QStringLiteral("[50000]: busy"));
    // The screen that asked tells it.
    EXPECT_TRUE(world.toasts->texts().empty());
    EXPECT_EQ(requestsTo("/weather"), 3U);
    // The same position past its window that fails gives none too.
    clock.advance(2000);
    EXPECT_FALSE(runTask(controller->getWeather(31.2304, 121.4737)).has_value());
    EXPECT_EQ(controller->lastWeather().value(), again);
    // Within the window of the last success the cached answer stays (no request).
    world.server.clearFailures();
    const auto beijing = runTask(controller->getWeather(39.9042, 116.4074)).value();
    ASSERT_TRUE(beijing.has_value());
    world.server.failWithEnvelope("/weather", 50000, "busy");
    EXPECT_EQ(runTask(controller->getWeather(39.9042, 116.4074)).value(), beijing);
}

TEST_F(CommonControllerTest, MultiUploadGivesOneResultPerFileUpToTheLastThatReachedTheServer) {
    CountingLoading loading;
    ScopedService<LoadingIndicator> loadingScope(&loading);
    const QList<SelectedFile> files{pickedFile(QStringLiteral("a.png"), pngBytes(30, 20)),
                                    pickedFile(QStringLiteral("b.png"), QByteArray()),
                                    pickedFile(QStringLiteral("c.png"), pngBytes(40, 20)),
                                    SelectedFile(QStringLiteral("d.png"),
                                                 SelectedFileInit{.fullPath = QStringLiteral("https://img.example/d.png")})};
    const MultiUploadResult uploaded = runTask(controller->multiUpload(files));
    const QList<UploadResultItem>& results = uploaded.items;
    ASSERT_EQ(results.size(), 4);
    const QString root = q(world.server.rootUrl()) + QStringLiteral("/files/");
    EXPECT_TRUE(results[0].url->startsWith(root));
    EXPECT_EQ(results[0].thumbUrl, results[0].url);
    EXPECT_TRUE(results[1].isEmpty());
    EXPECT_TRUE(results[2].url->startsWith(root));
    EXPECT_NE(results[2].url, results[0].url);
    EXPECT_EQ(results[3], (UploadResultItem{QStringLiteral("https://img.example/d.png"), std::nullopt}));
    EXPECT_EQ(requestsTo("/image/upload"), 3U);
    // No overlay: the screen that uploads asks for one; the failed file comes up with its words (the
    // screen shows them).
    EXPECT_EQ(loading.shown, 0);
    EXPECT_EQ(loading.hidden, 0);
    ASSERT_EQ(uploaded.failures.size(), 1);
    EXPECT_EQ(uploaded.failures.front().file().name(), QStringLiteral("b.png"));
    // The same words in both languages; the fixture runs in English.
    EXPECT_TRUE(uploaded.failures.front().text().startsWith(QStringLiteral("图片b.png上传失败[")))
        << uploaded.failures.front().text().toStdString();
    EXPECT_TRUE(world.toasts->texts().empty());

    // The list ends after the last file that reached the server; the failures are all told.
    const MultiUploadResult lastFail = runTask(controller->multiUpload({files[0], files[1]}));
    ASSERT_EQ(lastFail.items.size(), 1);
    EXPECT_FALSE(lastFail.items[0].isEmpty());
    EXPECT_EQ(lastFail.failures.size(), 1);
    const MultiUploadResult noneReached = runTask(controller->multiUpload({files[1], files[1]}));
    EXPECT_TRUE(noneReached.items.isEmpty());
    EXPECT_EQ(noneReached.failures.size(), 2);
    EXPECT_TRUE(runTask(controller->multiUpload({})).items.isEmpty());

    // Files that are neither pictures nor videos give null; a video goes to its own call.
    const UploadResult text = runTask(controller->upload(pickedFile(QStringLiteral("notes.txt"), "hello")));
    ASSERT_FALSE(text.has_value());
    EXPECT_EQ(text.error().reason(), CommonError::unsupported);
    EXPECT_TRUE(text.error().text().isEmpty());
    const auto video = runTask(controller->upload(pickedFile(QStringLiteral("clip.mp4"), "not really a film")));
    ASSERT_TRUE(video.has_value());
    EXPECT_TRUE(video->url->startsWith(root));
    EXPECT_EQ(requestsTo("/video/upload"), 1U);
}

TEST_F(CommonControllerTest, ImageAddressesUploadOnlyFilesPickedInThisRun) {
    const QString path = writePng(QStringLiteral("receipt.png"));
    // A path that came with a record or from the server: never opened, nothing sent.
    const CommonResult<QUrl> unread = runTask(controller->makeImageUri(path, true));
    ASSERT_FALSE(unread.has_value());
    EXPECT_EQ(unread.error().reason(), CommonError::notPicked);
    EXPECT_FALSE(runTask(ImageUtil::makeImageUri(path)).has_value());
    const UploadResult unpicked =
        runTask(controller->upload(SelectedFile(QStringLiteral("receipt.png"), SelectedFileInit{.fullPath = path})));
    ASSERT_FALSE(unpicked.has_value());
    EXPECT_EQ(unpicked.error().reason(), CommonError::notPicked);
    EXPECT_EQ(requestsTo("/image/upload"), 0U);

    // Web addresses are addresses; without mustRemote a local path is only named, not read.
    EXPECT_EQ(runTask(controller->makeImageUri(QStringLiteral("https://img.example/a.png"), true)).value_or(QUrl()),
              QUrl(QStringLiteral("https://img.example/a.png")));
    EXPECT_EQ(runTask(controller->makeImageUri(path, false)).value_or(QUrl()), QUrl::fromLocalFile(path));
    const CommonResult<QUrl> nothing = runTask(controller->makeImageUri(QVariant()));
    ASSERT_FALSE(nothing.has_value());
    EXPECT_EQ(nothing.error().reason(), CommonError::noImage);
    EXPECT_EQ(requestsTo("/image/upload"), 0U);

    // Once the user picked it, it uploads, also through the application's hook.
    LocalFileAccess::grantRead(path);
    const auto uploaded = runTask(ImageUtil::makeImageUri(path));
    ASSERT_TRUE(uploaded.has_value());
    EXPECT_TRUE(uploaded->toString().startsWith(q(world.server.rootUrl()) + QStringLiteral("/files/")));
    EXPECT_EQ(requestsTo("/image/upload"), 1U);
    // Picture bytes of the application's own upload too.
    EXPECT_TRUE(runTask(controller->makeImageUri(QVariant(pngBytes(10, 10)), true)).has_value());
    EXPECT_EQ(requestsTo("/image/upload"), 2U);
}
