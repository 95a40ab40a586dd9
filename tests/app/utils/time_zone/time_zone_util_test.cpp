/*
 * Checks how time zone offsets, held as minutes, become texts, merged zone names and city lists in
 * Chinese and English, and that the JSON table keeps its shape. The first tests compare the
 * utility with expectations written out here. The table test reads the JSON file directly and pins
 * its rows, and the last test uses those same rows as the expected content of the full zone list.
 * The utility takes no language argument, so a LanguageScope has to be in place before each call
 * whose result depends on the language.
 */
#include "app/utils/time_zone/time_zone_util.h"
#include "tests/support/language_scope.h"

#include <QFile>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <set>

namespace {

using Json = nlohmann::ordered_json;

// Uses EXPECT because ASSERT needs a void function. If the file can't be opened, the text is empty
// and the parse throws, so the calling test still fails.
Json tableFile() {
    QFile file(QStringLiteral(QB_TIME_ZONE_TABLE_FILE));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << QB_TIME_ZONE_TABLE_FILE;
    const QByteArray text = file.readAll();
    return Json::parse(text.constData(), text.constData() + text.size());
}

QString q(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
}

TEST(TimeZoneUtilTest, OffsetTexts) {
    // No offset reads as +08:00. The sign belongs to the whole text, so -210 is 3 * 60 + 30 and
    // gives "-03:30", while -1 keeps its minus before zero hours. The smallest int has no positive
    // counterpart in int: its magnitude 2147483648 is 35791394 * 60 + 8, hence "-35791394:08".
    const std::pair<std::optional<int>, const char*> cases[] = {
        {std::nullopt, "+08:00"}, {0, "+00:00"},    {-210, "-03:30"}, {-660, "-11:00"},
        {825, "+13:45"},          {-720, "-12:00"}, {345, "+05:45"},  {840, "+14:00"},
        {-1, "-00:01"}, {std::numeric_limits<int>::min(), "-35791394:08"},
    };
    for (const auto& [minutes, text] : cases) {
        EXPECT_EQ(TimeZoneUtil::toText(minutes), QString::fromLatin1(text)) << text;
    }
}

TEST(TimeZoneUtilTest, FormatWithNameAndPlaces) {
    struct Case {
        std::optional<int> minutes;
        TimeZoneFormat parts;
        const char* zh;
        const char* en;
    };
    // The parts are independent: each one switched on adds its own line after "\r\n", the name
    // before the cities. The cities stay Chinese in the English expectations too.
    const TimeZoneFormat both{.withName = true, .withCities = true};
    const Case cases[] = {
        {-720, both, "UTC-12:00\r\n国际日期变更线标准时间\r\n国际日期变更线西",
         "UTC-12:00\r\nDateline Standard Time\r\n国际日期变更线西"},
        {345, both, "UTC+05:45\r\n尼泊尔标准时间\r\n加德满都", "UTC+05:45\r\nNepal Standard Time\r\n加德满都"},
        {840, both, "UTC+14:00\r\n莱恩群岛标准时间\r\n圣诞岛", "UTC+14:00\r\nLine Islands Standard Time\r\n圣诞岛"},
        {345, {.withName = true}, "UTC+05:45\r\n尼泊尔标准时间", "UTC+05:45\r\nNepal Standard Time"},
        {345, {.withCities = true}, "UTC+05:45\r\n加德满都", "UTC+05:45\r\n加德满都"},
        {765, both, "UTC+12:45\r\n查塔姆群岛标准时间\r\n查塔姆群岛",
         "UTC+12:45\r\nChatham Islands Standard Time\r\n查塔姆群岛"},
        {std::nullopt, {}, "UTC+08:00", "UTC+08:00"},
        // No row has these offsets: neither a name nor places, and no line break.
        {310, both, "UTC+05:10", "UTC+05:10"},
        {-660, both, "UTC-11:00", "UTC-11:00"},
    };
    for (const char* language : {"zh", "en"}) {
        LanguageScope scope(QString::fromLatin1(language));
        for (const Case& c : cases) {
            // The string_view makes this a comparison of characters; two plain char pointers would
            // compare addresses. In the message, -1 stands for the case without an offset.
            EXPECT_EQ(TimeZoneUtil::format(c.minutes, c.parts),
                      QString::fromUtf8(language == std::string_view("zh") ? c.zh : c.en))
                << language << " " << c.minutes.value_or(-1);
        }
    }
}

TEST(TimeZoneUtilTest, ZonesOfOneOffsetAreMerged) {
    struct Case {
        const char* text;
        const char* zh;
        const char* en;
    };
    // Zones sharing an offset give one name, with the common suffix written once at the end. A
    // null expectation means that no row has exactly this key.
    const Case names[] = {
        {"+08:00", "中国，俄罗斯 TZ 7，马来西亚半岛，台北，乌兰巴托，澳大利亚西部标准时间",
         "China, North Asia East, Singapore, Taipei, Ulaanbaatar, W. Australia Standard Time"},
        {"+00:00", "GMT，格林威治，摩洛哥标准时间", "GMT, Greenwich, Morocco Standard Time"},
        // A qualifier behind the suffix stays with its zone.
        {"-08:00", "太平洋，太平洋(墨西哥)标准时间", "Pacific, Pacific (Mexico) Standard Time"},
        // A name without the suffix keeps its text.
        {"+04:00", "阿拉伯半岛，阿斯特拉罕，阿塞拜疆，高加索，格鲁吉亚，毛里求斯，俄罗斯 TZ 3标准时间",
         "Arabian, Astrakhan, Azerbaijan, Caucasus, Georgian, Mauritius, Russia Time Zone 3 Standard Time"},
        {"+05:45", "尼泊尔标准时间", "Nepal Standard Time"},
        {"+04:00 ", nullptr, nullptr},  // the key matches exactly
        {"+05:10", nullptr, nullptr},
    };
    for (const char* language : {"zh", "en"}) {
        LanguageScope scope(QString::fromLatin1(language));
        const bool zh = language == std::string_view("zh");
        for (const Case& c : names) {
            const char* expected = zh ? c.zh : c.en;
            // A missing name must be nullopt, which differs from an optional holding an empty
            // string.
            EXPECT_EQ(TimeZoneUtil::getTimeZoneName(QString::fromLatin1(c.text)),
                      expected ? std::optional(QString::fromUtf8(expected)) : std::nullopt)
                << language << " " << c.text;
        }
        // In English the rows are joined with ", " while the full-width commas inside a row stay,
        // so both separators appear in one text. In Chinese both are full-width.
        EXPECT_EQ(TimeZoneUtil::getTimeZoneCities(QStringLiteral("+08:00")),
                  zh ? QStringLiteral("北京，重庆，香港特别行政区，乌鲁木齐，伊尔库茨克，吉隆坡，新加坡，台北，乌兰巴托，珀斯")
                     : QStringLiteral("北京，重庆，香港特别行政区，乌鲁木齐, 伊尔库茨克, 吉隆坡，新加坡, 台北, 乌兰巴托, 珀斯"));
        // Unlike the name, the cities of an unknown offset are a plain empty string, not an
        // optional.
        EXPECT_EQ(TimeZoneUtil::getTimeZoneCities(QStringLiteral("+05:10")), QString());
    }
}

TEST(TimeZoneTableTest, RowsOfTheFile) {
    const Json rows = tableFile();
    ASSERT_EQ(rows.size(), 126U);
    std::set<QString> offsets;
    int partHours = 0;
    for (const Json& row : rows) {
        const QString text = q(row.at("timeZone"));
        SCOPED_TRACE(text.toStdString());
        const QString nameCn = q(row.at("nameCn"));
        // replace() changes the string in place, so it works on a copy and nameCn stays intact for
        // the next check.
        EXPECT_EQ(q(row.at("summerCn")), QString(nameCn).replace(QStringLiteral("标准时间"), QStringLiteral("夏令时")));
        EXPECT_TRUE(nameCn.endsWith(QStringLiteral("标准时间")) || nameCn.endsWith(QStringLiteral("标准时间(墨西哥)")));
        // With no ASCII comma inside a row, one in a merged city list can only come from joining
        // rows.
        EXPECT_FALSE(q(row.at("cities")).contains(QLatin1Char(',')));
        // The insert succeeds only for the first row of an offset, so an offset shared by several
        // rows is counted once.
        if (offsets.insert(text).second && !text.endsWith(QStringLiteral(":00"))) {
            ++partHours;
        }
    }
    EXPECT_EQ(offsets.size(), 38U);
    // The other 38 - 12 = 26 are whole hours: the 27 from -12:00 to +14:00 without -11:00.
    EXPECT_EQ(partHours, 12);

    // Rows given in full, letter for letter.
    const char* telling[][4] = {
        {"-12:00", "国际日期变更线标准时间", "Dateline Standard Time", "国际日期变更线西"},
        {"-08:00", "太平洋标准时间", "Pacific Standard Time", "太平洋时间(美国和加拿大)"},
        {"-08:00", "太平洋标准时间(墨西哥)", "Pacific Standard Time (Mexico)", "下加利福尼亚州"},
        {"+00:00", "GMT 标准时间", "GMT Standard Time", "都柏林，爱丁堡，里斯本，伦敦"},
        {"+03:00", "阿拉伯 (Arab) 标准时间", "Arab Standard Time", "科威特，利雅得"},
        {"+03:00", "阿拉伯 (Arabic) 标准时间", "Arabic Standard Time", "巴格达"},
        {"+04:00", "俄罗斯 TZ 3 标准时间", "Russia Time Zone 3", "伊热夫斯克，萨马拉"},
        {"+05:45", "尼泊尔标准时间", "Nepal Standard Time", "加德满都"},
        {"+08:00", "中国标准时间", "China Standard Time", "北京，重庆，香港特别行政区，乌鲁木齐"},
        {"+08:00", "俄罗斯 TZ 7 标准时间", "North Asia East Standard Time", "伊尔库茨克"},
        {"+08:00", "马来西亚半岛标准时间", "Singapore Standard Time", "吉隆坡，新加坡"},
        {"+08:00", "台北标准时间", "Taipei Standard Time", "台北"},
        {"+08:00", "乌兰巴托标准时间", "Ulaanbaatar Standard Time", "乌兰巴托"},
        {"+08:00", "澳大利亚西部标准时间", "W. Australia Standard Time", "珀斯"},
        {"+12:45", "查塔姆群岛标准时间", "Chatham Islands Standard Time", "查塔姆群岛"},
        {"+14:00", "莱恩群岛标准时间", "Line Islands Standard Time", "圣诞岛"},
    };
    for (const auto& row : telling) {
        // The English name is the lookup key because offsets repeat, as the two +03:00 rows show.
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const Json& r) { return r.at("nameEn") == row[2]; });
        ASSERT_NE(found, rows.end()) << row[2];
        // Comparing dumps of ordered JSON also pins the order of the keys. The summer name is
        // copied from the found row, so it can't fail here; the loop above checks it.
        EXPECT_EQ(found->dump(), Json({{"timeZone", row[0]},
                                       {"nameCn", row[1]},
                                       {"nameEn", row[2]},
                                       {"summerCn", q(found->at("summerCn")).toStdString()},
                                       {"cities", row[3]}})
                                     .dump());
    }
}

TEST(TimeZoneUtilTest, AllZonesWithTheMissingHour) {
    const Json rows = tableFile();
    for (const char* language : {"zh", "en"}) {
        LanguageScope scope(QString::fromLatin1(language));
        const bool zh = language == std::string_view("zh");
        const QList<TimeZoneItem> items = TimeZoneUtil::getAllTimeZoneList();
        // The 126 rows of the table plus one item for the missing hour. The indexing below relies
        // on this size, so a mismatch ends the test.
        ASSERT_EQ(items.size(), 127);
        for (qsizetype i = 1; i < items.size(); ++i) {
            // Equal neighbours are allowed, since several zones share an offset.
            EXPECT_LE(items[i - 1].offset, items[i].offset) << i;
        }
        // -12:00, then the one whole hour no row has, then -10:00.
        EXPECT_EQ(items[0].timeZoneText(), QStringLiteral("-12:00"));
        EXPECT_EQ(items[1], TimeZoneItem(-660, QStringLiteral("UTC-11:00")));
        EXPECT_FALSE(items[1].cities);
        EXPECT_EQ(items[2].offset, -600);

        // Every row of the table is an item, in table order, named in the list's language.
        qsizetype at = 0;
        for (const Json& row : rows) {
            // Steps over the added -11:00 item, which has no row. From there on, the item index
            // runs one ahead of the row index.
            if (items[at].offset == -660) {
                ++at;
            }
            const TimeZoneItem& item = items[at++];
            EXPECT_EQ(item.timeZoneText(), q(row.at("timeZone")));
            // Ties the numeric offset to the text of the row: 345 must give "+05:45" again.
            EXPECT_EQ(TimeZoneUtil::toText(item.offset), item.timeZoneText());
            EXPECT_EQ(item.name, q(row.at(zh ? "nameCn" : "nameEn")));
            EXPECT_EQ(item.nameCn, q(row.at("nameCn")));
            EXPECT_EQ(item.nameEn, q(row.at("nameEn")));
            EXPECT_EQ(item.cities, q(row.at("cities")));
        }
    }
    LanguageScope scope(QStringLiteral("en"));
    // The list is fetched again under the new scope, because an item's name is in the language of
    // the list it came from.
    const QList<TimeZoneItem> items = TimeZoneUtil::getAllTimeZoneList();
    const auto nepal = std::find_if(items.begin(), items.end(), [](const TimeZoneItem& i) { return i.offset == 345; });
    ASSERT_NE(nepal, items.end());
    EXPECT_EQ(nepal->name, QStringLiteral("Nepal Standard Time"));
}

}  // namespace
