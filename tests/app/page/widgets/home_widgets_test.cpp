/*
 * Checks the small home page widgets: picture grids, charge kind colours and chips, the statistics
 * row, and the network status bar, text and icons. Geometry and colours are compared with figures
 * worked out by hand. The status widgets are driven through observable values: a test sets the
 * value and then reads what the widget shows, without telling the widget itself. Retries go to a
 * reload service registered for the length of one test, which records the calls. The last test
 * puts the widgets on one sheet and grabs it for each look.
 */
#include "app/core/provider/remote_reload.h"
#include "app/page/widgets/charge_kind_colors.h"
#include "app/page/widgets/chat_group_icon.h"
#include "app/page/widgets/network_status_views.h"
#include "app/page/widgets/statistics_row_layout.h"
#include "tests/app/core/network_api/family_fixture.h"
#include "tests/support/look_grabs.h"

#include "app/core/theme/app_theme_extension.h"
#include "common/ui/views/elided_label.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/runtime/service_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Cells are compared to a hundredth of a point.
void expectRect(const QRectF& actual, double left, double top, double side, const std::string& label) {
    // One side serves for both width and height because the cells are square; the label names the
    // picture count and the cell in a failure.
    EXPECT_NEAR(actual.left(), left, 0.01) << label;
    EXPECT_NEAR(actual.top(), top, 0.01) << label;
    EXPECT_NEAR(actual.width(), side, 0.01) << label;
    EXPECT_NEAR(actual.height(), side, 0.01) << label;
}

TEST(ChatGroupIconLayoutTest, CellsForOneToNinePictures) {
    // Size 60: b = 3, two columns d = 25.5, three columns d = 16.
    const double b = 3;
    // Two columns and three gaps fill the square: 2 * 25.5 + 3 * 3 = 60.
    const double d2 = 25.5;
    // Three columns and four gaps do the same: 3 * 16 + 4 * 3 = 60.
    const double d3 = 16;
    // Left edge of column g, with a gap before each column: 3 and 31.5 here, and 3, 22 and 41 for
    // x3.
    const auto x2 = [&](int g) { return g * d2 + (g + 1) * b; };
    const auto x3 = [&](int g) { return g * d3 + (g + 1) * b; };
    struct Cell {
        double left;
        double top;
    };
    // Entry n - 1 holds the cells for n pictures, with tops measured from the content offset. A
    // short row comes first and is centred: for five pictures two cells and a gap take 16 + 3 + 16
    // = 35, so the row starts at (60 - 35) / 2 = 12.5. Where a row of the grid stays empty, the
    // cells move down by half a cell, which gives the top of 8.
    const QList<QList<Cell>> expected = {
        {{0, 0}},
        {{x2(0), d2 / 2}, {x2(1), d2 / 2}},
        {{b + (d2 + b) / 2, 0}, {x2(0), d2 + b}, {x2(1), d2 + b}},
        {{x2(0), 0}, {x2(1), 0}, {x2(0), d2 + b}, {x2(1), d2 + b}},
        {{12.5, 8}, {31.5, 8}, {x3(0), 27}, {x3(1), 27}, {x3(2), 27}},
        {{x3(0), 8}, {x3(1), 8}, {x3(2), 8}, {x3(0), 27}, {x3(1), 27}, {x3(2), 27}},
        {{d3 + 2 * b, 0}, {x3(0), 19}, {x3(1), 19}, {x3(2), 19}, {x3(0), 38}, {x3(1), 38}, {x3(2), 38}},
        {{12.5, 0}, {31.5, 0}, {x3(0), 19}, {x3(1), 19}, {x3(2), 19}, {x3(0), 38}, {x3(1), 38}, {x3(2), 38}},
        {{x3(0), 0}, {x3(1), 0}, {x3(2), 0}, {x3(0), 19}, {x3(1), 19}, {x3(2), 19}, {x3(0), 38}, {x3(1), 38}, {x3(2), 38}},
    };
    for (int n = 1; n <= 9; ++n) {
        const ChatGroupIconLayout layout = ChatGroupIconLayout::make(n, 60);
        // Has to stop the test on a mismatch, because the loop below indexes the cells up to n.
        ASSERT_EQ(layout.cells.size(), n);
        const double side = n == 1 ? 60 : n <= 4 ? d2 : d3;
        for (int i = 0; i < n; ++i) {
            expectRect(layout.cells[i], expected[n - 1][i].left, expected[n - 1][i].top, side,
                       "n=" + std::to_string(n) + " cell " + std::to_string(i));
        }
        // Every cell stays inside the square below its content offset.
        for (const QRectF& cell : layout.cells) {
            // The extra 0.001 allows for rounding. A single picture is 60 high by itself, so its
            // content offset has to be 0 to pass.
            EXPECT_LE(cell.right(), 60.001) << n;
            EXPECT_LE(cell.bottom() + layout.contentTop, 60.001) << n;
        }
    }
    // More than nine pictures: the first nine, the same square as nine.
    for (const int n : {10, 12, 30}) {
        const ChatGroupIconLayout many = ChatGroupIconLayout::make(n, 60);
        const ChatGroupIconLayout nine = ChatGroupIconLayout::make(9, 60);
        ASSERT_EQ(many.cells.size(), 9) << n;
        EXPECT_EQ(many.cells, nine.cells) << n;
    }
}

// At size 46 the gap is 46 / 20 = 2.3 and a cell in two columns is (46 - 3 * 2.3) / 2 = 19.55. The
// second cell then starts at 2 * 2.3 + 19.55 = 24.15 and the second row at 19.55 + 2.3 = 21.85.
TEST(ChatGroupIconLayoutTest, GivenSizesAndLimits) {
    const auto one = ChatGroupIconLayout::make(1, 46);
    EXPECT_DOUBLE_EQ(one.squareRadius, 2.3);
    EXPECT_DOUBLE_EQ(one.pictureRadius, 4);
    const auto four = ChatGroupIconLayout::make(4, 46);
    EXPECT_DOUBLE_EQ(four.contentTop, 2.3);
    expectRect(four.cells[1], 24.15, 0, 19.55, "four, second");
    expectRect(four.cells[2], 2.3, 21.85, 19.55, "four, third");
    // No pictures gives no cells, and 14 are cut to nine.
    EXPECT_TRUE(ChatGroupIconLayout::make(0, 46).cells.isEmpty());
    EXPECT_EQ(ChatGroupIconLayout::make(14, 46).cells.size(), 9);
}

TEST(ChargeKindColorsTest, ColoursAndIcon) {
    // The values are written as alpha, red, green, blue, so the leading FF means opaque. A missing
    // kind gets the same colour as none.
    EXPECT_EQ(getChargeColor(ChargeKind::income)->rgba(), 0xFFFFC352u);
    EXPECT_EQ(getChargeColor(ChargeKind::expense)->rgba(), 0xFF1BD689u);
    EXPECT_EQ(getChargeColor(ChargeKind::none)->rgba(), 0xFFF6F7F9u);
    EXPECT_EQ(getChargeColor(std::nullopt)->rgba(), 0xFFF6F7F9u);
    EXPECT_FALSE(chargeKindColors().at(ChargeKind::none).icon);

    ChargeCategoryIconOptions options;
    options.size = 34;
    ChargeCategoryIcon plain(QStringLiteral("assets/charge_icons/food.png"), options);
    // The default radius is half the size, 34 / 2, which makes the background a circle.
    EXPECT_DOUBLE_EQ(plain.radius(), 17);
    EXPECT_FALSE(plain.iconColor());
    // With a kind set, the icon turns white on that kind's colour; without one, as above, it has
    // no colour of its own.
    options.chargeKind = ChargeKind::income;
    ChargeCategoryIcon income(QStringLiteral("assets/charge_icons/food.png"), options);
    EXPECT_EQ(income.iconColor(), QColor(Qt::white));
    EXPECT_EQ(income.backgroundColor().rgba(), 0xFFFFC352u);

    const auto& light = AppThemeExtension::light();
    const auto& dark = AppThemeExtension::dark();
    EXPECT_EQ(ChargeKindItem::colors(light, ChargeKind::income, true).first.rgba(), 0xFFFFF6E6u);
    EXPECT_EQ(ChargeKindItem::colors(dark, ChargeKind::expense, true).first.rgba(), 0xFFC3D9D0u);
    EXPECT_EQ(ChargeKindItem::colors(dark, ChargeKind::none, true).first.rgba(), 0xFF181818u);
    EXPECT_EQ(ChargeKindItem::colors(light, ChargeKind::income, false).second.rgba(), 0xFF5A5A5Au);
    int taps = 0;
    ChargeKindItem chip(ChargeKind::expense, true, [&] { ++taps; }, 10);
    EXPECT_EQ(chip.height(), 36);
    // A tap close to the corner counts too, not just one on the title.
    QTest::mouseClick(&chip, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(taps, 1);
}

// Adds nothing to the fixture; TEST_F takes the suite's name from the class.
class StatisticsRowLayoutTest : public FamilyFixture {};

TEST_F(StatisticsRowLayoutTest, HeightLinesAndHiddenSides) {
    useLanguage("en");
    QList<CurrencyStatistics> three;
    // Each currency gets an expense and no income, so the income side below has to show a dash for
    // each of the three.
    for (const char* symbol : {"¥", "$", "€"}) {
        CurrencyStatistics s{QString::fromUtf8(symbol)};
        s.addOut(money("12.5"));
        three.append(s);
    }
    // Built without a parent, so the unique_ptr owns the row.
    std::unique_ptr<StatisticsRowLayout> row(buildStatisticsRowLayout(false, false, StatisticsRangeType::month, three, 0));
    EXPECT_EQ(row->height(), 69);
    EXPECT_EQ(row->expenseAmounts().size(), 3);
    EXPECT_EQ(row->incomeAmounts(), QStringList({" —— ", " —— ", " —— "}));
    EXPECT_EQ(StatisticsRowLayout::heightFor(0), 43);

    std::unique_ptr<StatisticsRowLayout> hidden(buildStatisticsRowLayout(true, true, StatisticsRangeType::month, three, 0));
    // A hidden side shows a single dash whatever the number of currencies, so it does not even
    // give that number away. The title stays.
    EXPECT_EQ(hidden->expenseAmounts(), QStringList({" —— "}));
    EXPECT_EQ(hidden->incomeAmounts(), QStringList({" —— "}));
    EXPECT_EQ(hidden->expenseTitle(), getRangeChargeKindTitle(StatisticsRangeType::month, ChargeKind::expense));

    // Each half fills half the width while the texts fit, and the line shrinks when they do not.
    row->resize(416, row->height());
    // The two halves take 2 * 200 of the 416, which leaves 16 outside them.
    EXPECT_DOUBLE_EQ(row->sideWidth(), 200);
    EXPECT_DOUBLE_EQ(row->scale(), 1);
    row->resize(120, row->height());
    EXPECT_LT(row->scale(), 1);

    int taps = 0;
    std::unique_ptr<StatisticsRowLayout> tappable(
        buildStatisticsRowLayout(false, false, std::nullopt, {}, 43, nullptr, [&] { ++taps; }));
    tappable->resize(300, tappable->height());
    QTest::mouseClick(tappable.get(), Qt::LeftButton, {}, QPoint(150, 20));
    EXPECT_EQ(taps, 1);
}

class NetworkStatusViewsTest : public FamilyFixture {};

TEST_F(NetworkStatusViewsTest, BarFollowsStatusAndRetriesOnlyWhenFailed) {
    Rx<NetworkStatus> status{NetworkStatus::failed};
    QList<bool> reloads;
    // Registered for this scope only, the service just records the flag it is called with, so a
    // retry can be counted without any loading.
    ScopedService<RemoteReload> reload{std::make_shared<RemoteReload>(RemoteReload{[&](bool forced) { reloads.append(forced); }})};
    std::unique_ptr<NetworkStatusBar> bar(buildNetworkStatusBar(status));
    bar->resize(375, bar->sizeHint().height());
    EXPECT_TRUE(bar->isShowingFailure());
    EXPECT_EQ(bar->height(), 44);
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, QPoint(20, 20));
    // Both taps reload, and both are forced: a second tap straight after the first is not
    // swallowed.
    EXPECT_EQ(reloads, QList<bool>({true, true}));

    // Setting the value is enough. The bar follows it and folds to height 0 by itself, with no
    // resize from the test.
    status.set(NetworkStatus::connecting);
    EXPECT_FALSE(bar->isShowingFailure());
    EXPECT_EQ(bar->height(), 0);
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, QPoint(0, 0));
    EXPECT_EQ(reloads.size(), 2);

    std::unique_ptr<QWidget> ready(buildNetworkStatusWidget(NetworkStatus::ready));
    EXPECT_EQ(ready->size(), QSize(0, 0));

    // The failed bar shown as a sample only shows.
    std::unique_ptr<QWidget> sample(buildNetworkStatusWidget(NetworkStatus::failed));
    sample->resize(375, 44);
    QTest::mouseClick(sample.get(), Qt::LeftButton, {}, QPoint(20, 20));
    // The count is still 2, so the tap on the sample reached no reload.
    EXPECT_EQ(reloads.size(), 2);
}

TEST_F(NetworkStatusViewsTest, ConnectingTextIsCutWhereItHasNoRoom) {
    const QList<QWidget*> pieces = buildConnectingStatusWidgets(AppThemeExtension::light());
    // The third piece is indexed below, so a shorter list has to end the test here.
    ASSERT_EQ(pieces.size(), 3);
    QWidget host;
    for (QWidget* piece : pieces) {
        // The pieces come without an owner; as children of the host they are shown and deleted
        // with it.
        piece->setParent(&host);
    }
    auto* label = qobject_cast<ElidedLabel*>(pieces[2]);
    ASSERT_NE(label, nullptr);
    host.resize(500, 40);
    host.show();
    // 40 px is too narrow for the text. Only the drawn text is cut, ending in an ellipsis, while
    // text() keeps the whole message.
    label->setGeometry(0, 0, 40, 24);
    EXPECT_NE(label->shownText(), label->text());
    EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(label->text(), S::current()->networkConnecting());
    label->setGeometry(0, 0, 400, 24);
    EXPECT_EQ(label->shownText(), label->text());
}

TEST_F(NetworkStatusViewsTest, IconsKeepTheirWidth) {
    // Declared before the icons that follow them, so these values are destroyed after the icons.
    Rx<bool> busy{true};
    Rx<RefreshResult> result{RefreshResult::loading};
    std::unique_ptr<NetworkStatusIcon> icon(buildNetworkStatusIcon(busy, Qt::black));
    std::unique_ptr<RefreshResultIcon> reload(buildRefreshResultIcon(result, Qt::black));
    EXPECT_EQ(icon->shows(), NetworkStatusIcon::Shows::spinner);
    EXPECT_EQ(reload->shows(), NetworkStatusIcon::Shows::spinner);
    busy.set(false);
    result.set(RefreshResult::failed);
    EXPECT_EQ(reload->shows(), NetworkStatusIcon::Shows::error);
    // Once busy is false, the first icon follows the global network status, so it is checked only
    // after that is set. The reload icon depends on its own result alone.
    AppGlobalVarsBase::networkStatus().set(NetworkStatus::failed);
    EXPECT_EQ(icon->shows(), NetworkStatusIcon::Shows::error);
    AppGlobalVarsBase::networkStatus().set(NetworkStatus::ready);
    EXPECT_EQ(icon->shows(), NetworkStatusIcon::Shows::nothing);
    result.set(RefreshResult::success);
    EXPECT_EQ(reload->shows(), NetworkStatusIcon::Shows::nothing);
    // Both icons show nothing by now and still take 20 px, so their neighbours do not shift as a
    // state comes and goes.
    EXPECT_EQ(icon->width(), 20);
    EXPECT_EQ(reload->width(), 20);
}

// Pictures of the small widgets for a person to look at.
TEST(HomeWidgetsLook, Grabs) {
    LookGrabs::setUp();
    // The pictures are named by paths relative to the assets root, so the root has to be
    // registered before any widget is built.
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
    LookGrabs::everyLook(QStringLiteral("home_widgets"), QStringLiteral("widgets"), [](Look& look) {
        // The texts are loaded again in each look for the language current at that moment; the
        // widgets and the text check below both read them through S::current().
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        const AppThemeExtension& ext = getAppThemeExt();
        QWidget sheet;
        sheet.setAutoFillBackground(true);
        QPalette palette = sheet.palette();
        palette.setColor(QPalette::Window, ext.white);
        sheet.setPalette(palette);
        auto* column = new QVBoxLayout(&sheet);
        auto* avatars = new QHBoxLayout;
        for (int n = 1; n <= 9; ++n) {
            QStringList pictures;
            for (int i = 0; i < n; ++i) {
                pictures.append(QStringLiteral("assets/images/adult_icon.png"));
            }
            avatars->addWidget(new ChatGroupIcon(pictures, 46));
        }
        avatars->addStretch();
        column->addLayout(avatars);
        auto* kinds = new QHBoxLayout;
        ChargeCategoryIconOptions none;
        none.size = 34;
        kinds->addWidget(buildChargeCategoryIcon(QStringLiteral("assets/charge_icons/food.png"), none));
        // Copied from the plain options, so the three icons differ in their kind and not in size.
        ChargeCategoryIconOptions expense = none;
        expense.chargeKind = ChargeKind::expense;
        kinds->addWidget(buildChargeCategoryIcon(QStringLiteral("assets/charge_icons/food.png"), expense));
        ChargeCategoryIconOptions income = none;
        income.chargeKind = ChargeKind::income;
        kinds->addWidget(buildChargeCategoryIcon(QStringLiteral("assets/charge_icons/money_bag.png"), income));
        kinds->addWidget(buildChargeKindItem(ChargeKind::expense, true, {}, 8));
        kinds->addWidget(buildChargeKindItem(ChargeKind::income, false, {}, 8));
        kinds->addStretch();
        column->addLayout(kinds);
        // Static, so the value outlives the sheet and the bar that follows it in each run of this
        // lambda.
        static Rx<NetworkStatus> failed{NetworkStatus::failed};
        column->addWidget(buildNetworkStatusBar(failed));
        auto* connecting = new QHBoxLayout;
        connecting->addStretch();
        for (QWidget* piece : buildConnectingStatusWidgets(ext)) {
            connecting->addWidget(piece);
        }
        connecting->addStretch();
        // The inner layout has no widget of its own, so its pieces get the sheet as parent only
        // when it is added to the column.
        column->addLayout(connecting);
        QList<CurrencyStatistics> totals;
        CurrencyStatistics yuan{QStringLiteral("¥")};
        yuan.addOut(money("4213.50"));
        yuan.addIncome(money("12000"));
        // The dollar has expenses but no income, so the sheet also shows the dash for a missing
        // amount.
        CurrencyStatistics dollar{QStringLiteral("$")};
        dollar.addOut(money("88.20"));
        totals << yuan << dollar;
        column->addWidget(buildStatisticsRowLayout(false, false, StatisticsRangeType::month, totals, 0));
        // The same row with one of its two sides hidden.
        column->addWidget(buildStatisticsRowLayout(true, false, StatisticsRangeType::month, {yuan}, 0));
        sheet.resize(560, 330);
        sheet.show();
        // Runs the event loop for 50 ms so that layout and painting are done before the grab.
        QTest::qWait(50);
        look.grab(&sheet);
        look.showsText(S::current()->networkConnecting());
        look.hasBackground(&sheet, ext.white);
        look.nothingClipped();
    });
    LookGrabs::tearDown();
}

}  // namespace
