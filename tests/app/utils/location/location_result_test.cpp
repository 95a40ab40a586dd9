/*
 * Checks what is made of a LocationResult: whether it counts as a position, its coordinate list,
 * the map for the server, address texts and the form kept in the cache. Values are built with a
 * function that fills a builder, and rebuild() gives a changed copy while the original stays
 * usable. The texts depend on a global language, which useLanguage() switches and the fixture sets
 * back to Chinese after each test.
 */
#include "app/utils/location/result/location_result.h"
#include "app/generated/l10n.h"

#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_util.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// The language is held in three places, the stored setting, the locale messages and the text
// catalogue; switching just one would leave the others in the previous language.
void useLanguage(const char* code) {
    LocaleUtil::storeLocaleConfig(QString::fromLatin1(code));
    LocaleMessages::setup(QString::fromLatin1(code));
    S::load(CatalogueLocale{QString::fromLatin1(code), std::nullopt, std::nullopt});
}

class LocationResultTest : public ::testing::Test {
protected:
    // The address test ends in English, and the setting is global, so it has to be put back for
    // whatever runs next.
    void TearDown() override { useLanguage("zh"); }

    // A place with every part of the address and both coordinates but no altitude; tests take
    // parts away with rebuild().
    static LocationResult hangzhou() {
        return LocationResult([](LocationResultBuilder& b) {
            b.latitude() = 30.25;
            b.longitude() = 120;
            b.country() = "中国";
            b.province() = "浙江省";
            b.city() = "杭州市";
            b.district() = "西湖区";
            b.town() = "北山街道";
            b.street() = "曙光路";
            b.streetNum() = "8号";
            b.nearby() = "黄龙体育中心";
        });
    }
};

// An ordered_json keeps its keys in the order of insertion, so comparing these lists checks the
// order as well as the presence.
std::vector<std::string> keysOf(const Json& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map.items()) {
        keys.push_back(key);
    }
    return keys;
}

TEST_F(LocationResultTest, HasValueNeedsCoordinatesAndCityOrStreet) {
    const LocationResult coordinates([](auto& b) {
        b.latitude() = 30.25;
        b.longitude() = 120.0;
        b.town() = "北山街道";
    });
    // Coordinates with only a town are not enough; adding a street to the same place makes it
    // count.
    EXPECT_FALSE(LocationResultExtension::hasValue(coordinates));
    EXPECT_TRUE(LocationResultExtension::hasValue(coordinates.rebuild([](auto& b) { b.street() = "曙光路"; })));
    // A complete address doesn't help either when one coordinate is missing.
    EXPECT_FALSE(LocationResultExtension::hasValue(hangzhou().rebuild([](auto& b) { b.longitude() = std::nullopt; })));

    // The list is all or nothing: without an altitude it is empty, even though latitude and
    // longitude are known.
    EXPECT_TRUE(LocationResultExtension::gpsList(coordinates).isEmpty());
    EXPECT_EQ(LocationResultExtension::gpsList(coordinates.rebuild([](auto& b) { b.altitude() = 7.5; })),
              (QList<double>{30.25, 120.0, 7.5}));
}

TEST_F(LocationResultTest, ServerMapKeyOrder) {
    const LocationResult place([](auto& b) {
        b.latitude() = 30.25;
        b.longitude() = 120;
        b.country() = "中国";
        b.city() = "杭州市";
        b.street() = "曙光路";
        b.district() = "";  // an empty text gives no entry
    });
    const Json map = LocationResultExtension::toServerMap(place, true);
    // Coordinates are sent as text, and a whole number keeps its decimal: 120 becomes "120.0". The
    // missing altitude does not hold them back here, unlike in gpsList().
    EXPECT_EQ(map.dump(), R"({"country":"中国","city":"杭州市","street":"曙光路","latitude":"30.25","longitude":"120.0"})");

    const LocationResult high = place.rebuild([](auto& b) { b.altitude() = 12; });
    EXPECT_EQ(keysOf(LocationResultExtension::toServerMap(high, true)),
              (std::vector<std::string>{"country", "city", "street", "latitude", "longitude", "altitude"}));
    // The third argument set to false drops the country when it is 中国.
    EXPECT_EQ(keysOf(LocationResultExtension::toServerMap(high, true, false)),
              (std::vector<std::string>{"city", "street", "latitude", "longitude", "altitude"}));
    // Abroad the country stays even without withChina; without addGps no coordinates.
    const LocationResult abroad = high.rebuild([](auto& b) { b.country() = "日本"; });
    EXPECT_EQ(keysOf(LocationResultExtension::toServerMap(abroad, false, false)),
              (std::vector<std::string>{"country", "city", "street"}));

    // No coordinates appear although the place has them, since the second argument is false.
    EXPECT_EQ(keysOf(LocationResultExtension::toServerMap(hangzhou(), false)),
              (std::vector<std::string>{"country", "province", "city", "district", "town", "street", "streetNum",
                                        "nearby"}));
}

TEST_F(LocationResultTest, AddressTexts) {
    useLanguage("zh");
    EXPECT_EQ(LocationResultExtension::getAddressFull(hangzhou()), "中国浙江省杭州市西湖区北山街道曙光路8号黄龙体育中心");
    // Here false leaves out the country and keeps the rest, down to the nearby place.
    EXPECT_EQ(LocationResultExtension::getAddressFull(hangzhou(), false), "浙江省杭州市西湖区北山街道曙光路8号黄龙体育中心");
    // The town is left out when a district is present; no province, no street number.
    EXPECT_EQ(LocationResultExtension::getAddressShort(hangzhou(), false), "杭州市西湖区曙光路");
    // By default the nearby place is added after a full-width comma; the call above switched it
    // off.
    EXPECT_EQ(LocationResultExtension::getAddressShort(hangzhou()), "杭州市西湖区曙光路，黄龙体育中心");
    EXPECT_EQ(LocationResultExtension::getAddressShort(LocationResult([](auto& b) { b.town() = "北山街道"; })), "北山街道");
    // With nothing after it, the town stays beside the district.
    EXPECT_EQ(LocationResultExtension::getAddressShort(
                  hangzhou().rebuild([](auto& b) { b.street() = std::nullopt; b.nearby() = std::nullopt; })),
              "杭州市西湖区北山街道");
    // The key is a single part of the address, the street if there is one; a place with only a
    // province gives that, and an empty one gives a word in the current language.
    EXPECT_EQ(LocationResultExtension::addressKey(hangzhou()), "曙光路");
    EXPECT_EQ(LocationResultExtension::addressKey(LocationResult([](auto& b) { b.province() = "浙江省"; })), "浙江省");
    EXPECT_EQ(LocationResultExtension::addressKey(LocationResult()), "无");

    useLanguage("en");
    const LocationResult paris([](auto& b) {
        b.country() = "France";
        b.city() = "Paris";
        b.street() = "Rue de Rivoli";
        b.nearby() = "Louvre";
    });
    // Abroad the country leads; the nearby place follows after ", ".
    const QString shortAddress = LocationResultExtension::getAddressShort(paris);
    // English parts are joined with spaces, where the Chinese ones above run together.
    EXPECT_TRUE(shortAddress.startsWith(QStringLiteral("France Paris Rue de Rivoli"))) << shortAddress.toStdString();
    EXPECT_TRUE(shortAddress.endsWith(QStringLiteral(", Louvre"))) << shortAddress.toStdString();
    EXPECT_EQ(LocationResultExtension::addressKey(LocationResult()), "none");
}

TEST_F(LocationResultTest, CacheRoundTrip) {
    const LocationResult place = hangzhou();
    const auto back = LocationResult::fromCache(place.toJson());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, place);
    // Equal values must have equal hash codes, also after the trip through JSON.
    EXPECT_EQ(back->hashCode(), place.hashCode());
    // A whole number in the JSON is accepted for a coordinate: 30 is read as 30.0.
    EXPECT_EQ(LocationResult::fromJson(R"({"latitude":30,"city":"杭州市"})").latitude(), 30.0);
}

}  // namespace
