#pragma once

#include "app/core/theme/app_text_style.h"

#include <QColor>
#include <QSizeF>

#include <optional>

class AppThemeExtension;
class QWidget;

// The rounded box with a small arrow towards the sender's side that a charge card is drawn in.
struct ChargeDecoration {
    QColor fillColor;
    QColor borderColor{0xFF1BD689};
    double radius = 4;
    double borderWidth = 1;
    double arrowSize = 5;
    bool isSender = false;

    bool operator==(const ChargeDecoration&) const = default;
};

// A chip look of the charge panel's options: its fill and corner radius.
struct OptionChipLook {
    QColor color;
    double radius = 16;

    bool operator==(const OptionChipLook&) const = default;
};

// What the chat room, the charge entry and the statistics screens need to draw one ledger: metrics
// that follow the screen size, the four charge-card decorations, the message text styles scaled by
// the user's font factor and the option chip looks. A screen keeps one and refreshes it at the start
// of each build; a theme or font change shows after that screen's next refresh.
class ChatRoomViewConfig {
public:
    static constexpr double kRowHorizontalSpacing = 12;
    static constexpr double kRowVerticalSpacing = 5;
    static constexpr double kSenderIconSize = 38;
    static constexpr double kCardWidthCap = 600;
    static constexpr double kCardRadius = 4;
    static constexpr double kOptionRowHeight = 46;
    static constexpr double kChargeInputRowHeight = 43;
    static constexpr double kTimeZoneStripHeight = 24;
    static constexpr double kPanelReserve = 300;
    static constexpr double kPanelSecondReserve = 43;

    // Refreshed once against the application's main window (or the primary screen).
    ChatRoomViewConfig();

    // Refreshes against the window holding `context` (the main window when null); `constraints`
    // are the caller's layout bounds when it has them.
    void update(const QWidget* context, std::optional<QSizeF> constraints = std::nullopt);
    // The same from plain inputs: the screen (window) size, the layout's maximum width when known,
    // the palette and the font scaling factor.
    void update(const AppThemeExtension& ext, QSizeF screen, std::optional<double> constraintWidth, double fontScale);

    // min(screenWidth - 115, 600): negative below 115 px (callers decide what that shows).
    static double cardMaxWidthFor(double screenWidth);
    // max(46, max(100, 0.2 x screen height)).
    static double descMaxHeightFor(double screenHeight);

    double screenWidth = 0;
    double screenHeight = 0;
    double chargeCardMaxWidth = 0;
    double chargeOptionRowDescMaxHeight = 0;
    double fontScale = 1;

    const AppThemeExtension& ext() const { return *_ext; }
    QColor backgroundColor() const;
    QColor iconColor() const;
    bool isLightMode() const;

    ChargeDecoration senderExpenseDecoration;
    ChargeDecoration senderIncomeDecoration;
    ChargeDecoration otherExpenseDecoration;
    ChargeDecoration otherIncomeDecoration;

    AppTextStyle fs_chatTextOther;
    AppTextStyle fs_chatTextMine;
    AppTextStyle fs_chatChargeCategory;
    AppTextStyle fs_chatChargeCategoryDeleted;
    AppTextStyle fs_chatChargeMoney;
    AppTextStyle fs_chatChargeMoneyDeleted;
    AppTextStyle fs_chatChargeIncomeMoney;
    AppTextStyle fs_chatChargeDesc;
    AppTextStyle fs_otherNameStyle;
    // The sender name's faint shadow: offset 0.2 by 0.2, blur 0.2.
    QColor otherNameShadowColor;
    AppTextStyle fs_10_black06;
    AppTextStyle fs_13_black06;
    AppTextStyle fs_descEditStyle;
    AppTextStyle selectTextStyle;
    AppTextStyle unselectTextStyle;
    AppTextStyle unselectOptionTextStyle;
    AppTextStyle changedOptionTextStyle;
    AppTextStyle categoryTextStyle;

    OptionChipLook selectOption;
    OptionChipLook unselectOption;

private:
    const AppThemeExtension* _ext;
};
