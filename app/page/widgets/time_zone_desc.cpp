#include "app/page/widgets/time_zone_desc.h"

#include "app/utils/time_zone/time_zone_util.h"

#include "app/core/theme/app_text_style.h"
#include "common/utils/theme/color_palette_base.h"
#include "common/utils/theme/text_styles.h"

#include <QFontMetrics>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFontSize = 12;
constexpr double kLineHeight = 1.1;

// One line of text, cut at its end with an ellipsis when the room is too narrow.
class ElidedLine : public QLabel {
public:
    ElidedLine(const QString& text, QWidget* parent) : QLabel(parent), _text(text) {
        setToolTip(text);
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        QLabel::setText(text);
    }

    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(_text), QLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override {
        return {fontMetrics().horizontalAdvance(QStringLiteral("…")), QLabel::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::setText(fontMetrics().elidedText(_text, Qt::ElideRight, event->size().width()));
        QLabel::resizeEvent(event);
    }

private:
    QString _text;
};

}  // namespace

QLabel* TimeZoneDesc::buildLine(const ColorPaletteBase& theme, const QString& text,
                                            std::optional<QColor> color, QWidget* parent) {
    AppTextStyle style;
    style.color = color.value_or(theme.c_black60());
    style.fontSize = kFontSize;
    style.height = kLineHeight;
    style.fontFamily = TextStyles::fontFamily();
    auto* line = new ElidedLine(text, parent);
    line->setObjectName(QStringLiteral("timeZoneDescLine"));
    style.applyTo(line);
    // Tight lines, but never so tight that the glyphs of the face are clipped.
    const int lineHeight = int(std::ceil(style.lineHeightPx().value_or(kFontSize * kLineHeight)));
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
