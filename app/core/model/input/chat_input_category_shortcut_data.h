#pragma once

#include "app/core/network_api/charge/charge_currency.h"
#include "common/utils/data_model/record.h"

// A recently used category of a ledger with the details of the charge that used it last; stored
// only inside the ledger's input state.
#define CHAT_INPUT_CATEGORY_SHORTCUT_DATA_FIELDS(F) \
    F(QString, categoryKey, optional)               \
    F(ImmutableList<qint64>, chargeMembers, required) \
    F(qint64, chargeCashierId, optional)            \
    F(QString, chargeShop, optional)                \
    F(QString, chargeProject, optional)             \
    F(ChargeCurrency, foreignCurrency, optional)
QB_RECORD(ChatInputCategoryShortcutData, CHAT_INPUT_CATEGORY_SHORTCUT_DATA_FIELDS)
