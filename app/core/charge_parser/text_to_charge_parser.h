#pragma once

#include "app/core/model/chat/chat_member.h"
#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/network_api/charge/charge_response_category_list.h"
#include "app/core/charge_parser/charge_parser_words.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Turns one short sentence, typed or spoken ("记账，昨天午餐35元", "收入工资一万二"), into a proposed
// charge: kind, time, amount, small category, shop, project and memo. Rule based: it knows the
// ledger's small categories, shops and projects, a few fixed words, Chinese numerals and currency
// names, and consumes the recognised pieces of the sentence until nothing more is recognised. When
// everything was recognised the memo is empty, otherwise it is the whole sentence.
//
// Made for one sentence with the ledger's data; it touches nothing outside itself. Amounts are exact
// decimals within the amount limit.
class TextToChargeParser {
public:
    // `categories`: the ledger's tree (nothing counts as empty); `today`: the current local day.
    // The members are accepted for the callers' sake; no rule reads them.
    TextToChargeParser(const std::optional<ChargeResponseCategoryList>& categories, QList<ChatMember> members,
                       QDate today, const QStringList& projects, const QStringList& shops);

    // The proposed charge. With `checkFormat` (a spoken sentence) nothing unless the sentence
    // begins with a trigger word ("记账", ...) or a kind word ("支出", "收入", ...); without it (the
    // user asked for a charge) always a charge, with amount 0 when none was read.
    std::optional<ChatMessageChargeItem> tryParse(const QString& text, bool checkFormat);

    // The text without any "，", "。", "？" or "！".
    static QString discardAllPunctuations(const QString& text);

private:
    bool _tryParseOne();
    bool _tryParseChargeKind();
    bool _tryParseChargeTime();
    bool _tryParseChargeCategory(bool contained);
    bool _tryParseChargeMoney();
    bool _tryParseChargeSummaryMoney();
    bool _tryParseMoneyByCurrency(qsizetype index);
    bool _parseTextField(std::optional<QString>& field, const QString& header, const QStringList& keys);
    bool _parseTextWithoutHeaderField(std::optional<QString>& field, const QStringList& keys);
    std::optional<Decimal> _readAmount(QStringView text) const;
    void _removeEmptySegments();

    LongestFirstTable<ChargeResponseCategoryItem> _categories;
    [[maybe_unused]] QList<ChatMember> _members;
    QDate _today;
    QStringList _projects;
    QStringList _shops;
    QList<std::pair<ChargeKind, QStringList>> _kindWords;
    std::optional<LongestFirstTable<ChargeTimeKind>> _timeNames;
    QString _shopHeader;
    QString _projectHeader;

    // The working state of one sentence.
    QStringList _segments;
    std::optional<ChargeKind> _kind;
    std::optional<ChargeTimeKind> _timeKind;
    std::optional<Decimal> _money;
    std::optional<ChargeResponseCategoryItem> _category;
    std::optional<QString> _shop;
    std::optional<QString> _project;
    QString _desc;
};
