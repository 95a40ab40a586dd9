#pragma once

#include "app/core/model/chat/chat_member.h"
#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/network_api/charge/charge_response_category_list.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a sentence is parsed against when it is turned into a charge: the ledger's category tree and
// members, today's date and the ledger's recent projects and shops.
struct TextToChargeInputs {
    std::optional<ChargeResponseCategoryList> categories;
    QList<ChatMember> members;
    QDate today;
    QStringList projects;
    QStringList shops;
};

// Turns a sentence ("早餐 15") into a charge. This default has no parser: nothing reads as one.
class ChatChargeParser {
public:
    virtual ~ChatChargeParser();

    // None when the sentence does not read as a charge.
    virtual std::optional<ChatMessageChargeItem> parseCharge(const QString& text, bool checkFormat,
                                                             const TextToChargeInputs& inputs);
};
