/*
 * Pins down what happens to missing fields when ledger setting resources, the answer to creating a
 * ledger and the list of names for joining one are read from JSON maps. A missing optional field
 * stays absent and is not written back, a missing required list reads as empty and is written as
 * [], and a missing required id throws. The first test works on two shared sample objects and
 * damages copies of them; the second uses small inline maps.
 */
#include "app/core/network_api/family/family_response_create.h"
#include "app/core/network_api/family/family_response_setting_resouces.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// A complete element of each list. A cover has a smallPicUrl and an animation does not. Both are
// constant, so a test copies one before erasing a key.
const Json cover = {{"name", "海"}, {"path", "/c/1.jpg"}, {"url", "https://h/c/1.jpg"}, {"smallPicUrl", "https://h/c/1s.jpg"}};
const Json animation = {{"name", "雪"}, {"path", "/a/1.json"}, {"url", "https://h/a/1.json"}};

TEST(FamilySettingResoucesTest, OptionalListsStayAbsentRequiredReadEmpty) {
    const auto colours = FamilyResponseSettingResouces::fromMap(Json{{"bgColorList", {"0xFF112233", "0xFFFFFFFF"}}});
    EXPECT_FALSE(colours.coverImgList());
    EXPECT_FALSE(colours.animationList());
    EXPECT_EQ(colours.bgColorList().size(), 2);
    EXPECT_EQ(colours.bgColorList().at(0), QStringLiteral("0xFF112233"));
    // The absent cover and animation lists leave no key behind, not even null.
    EXPECT_EQ(colours.toJson(), QStringLiteral(R"({"bgColorList":["0xFF112233","0xFFFFFFFF"]})"));

    // Json::array is needed around a single element: plain braces around one object may be taken
    // as the object itself instead of a list holding it.
    const auto pictures = FamilyResponseSettingResouces::fromMap(
        Json{{"coverImgList", Json::array({cover})}, {"animationList", Json::array({animation})}});
    EXPECT_TRUE(pictures.bgColorList().isEmpty());
    ASSERT_TRUE(pictures.coverImgList());
    EXPECT_EQ(pictures.coverImgList()->at(0).smallPicUrl(), QStringLiteral("https://h/c/1s.jpg"));
    EXPECT_EQ(pictures.animationList()->at(0).url(), QStringLiteral("https://h/a/1.json"));
    const Json written = pictures.toMap();
    EXPECT_EQ(written["bgColorList"], Json::array());
    EXPECT_EQ(written.begin().key(), "bgColorList");  // required fields first

    // One element missing a field fails the whole answer.
    Json incomplete = cover;
    incomplete.erase("smallPicUrl");
    // The list holds a good cover next to the incomplete one, so this also shows that a bad
    // element is not just skipped.
    EXPECT_ANY_THROW(FamilyResponseSettingResouces::fromMap(Json{{"coverImgList", Json::array({cover, incomplete})}}));
    Json nameless = animation;
    nameless.erase("name");
    EXPECT_ANY_THROW(FamilyResponseSettingResouces::fromMap(Json{{"animationList", Json::array({nameless})}}));
}

TEST(FamilyCreateJoinTest, RequiredAndOptionalFields) {
    const auto created = FamilyResponseCreate::fromMap(Json{{"familyId", 12}});
    EXPECT_EQ(created.familyId(), 12);
    EXPECT_FALSE(created.familyName());
    EXPECT_ANY_THROW(FamilyResponseCreate::fromMap(Json{{"familyName", "家"}}));
    // An id given as text is refused, not converted to the number 12.
    EXPECT_ANY_THROW(FamilyResponseCreate::fromMap(Json{{"familyId", "12"}}));

    const auto join = FamilyResponseJoinMemberList::fromMap(Json{{"notUsedNames", {"爸爸", "妈妈"}}});
    EXPECT_FALSE(join.familyId());
    EXPECT_TRUE(join.usedNames().isEmpty());
    EXPECT_EQ(join.notUsedNames().size(), 2);
    // usedNames was missing from the input and is written as an empty list, while the absent
    // familyId is left out.
    EXPECT_EQ(join.toJson(), QStringLiteral(R"({"usedNames":[],"notUsedNames":["爸爸","妈妈"]})"));
    EXPECT_EQ(FamilyResponseJoinMemberList::fromMap(join.toMap()), join);
}

}  // namespace
