/*
 * Builds one page that puts the whole theme on show: text styles in the left column; palette
 * tiles, gradient bars, form fields and theme swatches in the right. The constructor does all the
 * work, looping over the allStyles lists and filling the two maps behind textRow() and swatch().
 * Those getters use at(), so a style that its loop did not visit throws std::out_of_range. Every
 * widget hangs under the page, which deletes them; the maps and _pillField only point at them.
 */
#include "tests/common/ui/widget_style/style_sampler.h"

#include "common/utils/locale/locale_messages.h"
#include "common/utils/theme/app_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLabel* styledLabel(const QString& text, TextStyleName style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    WidgetStyle::setTextStyle(label, style);
    return label;
}

// The message language is shared state, so the current code is saved first and set again at the
// end. Without the last setup() the rest of the program would go on in English.
QString bothModeTexts(ThemeMode mode) {
    const QString code = LocaleMessages::currentCode();
    LocaleMessages::setup(QStringLiteral("zh"));
    const QString zh = getThemeModeText(mode);
    LocaleMessages::setup(QStringLiteral("en"));
    const QString en = getThemeModeText(mode);
    LocaleMessages::setup(code);
    return zh + QStringLiteral(" / ") + en;
}

}  // namespace

StyleSampler::StyleSampler(QWidget* parent) : QWidget(parent) {
    // A QWidget subclass can leave its style sheet background unpainted unless this attribute asks
    // for it.
    setAttribute(Qt::WA_StyledBackground);
    WidgetStyle::setBackground(this, PaletteColor::c_background);
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(16, 16, 16, 16);
    columns->setSpacing(24);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(styledLabel(QStringLiteral("样式预览 Style sampler"), TextStyleName::f_b_20_black80, this));
    for (const TextStyleName style : allStyles<TextStyleName>()) {
        auto* row = styledLabel(styleName(style) + QStringLiteral("  记账本 Ledger ¥12.50"), style, this);
        if (style == TextStyleName::f_14_white) {
            // White text is meant for coloured backgrounds.
            WidgetStyle::setBackground(row, PaletteColor::c_blue1);
        }
        texts->addWidget(row);
        _textRows[style] = row;
    }
    texts->addStretch(1);
    columns->addLayout(texts);

    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    right->addWidget(styledLabel(QStringLiteral("跟随系统 System · 亮色模式 Light Mode · 深色模式 Dark Mode"),
                                 TextStyleName::f_12_black60, this));
    right->addWidget(styledLabel(QStringLiteral("调色板 Palette"), TextStyleName::f_b_15_black80, this));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    int index = 0;
    for (const PaletteColor colour : allStyles<PaletteColor>()) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(1);
        auto* tile = new QLabel(this);
        // A label without text has hardly any size of its own, so the tile gets a fixed one and
        // its centre shows pure colour.
        tile->setFixedSize(84, 26);
        WidgetStyle::setBackground(tile, colour);
        cell->addWidget(tile);
        cell->addWidget(styledLabel(styleName(colour), TextStyleName::f_10_black40, this));
        // Fills rows of five from left to right: index 7 lands in row 1, column 2.
        grid->addLayout(cell, index / 5, index % 5);
        _swatches[colour] = tile;
        ++index;
    }
    right->addLayout(grid);

    right->addWidget(styledLabel(QStringLiteral("渐变 Gradients"), TextStyleName::f_b_15_black80, this));
    for (const LayerStyleName gradient : allStyles<LayerStyleName>()) {
        auto* bar = styledLabel(QStringLiteral("提交 Submit (%1)").arg(styleName(gradient)),
                                TextStyleName::f_b_15_black80, this);
        WidgetStyle::setLayerStyle(bar, gradient);
        bar->setAlignment(Qt::AlignCenter);
        bar->setFixedHeight(40);
        right->addWidget(bar);
    }

    right->addWidget(styledLabel(QStringLiteral("输入框 Fields"), TextStyleName::f_b_15_black80, this));
    // Form fields sit on white cards; their c_grayF0 fill matches the page background.
    auto* card = new QWidget(this);
    card->setAttribute(Qt::WA_StyledBackground);
    WidgetStyle::setBackground(card, PaletteColor::c_bg_white);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(12, 12, 12, 12);
    // Kept in a member because pillField() hands it out. It has no text, so the placeholder shows
    // and the fill can be seen beside it.
    _pillField = new QLineEdit(card);
    WidgetStyle::setFieldDecoration(_pillField, FieldDecorationName::circularRound);
    _pillField->setPlaceholderText(QStringLiteral("请输入手机号 Enter phone number"));
    cardLayout->addWidget(_pillField);
    auto* roundField = new QLineEdit(QStringLiteral("午餐 Lunch 38.00"), card);
    WidgetStyle::setFieldDecoration(roundField, FieldDecorationName::circularRound1);
    cardLayout->addWidget(roundField);
    right->addWidget(card);

    right->addWidget(styledLabel(QStringLiteral("主题色 Swatches"), TextStyleName::f_b_15_black80, this));
    auto* swatchRow = new QHBoxLayout;
    swatchRow->setSpacing(4);
    for (const MaterialSwatch& swatch : materialColors()) {
        auto* chip = new QLabel(this);
        chip->setFixedSize(22, 22);
        chip->setToolTip(swatch.name());
        // A radius of 11 on a 22 pixel square gives a circle. The colour is written into the
        // chip's own sheet, so a theme change leaves it as it is.
        chip->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 11px;").arg(swatch.primary().name()));
        swatchRow->addWidget(chip);
    }
    swatchRow->addStretch(1);
    right->addLayout(swatchRow);
    // The text is put together once, here; a later change of language does not alter it.
    right->addWidget(styledLabel(bothModeTexts(ThemeMode::dark), TextStyleName::f_14_blue1, this));
    right->addStretch(1);
    columns->addLayout(right);
}
