/*
 * Supplies the display texts for the statistics range and for a member's rank, kind and invitation
 * status. Range names come from a Chinese and English table in this code, while most member texts
 * come from the generated translations. The language is asked for at each call, so a text fetched
 * after a language change is in the new language. Range and charge kind texts are joined into one
 * label, which the title function ends with a colon.
 */
#include "app/core/network_api/range_member_enums.h"

#include "app/generated/l10n.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_texts.h"

#include <QStringList>

namespace {

// The pointers refer to string literals, which live as long as the program, so the struct can be
// returned by value. The bytes are UTF-8 and must be read with fromUtf8.
struct RangeTexts {
    const char* fullZh;
    const char* fullEn;
    const char* shortZh;
    const char* shortEn;
};

RangeTexts rangeTexts(StatisticsRangeType range) {
    switch (range) {
        case StatisticsRangeType::all:
            return {"全部", "all", "全部", "all"};
        case StatisticsRangeType::day:
            return {"日", "day", "日", "d"};
        case StatisticsRangeType::month:
            return {"月", "month", "月", "mo"};
        case StatisticsRangeType::year:
            return {"年", "year", "年", "yr"};
        case StatisticsRangeType::custom:
            return {"自定义", "custom", "自定义", "custom"};
        case StatisticsRangeType::week:
            return {"周", "week", "周", "wk"};
    }
    // Reached only by a number cast to the enumeration that matches no constant; the label is then
    // empty.
    return {"", "", "", ""};
}

// Every blank-separated word with its first character upper-cased and the rest lower-cased.
QString capitalizeWords(const QString& text) {
    if (text.trimmed().isEmpty()) {
        return text;
    }
    QStringList words = text.split(QChar(' '));
    for (QString& word : words) {
        if (!word.isEmpty()) {
            // Blanks in a row split into empty words, which are skipped here and put back by the
            // join, so the spacing survives. "mo exp" becomes "Mo Exp"; Chinese characters have no
            // case and stay as they are.
            word = word.left(1).toUpper() + word.mid(1).toLower();
        }
    }
    return words.join(QChar(' '));
}

}  // namespace

QString StatisticsRangeTypeExtension::toFullText(StatisticsRangeType range) {
    const RangeTexts texts = rangeTexts(range);
    return QString::fromUtf8(LocaleMessages::isCurrentZh() ? texts.fullZh : texts.fullEn);
}

QString StatisticsRangeTypeExtension::toShortText(StatisticsRangeType range) {
    const RangeTexts texts = rangeTexts(range);
    return QString::fromUtf8(LocaleMessages::isCurrentZh() ? texts.shortZh : texts.shortEn);
}

QString StatisticsRangeTypeExtension::toChargeKindText(StatisticsRangeType range, ChargeKind kind, bool fullMode) {
    const QString rangeText = fullMode ? toFullText(range) : toShortText(range);
    // Both halves follow the same mode, so a short range is not paired with a full kind text.
    const QString kindText = fullMode ? ChargeKindExtension::toText(kind) : ChargeKindExtension::toShortText(kind);
    return capitalizeWords(joinTexts({rangeText, kindText}));
}

QString getRangeChargeKindTitle(std::optional<StatisticsRangeType> range, ChargeKind kind) {
    // With a range this is the short form, as fullMode is left at false: "Mo Exp: " for month in
    // English. Without one the constant's own name is used, which is not translated.
    const QString label = range ? StatisticsRangeTypeExtension::toChargeKindText(*range, kind) : enumName(kind);
    return label + QStringLiteral(": ");
}

QString getFamilyManageFlagNameLong(FamilyManageFlag flag) {
    switch (flag) {
        case FamilyManageFlag::manager:
            return S::admin();
        case FamilyManageFlag::relative:
            return S::relative();
        case FamilyManageFlag::child:
            return S::child();
        case FamilyManageFlag::none:
            break;
    }
    return {};
}

QString getFamilyMemberTypeName(std::optional<FamilyMemberType> type) {
    if (!type) {
        return {};
    }
    switch (*type) {
        case FamilyMemberType::friend_:
            return S::family_member_type_friend();
        case FamilyMemberType::family:
            return S::family_member_type_family();
        case FamilyMemberType::virtual_:
            return S::family_member_type_virtual();
        case FamilyMemberType::none:
            break;
    }
    // The constant none has a visible text, unlike an absent type, which gives an empty one above.
    return LocaleMessages::isCurrentZh() ? QStringLiteral("无") : QStringLiteral("none");
}

QString getFamilyMemberStatusName(FamilyMemberStatus status, std::optional<qint64> userId, bool isManager) {
    switch (status) {
        case FamilyMemberStatus::added:
            // An id of 0 or less counts as no user: added with id 12 reads as added, added with id
            // 0 as not invited.
            return userId && *userId > 0 ? S::family_member_status_added() : S::family_member_status_notInvited();
        case FamilyMemberStatus::notInvited:
            return isManager ? S::inviteNow() : S::family_member_status_notInvited();
        case FamilyMemberStatus::inviting:
            return S::family_member_status_inviting();
        case FamilyMemberStatus::rejected:
            return S::family_member_status_rejected();
        case FamilyMemberStatus::none:
            break;
    }
    return {};
}
