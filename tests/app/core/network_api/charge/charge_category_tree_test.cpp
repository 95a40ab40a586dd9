/*
 * Checks how category records are read from JSON and how the tree of kind roots, big categories
 * and small categories is searched. Most searches run on one shared constant tree, while names and
 * kinds are checked on single items built for the purpose. A lookup by key goes through a map that
 * the caller owns and that is filled on first use, so the order of calls on one map matters. The
 * last tests cover the cache form, missing fields and the nesting limit, where fromJson throws and
 * fromCache answers with no value.
 */
#include "app/core/network_api/charge/charge_response_category_add.h"
#include "app/core/network_api/charge/charge_response_category_list.h"
#include "app/core/network_api/charge/charge_response_category_template_list.h"
#include "common/utils/convert/json_depth.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_util.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
using Item = ChargeResponseCategoryItem;
using ItemExt = ChargeResponseCategoryItemExtension;
using Tree = ChargeResponseCategoryListExtension;

// A missing item and an item without a key both come out as nullopt, so a test that has to tell
// them apart compares the item itself.
std::optional<QString> keyOf(const std::optional<Item>& item) {
    return item ? item->categoryKey() : std::nullopt;
}

// Expense root first, with a big category without small ones ahead of the others; the income
// root repeats the key "dup" of an expense small category.
const ChargeResponseCategoryList& tree() {
    // Parsed once, on the first call, and kept for the whole run, so references into the tree stay
    // valid. Two roots have type 1: a search by kind can stop at the first, while a search by key
    // must also reach in_Gift below the second.
    static const auto list = ChargeResponseCategoryList::fromJson(R"({"list":[
        {"categoryKey":"root_out","type":2,"children":[
            {"categoryKey":"out_Empty","categoryName":"空","type":2},
            {"categoryKey":"out_Food","categoryName":"餐饮","type":2,"children":[
                {"categoryKey":"out_Breakfast","categoryName":"早餐","type":2},
                {"categoryKey":"dup","categoryName":"支出重复","type":2}]},
            {"categoryKey":"out_Transport","categoryName":"交通","type":2,"children":[
                {"categoryKey":"out_Bus","categoryName":"公交","type":2}]}]},
        {"categoryKey":"root_in","type":1,"children":[
            {"categoryKey":"in_Salary","categoryName":"工资","type":1,"children":[
                {"categoryKey":"in_Bonus","categoryName":"奖金","type":1},
                {"categoryKey":"dup","categoryName":"收入重复","type":1}]}]},
        {"categoryKey":"root_in_second","type":1,"children":[
            {"categoryKey":"in_Other","type":1,"children":[{"categoryKey":"in_Gift","type":1}]}]}]})");
    return list;
}

// The word is what follows the last underscore, so x_y_Bus gives Bus, and a key without an
// underscore is taken whole. Digits or Chinese text in that place give nullopt. An empty key gives
// an empty text, which is not the same as nullopt.
TEST(ParseCategoryKeyName, EnglishWordOfTheKey) {
    const struct {
        std::optional<QString> key;
        std::optional<QString> name;
    } cases[] = {
        {QStringLiteral("a_Food"), QStringLiteral("Food")},
        {QStringLiteral("Food"), QStringLiteral("Food")},
        {QStringLiteral("x_y_Bus"), QStringLiteral("Bus")},
        {QStringLiteral("a_12"), std::nullopt},
        {QStringLiteral("餐饮"), std::nullopt},
        {QStringLiteral("a_餐饮"), std::nullopt},
        {QString(""), QString("")},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // The label writes <null> for a missing key, so a failure there can be told from one with
        // the empty key.
        EXPECT_EQ(parseCategoryKeyName(c.key), c.name) << c.key.value_or(QStringLiteral("<null>")).toStdString();
    }
}

// Builds an item with just these three fields set; everything else, the type included, stays
// unset.
Item category(std::optional<QString> name, std::optional<QString> key, std::optional<QString> shortName = {}) {
    return Item([&](ChargeResponseCategoryItemBuilder& b) {
        b.categoryName() = name;
        b.categoryKey() = key;
        b.categoryShortName() = shortName;
    });
}

// In English an English name wins over the word in the key, so Food with b_Meal stays Food. A
// Chinese name gives way to the key's word if there is one: b_Food gives Food, b_12 leaves the
// Chinese name. In Chinese the name is used as it stands. Without a name the key itself is shown,
// and without both the text is empty.
TEST(ChargeResponseCategoryItem, NamesAndShortNamesInBothLanguages) {
    // A stored short name is returned untouched, even with its trailing space, but an empty one
    // counts as missing. Otherwise it is derived from the shown name: Chinese text gives its first
    // character after trimming, Hello stays whole, Transport becomes Tran. with a dot, and Daily
    // Food, with its space, gives D.
    const struct {
        Item item;
        bool isZh;
        QString name;
        QString shortName;
    } cases[] = {
        {category(QStringLiteral("餐饮"), QStringLiteral("b_Food")), false, QStringLiteral("Food"), QStringLiteral("Food")},
        {category(QStringLiteral("餐饮"), QStringLiteral("b_Food")), true, QStringLiteral("餐饮"), QStringLiteral("餐")},
        {category(QStringLiteral("餐饮"), QStringLiteral("b_12")), false, QStringLiteral("餐饮"), QStringLiteral("餐")},
        {category(QStringLiteral("Food"), QStringLiteral("b_Meal")), false, QStringLiteral("Food"), QStringLiteral("Food")},
        {category(QStringLiteral("Food"), QStringLiteral("b_Meal")), true, QStringLiteral("Food"), QStringLiteral("Food")},
        {category(std::nullopt, std::nullopt), false, QString(), QString()},
        {category(std::nullopt, QStringLiteral("交通")), false, QStringLiteral("交通"), QStringLiteral("交")},
        {category(QStringLiteral("交通"), QStringLiteral("out_Transport")), false, QStringLiteral("Transport"),
         QStringLiteral("Tran.")},
        {category(QStringLiteral("Hello"), std::nullopt), false, QStringLiteral("Hello"), QStringLiteral("Hello")},
        {category(QStringLiteral("Daily Food"), std::nullopt), false, QStringLiteral("Daily Food"), QStringLiteral("D")},
        {category(QStringLiteral(" 早餐 "), std::nullopt), true, QStringLiteral(" 早餐 "), QStringLiteral("早")},
        {category(QStringLiteral("Transport"), std::nullopt, QStringLiteral("Car ")), false,
         QStringLiteral("Transport"), QStringLiteral("Car ")},
        {category(QStringLiteral("交通"), std::nullopt, QString("")), true, QStringLiteral("交通"), QStringLiteral("交")},
    };
    for (const auto& c : cases) {
        // The same item appears once for each language, so the label needs the language as well as
        // the record's text.
        const std::string label = c.item.toString().toStdString() + (c.isZh ? " zh" : " en");
        EXPECT_EQ(ItemExt::getCategoryName(c.item, c.isZh), c.name) << label;
        EXPECT_EQ(ItemExt::getCategoryShortName(c.item, c.isZh), c.shortName) << label;
    }
}

// The default language is the locale setting's, not the message set's: during a language switch
// the setting changes first and the two disagree for a moment.
TEST(ChargeResponseCategoryItem, NameFollowsTheLocaleSettingByDefault) {
    // Both values belong to the whole process, so they are saved here and put back at the end;
    // otherwise later tests would run in the language left behind.
    const QString messagesBefore = LocaleMessages::currentCode();
    const QString settingBefore = LocaleUtil::localeConfig();
    const auto item = category(QStringLiteral("交通"), QStringLiteral("out_Transport"));
    // Messages are Chinese and the setting is English, so an English name can only have come from
    // the setting. The second half swaps the two.
    LocaleMessages::setup(QStringLiteral("zh"));
    LocaleUtil::storeLocaleConfig(QStringLiteral("en"));
    EXPECT_EQ(ItemExt::getCategoryName(item), QStringLiteral("Transport"));
    EXPECT_EQ(ItemExt::getCategoryShortName(item), QStringLiteral("Tran."));
    LocaleMessages::setup(QStringLiteral("en"));
    LocaleUtil::storeLocaleConfig(QStringLiteral("zh"));
    EXPECT_EQ(ItemExt::getCategoryName(item), QStringLiteral("交通"));
    EXPECT_EQ(ItemExt::getCategoryShortName(item), QStringLiteral("交"));
    // The checks above are EXPECT and not ASSERT, so a failed one still lets the test reach these
    // two restoring lines.
    LocaleMessages::setup(messagesBefore);
    LocaleUtil::storeLocaleConfig(settingBefore);
}

// Types 1 and 2 map to income and expense; a missing type, 7 and -1 all give none instead of
// failing.
TEST(ChargeResponseCategoryItem, ChargeKindAndIndexOfKey) {
    EXPECT_EQ(ItemExt::chargeKind(Item()), ChargeKind::none);
    EXPECT_EQ(ItemExt::chargeKind(Item([](auto& b) { b.type() = 1; })), ChargeKind::income);
    EXPECT_EQ(ItemExt::chargeKind(Item([](auto& b) { b.type() = 2; })), ChargeKind::expense);
    EXPECT_EQ(ItemExt::chargeKind(Item([](auto& b) { b.type() = 7; })), ChargeKind::none);
    EXPECT_EQ(ItemExt::chargeKind(Item([](auto& b) { b.type() = -1; })), ChargeKind::none);

    // The index is a position among the root's direct children: out_Empty 0, out_Food 1,
    // out_Transport 2. A small category yields the index of the big one above it, so out_Breakfast
    // gives 1, the same as out_Food. The root's own key and keys of another root give -1.
    const Item& root = tree().list()->first();
    const struct {
        std::optional<QString> key;
        int index;
    } cases[] = {
        {QStringLiteral("out_Breakfast"), 1}, {QStringLiteral("out_Food"), 1},  {QStringLiteral("out_Bus"), 2},
        {QStringLiteral("out_Empty"), 0},     {QStringLiteral("root_out"), -1}, {QStringLiteral("in_Bonus"), -1},
        {QString(""), -1},                    {std::nullopt, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ItemExt::indexOfKey(root, c.key), c.index) << c.key.value_or("<null>").toStdString();
    }
    // An item without any child list is searched like an empty one.
    EXPECT_EQ(ItemExt::indexOfKey(Item(), QStringLiteral("out_Food")), -1);
}

TEST(ChargeResponseCategoryList, KindRootsAndParents) {
    EXPECT_EQ(keyOf(Tree::getChargeKindCategories(tree(), ChargeKind::expense)), QStringLiteral("root_out"));
    // root_in and root_in_second both have type 1; the first in list order is the answer.
    EXPECT_EQ(keyOf(Tree::getChargeKindCategories(tree(), ChargeKind::income)), QStringLiteral("root_in"));
    EXPECT_EQ(Tree::getChargeKindCategories(tree(), ChargeKind::none), std::nullopt);
    EXPECT_EQ(Tree::getChargeKindCategories(tree(), std::nullopt), std::nullopt);
    // The default record has no list at all, which must read as nothing found.
    EXPECT_EQ(Tree::getChargeKindCategories(ChargeResponseCategoryList(), ChargeKind::expense), std::nullopt);

    EXPECT_EQ(keyOf(Tree::getCategoryParent(tree(), QStringLiteral("out_Bus"))), QStringLiteral("out_Transport"));
    // The key dup sits below out_Food and again below in_Salary. The parent search stops at the
    // first hit, whereas findCategory further down returns the later one.
    EXPECT_EQ(keyOf(Tree::getCategoryParent(tree(), QStringLiteral("dup"))), QStringLiteral("out_Food"));
    // Only a small category has a parent in this sense: a big one gives nullopt although it hangs
    // below a root.
    EXPECT_EQ(Tree::getCategoryParent(tree(), QStringLiteral("out_Food")), std::nullopt);
    EXPECT_EQ(Tree::getCategoryParent(tree(), QStringLiteral("root_out")), std::nullopt);
    EXPECT_EQ(Tree::getCategoryParent(tree(), std::nullopt), std::nullopt);
}

TEST(ChargeResponseCategoryList, FindCategoryFillsTheCallersMapOnce) {
    ChargeCategoryKeyMap keyMap;
    // Without a list or without a key the lookup returns before it touches the map, so the map
    // stays empty and a later call can still fill it.
    EXPECT_EQ(Tree::findCategory(ChargeResponseCategoryList(), keyMap, QStringLiteral("out_Bus")), std::nullopt);
    EXPECT_EQ(Tree::findCategory(tree(), keyMap, std::nullopt), std::nullopt);
    EXPECT_TRUE(keyMap.isEmpty());

    // The first lookup that has both a list and a key fills the map with the entire tree, not just
    // with the key asked for.
    EXPECT_EQ(keyOf(Tree::findCategory(tree(), keyMap, QStringLiteral("out_Bus"))), QStringLiteral("out_Bus"));
    // Big and small categories of every kind, never the roots; the later "dup" wins.
    EXPECT_EQ(QSet<QString>(keyMap.keyBegin(), keyMap.keyEnd()),
              (QSet<QString>{"out_Empty", "out_Food", "out_Breakfast", "dup", "out_Transport", "out_Bus", "in_Salary",
                             "in_Bonus", "in_Other", "in_Gift"}));
    // The roots are left out of the map, so their keys are not found although they exist in the
    // tree.
    EXPECT_EQ(Tree::findCategory(tree(), keyMap, QStringLiteral("root_in")), std::nullopt);
    EXPECT_EQ(Tree::findCategory(tree(), keyMap, QStringLiteral("dup"))->categoryName(), QStringLiteral("收入重复"));

    // A tree with one more category: the filled map still answers for the old one.
    const auto grown = tree().rebuild([](ChargeResponseCategoryListBuilder& b) {
        // rebuild yields a new list and leaves the shared tree as it was. The added root r holds
        // one big category, out_New.
        b.list().add(Item::fromJson(R"({"categoryKey":"r","type":2,"children":[{"categoryKey":"out_New","type":2}]})"));
    });
    EXPECT_EQ(Tree::findCategory(grown, keyMap, QStringLiteral("out_New")), std::nullopt);
    // The map does not know which list it was filled from, and an empty map is what causes a
    // refill. A caller that gets a new list therefore has to clear its map first.
    keyMap.clear();
    EXPECT_EQ(keyOf(Tree::findCategory(grown, keyMap, QStringLiteral("out_New"))), QStringLiteral("out_New"));
}

// A given key is kept if its category has the wanted kind, whether big or small. If it is missing,
// unknown or of the other kind, the first small category below the kind's first root is taken. For
// expense out_Empty has no children, so the search moves on to out_Food and returns out_Breakfast.
// in_Gift is accepted for income although it lies below the second income root. Kind none has no
// default, even with a known key.
TEST(ChargeResponseCategoryList, DefaultCategory) {
    const struct {
        ChargeKind kind;
        std::optional<QString> key;
        std::optional<QString> result;
    } cases[] = {
        {ChargeKind::expense, std::nullopt, QStringLiteral("out_Breakfast")},  // skips the empty big one
        {ChargeKind::expense, QStringLiteral("in_Bonus"), QStringLiteral("out_Breakfast")},
        {ChargeKind::expense, QStringLiteral("out_Bus"), QStringLiteral("out_Bus")},
        {ChargeKind::expense, QStringLiteral("out_Transport"), QStringLiteral("out_Transport")},
        {ChargeKind::expense, QStringLiteral("unknown"), QStringLiteral("out_Breakfast")},
        {ChargeKind::income, QStringLiteral("out_Bus"), QStringLiteral("in_Bonus")},
        {ChargeKind::income, QStringLiteral("in_Gift"), QStringLiteral("in_Gift")},
        {ChargeKind::none, std::nullopt, std::nullopt},
        {ChargeKind::none, QStringLiteral("out_Bus"), std::nullopt},
    };
    // All cases read the same tree, so they can share one filled map.
    ChargeCategoryKeyMap keyMap;
    for (const auto& c : cases) {
        EXPECT_EQ(keyOf(Tree::getDefaultCategory(tree(), keyMap, c.kind, c.key)), c.result)
            << int(c.kind) << " " << c.key.value_or("<null>").toStdString();
    }
    ChargeCategoryKeyMap untouched;
    // Merely calling b.list() on the builder creates an empty list. That makes this record differ
    // from the default one, which has no list; both are checked.
    const auto emptyList = ChargeResponseCategoryList([](auto& b) { b.list(); });
    ASSERT_TRUE(emptyList.list().has_value());
    EXPECT_EQ(Tree::getDefaultCategory(emptyList, untouched, ChargeKind::expense, QStringLiteral("out_Bus")),
              std::nullopt);
    EXPECT_EQ(Tree::getDefaultCategory(ChargeResponseCategoryList(), untouched, ChargeKind::expense, std::nullopt),
              std::nullopt);
}

TEST(ChargeResponseCategoryList, StoredTreeRoundTripsThroughTheCache) {
    // The cache may hand back JSON text or an already parsed map, and both must restore an equal
    // tree. Text that does not parse gives no value instead of an exception.
    EXPECT_EQ(ChargeResponseCategoryList::fromCache(tree().toJson()), tree());
    EXPECT_EQ(ChargeResponseCategoryList::fromCache(tree().toMap()), tree());
    EXPECT_EQ(ChargeResponseCategoryList::fromCache(QStringLiteral("{not json")), std::nullopt);
    // A child of the wrong kind fails the whole tree.
    EXPECT_THROW(ChargeResponseCategoryList::fromJson(R"({"list":[{"children":[{"type":"2"}]}]})"),
                 DeserializationError);
}

TEST(ChargeResponseCategoryRecords, TemplateListDefaultsAndAddRequiresStatus) {
    const auto tmpl = ChargeResponseCategoryTemplateList::fromJson(R"({"atId":1,"atName":"家庭"})");
    // A missing categoryList is read as an empty list and then written out, so the JSON text grows
    // by that field on a round trip.
    EXPECT_TRUE(tmpl.categoryList().isEmpty());
    EXPECT_EQ(tmpl.toJson(), QStringLiteral(R"({"atId":1,"atName":"家庭","categoryList":[]})"));
    // An entry that holds nothing but atcId is incomplete, and it makes the whole template
    // unreadable.
    EXPECT_THROW(ChargeResponseCategoryTemplateList::fromJson(R"({"atId":1,"atName":"x","categoryList":[{"atcId":1}]})"),
                 DeserializationError);

    // The full answer is read first, so the failure after the erase can only come from status.
    Json add = Json::parse(R"({"categoryKey":"k","categoryId":1,"categoryName":"n","sort":0,"iconId":3,"type":2,)"
                           R"("familyId":9,"status":1})");
    EXPECT_EQ(ChargeResponseCategoryAdd::fromMap(add).status(), 1);
    add.erase("status");
    try {
        ChargeResponseCategoryAdd::fromMap(add);
        FAIL() << "read an add answer without status";
    } catch (const DeserializationError& e) {
        // Only the end of the message is compared, which names the missing field whatever text
        // stands before it.
        EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(QStringLiteral("non-nullable field \"status\"."))) << e.what();
    }
}

// A tree nested 10,000 levels deep is refused with a clear failure instead of overflowing the stack;
// one at the nesting limit reads.
TEST(ChargeResponseCategoryList, DeepTreesAreRefused) {
    // Builds valid JSON with exactly the given number of nested levels. Even levels open an array,
    // odd ones a category object, and each closing sign is put in front of the earlier ones to
    // mirror the opening order. For depth 4, level 2 adds an array, level 3 a category, and the
    // innermost value is an empty array. For depth 3 the innermost value is an empty object.
    const auto nested = [](int depth) {
        // {"list":[ {"children":[ ... {} ... ]} ]}: two JSON levels per category.
        std::string open = R"({"list":)";
        std::string close = "}";
        for (int level = 2; level < depth; ++level) {
            open += level % 2 ? R"({"categoryKey":"k","children":)" : "[";
            close.insert(0, level % 2 ? "}" : "]");
        }
        return QString::fromStdString(open + (depth % 2 ? "{}" : "[]") + close);
    };
    EXPECT_NO_THROW(ChargeResponseCategoryList::fromJson(nested(kMaxJsonDepth)));
    // The first depth pins the exact limit, one level too many; the second is far beyond it.
    for (const int depth : {kMaxJsonDepth + 1, 10000}) {
        try {
            ChargeResponseCategoryList::fromJson(nested(depth));
            ADD_FAILURE() << "read a tree nested " << depth << " levels";
        } catch (const RecordError& error) {
            // The limit is spelled out in this text, so a change of kMaxJsonDepth has to be made
            // here too.
            EXPECT_TRUE(error.message().contains(QStringLiteral("JSON nested deeper than 256 levels")));
        }
        // The same text read through the cache gives no value instead of throwing.
        EXPECT_FALSE(ChargeResponseCategoryList::fromCache(nested(depth)));
    }
}

}  // namespace
