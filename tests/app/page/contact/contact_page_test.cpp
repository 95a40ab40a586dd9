// The contact page: the daily-users chart's rules, the footer's hidden switch, and the
// administration block against the loopback server, with pictures of both forms.

#include "tests/support/registry_context.h"
#include "app/core/controller/user_controller.h"
#include "app/core/init/app_global_vars.h"
#include "app/core/network_api/overview/charge_overview_api.h"
#include "app/generated/l10n.h"
#include "app/page/contact/contact_page.h"
#include "common/ui/views/elided_label.h"
#include "app/page/contact/user_counts_widget.h"
#include "common/ui/views/click_utils.h"
#include "common/utils/config/package_info_util.h"
#include "tests/app/core/network_api/api_call_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/look_grabs.h"
#include "tests/support/started_task.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QTest>

using namespace api_test;

namespace {

// Builds n consecutive points whose count equals their index, so an expected value can be worked
// out from n alone. The day is only padded to two digits and not checked against a calendar:
// days(60) ends at "2024-05-60" with a count of 59.
QList<UserCountPoint> days(int n) {
    QList<UserCountPoint> points;
    for (int i = 0; i < n; ++i) {
        points.append({QStringLiteral("2024-05-%1").arg(i + 1, 2, 10, QLatin1Char('0')), double(i)});
    }
    return points;
}

// Joins each position the chart asks a label for with the text it gets there. A position whose
// label is blank still shows up, as "10:", so a comparison covers both which positions are asked
// for and which of them stay empty.
QStringList labels(const QList<UserCountPoint>& points) {
    QStringList shown;
    for (int i : UserCounts::labelPositions(int(points.size()))) {
        shown << QString::number(i) + QLatin1Char(':') + UserCounts::bottomLabel(points, i);
    }
    return shown;
}

// Runs the event loop until done() holds or ten seconds have passed. It reports nothing on a
// timeout, so a caller has to check the condition again itself. A condition that already holds
// skips the loop and only flushes the events.
void settle(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    flushEvents();
}

TEST(UserCountsTest, PointsFromTheStatistics) {
    const auto stats = nlohmann::ordered_json::parse(R"({"userCount": 4, "userNewCounts": [
        {"intValue": 2}, 7, {"strDate": "2024-05-16", "intValue": "x"}, {"strDate": "2024-05-17", "intValue": "5"},
        {"strDate": "2024-05-18"}, {"intValue": 1.5}]})");
    // Six entries give five points. The bare 7 is no object and is dropped without using up a
    // number; an entry without strDate is named by its place among the kept ones less one, so the
    // first becomes "-1" and the fifth "3". A count given as text is read when it is a number
    // ("5") and is 0 otherwise ("x", or no intValue).
    const auto points = UserCounts::getUserNewCounts(stats);
    ASSERT_TRUE(points.has_value());
    EXPECT_EQ(*points, (QList<UserCountPoint>{{"-1", 2}, {"2024-05-16", 0}, {"2024-05-17", 5}, {"2024-05-18", 0}, {"3", 1.5}}));

    // A missing list, a list of the wrong type and a root that is no object all give no value at
    // all, which is distinct from an empty list of points.
    EXPECT_FALSE(UserCounts::getUserNewCounts(nlohmann::ordered_json::parse(R"({"userCount": 4})")).has_value());
    EXPECT_FALSE(UserCounts::getUserNewCounts(nlohmann::ordered_json::parse(R"({"userNewCounts": "none"})")).has_value());
    EXPECT_FALSE(UserCounts::getUserNewCounts(nlohmann::ordered_json::parse("[1, 2]")).has_value());
}

TEST(UserCountsTest, AxisAndLabelsForAnyNumberOfDays) {
    // For n = 4 the counts are 0, 1, 2 and 3: the last is left out, the top is 2, and only the two
    // ends are labelled.
    struct Case {
        int n;
        double top;
        QStringList labels;
    };
    // Counts are 0, 1, 2, ...: the top is the largest but the last.
    const Case cases[] = {
        {0, 0, {}},
        {1, 0, {"0:5-01"}},
        {2, 0, {"0:5-01", "1:5-02"}},
        {3, 1, {"0:5-01", "2:5-03"}},
        {4, 2, {"0:5-01", "3:5-04"}},
        {5, 3, {"0:5-01", "4:5-05"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const QList<UserCountPoint> points = days(c.n);
        EXPECT_EQ(UserCounts::axisTop(points), c.top);
        EXPECT_EQ(labels(points), c.labels);
        // Every point's label, asked for or not, is safe to ask.
        for (int i = -1; i <= c.n; ++i) {
            // The index runs one step past both ends, -1 and n, and with no points both calls are
            // out of range. The result is not compared; the call only has to return.
            UserCounts::bottomLabel(points, i);
        }
    }
    // Two days: the top is the first day's count.
    const QList<UserCountPoint> two{{"2024-05-16", 3}, {"2024-05-17", 9}};
    // The last day's 9 stays out of the top although it is the larger count.
    EXPECT_EQ(UserCounts::axisTop(two), 3);
    EXPECT_EQ(labels(two), (QStringList{"0:5-16", "1:5-17"}));
    // Sixty days: labels at the thirds and the ends, among the tenths asked for.
    EXPECT_EQ(labels(days(60)), (QStringList{"0:5-01", "10:", "20:5-21", "30:", "40:5-41", "50:", "59:5-60"}));
    // A short key stays whole; a fractional top rounds up.
    EXPECT_EQ(UserCounts::bottomLabel({{"-1", 1}}, 0), QStringLiteral("-1"));
    // The 50 is the last count and is ignored; of 2.2 and 1 the larger is 2.2, which rounds up to
    // 3.
    EXPECT_EQ(UserCounts::axisTop({{"a", 2.2}, {"b", 1}, {"c", 50}}), 3);
}

// No day, one day and two days draw without dividing by zero; the orange line shows once there are
// two points to join.
TEST(UserCountsTest, TheChartDrawsZeroOneAndTwoDays) {
    // Counts pixels within a band of orange shades rather than one exact colour, so the blended
    // pixels at the edge of a smoothed line still count.
    const auto orangePixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 200 && c.green() > 120 && c.green() < 210 && c.blue() < 90 ? 1 : 0;
            }
        }
        return count;
    };
    for (int n : {0, 1, 2}) {
        // By the table in the test above, the axis top is 0 for each of these three sizes, so
        // scaling a count by the top is the case that could divide by zero.
        UserCountsWidget chart(days(n));
        chart.resize(300, UserCountsWidget::kHeight);
        const QImage image = chart.grab().toImage();
        ASSERT_FALSE(image.isNull()) << n;
        // One day only has to give a picture; its colours are left open.
        if (n == 0) {
            EXPECT_EQ(orangePixels(image), 0);
        } else if (n == 2) {
            EXPECT_GT(orangePixels(image), 50);
        }
    }
}

// The logo block keeps its logo, name and version whole inside the page's side margins: at its own
// scale where the page is wide enough, all of it smaller on a narrow page (a long develop name).
TEST(LogoWidgetTest, TheRowStaysWholeInsideThePageAtEveryWidth) {
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_ASSETS)})};
    const QString title = QStringLiteral("Tallowmere develop");
    for (const int width : {1280, 420, 360}) {
        SCOPED_TRACE(width);
        LogoWidget logo(title, QStringLiteral("1.6.5(80)"), 200, false);
        logo.resize(width, 200);
        const LogoWidget::Row row = logo.row();
        const double margin = LogoWidget::kLogoSideMargin;
        EXPECT_GE(row.logo.left(), margin - 0.5);
        EXPECT_LE(std::max(row.title.right(), row.version.right()), width - margin + 2.5);
        // Measured in the font the row itself chose, the title's box must hold the full text. A
        // narrow page therefore has to shrink the font; cutting the title off would fail here.
        EXPECT_GE(row.title.width(), QFontMetricsF(row.titleFont).horizontalAdvance(title));
        EXPECT_NEAR((row.logo.left() + row.title.right() - 2) / 2, width / 2.0, 1) << "centred";
        if (width == 1280) {
            EXPECT_DOUBLE_EQ(row.logo.width(), 100) << "half the block's height";
            EXPECT_EQ(row.titleFont.pixelSize(), 32);
        } else {
            EXPECT_LT(row.logo.width(), 100);
        }
        // Nothing is drawn in the side margins.
        QImage picture(logo.size(), QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it is filled first. The render call leaves out the
        // window background flag, which keeps the white wherever nothing is painted.
        picture.fill(Qt::white);
        logo.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        for (int y = 0; y < picture.height(); ++y) {
            // Two columns on each side, mirrored: for a width of 360 they are 0, 8, 351 and 359.
            for (const int x : {0, 8, width - 9, width - 1}) {
                ASSERT_EQ(picture.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
            }
        }
    }
}

// Gives each test its own preference directory, loopback server and user controller. The order
// matters: the constructor opens the preferences and loads the Chinese catalogue before it builds
// the controller and registers it, and openPage() then takes that controller from the registry.
class ContactPageTest : public ::testing::Test {
protected:
    ContactPageTest() {
        // EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(dir.isValid());
        runTask(SharedPreferenceUtils::init(PreferenceOptions{dir.path(), false}));
        AppGlobalVars::instance();
        S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt});
        user = std::make_shared<UserController>();
        userScope.emplace(user);
        ClickUtils::reset();
    }
    // The body runs before the members are destroyed, so the preferences are closed while their
    // temporary directory still exists.
    ~ContactPageTest() override {
        ClickUtils::reset();
        SharedPreferenceUtils::close();
    }

    // Changes both sides: the type in the local profile, and the account signed in at the loopback
    // server. The tests call it before openPage(), so the page is built for an administrator from
    // the start.
    void becomeAdministrator() {
        user->profile().type.set(ChargeOverviewApi::serviceAdminType);
        world.signInAs(world.admin, world.adminToken);
    }
    std::unique_ptr<ContactPage> openPage() {
        auto page = std::make_unique<ContactPage>(registryContext().user);
        page->resize(390, 844);
        page->show();
        flushEvents();
        return page;
    }

    FakeClock clock;
    QTemporaryDir dir;
    ApiWorld world;
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_ASSETS)})};
    std::shared_ptr<UserController> user;
    // Declared after user and so destroyed before it: the registration ends while the fixture
    // still holds the controller.
    std::optional<ScopedService<UserController>> userScope;
};

TEST_F(ContactPageTest, EleventhQuickTapOnTheFooterRevealsTheTestPage) {
    auto page = openPage();
    AppGlobalVars& vars = AppGlobalVars::instance();
    for (int tap = 1; tap <= 10; ++tap) {
        QTest::mouseClick(page->footer(), Qt::LeftButton);
        // The fake clock sets the pace of the taps, with no real waiting: the eleventh tap comes
        // 1000 after the first.
        clock.advance(100);
    }
    EXPECT_TRUE(world.toasts->shown.empty());
    QTest::mouseClick(page->footer(), Qt::LeftButton);
    flushEvents();
    EXPECT_TRUE(vars.showTestPage());
    EXPECT_EQ(world.toasts->texts(), (std::vector<QString>{QStringLiteral("已触发")}));
}

TEST_F(ContactPageTest, AnOrdinaryUserGetsNoStatistics) {
    auto page = openPage();
    // Waiting for the logo first keeps the zero requests below from being read off a page that has
    // not built its content yet.
    settle([&] { return page->logo() != nullptr; });
    EXPECT_EQ(page->adminRequests(), 0);
    EXPECT_EQ(page->adminBlock(), nullptr);
    EXPECT_EQ(page->logo()->finalHeight(), 200);
    EXPECT_TRUE(world.requestsTo("/accounting/item/adminStats").empty());
}

TEST_F(ContactPageTest, AnAdministratorsStatisticsAreAskedOncePerOpening) {
    becomeAdministrator();
    // Two users joined three days ago (in the server's zone, UTC+8).
    const QDateTime joined = QDateTime::currentDateTimeUtc().addDays(-3);
    world.server.edit([&](qbtest::ServerState& s) {
        s.addUser("13700000301", "", "U", 0, joined);
        s.addUser("13700000302", "", "U", 0, joined);
    });
    auto page = openPage();
    settle([&] { return page->adminBlock() != nullptr; });
    ASSERT_NE(page->adminBlock(), nullptr);
    EXPECT_EQ(page->logo()->finalHeight(), 120);
    QStringList texts;
    for (const QLabel* label : page->adminBlock()->findChildren<QLabel*>()) {
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("日新增用户")));
    EXPECT_TRUE(texts.contains(QStringLiteral("userCount")));
    EXPECT_TRUE(texts.contains(QStringLiteral("userNewCounts")));
    EXPECT_NE(page->adminBlock()->findChild<UserCountsWidget*>(), nullptr);
    // The daily list's row shows its raw text on one line, cut where it is wider than half the window,
    // however the window is resized.
    ElidedLabel* raw = nullptr;
    for (ElidedLabel* label : page->adminBlock()->findChildren<ElidedLabel*>()) {
        // Collected as well so that the assertion below can list everything the block showed when
        // the raw row is not found.
        texts << label->text();
        if (label->text().startsWith(QStringLiteral("[{"))) {
            raw = label;
        }
    }
    ASSERT_NE(raw, nullptr) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(raw->text().contains(QStringLiteral("strDate")));
    EXPECT_EQ(raw->maxLines(), 1);
    for (const int width : {390, 1280, 600}) {
        SCOPED_TRACE(width);
        page->resize(width, 844);
        flushEvents();
        // Half the window, but at least 80: 195, 640 and 300 for these widths. The widths go up
        // and then down again, so the limit has to follow a shrinking window too.
        EXPECT_EQ(raw->maximumWidth(), std::max(80, width / 2));
        EXPECT_LE(raw->width(), width / 2);
        // Only the shown text is cut and ends in an ellipsis; text() keeps the whole string.
        EXPECT_TRUE(raw->shownText().endsWith(QChar(0x2026))) << raw->shownText().toStdString();
        EXPECT_TRUE(raw->text().contains(QStringLiteral("strDate")));
    }
    EXPECT_EQ(page->adminBlock()->findChild<QWidget*>(QStringLiteral("contactUserNewCounts")), nullptr);

    // Rebuilds (language, theme) reuse the answer.
    page->rebuild();
    page->rebuild();
    // Work queued by the two rebuilds runs before the requests are counted, both by the page and
    // at the server.
    flushEvents();
    EXPECT_EQ(page->adminRequests(), 1);
    EXPECT_EQ(world.requestsTo("/accounting/item/adminStats").size(), 1U);
    EXPECT_NE(page->adminBlock(), nullptr);
}

TEST_F(ContactPageTest, Grabs) {
    LookGrabs::setUp();
    // Users who joined over the last week, for the chart.
    world.server.edit([](qbtest::ServerState& s) {
        const int joined[] = {3, 5, 2, 8, 6, 9, 4};
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int day = 0; day < 7; ++day) {
            for (int i = 0; i < joined[day]; ++i) {
                // The number is unique per user because no day has 100 of them: day 6, user 3
                // gives "1370000603". Day 0 joined six days ago and day 6 joined today.
                s.addUser("1370000" + std::to_string(day * 100 + i), "", "U", 0, now.addDays(day - 6));
            }
        }
    });
    // The ordinary user comes first, since nothing turns the administrator back into one within a
    // test.
    for (bool admin : {false, true}) {
        if (admin) {
            becomeAdministrator();
        }
        auto page = openPage();
        // For the ordinary user the condition holds at once, so this only flushes the events.
        settle([&] { return !admin || page->adminBlock() != nullptr; });
        LookGrabs::everyLook(QStringLiteral("contact_page"), admin ? QStringLiteral("admin") : QStringLiteral("user"),
                             [&](Look& look) {
                                 // The catalogue of the look's language has to be loaded before
                                 // rebuild(), which creates the texts anew.
                                 S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
                                 // Built again at once, the logo at its full height.
                                 page->rebuild();
                                 flushEvents();
                                 look.grab(page.get());
                                 look.showsTexts({S::current()->contactChatGroup(), S::current()->contactCopy()});
                                 if (admin) {
                                     look.showsText(S::current()->contactDailyNewUsers());
                                 } else {
                                     look.lacksText(S::current()->contactDailyNewUsers());
                                 }
                                 look.nothingClipped();
                             });
    }
    LookGrabs::tearDown();
}

}  // namespace
