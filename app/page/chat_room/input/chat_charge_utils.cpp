/*
 * Supplies the pictures, labels and moments that the charge entry widgets display. An option's
 * picture comes either from an asset file recoloured by tintedAssetPicture or from the Material
 * icon set, and both paths end in a pixmap of the caller's colour, size and pixel ratio. Charge
 * times are resolved and worded in local time, with the shared Clock as the source of the present
 * moment. Nothing is kept between calls; wording comes from the current language at the time of
 * the call.
 */
#include "app/page/chat_room/input/chat_charge_utils.h"

#include "app/core/init/assets_lib.h"
#include "app/generated/l10n.h"
#include "common/ui/icons/material_icons.h"
#include "common/utils/convert/value_convert.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/runtime/clock.h"

#include <QPainter>

QPixmap tintedAssetPicture(const QString& asset, int size, const QColor& color, qreal devicePixelRatio) {
    QPixmap picture = AssetsLib::picture(asset, QSize(size, size), devicePixelRatio);
    if (picture.isNull()) {
        return picture;
    }
    QPainter painter(&picture);
    // SourceIn keeps the picture's own transparency and replaces only its colour. With the default
    // mode the fill would cover the whole square and the shape would be lost.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(picture.rect(), color);
    return picture;
}

QString chargeEntrySendText() {
    return S::current()->chargeEntrySend();
}

std::optional<QDateTime> ChargeTimeExtension::toValue(ChargeTimeKind kind, std::optional<QDateTime> now,
                                                      const std::optional<QDateTime>& customed) {
    // Conversion to local time comes before any date is taken, so the day is counted on the user's
    // calendar. For example, 15:30 on the 10th gives 00:00 on the 9th for yestoday and 00:00 on
    // the 8th for beforeYestoday.
    const QDateTime at = now.value_or(Clock::instance().now()).toLocalTime();
    switch (kind) {
    case ChargeTimeKind::now:
        return at;
    case ChargeTimeKind::yestoday:
        return at.date().addDays(-1).startOfDay();
    case ChargeTimeKind::beforeYestoday:
        return at.date().addDays(-2).startOfDay();
    case ChargeTimeKind::custom:
        // Passed on as given, without conversion to local time; an absent custom time gives an
        // empty result.
        return customed;
    }
    return std::nullopt;
}

QString ChargeTimeExtension::toText(ChargeTimeKind kind, const std::optional<QDateTime>& custom) {
    switch (kind) {
    case ChargeTimeKind::now:
        return S::current()->chargeTimeNow();
    case ChargeTimeKind::yestoday:
        return S::current()->chargeTimeYesterday();
    case ChargeTimeKind::beforeYestoday:
        return S::current()->chargeTimeBeforeYesterday();
    case ChargeTimeKind::custom:
        break;
    }
    // The three fixed kinds have returned by now. A missing and an invalid custom time share the
    // general label.
    if (!custom || !custom->isValid()) {
        return S::current()->chargeTimeCustom();
    }
    const QDateTime local = custom->toLocalTime();
    const bool showYear = local.date().year() != Clock::instance().now().date().year();
    const QTime time = local.time();
    // Milliseconds are not counted: 00:00:00.500 sums to 0 and shows the date alone, while
    // 00:00:30 sums to 30 and shows hours and minutes.
    if (time.hour() * 3600 + time.minute() * 60 + time.second() != 0) {
        DateTimeFormatOptions options;
        options.showYear = showYear;
        return DateTimeUtil::formatFullDateTimeMinute(local, options);
    }
    return DateTimeUtil::formatDateString(local, showYear);
}

QString ChargePanelOptionView::toText(ChargePanelAboveOption option, std::optional<ChargeKind> chargeKind,
                                     const QVariant& ext) {
    const QString name = ChargePanelAboveOptionExtension::toName(option, chargeKind);
    if (isNullOrEmpty(ext)) {
        return name;
    }
    // A name with an `ext` of 3 ends in "(3)".
    return name + QStringLiteral("(") + ext.toString() + QStringLiteral(")");
}

QPixmap ChargePanelOptionView::toIcon(ChargePanelAboveOption option, const QColor& color, int size,
                                      qreal devicePixelRatio) {
    const auto tinted = [&](const QString& asset) { return tintedAssetPicture(asset, size, color, devicePixelRatio); };
    const auto glyph = [&](const char* name) {
        return MaterialIcons::pixmap(QString::fromLatin1(name), size, color, devicePixelRatio);
    };
    switch (option) {
    case ChargePanelAboveOption::time:
        return tinted(QStringLiteral("assets/images/option_time.png"));
    case ChargePanelAboveOption::desc:
        return tinted(QStringLiteral("assets/images/option_desc.png"));
    case ChargePanelAboveOption::member:
        return tinted(QStringLiteral("assets/images/option_member.png"));
    case ChargePanelAboveOption::image:
        return tinted(QStringLiteral("assets/images/option_image.png"));
    case ChargePanelAboveOption::shop:
        return tinted(QStringLiteral("assets/images/option_shop.png"));
    case ChargePanelAboveOption::project:
        return glyph("queue_play_next");
    case ChargePanelAboveOption::location:
        return tinted(QStringLiteral("assets/images/option_location.png"));
    case ChargePanelAboveOption::currency:
        return tinted(QStringLiteral("assets/images/option_currency.png"));
    case ChargePanelAboveOption::cashier:
        return glyph("inventory_2");
    }
    // Reached only by a value outside the listed options, since each case above returns.
    return glyph("error");
}
