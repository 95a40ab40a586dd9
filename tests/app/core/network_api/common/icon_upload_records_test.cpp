/*
 * Checks the icon catalogue and the upload answers as they are read from JSON and written back.
 * The catalogue is a list of kinds that each hold icons, and lookups by icon id go across all
 * kinds in order. The tests also separate fields that must be present, whose absence throws, from
 * those that may be missing.
 */
#include "app/core/network_api/common/common_response_icon_list.h"
#include "app/core/network_api/common/common_response_image_upload.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
using Icons = CommonResponseIconListExtension;

// Built once on first use and then shared read-only. It holds the awkward shapes the lookups need:
// an icon without an id, the id 2 in two kinds, and a kind with no icon list.
const CommonResponseIconList& catalogue() {
    static const auto icons = CommonResponseIconList::fromJson(R"({"list":[
        {"kindName":"food","iconDetailVOList":[{"iconUrl":"https://i/no-id.png"},
                                               {"iconId":1,"iconUrl":"https://i/1.png"},
                                               {"iconId":2,"iconUrl":"https://i/2a.png"}]},
        {"kindName":"empty"},
        {"kindName":"car","iconDetailVOList":[{"iconId":2,"iconUrl":"https://i/2b.png"},
                                              {"iconId":3,"iconUrl":"https://i/3.png"}]}]})");
    return icons;
}

TEST(CommonResponseIconList, FindById) {
    // Looking up no id must find nothing, even though the catalogue has an icon that also has no
    // id; comparing the two optionals directly would match them.
    const struct {
        std::optional<qint64> id;
        std::optional<QString> url;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {0, std::nullopt},
        {-1, std::nullopt},
        {1, QStringLiteral("https://i/1.png")},
        {2, QStringLiteral("https://i/2a.png")},  // shared id: first kind wins
        {3, QStringLiteral("https://i/3.png")},
        {4, std::nullopt},
    };
    for (const auto& c : cases) {
        // The label prints -99 for the row without an id, a number no other row uses.
        EXPECT_EQ(Icons::findById(catalogue(), c.id), c.url) << c.id.value_or(-99);
    }
    EXPECT_EQ(Icons::findById(CommonResponseIconList(), 1), std::nullopt);
    // A kind without icons reads with an empty list.
    EXPECT_TRUE(catalogue().list()->at(1).iconDetailVOList().isEmpty());
}

TEST(CommonResponseIconList, CreateEmptinessAndRequiredFields) {
    const auto absent = Icons::create(std::nullopt);
    EXPECT_FALSE(absent.list().has_value());
    // An absent list is left out of the JSON and not written as null or [].
    EXPECT_EQ(absent.toJson(), QStringLiteral("{}"));
    EXPECT_TRUE(Icons::isEmpty(absent));
    // A list that is present but has no kinds counts as empty, just like an absent one.
    EXPECT_TRUE(Icons::isEmpty(Icons::create(ImmutableList<CommonResponseIconKind>())));
    EXPECT_TRUE(Icons::isNotEmpty(Icons::create(*catalogue().list())));

    // An icon must have its url and a kind must have its name; reading either without it throws.
    EXPECT_THROW(CommonResponseIconItem::fromJson(R"({"iconId":1})"), DeserializationError);
    EXPECT_THROW(CommonResponseIconKind::fromJson(R"({"iconDetailVOList":[]})"), DeserializationError);
    // The icon list may be missing on reading but is written all the same, as [], so the text read
    // and the text written differ.
    EXPECT_EQ(CommonResponseIconKind::fromJson(R"({"kindName":"k"})").toJson(),
              QStringLiteral(R"({"kindName":"k","iconDetailVOList":[]})"));

    // Stored and read back in the same shape.
    EXPECT_EQ(CommonResponseIconList::fromCache(catalogue().toJson()), catalogue());
    // A cached value of the wrong JSON type gives nullopt where fromJson would throw, so the
    // caller can treat it as nothing cached.
    EXPECT_EQ(CommonResponseIconList::fromCache(Json(5)), std::nullopt);
}

TEST(CommonResponseUploads, EmptyAnswersReadWithEverythingAbsent) {
    // An empty object equals a default-built record, so no field of an upload answer is required.
    EXPECT_EQ(CommonResponseImageUpload::fromJson("{}"), CommonResponseImageUpload());
    EXPECT_EQ(CommonResponseVideoUpload::fromJson("{}"), CommonResponseVideoUpload());
    const auto image = CommonResponseImageUpload::fromJson(R"({"imageUrl":"https://i/a.jpg","thumbKey240Url":"t"})");
    EXPECT_EQ(image.imageUrl(), QStringLiteral("https://i/a.jpg"));
    // A missing size stays absent; it is not filled from the 240 thumbnail or the full picture.
    EXPECT_FALSE(image.thumbKey480Url().has_value());
}

}  // namespace
