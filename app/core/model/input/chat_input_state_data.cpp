/*
 * Supplies the starting state of a ledger's input bar and manages its recent categories, which a
 * state may hold as full shortcuts or as plain keys. Adding a category starts from the same
 * reading that callers get, so entries known only by key are carried over as shortcuts. The new
 * list is only returned; storing it in a state is left to the caller.
 */
#include "app/core/model/input/chat_input_state_data.h"

QB_RECORD_IMPL(ChatInputStateData, CHAT_INPUT_STATE_DATA_FIELDS)

ChatInputStateData defaultChatInputStateData() {
    return ChatInputStateData([](ChatInputStateDataBuilder& b) {
        b.inputBarKind() = ChatInputBarKind::idle;
        b.inputBarIdleKind() = ChatInputBarIdleKind::speech;
        b.chargeKind() = ChargeKind::expense;
        b.chargeTimeKind() = ChargeTimeKind::now;
    });
}

QList<ChatInputCategoryShortcutData> ChatInputStateDataExtension::addRecentCategory(
    const ChatInputStateData& state, const std::optional<QString>& categoryKey, std::optional<qint64> cashierId,
    const ImmutableList<qint64>& memberIds, const std::optional<QString>& project, const std::optional<QString>& shop,
    const std::optional<ChargeCurrency>& foreignCurrency) {
    QList<ChatInputCategoryShortcutData> recent;
    for (const ChatInputCategoryShortcutData& shortcut : getRecentCategories(state)) {
        recent.append(shortcut);
    }
    if (!categoryKey || categoryKey->isEmpty()) {
        return recent;
    }
    // Removing the key before the prepend keeps it unique and moves it to the front: adding B to
    // A, B, C gives B, A, C. The old details of B are replaced as a whole, also where a new one is
    // null.
    recent.removeIf([&](const ChatInputCategoryShortcutData& shortcut) { return shortcut.categoryKey() == categoryKey; });
    recent.prepend(ChatInputCategoryShortcutData([&](ChatInputCategoryShortcutDataBuilder& b) {
        b.categoryKey() = categoryKey;
        b.chargeMembers() = memberIds;
        b.chargeCashierId() = cashierId;
        b.chargeShop() = shop;
        b.chargeProject() = project;
        b.foreignCurrency() = foreignCurrency;
    }));
    // The least recent entries go first: 12 entries and a new key make 13, so the last is dropped.
    // The loop also shortens a stored list that was already over the limit.
    while (recent.size() > kMaxRecentCategories) {
        recent.removeLast();
    }
    return recent;
}

ImmutableList<ChatInputCategoryShortcutData> ChatInputStateDataExtension::getRecentCategories(
    const ChatInputStateData& state) {
    // An empty shortcut list falls through to the keys, so it does not hide them.
    if (const auto& shortcuts = state.recentCategoriesList(); shortcuts && !shortcuts->isEmpty()) {
        return *shortcuts;
    }
    std::vector<ChatInputCategoryShortcutData> fromKeys;
    if (const auto& keys = state.recentCategoryKeyList()) {
        for (const QString& key : *keys) {
            fromKeys.push_back(ChatInputCategoryShortcutData([&](ChatInputCategoryShortcutDataBuilder& b) {
                b.categoryKey() = key;
            }));
        }
    }
    return ImmutableList<ChatInputCategoryShortcutData>(std::move(fromKeys));
}

qsizetype ChatInputStateDataExtension::recentCategoriesCount(const ChatInputStateData& state) {
    // Being set is enough here, unlike in getRecentCategories: an empty shortcut list beside three
    // keys counts as 0, though three entries can be read.
    if (const auto& shortcuts = state.recentCategoriesList()) {
        return shortcuts->size();
    }
    if (const auto& keys = state.recentCategoryKeyList()) {
        return keys->size();
    }
    return 0;
}
