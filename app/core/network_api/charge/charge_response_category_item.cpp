/*
 * Interprets one node of the category tree: its charge kind, the position of a key beneath it, and
 * the text it is shown with. Names pass along a chain: getCategoryShortName builds on
 * getCategoryName, which hands the node's name and key to displayName, which turns to
 * parseCategoryKeyName when the name does not suit the language.
 */
#include "app/core/network_api/charge/charge_response_category_item.h"

#include "common/utils/locale/locale_texts.h"
#include "common/utils/locale/locale_util.h"

#include <algorithm>

QB_RECORD_IMPL(ChargeResponseCategoryItem, CHARGE_RESPONSE_CATEGORY_ITEM_FIELDS)

std::optional<QString> parseCategoryKeyName(const std::optional<QString>& key) {
    if (!key) {
        return std::nullopt;
    }
    const qsizetype underscore = key->lastIndexOf(QLatin1Char('_'));
    if (underscore >= 0) {
        const QString last = key->mid(underscore + 1);
        // "food_lunch" gives "lunch". For "food_12" the tail is a number, so the test of the whole
        // key below decides.
        if (!isIntText(last) && isEnText(last)) {
            return last;
        }
    }
    if (isEnText(*key)) {
        return key;
    }
    return std::nullopt;
}

ChargeKind ChargeResponseCategoryItemExtension::chargeKind(const ChargeResponseCategoryItem& item) {
    return ChargeKindExtension::fromIndex(item.type().value_or(0)).value_or(ChargeKind::none);
}

int ChargeResponseCategoryItemExtension::indexOfKey(const ChargeResponseCategoryItem& item,
                                                    const std::optional<QString>& key) {
    // An absent key has to stop here: hasKey compares optionals, and two empty ones are equal, so
    // a node without a key would match.
    if (!key || key->isEmpty() || !item.children()) {
        return -1;
    }
    const auto hasKey = [&](const ChargeResponseCategoryItem& node) { return node.categoryKey() == key; };
    const auto& children = *item.children();
    for (qsizetype i = 0; i < children.size(); ++i) {
        const auto& child = children.at(i);
        // A match one level deeper still returns the child's position, so on a root a small
        // category's key gives the index of the big category that holds it.
        if (hasKey(child) || (child.children() && std::ranges::any_of(*child.children(), hasKey))) {
            return int(i);
        }
    }
    return -1;
}

QString ChargeResponseCategoryItemExtension::displayName(const std::optional<QString>& name,
                                                         const std::optional<QString>& key, std::optional<bool> isZh) {
    const bool zh = isZh.value_or(LocaleUtil::isZH());
    // In English, a name of "餐饮" with the key "sys_food" fails this test and is shown as "food";
    // in Chinese it is returned here.
    if (name && (zh || isEnText(*name))) {
        return *name;
    }
    if (auto keyName = parseCategoryKeyName(key)) {
        return *keyName;
    }
    return name.value_or(key.value_or(QString()));
}

QString ChargeResponseCategoryItemExtension::getCategoryName(const ChargeResponseCategoryItem& item,
                                                             std::optional<bool> isZh) {
    return displayName(item.categoryName(), item.categoryKey(), isZh);
}

QString ChargeResponseCategoryItemExtension::getCategoryShortName(const ChargeResponseCategoryItem& item,
                                                                  std::optional<bool> isZh) {
    const QString name = getCategoryName(item, isZh).trimmed();
    if (const auto& shortName = item.categoryShortName(); shortName && !shortName->isEmpty()) {
        return *shortName;
    }
    if (isEnText(name)) {
        // "Groceries" becomes "Groc.", while "Foods" with its 5 letters stays whole. The name was
        // trimmed above, so outer blanks do not count.
        return name.size() > 5 ? name.left(4) + QLatin1Char('.') : name;
    }
    if (name.isEmpty()) {
        return name;
    }
    // One character, a surrogate pair included.
    return name.left(name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1);
}
