/*
 * Checks the sizes, fonts and colours that a chat room view config derives from theme, screen,
 * layout width and font scale. Each case calls update() once on a fresh config and then reads its
 * fields, so nothing carries over from one case to the next.
 */
#include "app/core/theme/app_theme_extension.h"
#include "app/page/chat_room/view/chat_room_view_config.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ChatRoomViewConfig, CardWidthAndMemoHeightFollowTheScreen) {
    struct Case {
        QSizeF screen;
        std::optional<double> constraint;
        double cardWidth;
        double memoHeight;
    };
    // The expected width is the smaller of screen and constraint, less 115, capped at 600: 600 -
    // 115 = 485, while 1280 - 115 = 1165 is cut to 600. The memo height is a fifth of the screen
    // height but at least 100: 720 gives 144, while 400 would give 80 and so gets 100. The
    // constraint has no part in it.
    const Case cases[] = {
        {{1280, 720}, std::nullopt, 600, 144},
        {{500, 400}, std::nullopt, 385, 100},
        {{500, 1000}, std::nullopt, 385, 200},
        // The layout's width counts when it is the smaller one.
        {{1280, 720}, 600.0, 485, 144},
        {{400, 720}, 1280.0, 285, 144},
        // Narrow layouts give a negative width; the card takes its absolute value.
        {{100, 300}, std::nullopt, -15, 100},
    };
    for (const Case& c : cases) {
        ChatRoomViewConfig config;
        config.update(AppThemeExtension::light(), c.screen, c.constraint, 1.0);
        EXPECT_DOUBLE_EQ(config.chargeCardMaxWidth, c.cardWidth) << c.screen.width() << " " << c.constraint.value_or(-1);
        EXPECT_DOUBLE_EQ(config.chargeOptionRowDescMaxHeight, c.memoHeight) << c.screen.height();
    }
}

TEST(ChatRoomViewConfig, FontScaleReachesOnlyTheScaledStyles) {
    ChatRoomViewConfig config;
    config.update(AppThemeExtension::light(), {1280, 720}, std::nullopt, 1.5);
    // 15 x 1.5 = 22.5 and 11 x 1.5 = 16.5, while the two option styles stay at 13.
    EXPECT_DOUBLE_EQ(config.fs_chatTextMine.fontSize, 22.5);
    EXPECT_DOUBLE_EQ(config.fs_chatChargeDesc.fontSize, 16.5);
    EXPECT_DOUBLE_EQ(config.unselectOptionTextStyle.fontSize, 13);
    EXPECT_DOUBLE_EQ(config.changedOptionTextStyle.fontSize, 13);
    EXPECT_EQ(config.fs_chatChargeMoney.fontWeight, QFont::Bold);
    EXPECT_TRUE(config.fs_chatChargeMoneyDeleted.lineThrough);
    EXPECT_TRUE(config.fs_chatChargeCategoryDeleted.lineThrough);
}

TEST(ChatRoomViewConfig, ThemesKeepOwnTextDarkAndCardsInTheirKindColours) {
    for (const bool dark : {false, true}) {
        const AppThemeExtension& ext = dark ? AppThemeExtension::dark() : AppThemeExtension::light();
        ChatRoomViewConfig config;
        config.update(ext, {800, 600}, std::nullopt, 1.0);
        EXPECT_EQ(config.isLightMode(), !dark);
        EXPECT_EQ(config.fs_chatTextMine.color, QColor(0xFF061C00));
        EXPECT_EQ(config.fs_chatTextOther.color, QColor(dark ? 0xFFD5D5D5 : 0xFF061C00));
        EXPECT_EQ(config.backgroundColor(), QColor(dark ? 0xFF111111 : 0xFFEDEDED));
        EXPECT_EQ(config.iconColor(), QColor(dark ? 0xFF888888 : 0xFF5A5A5A));
        const QColor fill(dark ? 0xFF292929 : 0xFFFFFFFF);
        // The extra parentheses are needed because the preprocessor would split the braced list at
        // its commas. The accent follows the kind of charge and is the same in both themes; only
        // the fill changes with the theme.
        EXPECT_EQ(config.senderExpenseDecoration, (ChargeDecoration{fill, QColor(0xFF1BD689), 4, 1, 5, true}));
        EXPECT_EQ(config.senderIncomeDecoration, (ChargeDecoration{fill, QColor(0xFFFFC352), 4, 1, 5, true}));
        EXPECT_EQ(config.otherExpenseDecoration, (ChargeDecoration{fill, QColor(0xFF1BD689), 4, 1, 5, false}));
        EXPECT_EQ(config.otherIncomeDecoration, (ChargeDecoration{fill, QColor(0xFFFFC352), 4, 1, 5, false}));
        EXPECT_EQ(config.selectOption.color, QColor(dark ? 0xFFC3D9D0 : 0xFFDDF6EB));
        EXPECT_EQ(config.unselectOption.color, QColor(dark ? 0xFF111111 : 0xFFEDEDED));
    }
}
