/*
 * Builds one page of sample widgets that carry theme property values instead of looks of their
 * own, leaving the application style sheet to decide how they are drawn. The constructor fills two
 * columns: text styles on the left, then palette, gradients, fields and theme colours on the
 * right. Text rows and palette tiles are also stored under their style or colour name, which is
 * what the lookups in the header use. The round chips near the end are the exception, since each
 * gets a fixed style sheet from its swatch.
 */
#include "tests/common/utils/theme/style_sampler.h"

#include "common/utils/locale/locale_messages.h"
#include "common/utils/theme/app_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLabel* styledLabel(const QString& text, const char* styleName, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setProperty(AppTheme::kTextStyleProperty, QLatin1String(styleName));
    return label;
}

// Reads one label in both languages by switching the global language around each call, because
// getThemeModeText takes no language argument. The code in force at entry is put back last;
// without that, building the page would leave the whole application in English.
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
    // Lets the style sheet paint the page's own background, which the c_background property set
    // next relies on.
    setAttribute(Qt::WA_StyledBackground);
    setProperty(AppTheme::kBackgroundProperty, QStringLiteral("c_background"));
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(16, 16, 16, 16);
    columns->setSpacing(24);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(styledLabel(QStringLiteral("样式预览 Style sampler"), "f_b_20_black80", this));
    for (const QString& name : TextStyles::textStyleNames()) {
        auto* row = new QLabel(name + QStringLiteral("  记账本 Ledger ¥12.50"), this);
        row->setProperty(AppTheme::kTextStyleProperty, name);
        if (name == QLatin1String("f_14_white")) {
            // White text is meant for coloured backgrounds.
            row->setProperty(AppTheme::kBackgroundProperty, QStringLiteral("c_blue1"));
        }
        texts->addWidget(row);
        // The hash only borrows the row; the page owns it as its parent. Looking up a name that
        // was never inserted gives a null pointer.
        _textRows.insert(name, row);
    }
    texts->addStretch(1);
    columns->addLayout(texts);

    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    right->addWidget(styledLabel(QStringLiteral("跟随系统 System · 亮色模式 Light Mode · 深色模式 Dark Mode"),
                                 "f_12_black60", this));
    right->addWidget(styledLabel(QStringLiteral("调色板 Palette"), "f_b_15_black80", this));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    const QStringList colours = ColorPaletteBase::colorNames();
    for (int i = 0; i < colours.size(); ++i) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(1);
        auto* tile = new QLabel(this);
        tile->setFixedSize(84, 26);
        tile->setProperty(AppTheme::kBackgroundProperty, colours[i]);
        cell->addWidget(tile);
        cell->addWidget(styledLabel(colours[i], "f_10_black40", this));
        // Five tiles to a row: colour 7 lands in row 1, column 2.
        grid->addLayout(cell, i / 5, i % 5);
        _swatches.insert(colours[i], tile);
    }
    right->addLayout(grid);

    right->addWidget(styledLabel(QStringLiteral("渐变 Gradients"), "f_b_15_black80", this));
    for (const char* gradient : {"l_gd1_yellow", "l_gd2_yellow"}) {
        auto* bar = styledLabel(QStringLiteral("提交 Submit (%1)").arg(QLatin1String(gradient)), "f_b_15_black80", this);
        // The bar carries two properties at once, one for its text style and one for the gradient
        // behind the text.
        bar->setProperty(AppTheme::kLayerStyleProperty, QLatin1String(gradient));
        bar->setAlignment(Qt::AlignCenter);
        bar->setFixedHeight(40);
        right->addWidget(bar);
    }

    right->addWidget(styledLabel(QStringLiteral("输入框 Fields"), "f_b_15_black80", this));
    // Form fields sit on white cards; their c_grayF0 fill matches the page background.
    auto* card = new QWidget(this);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setProperty(AppTheme::kBackgroundProperty, QStringLiteral("c_bg_white"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(12, 12, 12, 12);
    // Kept as a member so that pillField() can hand it out. It stays empty to show the
    // placeholder, while the second field shows entered text.
    _pillField = new QLineEdit(card);
    _pillField->setProperty(AppTheme::kFieldDecorationProperty, QStringLiteral("circularRound"));
    _pillField->setPlaceholderText(QStringLiteral("请输入手机号 Enter phone number"));
    cardLayout->addWidget(_pillField);
    auto* roundField = new QLineEdit(QStringLiteral("午餐 Lunch 38.00"), card);
    roundField->setProperty(AppTheme::kFieldDecorationProperty, QStringLiteral("circularRound1"));
    cardLayout->addWidget(roundField);
    right->addWidget(card);

    right->addWidget(styledLabel(QStringLiteral("主题色 Swatches"), "f_b_15_black80", this));
    auto* swatchRow = new QHBoxLayout;
    swatchRow->setSpacing(4);
    for (const MaterialSwatch& swatch : materialColors()) {
        auto* chip = new QLabel(this);
        chip->setFixedSize(22, 22);
        chip->setToolTip(swatch.name());
        // The colour is written into the sheet once, so a theme change does not alter the chip. A
        // radius of 11 is half of the 22 pixel side, which makes the square a disc.
        chip->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 11px;").arg(swatch.primary().name()));
        swatchRow->addWidget(chip);
    }
    swatchRow->addStretch(1);
    right->addLayout(swatchRow);
    // The caption is composed here once and does not follow a later change of language.
    right->addWidget(styledLabel(bothModeTexts(ThemeMode::dark), "f_14_blue1", this));
    right->addStretch(1);
    columns->addLayout(right);
}
