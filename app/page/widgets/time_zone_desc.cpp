/*
 * Builds the small text column that describes a time zone, from an offset in minutes. build()
 * turns the offset into text once, uses that text as the key for the zone's name and places, and
 * passes each non-empty result to buildLine(), which styles and sizes one label. Neither method
 * keeps state, so a changed offset or colour needs a new column.
 */
#include "app/page/widgets/time_zone_desc.h"

#include "app/core/theme/app_text_style.h"
#include "app/utils/time_zone/time_zone_util.h"
#include "common/ui/views/elided_label.h"
#include "common/utils/theme/color_palette_base.h"
#include "common/utils/theme/text_styles.h"

#include <QFontMetrics>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFontSize = 12;
constexpr double kLineHeight = 1.1;

}  // namespace

ElidedLabel* TimeZoneDesc::buildLine(const ColorPaletteBase& theme, const QString& text,
                                            std::optional<QColor> color, QWidget* parent) {
    AppTextStyle style;
    style.color = color.value_or(theme.c_black60());
    style.fontSize = kFontSize;
    style.height = kLineHeight;
    style.fontFamily = TextStyles::fontFamily();
    // One line, cut at its end with an ellipsis when the room is too narrow.
    auto* line = new ElidedLabel(text, 1, parent);
    line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    line->setObjectName(QStringLiteral("timeZoneDescLine"));
    // The style has to be on the label before the height is worked out, because the font metrics
    // below are read from the label's own font.
    style.applyTo(line);
    // Tight lines, but never so tight that the glyphs of the face are clipped.
    const int lineHeight = int(std::ceil(style.lineHeightPx().value_or(kFontSize * kLineHeight)));
    // At 12 pixels and a factor of 1.1 the fallback is 13.2, rounded up to 14; a face whose glyphs
    // need 16 gets 16.
    line->setFixedHeight(std::max(lineHeight, QFontMetrics(line->font()).height()));
    line->setVisible(!text.isEmpty());
    return line;
}

QWidget* TimeZoneDesc::build(const ColorPaletteBase& theme, std::optional<int> minutes,
                                         std::optional<QColor> color, QWidget* parent) {
    const QString text = TimeZoneUtil::toText(minutes);
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("timeZoneDesc"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // This stretch and the one after the loop share the spare height equally, which keeps the
    // lines vertically centred however many there are.
    layout->addStretch();
    for (const QString& line : {TimeZoneUtil::format(minutes), TimeZoneUtil::getTimeZoneName(text).value_or(QString()),
                                TimeZoneUtil::getTimeZoneCities(text)}) {
        if (!line.isEmpty()) {
            layout->addWidget(buildLine(theme, line, color, column), 0, Qt::AlignRight);
        }
    }
    layout->addStretch();
    return column;
}
