/*
 * Works out what a charge's detail page shows apart from its widgets: the message behind an
 * argument, the time lines and the address of the map picture. The time texts ask showLocalTime
 * whether a second line for the creator is due and build it through detailCreatorLine. The map
 * address takes two steps, staticMapRoot giving the root and staticMapUrl judging it and adding
 * the place. No state is kept between calls.
 */
#include "app/page/charge/detail/charge_detail_rules.h"

#include "app/core/model/chat/chat_room_info.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "common/utils/config/app_env.h"
#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/locale/locale_texts.h"
#include "common/utils/logger/log.h"
#include "common/utils/storage/loose_value_json.h"
#include "common/utils/convert/value_convert.h"

#include <QUrlQuery>

#ifndef QB_STATIC_MAP_ROOT
#define QB_STATIC_MAP_ROOT ""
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
    // The chat room and the statistics hand the message itself.
    if (value.metaType() == QMetaType::fromType<ChatMessageItem>()) {
        return value.value<ChatMessageItem>();
    }
    if (value.typeId() == QMetaType::QString) {
        return ChatMessageItem::fromCache(value.toString());
    }
    // Other types, an empty variant among them, are not handed to the parser.
    if (value.typeId() != QMetaType::QVariantMap && value.typeId() != QMetaType::QVariantHash) {
        return std::nullopt;
    }
    return ChatMessageItem::fromCache(looseValueToJson(value));
}

QVariant ChargeDetailRules::messageArgument(const ChatMessageItem& message) {
    return looseValueFromJson(message.toMap());
}

// Offsets in minutes are compared, not zone names: a creator at 540 and a device at 480 give true,
// two zones that both stand at 480 give false.
bool ChargeDetailRules::showLocalTime(const ChatMessageItem& message, int deviceOffsetMinutes) {
    return message.clientTimezone() && *message.clientTimezone() != deviceOffsetMinutes;
}

bool ChargeDetailRules::showTimezone(const ChatMessageItem& message, const ChatRoomInfo* room,
                                     int deviceOffsetMinutes) {
    if (!message.clientTimezone()) {
        return false;
    }
    const auto detail = room ? room->familyDetail() : std::nullopt;
    // Stays empty without a room, its detail or a zone; an empty optional is unequal to the
    // message's zone, so the row then shows even when the device's offset matches.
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
        // showLocalTime is true just when the message has a zone, which the dereference relies on.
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

std::optional<QUrl> ChargeDetailRules::staticMapUrl(const QString& root, bool dark, ChargeKind kind,
                                                    const LocationResult& location) {
    if (root.isEmpty() || !location.longitude() || !location.latitude()) {
        return std::nullopt;
    }
    QUrl url(root, QUrl::StrictMode);
    // A root with more than a scheme, a host and a port is refused rather than guessed at.
    const bool bare = url.path().isEmpty() || url.path() == QStringLiteral("/");
    // Checked before setPath below, which would silently replace a path given in the root.
    if (!AppEnv::isAllowedServerRoot(root) || !bare || url.hasQuery() || url.hasFragment() ||
        !url.userInfo().isEmpty()) {
        Log::w(QStringLiteral("static map root setting is not a plain https (or loopback) root; no map picture"));
        return std::nullopt;
    }
    url.setPath(QStringLiteral("/staticimage"));
    const AppThemeExtension& ext = dark ? AppThemeExtension::dark() : AppThemeExtension::light();
    const QColor marker = kind == ChargeKind::income    ? ext.incomeYellow
                          : kind == ChargeKind::expense ? ext.expenseGreen
                                                        : ext.black06;
    // Longitude comes first, and four decimals are about 11 m on the ground in latitude: 12.5 and
    // 41.25 give 12.5000,41.2500.
    const QString center = detailFourDecimals(*location.longitude()) + QLatin1Char(',') +
                           detailFourDecimals(*location.latitude());
    QUrlQuery query;
    // rgba() is laid out as AARRGGBB, so an opaque marker colour with the hex parts 12, 34 and 56
    // is written as 0xff123456.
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

// The port is swapped when the map root and the environment's server are both accepted plain http
// roots and the server names a port; QUrl::port() is -1 without one. A map root on port 8080 with
// a server on port 9000 becomes port 9000. Any other setting is returned as built, since
// staticMapUrl does the refusing.
QString ChargeDetailRules::staticMapRoot() {
    const QString built = QStringLiteral(QB_STATIC_MAP_ROOT).trimmed();
    QUrl map(built, QUrl::StrictMode);
    if (map.scheme() != QStringLiteral("http") || !AppEnv::isAllowedServerRoot(built)) {
        return built;
    }
    const QString server = AppEnv::instance().sseBaseUrl();
    const QUrl own(server, QUrl::StrictMode);
    if (own.scheme() != QStringLiteral("http") || !AppEnv::isAllowedServerRoot(server) || own.port() < 0) {
        return built;
    }
    map.setPort(own.port());
    return map.toString();
}
