#pragma once

#include "app/core/network_api/charge/chat_enums.h"

#include <QColor>
#include <QDateTime>
#include <QPixmap>
#include <QString>
#include <QVariant>

#include <optional>

// An asset picture `size` logical pixels square, painted in one colour; null when the asset is missing.
QPixmap tintedAssetPicture(const QString& asset, int size, const QColor& color, qreal devicePixelRatio = 1.0);

// The label of the bar's and the panel's send buttons: "发送" in Chinese, "Send" otherwise.
QString chargeEntrySendText();

// The time choices of a charge: their moment and their text.
class ChargeTimeExtension {
public:
    // now: `now` (the clock's local time when absent); yesterday and the day before: the start of
    // that calendar day (a day is a calendar day, also across a change of summer time); custom: the
    // given custom time.
    static std::optional<QDateTime> toValue(ChargeTimeKind kind, std::optional<QDateTime> now = std::nullopt,
                                            const std::optional<QDateTime>& customed = std::nullopt);
    // "现在"/"now", "昨天"/"yesterday", "前天"/"2 days ago"; a custom time as its date (with the year
    // only when it is not this year), with hours and minutes unless it is midnight; "自定义"/"custom"
    // without one.
    static QString toText(ChargeTimeKind kind, const std::optional<QDateTime>& custom = std::nullopt);
};

// The options of the charge panel as the panel shows them: label and picture.
class ChargePanelOptionView {
public:
    // The option's name (the payer's by the charge kind), then "(ext)" unless `ext` is empty (an
    // empty text or list, or the number 0).
    static QString toText(ChargePanelAboveOption option, std::optional<ChargeKind> chargeKind = std::nullopt,
                          const QVariant& ext = {});
    // The option's picture, `size` logical pixels square, in `color`.
    static QPixmap toIcon(ChargePanelAboveOption option, const QColor& color, int size, qreal devicePixelRatio = 1.0);
};
