/*
 * Checks the charge detail in two layers: the rules that turn a message into a map address or time
 * texts, and the page built from such a message. Pages are created directly where only their rows
 * matter, and inside a StackWindow where the way they are opened matters. Taps are observed
 * through a recording filter opener, dialogs, launcher, clipboard and toasts, and loads through
 * HeldLoads, so the effects are read after settle has run the queued work. The expected texts are
 * Chinese except where a test switches the language.
 */
#include "app/page/widgets/fitted_name_label.h"
#include "common/utils/theme/scalable_font_size.h"
#include "tests/support/registry_context.h"
#include "app/core/theme/app_theme_extension.h"
#include "tests/app/page/charge/detail_page_fixture.h"

#include <QAbstractScrollArea>
#include <QTextBlock>
#include <QTextDocument>

namespace {

using namespace detail_page_test;

// ---- the rules

TEST_F(DetailPageTest, StaticMapAddressOnlyFromAnHttpsOrLoopbackRoot) {
    // The address puts longitude first and keeps four decimals: 116.40739 becomes 116.4074 and
    // 39.90421 becomes 39.9042.
    const LocationResult place([](LocationResultBuilder& l) {
        l.latitude() = 39.90421;
        l.longitude() = 116.40739;
        l.city() = QStringLiteral("北京市");
    });
    struct Case {
        const char* root;
        bool dark;
        ChargeKind kind;
        const char* url;  // null: no picture, no request
    };
    // A root is accepted with https, or with http when its host is the loopback address, and one
    // trailing slash does not end up doubled. An empty root, one without a scheme, plain http
    // elsewhere, and a root with a path, a query or a user name give no address. The last part,
    // the marker's colour, depends on the kind, and for a charge without a kind on the brightness
    // as well.
    const Case cases[] = {
        {"https://maps.example.com", false, ChargeKind::expense,
         "https://maps.example.com/staticimage?center=116.4074,39.9042&width=400&height=200&zoom=16&copyright=1"
         "&markers=116.4074,39.9042&markerStyles=l,,0xff1bd689"},
        {"http://127.0.0.1:18765/", false, ChargeKind::expense,
         "http://127.0.0.1:18765/staticimage?center=116.4074,39.9042&width=400&height=200&zoom=16&copyright=1"
         "&markers=116.4074,39.9042&markerStyles=l,,0xff1bd689"},
        {"https://maps.example.com", true, ChargeKind::income,
         "https://maps.example.com/staticimage?center=116.4074,39.9042&width=400&height=200&zoom=16&copyright=1"
         "&markers=116.4074,39.9042&markerStyles=l,,0xffffc352"},
        {"https://maps.example.com", true, ChargeKind::none,
         "https://maps.example.com/staticimage?center=116.4074,39.9042&width=400&height=200&zoom=16&copyright=1"
         "&markers=116.4074,39.9042&markerStyles=l,,0xffd5d5d5"},
        {"https://maps.example.com", false, ChargeKind::none,
         "https://maps.example.com/staticimage?center=116.4074,39.9042&width=400&height=200&zoom=16&copyright=1"
         "&markers=116.4074,39.9042&markerStyles=l,,0xff061c00"},
        {"", false, ChargeKind::expense, nullptr},
        {"maps.example.com", false, ChargeKind::expense, nullptr},
        {"http://maps.example.com", false, ChargeKind::expense, nullptr},
        {"https://maps.example.com/x", false, ChargeKind::expense, nullptr},
        {"https://maps.example.com/?q=1", false, ChargeKind::expense, nullptr},
        {"https://user@maps.example.com", false, ChargeKind::expense, nullptr},
    };
    for (const Case& c : cases) {
        const auto url = ChargeDetailRules::staticMapUrl(QString::fromLatin1(c.root), c.dark, c.kind, place);
        if (c.url == nullptr) {
            EXPECT_FALSE(url.has_value()) << c.root;
        } else {
            ASSERT_TRUE(url.has_value()) << c.root;
            // Compared in fully encoded form, so a change in how the commas or the marker's style
            // are escaped fails as well.
            EXPECT_EQ(url->toString(QUrl::FullyEncoded), QString::fromLatin1(c.url));
        }
    }
    // No coordinates, no picture.
    EXPECT_FALSE(ChargeDetailRules::staticMapUrl(QStringLiteral("https://maps.example.com"), false, ChargeKind::expense,
                                                 LocationResult([](LocationResultBuilder& l) {
                                                     l.city() = QStringLiteral("北京市");
                                                 })));
    // The build points at the loopback server; its port follows the environment's own loopback server.
    {
        // The port differs from the ones used above, so a fixed port in the rule would be noticed.
        EnvScope env{QStringLiteral("develop"), QStringLiteral("http://127.0.0.1:4321")};
        EXPECT_EQ(QUrl(ChargeDetailRules::staticMapRoot()).port(), 4321);
        EXPECT_EQ(QUrl(ChargeDetailRules::staticMapRoot()).host(), QStringLiteral("127.0.0.1"));
    }
}

TEST_F(DetailPageTest, TimesInTheCreatorsZoneUseThatZonesOffsetAtThatInstant) {
    // Viewed in winter a summer charge: the creator's wall clock is the instant plus the zone's
    // minutes, not the device's winter offset turned into the zone's.
    FakeClock winter{QDateTime(QDate(2025, 1, 15), QTime(12, 0))};
    // The offset in January, in minutes. The charge is from July, so where the device has daylight
    // saving this is not its offset at the charge's instant.
    const int device = winter.now().offsetFromUtc() / 60;
    const QDateTime instant(QDate(2024, 7, 1), QTime(4, 0), Qt::UTC);
    const QString deviceLine = instant.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm"));

    DetailValues newYork;
    // 04:00 UTC minus 240 minutes is 00:00 on the same day. Going through a January offset would
    // miss it: a device at -300 in winter and -240 in summer shows 00:00, undoing that with -300
    // gives 05:00 UTC, and the zone's -240 then gives 01:00.
    newYork.zone = -240;
    EXPECT_EQ(ChargeDetailRules::chargeTimeText(detailMessage(newYork), device),
              deviceLine + QStringLiteral("\r\n2024/07/01 00:00（当地时间）"));
    // The record time comes from the server's 04:02 UTC, hence 00:02. section(..., 1) drops the
    // first line, which is in the device's zone and varies with the machine.
    EXPECT_EQ(ChargeDetailRules::recordTimeText(detailMessage(newYork), device).section(QStringLiteral("\r\n"), 1),
              QStringLiteral("2024/07/01 00:02（当地时间）"));
    useLanguage("en");
    EXPECT_EQ(ChargeDetailRules::chargeTimeText(detailMessage(newYork), device).section(QStringLiteral("\r\n"), 1),
              QStringLiteral("2024/07/01 00:00(Local time)"));
    // Switched back because the texts expected further down are Chinese.
    useLanguage("zh");

    // Without a server time the second line is the mark alone.
    const ChatMessageItem unsent = detailMessage(newYork).rebuild([](ChatMessageItemBuilder& b) {
        b.serverUTCDate() = std::nullopt;
    });
    EXPECT_EQ(ChargeDetailRules::recordTimeText(unsent, device).section(QStringLiteral("\r\n"), 1),
              QStringLiteral("（当地时间）"));

    // The device's own zone: one line, and no zone row unless the ledger keeps another zone.
    DetailValues here;
    here.zone = device;
    EXPECT_EQ(ChargeDetailRules::chargeTimeText(detailMessage(here), device), deviceLine);
    auto room = addRoom();
    // The detail is not edited in place: rebuild returns a changed copy, which then replaces the
    // room's detail.
    room->detail = room->detail->rebuild([&](FamilyResponseDetailBuilder& b) { b.timeZone() = device; });
    EXPECT_FALSE(ChargeDetailRules::showTimezone(detailMessage(here), room.get(), device));
    // Only the ledger's zone changes, to an hour ahead of the device. That is enough for the zone
    // row, while the second time line, whose rule takes no room, still depends on the message's
    // zone alone.
    room->detail = room->detail->rebuild([&](FamilyResponseDetailBuilder& b) { b.timeZone() = device + 60; });
    EXPECT_TRUE(ChargeDetailRules::showTimezone(detailMessage(here), room.get(), device));
    EXPECT_FALSE(ChargeDetailRules::showLocalTime(detailMessage(here), device));
}

// ---- the page

TEST_F(DetailPageTest, AForeignChargeWithAPlaceShowsEveryRowAndItsValuesFilter) {
    addRoom();
    DetailValues values;
    values.foreign = true;
    values.place = true;
    values.dbId.clear();
    ChargeDetailsPage page(registryContext().chat, registryContext().user, detailMessage(values), std::nullopt, shownRoom());
    QList<std::pair<qint64, StatisticsFilterData>> opened;
    // Stands in for opening the filtered list and records the ledger and the filter of each
    // request; the date is not looked at.
    page.setFilteredListOpener([&](qint64 familyId, const QDateTime&, const StatisticsFilterData& filter) {
        opened.append({familyId, filter});
    });

    QStringList labels;
    for (const auto& row : page.rows()) {
        labels << row.label;
    }
    // The first three rows have no label: the category, the amount and its conversion. rowText
    // therefore takes an index next to the label, which picks among rows that share one.
    EXPECT_EQ(labels, (QStringList{"", "", "", "账本", "收支时间", "交易类型", "成员", "备注", "货币", "汇率", "算式",
                                   "商家", "位置", "天气", "时区", "付款人", "记账人", "记录日期"}));
    EXPECT_EQ(page.rowText(QString(), 0), QStringLiteral("早餐"));
    // A foreign charge leads with the foreign amount, 2 USD, and not with the 12.50 of the
    // ledger's currency, which follows in the "= " line.
    EXPECT_EQ(page.amountText(), QStringLiteral("-2.00 美元"));
    EXPECT_TRUE(page.rowText(QString(), 2)->startsWith(QStringLiteral("= ")));
    EXPECT_EQ(page.rowText(QStringLiteral("账本")), QStringLiteral("Home"));
    // Members the ledger knows, in the ledger's order; 42 is not shown.
    EXPECT_EQ(page.rowText(QStringLiteral("成员")), QStringLiteral("Alice Bob"));
    EXPECT_EQ(page.rowText(QStringLiteral("算式")), QStringLiteral("1+1"));
    // The fixture's altitude of 43.6 is rounded to the nearest metre.
    EXPECT_TRUE(page.rowText(QStringLiteral("位置"))->contains(QStringLiteral("海拔44m")));
    // The place's map from the map service the build names (the loopback server by default).
    ASSERT_NE(page.mapPicture(), nullptr);
    // Only the path is compared, because host and port come from the environment.
    EXPECT_EQ(QUrl(page.mapPicture()->options().url).path(), QStringLiteral("/staticimage"));
    ASSERT_NE(page.actionBar(), nullptr);

    // A tap on the city lists the charges of its country, province and city.
    QLabel* city = nullptr;
    for (QLabel* label : page.findChildren<QLabel*>()) {
        // Province and city are both 北京市 in the fixture. The loop keeps the first label with that
        // text that shows the pointing hand, the sign that it can be tapped.
        if (label->text() == QStringLiteral("北京市") && city == nullptr && label->cursor().shape() == Qt::PointingHandCursor) {
            city = label;
        }
    }
    ASSERT_NE(city, nullptr);
    QTest::mouseClick(city, Qt::LeftButton);
    settle();
    // Asserted before opened[0] is read; it also shows that one tap asks for one list.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].first, 12);
    const auto place = opened[0].second.chargeLocation();
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->country(), QStringLiteral("中国"));
    EXPECT_EQ(place->province(), QStringLiteral("北京市"));
    EXPECT_FALSE(place->district().has_value());

    // A member chip lists the charges of that member alone; the payer's and creator's by their own fields.
    struct ChipCase {
        const char* label;
        const char* name;
        std::function<bool(const StatisticsFilterData&)> holds;
    };
    // Each condition also demands that a neighbouring field is empty. Bob is both a member and the
    // payer, so a filter that filled in both fields would be caught.
    const ChipCase chips[] = {
        {"成员", "Bob", [](const auto& f) { return f.members() == ImmutableList<qint64>({8}) && !f.cashierId(); }},
        {"付款人", "Bob", [](const auto& f) { return f.cashierId() == 8 && !f.members(); }},
        {"记账人", "Alice", [](const auto& f) { return f.creatorId() == 7 && !f.cashierId(); }},
    };
    for (const ChipCase& c : chips) {
        const auto row = std::find_if(page.rows().begin(), page.rows().end(),
                                      [&](const auto& r) { return r.label == QString::fromUtf8(c.label); });
        ASSERT_NE(row, page.rows().end()) << c.label;
        QLabel* chip = nullptr;
        // Searched inside the row's value and not in the whole page, since Bob has a chip in the
        // member row and another in the payer row.
        for (QLabel* label : row->value->findChildren<QLabel*>()) {
            if (label->text() == QString::fromUtf8(c.name)) {
                chip = label;
            }
        }
        ASSERT_NE(chip, nullptr) << c.label;
        // Emptied for each chip, so the single entry expected below comes from this tap.
        opened.clear();
        QTest::mouseClick(chip, Qt::LeftButton);
        settle();
        ASSERT_EQ(opened.size(), 1) << c.label;
        EXPECT_TRUE(c.holds(opened[0].second)) << c.label;
    }

    // The other filters, each with its own field alone.
    struct FilterCase {
        const char* label;
        int index;
        std::function<bool(const StatisticsFilterData&)> holds;
    };
    const FilterCase filters[] = {
        {"", 0, [](const auto& f) { return f.categoryKey() == QStringLiteral("expense_food_breakfast") && f.category(); }},
        {"商家", 0, [](const auto& f) { return f.shop() == QStringLiteral("永和") && !f.categoryKey(); }},
        {"货币", 0, [](const auto& f) { return f.currency() == QStringLiteral("USD"); }},
    };
    for (const FilterCase& c : filters) {
        const auto row = std::find_if(page.rows().begin(), page.rows().end(),
                                      [&](const auto& r) { return r.label == QString::fromUtf8(c.label); });
        ASSERT_NE(row, page.rows().end());
        // No tap here: the row keeps the filter it would open, and that is examined directly. For
        // the empty label find_if stops at the first row, the category.
        ASSERT_TRUE(row->filter.has_value()) << c.label;
        EXPECT_TRUE(c.holds(*row->filter)) << c.label;
    }
}

// A tappable member chip's name follows the user's font scaling; a plain one (the sheet) keeps 13 px.
TEST_F(DetailPageTest, TappableMemberNamesFollowTheFontScaling) {
    addRoom();
    ScalableFontSize::scalingFactor().set(1.5);
    DetailValues values;
    values.dbId.clear();
    for (const bool list : {true, false}) {
        ChargeDetailsPage page(registryContext().chat, registryContext().user, detailMessage(values), list, shownRoom());
        const auto row = std::find_if(page.rows().begin(), page.rows().end(),
                                      [](const auto& r) { return r.label == QStringLiteral("成员"); });
        ASSERT_NE(row, page.rows().end());
        const FittedNameLabel* bob = nullptr;
        for (const FittedNameLabel* name : row->value->findChildren<FittedNameLabel*>()) {
            if (name->name() == QStringLiteral("Bob")) {
                bob = name;
            }
        }
        ASSERT_NE(bob, nullptr) << list;
        // 13 px times the factor of 1.5 is 19.5 on the tappable chip, while the sheet's chip
        // ignores the factor.
        EXPECT_EQ(bob->fittedPixelSize(), list ? 19.5 : 13) << list;
        EXPECT_EQ(bob->text(), QStringLiteral("Bob"));
    }
    // The factor is reached through a static function and is not tied to this page, so it is put
    // back for the tests that follow.
    ScalableFontSize::scalingFactor().set(1.0);
}

TEST_F(DetailPageTest, TheWeatherRowIsTheWeatherLineOfTheRecord) {
    addRoom();
    const CommonResponseWeather full([](CommonResponseWeatherBuilder& w) {
        w.icon() = QStringLiteral("100");
        w.text() = QStringLiteral("晴");
        w.temperature() = QStringLiteral("31");
        w.windDirection() = QStringLiteral("东北风");
        w.windScale() = QStringLiteral("3");
        w.humidity() = QStringLiteral("40");
        w.updateTime() = QStringLiteral("2024-07-01T12:00+08:00");
    });
    // The temperature has its tone in the same cell, red at 31 and orange at 25.4 in the case
    // below, where the figure is also rounded to 25.
    const QList<WeatherCell> plain{{QStringLiteral("晴"), QStringLiteral("31°C"), WeatherTone::red},
                                   {QStringLiteral("东北风"), QStringLiteral("3级")},
                                   {QStringLiteral("湿度"), QStringLiteral("40%")}};
    const QList<WeatherCell> withUpdate =
        plain + QList<WeatherCell>{{QStringLiteral("更新"), QStringLiteral("2024-07-01T12:00+08:00")}};
    struct Case {
        const char* name;
        std::optional<CommonResponseWeather> weather;
        bool superAdministrator;
        std::optional<QList<WeatherCell>> cells;  // none: no weather row
        bool icon;
    };
    // A record with only a country has none of the values the row shows, so no row is expected.
    // The loop moves on before it looks at the icon, and that case's last value plays no part.
    const Case cases[] = {
        {"every value", full, false, plain, true},
        // The update time is for developers: a super administrator sees it.
        {"super administrator", full, true, withUpdate, true},
        // A temperature alone is a record worth a row.
        {"temperature alone", CommonResponseWeather([](CommonResponseWeatherBuilder& w) { w.temperature() = QStringLiteral("25.4"); }),
         false, QList<WeatherCell>{{QString(), QStringLiteral("25°C"), WeatherTone::orange}}, false},
        {"nothing to show", CommonResponseWeather([](CommonResponseWeatherBuilder& w) { w.country() = QStringLiteral("中国"); }),
         false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Holds a controller of its own only in the super administrator's case and releases it at
        // the end of the round. It is declared before the page, so it is still registered while
        // the page is destroyed.
        std::optional<ScopedService<UserController>> user;
        if (c.superAdministrator) {
            user.emplace(std::make_shared<UserController>());
            // Set before the page is built, since the weather row is read right after
            // construction, without a settle.
            user->get()->profile().type.set(UserProfile::kSuperAdministratorType);
        }
        DetailValues values;
        values.dbId.clear();
        values.weather = c.weather;
        ChargeDetailsPage page(registryContext().chat, registryContext().user, detailMessage(values), std::nullopt, shownRoom());
        const auto row = std::find_if(page.rows().begin(), page.rows().end(),
                                      [](const auto& r) { return r.label == QStringLiteral("天气"); });
        if (!c.cells) {
            EXPECT_EQ(row, page.rows().end());
            continue;
        }
        ASSERT_NE(row, page.rows().end());
        auto* line = qobject_cast<WeatherWidget*>(row->value);
        ASSERT_NE(line, nullptr);
        // Compares the whole list, so the order of the cells and their tones count as much as
        // their texts.
        EXPECT_EQ(line->data().cells, *c.cells);
        EXPECT_EQ(line->data().iconAsset.isEmpty(), !c.icon);
    }
}

// The place's map shows whole in the value column: its picture's own 400 x 200 where there is room, the
// same picture smaller (still twice as wide as high) in a phone-wide window, never wider than the page.
TEST_F(DetailPageTest, ThePlacesMapFitsThePageAtEveryWidth) {
    addRoom();
    DetailValues values;
    values.place = true;
    values.dbId.clear();
    for (const int width : {1280, 420, 360}) {
        SCOPED_TRACE(width);
        ChargeDetailsPage page(registryContext().chat, registryContext().user, detailMessage(values), std::nullopt,
                               shownRoom());
        page.resize(width, 800);
        page.show();
        settle();
        UrlImage* map = page.mapPicture();
        ASSERT_NE(map, nullptr);
        // The map's rectangle in the page's coordinates, which allows a comparison with the page's
        // width whatever the map is nested in.
        const QRect box(map->mapTo(&page, QPoint()), map->size());
        EXPECT_GT(box.width(), 0);
        EXPECT_LE(box.width(), ChargeDetailsPage::kMapWidth);
        // Sizes are whole pixels, so an odd width cannot be exactly twice the height: 301 by 150
        // gives 300 against 301.
        EXPECT_NEAR(box.height() * 2, box.width(), 2);
        EXPECT_LE(box.right(), width - 12) << "inside the card";
        if (width == 1280) {
            EXPECT_EQ(box.size(), QSize(ChargeDetailsPage::kMapWidth, ChargeDetailsPage::kMapHeight));
        }
        // Nothing of the page runs past its right edge.
        for (const QWidget* child : page.findChildren<QWidget*>()) {
            // Hidden widgets are left out, and so are the direct children of a scroll area, such
            // as its viewport. Widgets deeper inside the viewport are still measured.
            if (child->isVisible() && child->parentWidget() != nullptr && child->parentWidget()->isVisible() &&
                qobject_cast<const QAbstractScrollArea*>(child->parentWidget()) == nullptr) {
                EXPECT_LE(child->mapTo(&page, QPoint(child->width(), 0)).x(), width)
                    << child->metaObject()->className();
            }
        }
    }
}

// Only the map picture opens a map, in both forms; an address part filters in the list and is
// text in the sheet, and the altitude is text in both.
TEST_F(DetailPageTest, TappingTheMapPictureOffersTheMapsAndOpensTheChosenWebMap) {
    addRoom();
    // Fixes the platform the code sees, so the list of maps and the https addresses expected below
    // do not depend on the machine running the test.
    OsScope os{QStringLiteral("linux")};
    ScriptedDialogs dialogs;
    ScopedRecordingLauncher launcher;
    struct Case {
        bool sheet;
        const char* part;  // an address part, tapped before the picture
        int filtersByPart;
        int choice;
        const char* host;
    };
    // `choice` is the index in the offered list: 0 leads to the Baidu address and 1 to the Amap
    // one. The district filters once in the list and not at all in the sheet, and the altitude
    // filters by nothing even in the list.
    const Case cases[] = {
        {false, "海拔44m", 0, 0, "api.map.baidu.com"},
        {false, "东城区", 1, 0, "api.map.baidu.com"},
        {true, "东城区", 0, 1, "uri.amap.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.part) + (c.sheet ? " sheet" : " list"));
        DetailValues values;
        values.place = true;
        values.dbId.clear();
        ChargeDetailsPage page(registryContext().chat, registryContext().user, detailMessage(values), !c.sheet, shownRoom());
        page.resize(420, 900);
        page.show();
        settle();
        int filtered = 0;
        page.setFilteredListOpener([&](qint64, const QDateTime&, const StatisticsFilterData&) { ++filtered; });
        QLabel* part = nullptr;
        for (QLabel* label : page.findChildren<QLabel*>()) {
            if (label->text() == QString::fromUtf8(c.part)) {
                part = label;
            }
        }
        ASSERT_NE(part, nullptr);
        launcher->launched.clear();
        // The dialog record grows over all the cases, so the count before the tap is kept and the
        // later checks are made against it.
        const std::size_t asked = dialogs.callsOf(ScriptedDialogs::Kind::iconTextSelect).size();
        QTest::mouseClick(part, Qt::LeftButton);
        settle();
        EXPECT_EQ(dialogs.callsOf(ScriptedDialogs::Kind::iconTextSelect).size(), asked) << "an address part opens no map";
        EXPECT_TRUE(launcher->launched.empty());
        EXPECT_EQ(filtered, c.filtersByPart);

        auto* map = page.findChild<QWidget*>(QStringLiteral("detailMap"));
        ASSERT_NE(map, nullptr);
        // The answer is queued before the tap, because the dialog is asked for while the tap is
        // being handled.
        dialogs.answerIconTextSelect(c.choice);
        QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(20, 20));
        settle();
        const auto calls = dialogs.callsOf(ScriptedDialogs::Kind::iconTextSelect);
        ASSERT_EQ(calls.size(), asked + 1);
        EXPECT_EQ(calls.back().title, QStringLiteral("位置"));
        EXPECT_EQ(calls.back().items, (QStringList{QStringLiteral("百度地图"), QStringLiteral("高德地图"),
                                                   QStringLiteral("腾讯地图"), QStringLiteral("Google Maps")}));
        ASSERT_EQ(launcher->launched.size(), 1U);
        const QUrl& opened = launcher->launched[0];
        EXPECT_EQ(opened.scheme(), QStringLiteral("https"));
        EXPECT_EQ(opened.host(), QString::fromLatin1(c.host));
        // Named by the charge's short text on one line.
        const QUrlQuery query(opened);
        // The services take the place's name under different keys: `title` for the first choice,
        // `name` for the second.
        const QString key = c.choice == 0 ? QStringLiteral("title") : QStringLiteral("name");
        // Made of the kind, the category and the amount: 支出, 早餐 and ¥12.50. The memo is not part
        // of it.
        EXPECT_EQ(query.queryItemValue(key, QUrl::FullyDecoded), QStringLiteral("支出早餐¥12.50"));
        // Same count as before the tap on the picture, so that tap did not filter.
        EXPECT_EQ(filtered, c.filtersByPart);
    }
    // Holds for all the cases together: opening a map in the browser shows no message.
    EXPECT_TRUE(toasts->texts().empty());
}

TEST_F(DetailPageTest, TheSheetShowsPlainValuesButStillCopiesTheMemo) {
    addRoom();
    ScopedService<SystemClipboard> clipboard{std::make_shared<DetailClipboard>()};
    DetailValues values;
    values.dbId.clear();
    // The false makes this the sheet form, in which values cannot be tapped to filter.
    ChargeDetailsPage page(registryContext().chat, registryContext().user, detailMessage(values), false, shownRoom());
    int opened = 0;
    page.setFilteredListOpener([&](qint64, const QDateTime&, const StatisticsFilterData&) { ++opened; });
    for (QLabel* label : page.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("永和") || label->text() == QStringLiteral("早餐")) {
            QTest::mouseClick(label, Qt::LeftButton);
        }
    }
    // Called directly as well, since the refusal has to sit in the page and not only in labels
    // that ignore taps.
    page.gotoFilteredList(StatisticsFilterData([](StatisticsFilterDataBuilder& b) { b.shop() = QStringLiteral("x"); }));
    settle();
    EXPECT_EQ(opened, 0);

    QLabel* memo = nullptr;
    for (QLabel* label : page.findChildren<QLabel*>()) {
        // The label holds rich text, so the memo's & appears escaped. What reaches the clipboard
        // is checked further down against the plain memo.
        if (label->text().contains(QStringLiteral("豆浆 &amp; 油条"))) {
            memo = label;
        }
    }
    ASSERT_NE(memo, nullptr);
    // "复制" after the memo: a 10 px span (a size in logical pixels, not points).
    QTextDocument shown;
    // Parsed as a document so that the size can be read from the span's resolved font and not from
    // the markup's wording. If the word is not found, copySize stays 0 and the check fails.
    shown.setHtml(memo->text());
    int copySize = 0;
    for (QTextBlock::iterator it = shown.begin().begin(); !it.atEnd(); ++it) {
        if (it.fragment().text().contains(QStringLiteral("复制"))) {
            copySize = it.fragment().charFormat().font().pixelSize();
        }
    }
    EXPECT_EQ(copySize, 10);
    QTest::mouseClick(memo, Qt::LeftButton);
    settle();
    EXPECT_EQ(ClipboardUtil::clipboard()->text(), QStringLiteral("豆浆 & 油条"));
    EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("已复制到剪切板")});

    // A long press copies it too, once: the release after it is no tap.
    ClipboardUtil::setText(QString());
    // The clipboard and the toasts are both emptied, otherwise the results of the tap above would
    // pass for those of the long press.
    toasts->shown.clear();
    QTest::mousePress(memo, Qt::LeftButton);
    // The press is timed by the fixture's clock, which is moved 50 ms past the threshold, so the
    // test does not really wait.
    clock.advance(TapArea::longPressMs + 50);
    settle();
    EXPECT_EQ(ClipboardUtil::clipboard()->text(), QStringLiteral("豆浆 & 油条"));
    QTest::mouseRelease(memo, Qt::LeftButton);
    settle();
    // Still one message after the release; a second entry would mean that the release had counted
    // as a tap.
    EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("已复制到剪切板")});
}

// The address parts are in the link colour in both forms of the page; in the sheet they filter by
// nothing, and other values stay plain.
TEST_F(DetailPageTest, TheAddressPartsAreInTheLinkColourInTheSheetToo) {
    addRoom();
    DetailValues values;
    values.dbId.clear();
    values.place = true;
    for (const bool list : {true, false}) {
        ChargeDetailsPage page(registryContext().chat, registryContext().user, detailMessage(values), list, shownRoom());
        const auto colourOf = [&](const QString& text) {
            for (QLabel* label : page.findChildren<QLabel*>()) {
                if (label->text() == text) {
                    return label->palette().color(QPalette::WindowText);
                }
            }
            // An invalid colour when no label has the text, so a missing label fails the
            // comparison.
            return QColor();
        };
        // Country and district each have a text of their own in the fixture, while province and
        // city share one and could not be told apart here.
        for (const QString& part : {QStringLiteral("中国"), QStringLiteral("东城区")}) {
            EXPECT_EQ(colourOf(part), getAppThemeExt().blue) << part.toStdString() << (list ? " list" : " sheet");
        }
        // The shop is the contrast: it has the link colour only where it can be tapped, and the
        // ordinary text colour in the sheet.
        EXPECT_EQ(colourOf(QStringLiteral("永和")), list ? getAppThemeExt().blue : getAppThemeExt().black06);
    }
}

TEST_F(DetailPageTest, EveryWayInShowsTheChargeAndLoadsIt) {
    addRoom();
    const ChatMessageItem message = detailMessage();
    // A throwaway page without controllers, used only to work out the amount that the message
    // itself should show.
    const QString amount = ChargeDetailsPage(nullptr, nullptr, message, std::nullopt, shownRoom()).amountText();
    const QVariant itself = QVariant::fromValue(message);
    struct Case {
        const char* way;
        RouteKind kind;
        QString name;
        QVariant arguments;
        bool shown;  // false: no message, every row shows its empty value
    };
    // The message arrives as an object, as a field map or as JSON text, or not at all. The
    // statistics route names only a guid, yet the load is expected to ask for d-31, which is the
    // id inside the message.
    const Case cases[] = {
        {"chat room: the route helper", RouteKind::page,
         QStringLiteral("/chatroom/charge/detail?familyId=12&id=d-31&guid=&canGoFilter=1"),
         QVariantMap{{QStringLiteral("message"), itself}, {QStringLiteral("canGoFilter"), 1}}, true},
        {"statistics list: view", RouteKind::page, QStringLiteral("/chatroom/charge/detail?familyId=12&guid=g-31"),
         QVariantMap{{QStringLiteral("message"), itself}, {QStringLiteral("familyId"), 12},
                     {QStringLiteral("guid"), QStringLiteral("g-31")}},
         true},
        {"the message's fields", RouteKind::page, QStringLiteral("/chatroom/charge/detail"),
         QVariantMap{{QStringLiteral("message"), ChargeDetailRules::messageArgument(message)}}, true},
        {"the message's JSON text", RouteKind::page, QStringLiteral("/chatroom/charge/detail"),
         QVariantMap{{QStringLiteral("message"),
                      QString::fromStdString(looseValueToJson(ChargeDetailRules::messageArgument(message)).dump())}},
         true},
        {"the server id alone", RouteKind::page, QStringLiteral("/chatroom/charge/detail?familyId=12&id=d-31"),
         QVariant(), false},
    };
    for (const Case& c : cases) {
        // Declared before the window, so the page whose loader points here is destroyed first.
        HeldLoads loads;
        StackWindow window(QSize(1280, 900));
        window.stack()->push(new PageRoute(c.kind, c.name, c.arguments, [&loads, this] {
            // No message is given to the constructor: what the page shows before the load has to
            // come from the route's address and arguments.
            auto* page = new ChargeDetailsPage(registryContext().chat, registryContext().user, std::nullopt, std::nullopt, shownRoom());
            page->setLoader(loads.loader());
            return page;
        }, true));
        settle();
        auto* page = window.shown<ChargeDetailsPage>();
        ASSERT_NE(page, nullptr) << c.way;
        // Checked before the load is answered, so this is what the way in provides by itself.
        EXPECT_EQ(page->amountText(), c.shown ? amount : QStringLiteral("-")) << c.way;
        EXPECT_EQ(page->rowText(QStringLiteral("账本")), QStringLiteral("Home")) << c.way;
        EXPECT_EQ(loads.ids, QStringList{QStringLiteral("d-31")}) << c.way;
        ASSERT_EQ(loads.pending.size(), 1U) << c.way;
        // The answer's 20 differs from the message's 12.50, which makes the switch to the loaded
        // charge visible, also for the way that began without a message.
        loads.pending[0]->set(detailAnswer("20", "loaded"));
        settle();
        EXPECT_EQ(page->amountText(), QStringLiteral("¥ -20.00")) << c.way;
    }

    // The chat room's sheet hands the message itself too.
    StackWindow window(QSize(1280, 900));
    auto sheet = StartedTask<QVariant>::start(RouteMap::showChargeDetailBottomDialog(registryContext(), itself, shownRoom()));
    settle();
    auto* page = window.shown<ChargeDetailsPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->amountText(), amount);
    // Opened as a sheet, the page turns filtering off by itself; the call passes no setting for
    // it.
    EXPECT_FALSE(page->canGoFilter());
}

TEST_F(DetailPageTest, ADeletedChargeIsStruckThroughWithoutBarOrLoad) {
    addRoom();
    DetailValues values;
    // The status the page treats as deleted. The server id stays set, so the missing load is due
    // to the status and not to a missing id.
    values.serverStatus = 99;
    HeldLoads loads;
    ChargeDetailsPage page(registryContext().chat, registryContext().user, detailMessage(values), std::nullopt, shownRoom());
    page.setLoader(loads.loader());
    // Gives a load the chance to start; without it the empty list below would prove nothing.
    settle();
    EXPECT_TRUE(loads.ids.isEmpty());
    EXPECT_EQ(page.actionBar(), nullptr);
    EXPECT_TRUE(page.rows()[1].value->font().strikeOut());
}

TEST_F(DetailPageTest, OnlyTheLatestLoadsAnswerIsApplied) {
    addRoom();
    HeldLoads loads;
    ChargeDetailsPage page(registryContext().chat, registryContext().user, detailMessage(), std::nullopt, shownRoom());
    page.setLoader(loads.loader());
    settle();
    // This first load stays unanswered until the second one has finished.
    ASSERT_EQ(loads.ids, QStringList{QStringLiteral("d-31")});
    EXPECT_EQ(page.status().value(), RefreshResult::loading);

    // A pull while the first load runs: the second answer arrives first, then the stale first one.
    auto second = StartedTask<bool>::start(page.loadRemote());
    // Already two, without a settle in between: the started task runs up to its wait inside the
    // loader.
    ASSERT_EQ(loads.pending.size(), 2U);
    loads.pending[1]->set(detailAnswer("20", "second"));
    settle();
    ASSERT_TRUE(second.done());
    EXPECT_TRUE(second.value());
    EXPECT_EQ(page.rowText(QStringLiteral("备注"))->contains(QStringLiteral("second")), true);
    // The older load now completes with a valid answer. The page has to drop it, so memo and
    // status remain those of the second.
    loads.pending[0]->set(detailAnswer("10", "first"));
    settle();
    EXPECT_TRUE(page.rowText(QStringLiteral("备注"))->contains(QStringLiteral("second")));
    EXPECT_EQ(page.status().value(), RefreshResult::success);
    // The answer's change log is shown.
    EXPECT_EQ(page.changeLog()->titleCount(), 2);

    // A failed load keeps the rows and shows the failure.
    startGuarded(page.loadRemote(), QStringLiteral("third"));
    // The third entry belongs to the load just started. The held loader turns this answer into a
    // failure, as it would an answer without data.
    loads.pending[2]->set(ApiResponse<ChatResponseSend>::local(QStringLiteral("-1"), QStringLiteral("offline")));
    settle();
    EXPECT_EQ(page.status().value(), RefreshResult::failed);
    EXPECT_TRUE(page.rowText(QStringLiteral("备注"))->contains(QStringLiteral("second")));
}

TEST_F(DetailPageTest, ANoLedgerPageNeverLoadsAndShowsWhatTheChargeCarries) {
    HeldLoads loads;
    ChargeDetailsPage page(registryContext().chat, registryContext().user, detailMessage(), std::nullopt, shownRoom());
    page.setLoader(loads.loader());
    settle();
    // No room was added, so shownRoom returns nothing and the load ends with false without asking
    // the loader.
    EXPECT_FALSE(runTask(page.loadRemote()));
    EXPECT_TRUE(loads.ids.isEmpty());
    EXPECT_EQ(page.rowText(QStringLiteral("账本")), QString());
    EXPECT_EQ(page.rowText(QString(), 0), QStringLiteral("早餐"));
    // The creator is only a member id in the message. Without a ledger there is no name for it,
    // whereas the category's name travels with the charge.
    EXPECT_EQ(page.rowText(QStringLiteral("记账人")), QString());
}

TEST_F(DetailPageTest, RightsByRoleOwnershipAndKnownDetail) {
    struct Case {
        const char* name;
        bool admin;
        bool own;
        std::optional<bool> forbid;  // none: the ledger's detail is unknown
        bool allowed;
    };
    // One's own charge is allowed in each of these cases. Somebody else's needs a ledger detail
    // that is known and does not forbid it; being an administrator lifts neither condition, as the
    // last two cases show.
    const Case cases[] = {
        {"member, own, known", false, true, true, true},
        {"member, own, unknown", false, true, std::nullopt, true},
        {"member, other's, allowed", false, false, false, true},
        {"member, other's, forbidden", false, false, true, false},
        {"member, other's, unknown", false, false, std::nullopt, false},
        {"admin, own, forbidden", true, true, true, true},
        {"admin, other's, forbidden", true, false, true, false},
        {"admin, other's, unknown", true, false, std::nullopt, false},
    };
    ChargeEditorLauncher launcher;
    int editorOpened = 0;
    launcher.open = [&](ChatMessageItem) -> QCoro::Task<bool> {
        ++editorOpened;
        co_return false;
    };
    // Registers a copy of the launcher, so `open` has to be set before this line. The copied
    // function still counts into the same `editorOpened`, which it captured by reference.
    ScopedService<ChargeEditorLauncher> editor{std::make_shared<ChargeEditorLauncher>(launcher)};
    for (const Case& c : cases) {
        // Without a room the ledger's detail is unknown, which is what the cases without a
        // `forbid` value need; a room left from the case before would spoil them.
        directory->rooms.clear();
        if (c.forbid) {
            auto room = addRoom(*c.forbid);
            DetailJson detail = room->detail->toMap();
            // The role lives in the ledger's detail, so it is changed in the JSON form and read
            // back: 1 for the administrator cases, 2 for the others. Where the detail is unknown,
            // the role cannot be expressed at all.
            detail["members"][0]["manageFlag"] = c.admin ? 1 : 2;
            room->detail = FamilyResponseDetail::fromMap(detail);
        }
        DetailValues values;
        values.isSender = c.own;
        values.creator = c.own ? 7 : 8;
        values.dbId.clear();
        ChargeDetailsPage page(registryContext().chat, registryContext().user, detailMessage(values), std::nullopt, shownRoom());
        toasts->shown.clear();
        editorOpened = 0;
        // Delete runs before edit, and the refusals are expected in that order. When allowed,
        // neither shows a message and only the edit opens the editor, hence the count of 1.
        runTask(page.gotoDelete());
        runTask(page.gotoEdit());
        const std::vector<QString> refused{QStringLiteral("不允许您删除本条记账"), QStringLiteral("不允许您修改本条记账")};
        EXPECT_EQ(toasts->texts(), c.allowed ? std::vector<QString>{} : refused) << c.name;
        EXPECT_EQ(editorOpened, c.allowed ? 1 : 0) << c.name;
    }
}

}  // namespace
