/*
 * Works out the sizes, colours and text styles that the chat room's layout reads. Everything is
 * computed in one update from the theme, the window's size, an optional width limit and the font
 * factor, and then kept in fields. The values don't follow later changes by themselves: after a
 * new theme, window size or font factor, update has to run again before the next layout.
 */
#include "app/page/chat_room/view/chat_room_view_config.h"

#include "app/core/theme/app_theme_extension.h"
#include "common/utils/theme/scalable_font_size.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

AppTextStyle roomStyle(double size, double scale, const QColor& colour, bool bold = false, bool lineThrough = false) {
    AppTextStyle style;
    style.color = colour;
    style.fontSize = size * scale;
    style.fontWeight = bold ? QFont::Bold : QFont::Normal;
    style.fontFamily = AppThemeOtherExtenion::fontFamily();
    style.lineThrough = lineThrough;
    return style;
}

ChargeDecoration roomDecoration(const QColor& fill, const QColor& border, bool isSender) {
    ChargeDecoration decoration;
    decoration.fillColor = fill;
    decoration.borderColor = border;
    decoration.isSender = isSender;
    return decoration;
}

// Prefers the window of the given widget, then the active window. A window without a width yet
// isn't used, and the primary screen's free area takes its place; the fixed size is left for when
// there is no screen either.
QSizeF roomScreenSize(const QWidget* context) {
    const QWidget* window = context != nullptr ? context->window() : nullptr;
    if (window == nullptr) {
        window = QApplication::activeWindow();
    }
    if (window != nullptr && window->width() > 0) {
        return QSizeF(window->size());
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        return QSizeF(screen->availableSize());
    }
    return QSizeF(1280, 720);
}

}  // namespace

// Points at the light theme before anything else, then fills the fields, so a new config can be
// read at once.
ChatRoomViewConfig::ChatRoomViewConfig() : _ext(&AppThemeExtension::light()) {
    update(nullptr);
}

void ChatRoomViewConfig::update(const QWidget* context, std::optional<QSizeF> constraints) {
    const QSizeF screen = roomScreenSize(context);
    update(getAppThemeExt(context), screen,
           constraints ? std::optional<double>(constraints->width()) : std::nullopt,
           ScalableFontSize::scalingFactorValue());
}

// A width of 400 gives 285, unless the cap is lower. Below 115 the result is negative, which
// chargeCardBlock allows for.
double ChatRoomViewConfig::cardMaxWidthFor(double width) {
    return std::min(width - 110 - 5, kCardWidthCap);
}

// A fifth of the height, but at least 100 and at least one option row: 720 gives 144, while 400
// gives 80 and so is raised to 100.
double ChatRoomViewConfig::descMaxHeightFor(double height) {
    return std::max(kOptionRowHeight, std::max(100.0, 0.2 * height));
}

void ChatRoomViewConfig::update(const AppThemeExtension& ext, QSizeF screen, std::optional<double> constraintWidth,
                                double scale) {
    // Only the address is kept, so the theme must outlive this config or its next update.
    _ext = &ext;
    fontScale = scale;
    screenHeight = screen.height();
    // The limit can narrow the room but not widen it: 400 in a window of 1280 gives 400, 2000
    // gives 1280.
    screenWidth = std::min(constraintWidth.value_or(screen.width()), screen.width());
    chargeCardMaxWidth = cardMaxWidthFor(screenWidth);

    const QColor cardFill = ext.whiteAlt;
    senderExpenseDecoration = roomDecoration(cardFill, ext.expenseGreen, true);
    senderIncomeDecoration = roomDecoration(cardFill, ext.incomeYellow, true);
    otherExpenseDecoration = roomDecoration(cardFill, ext.expenseGreen, false);
    otherIncomeDecoration = roomDecoration(cardFill, ext.incomeYellow, false);

    chargeOptionRowDescMaxHeight = descMaxHeightFor(screenHeight);

    fs_chatTextOther = roomStyle(15, scale, ext.black06);
    fs_chatTextMine = roomStyle(15, scale, ext.black06Fixed);
    fs_chatChargeCategory = roomStyle(14, scale, ext.black06);
    fs_chatChargeCategoryDeleted = roomStyle(14, scale, ext.black06, false, true);
    fs_chatChargeMoney = roomStyle(15, scale, ext.black06, true);
    fs_chatChargeMoneyDeleted = roomStyle(15, scale, ext.black06, false, true);
    fs_chatChargeIncomeMoney = roomStyle(15, scale, ext.orange, true);
    fs_chatChargeDesc = roomStyle(11, scale, ext.gray99);
    fs_otherNameStyle = roomStyle(10, scale, ext.gray5A);
    otherNameShadowColor = ext.whiteAlt;
    fs_10_black06 = roomStyle(10, scale, ext.black06);
    fs_13_black06 = roomStyle(13, scale, ext.black06);
    fs_descEditStyle = roomStyle(13, scale, ext.gray5A);
    selectTextStyle = roomStyle(13, scale, ext.green09);
    unselectTextStyle = roomStyle(13, scale, ext.gray5A);
    // These two option styles take factor 1, so they stay at 13 when the user's font factor
    // changes.
    unselectOptionTextStyle = roomStyle(13, 1, ext.black06);
    changedOptionTextStyle = roomStyle(13, 1, ext.orangeFF);
    categoryTextStyle = roomStyle(12, scale, ext.gray5A);

    selectOption = OptionChipLook{ext.greenDD, 16};
    unselectOption = OptionChipLook{ext.grayED, 16};
}

QColor ChatRoomViewConfig::backgroundColor() const {
    return _ext->grayED;
}

QColor ChatRoomViewConfig::iconColor() const {
    return _ext->gray5A;
}

bool ChatRoomViewConfig::isLightMode() const {
    // Compares the themes themselves and not their addresses, so a theme equal to the light one
    // counts as light too.
    return *_ext == AppThemeExtension::light();
}
