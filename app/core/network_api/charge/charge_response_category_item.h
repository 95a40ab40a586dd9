#pragma once

#include "app/core/network_api/charge/chat_enums.h"
#include "common/utils/data_model/record.h"

#include <QHash>

// A node of a ledger's category tree: a root (one per charge kind), a big category below a root or
// a small category below a big one. Children keep the server's order, which is the display order.
// `type` is the charge kind's index; each node has its own.
class ChargeResponseCategoryItem;
#define CHARGE_RESPONSE_CATEGORY_ITEM_FIELDS(F) \
    F(qint64, categoryId, optional)             \
    F(QString, categoryName, optional)          \
    F(QString, categoryShortName, optional)     \
    F(QString, categoryKey, optional)           \
    F(qint64, iconId, optional)                 \
    F(qint64, familyId, optional)               \
    F(qint64, type, optional)                   \
    F(QString, keywords, optional)              \
    F(QString, iconUrl, optional)               \
    F(ImmutableList<ChargeResponseCategoryItem>, children, optional)
QB_RECORD(ChargeResponseCategoryItem, CHARGE_RESPONSE_CATEGORY_ITEM_FIELDS)

// Categories by key, filled from one tree. The owner (a ledger's room) keeps it while it keeps the
// same tree and empties it when it stores a new one.
using ChargeCategoryKeyMap = QHash<QString, ChargeResponseCategoryItem>;

// The English name a category key carries: the part after the last "_" when that part is English
// and not a number, else the key itself when it is English; absent otherwise.
std::optional<QString> parseCategoryKeyName(const std::optional<QString>& key);

class ChargeResponseCategoryItemExtension {
public:
    // The kind whose index is `type` (unset counts as 0); none outside the kinds.
    static ChargeKind chargeKind(const ChargeResponseCategoryItem& item);
    // The position among the node's children of the first child that has `key` or holds a child
    // that has it; -1 otherwise and for an empty key.
    static int indexOfKey(const ChargeResponseCategoryItem& item, const std::optional<QString>& key);
    // The name of a category on every screen, from the server's `name` and `key`: in Chinese the name;
    // in English the name when it is English, else the English word of the key when the key carries
    // one (a system category), else the name as it was typed, else the key. `isZh` defaults to the
    // current language.
    static QString displayName(const std::optional<QString>& name, const std::optional<QString>& key,
                               std::optional<bool> isZh = std::nullopt);
    // The node's display name (see displayName).
    static QString getCategoryName(const ChargeResponseCategoryItem& item, std::optional<bool> isZh = std::nullopt);
    // The user's short name when set; else an English name of more than 5 letters cut to 4 and
    // ".", any other English name whole, and otherwise the name's first character.
    static QString getCategoryShortName(const ChargeResponseCategoryItem& item,
                                        std::optional<bool> isZh = std::nullopt);
};
