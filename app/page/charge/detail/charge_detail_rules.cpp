#include "app/page/charge/detail/charge_detail_rules.h"

#include "app/core/model/chat/chat_room_info.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/locale/locale_texts.h"
#include "common/utils/logger/log.h"
#include "common/utils/storage/loose_value_json.h"
#include "common/utils/convert/value_convert.h"

#include <QUrlQuery>

#ifndef QB_STATIC_MAP_HOST
#define QB_STATIC_MAP_HOST ""
#endif

namespace {

QString detailLocalMark() {
    return branketText({S::current()->localTime()});
}

QString detailMinuteText(const QDateTime& value) {
    return DateTimeUtil::formatFullDateTimeMinute(value);
}

// The creator's wall clock at `instant`: the instant plus the zone's minutes, whatever the
// device's own offset is then or now.
QString detailCreatorLine(const std::optional<QDateTime>& instant, qint64 zoneMinutes) {
    if (!instant || !instant->isValid()) {
        return detailLocalMark();
    }
    return joinTexts({detailMinuteText(DateTimeHelper::fromUTCToTimeZone(*instant, int(zoneMinutes))),
                      detailLocalMark()});
}

QString detailFourDecimals(double value) {
    return QString::number(value, 'f', 4);
}

}  // namespace

std::optional<ChatMessageItem> ChargeDetailRules::messageFromArgument(const QVariant& value) {
    // The message itself, as the message actions hand it on.
    if (value.metaType() == QMetaType::fromType<ChatMessageItem>()) {
        return value.value<ChatMessageItem>();
    }
    if (value.typeId() == QMetaType::QString) {
        return ChatMessageItem::fromCache(value.toString());
    }
    if (value.typeId() != QMetaType::QVariantMap && value.typeId() != QMetaType::QVariantHash) {
        return std::nullopt;
    }
    return ChatMessageItem::fromCache(looseValueToJson(value));
}

QVariant ChargeDetailRules::messageArgument(const ChatMessageItem& message) {
    return looseValueFromJson(message.toMap());
}

bool ChargeDetailRules::showLocalTime(const ChatMessageItem& message, int deviceOffsetMinutes) {
    return message.clientTimezone() && *message.clientTimezone() != deviceOffsetMinutes;
}

bool ChargeDetailRules::showTimezone(const ChatMessageItem& message, const ChatRoomInfo* room,
                                     int deviceOffsetMinutes) {
    if (!message.clientTimezone()) {
        return false;
    }
    const auto detail = room ? room->familyDetail() : std::nullopt;
    const std::optional<qint64> ledgerZone = detail ? detail->timeZone() : std::nullopt;
    return message.clientTimezone() != ledgerZone || *message.clientTimezone() != deviceOffsetMinutes;
}

QString ChargeDetailRules::chargeTimeText(const ChatMessageItem& message, int deviceOffsetMinutes) {
    if (!message.chargeItem()) {
        return QStringLiteral("-");
    }
    const QDateTime instant = message.chargeItem()->chargeUTCTime();
    QString text = detailMinuteText(instant.toLocalTime());
    if (showLocalTime(message, deviceOffsetMinutes)) {
        text += QStringLiteral("\r\n") + detailCreatorLine(instant, *message.clientTimezone());
    }
    return text;
}

QString ChargeDetailRules::recordTimeText(const ChatMessageItem& message, int deviceOffsetMinutes) {
    const auto local = ChatMessageItemExtension::localDate(message);
    QString text = local ? detailMinuteText(*local) : QString();
    if (showLocalTime(message, deviceOffsetMinutes)) {
        text += QStringLiteral("\r\n") + detailCreatorLine(message.serverUTCDate(), *message.clientTimezone());
    }
    return text;
}

std::optional<QUrl> ChargeDetailRules::staticMapUrl(const QString& host, bool dark, ChargeKind kind,
                                                    const LocationResult& location) {
    if (host.isEmpty() || !location.longitude() || !location.latitude()) {
        return std::nullopt;
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host, QUrl::StrictMode);
    // A host setting with a scheme, a path or a port is refused rather than guessed at.
    if (!url.isValid() || url.host().isEmpty() || url.host() != host.toLower()) {
        Log::w(QStringLiteral("static map host setting is not a plain host name; no map picture"));
        return std::nullopt;
    }
    url.setPath(QStringLiteral("/staticimage"));
    const AppThemeExtension& ext = dark ? AppThemeExtension::dark() : AppThemeExtension::light();
    const QColor marker = kind == ChargeKind::income    ? ext.incomeYellow
                          : kind == ChargeKind::expense ? ext.expenseGreen
                                                        : ext.black06;
    const QString center = detailFourDecimals(*location.longitude()) + QLatin1Char(',') +
                           detailFourDecimals(*location.latitude());
    QUrlQuery query;
    query.setQueryItems({
        {QStringLiteral("center"), center},
        {QStringLiteral("width"), QStringLiteral("400")},
        {QStringLiteral("height"), QStringLiteral("200")},
        {QStringLiteral("zoom"), QStringLiteral("16")},
        {QStringLiteral("copyright"), QStringLiteral("1")},
        {QStringLiteral("markers"), center},
        {QStringLiteral("markerStyles"), QStringLiteral("l,,0x") + QString::number(marker.rgba(), 16)},
    });
    url.setQuery(query);
    return url;
}

QString ChargeDetailRules::staticMapHost() {
    return QStringLiteral(QB_STATIC_MAP_HOST).trimmed();
}
