/*
 * Measures a tree of styled runs by flattening it into one string with a font range per non-empty
 * run, then letting QTextLayout break that string into lines. calcStyledTextSize first lays the
 * text out at a practically unlimited width to learn its natural width, and wraps it only when
 * that exceeds the limit.
 */
#include "common/utils/theme/text_util.h"

#include "common/utils/theme/text_style.h"

#include <QFontMetricsF>
#include <QList>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace {

struct Flattened {
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

void flatten(const StyledText& span, const QFont& inherited, Flattened& out) {
    // resolve keeps what the span's font sets itself and fills the rest from the inherited one, so
    // settings pass down through each level of children.
    const QFont font = span.style ? span.style->resolve(inherited) : inherited;
    if (!span.text.isEmpty()) {
        QTextLayout::FormatRange range;
        // Must be read before the text is appended: after "ab", a run "cde" gets start 2 and
        // length 3.
        range.start = static_cast<int>(out.text.size());
        range.length = static_cast<int>(span.text.size());
        range.format.setFont(font);
        out.formats.append(range);
        out.text += span.text;
    }
    for (const StyledText& child : span.children) {
        flatten(child, font, out);
    }
}

// Lays the text out at `width` and gives the widest line and the total height.
QSizeF layOut(const Flattened& flat, const QFont& base, double width, const std::optional<StrutStyle>& strut) {
    QString text = flat.text;
    // QTextLayout breaks lines at the line separator, not at a newline. Both are one code unit, so
    // the format ranges still fit.
    text.replace(QChar('\n'), QChar::LineSeparator);
    QTextLayout layout(text, base);
    layout.setFormats(flat.formats);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);

    std::optional<double> strutHeight;
    if (strut) {
        const QFontMetricsF metrics(strut->font);
        // The font's own size, whether given in pixels or (as fractional styles are) in points.
        strutHeight = strut->height ? *strut->height * TextStyle::fontPixelSize(strut->font) : metrics.height();
    }

    double widest = 0;
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        widest = std::max(widest, line.naturalTextWidth());
        double lineHeight = line.height();
        if (strutHeight) {
            // With a strut of 22, a line of 18 becomes 22 and a line of 30 stays 30; when forced,
            // both become 22.
            lineHeight = strut->forceStrutHeight ? *strutHeight : std::max(lineHeight, *strutHeight);
        }
        height += lineHeight;
    }
    layout.endLayout();
    return {widest, height};
}

}  // namespace

StyledText TextUtil::toStyledText(const StyledText& span, const std::optional<QFont>& style) {
    if (!style) {
        return span;
    }
    return StyledText{QString(), style, {span}};
}

QSizeF TextUtil::calcStyledTextSize(const StyledText& span, std::optional<double> maxWidth,
                                    const std::optional<StrutStyle>& strutStyle) {
    const QFont base;
    Flattened flat;
    flatten(span, base, flat);
    constexpr double unbounded = 1e9;
    // A negative maximum counts as zero width.
    const double limit = maxWidth ? std::max(0.0, *maxWidth) : unbounded;
    // The natural width of the longest line, then the height when wrapped at the final width.
    const double intrinsic = layOut(flat, base, unbounded, strutStyle).width();
    // With a limit of 100, a natural width of 80 is returned as 80, while 250 is wrapped and
    // reported as 100 even if the wrapped lines end up narrower.
    if (intrinsic <= limit) {
        return {intrinsic, layOut(flat, base, unbounded, strutStyle).height()};
    }
    return {limit, layOut(flat, base, limit, strutStyle).height()};
}
