/*
 * Builds and paints the white card with the title, animation, live text and optional volume bar,
 * countdown and hint. The constructor creates the optional widgets just for the options given and
 * leaves the other pointers null. It then observes the reactive values, and a change in one of
 * them runs _refresh, which copies the current values into the widgets. Size and hint are set once
 * and do not follow later changes.
 */
#include "common/ui/ai_service/voice_input_panel.h"

#include "common/ui/ai_service/voice_volume_bar.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/theme/app_theme.h"
#include "common/ui/widget_style/widget_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// A styled span as rich text: each run in its own font and colour (the label's where it has none).
QString spanHtml(const StyledText& span) {
    // Escaping comes first, so that a "<" in the text shows as written; the line breaks are put in
    // afterwards, or their tags would be escaped too.
    QString html = span.text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
    for (const StyledText& child : span.children) {
        // Children go inside the parent's span, after its own text, so a child without a font or
        // colour inherits the parent's.
        html += spanHtml(child);
    }
    if (!span.style && !span.color) {
        return html;
    }
    QString css;
    if (span.color) {
        css += QStringLiteral("color:%1;").arg(span.color->name(QColor::HexRgb));
    }
    // Here the colour is set, since a span with neither font nor colour returned above.
    if (!span.style) {
        return QStringLiteral("<span style=\"%1\">%2</span>").arg(css, html);
    }
    const QFont& font = *span.style;
    if (!font.family().isEmpty()) {
        css += QStringLiteral("font-family:'%1';").arg(font.family());
    }
    // QFont reports -1 for the unit it was not set in, so the size is written in pixels or in
    // points, whichever the font was given.
    if (font.pixelSize() > 0) {
        css += QStringLiteral("font-size:%1px;").arg(font.pixelSize());
    } else if (font.pointSizeF() > 0) {
        css += QStringLiteral("font-size:%1pt;").arg(font.pointSizeF());
    }
    css += QStringLiteral("font-weight:%1;").arg(font.weight());
    if (font.italic()) {
        css += QStringLiteral("font-style:italic;");
    }
    return QStringLiteral("<span style=\"%1\">%2</span>").arg(css, html);
}

bool isPlain(const StyledText& span) {
    return !span.style && !span.color && span.children.empty();
}

QLabel* styledLabel(TextStyleName style, QWidget* parent) {
    auto* label = new QLabel(parent);
    WidgetStyle::setTextStyle(label, style);
    // QLabel would otherwise guess the format, and a recognised text containing something like
    // "<b>" could be taken for markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

VoiceInputPanel::VoiceInputPanel(Rx<QString>& text, const QString& title, const QString& animationAsset,
                                 const VoiceInputOptions& options, QSize size, QWidget* parent)
    : QWidget(parent), _textValue(&text), _timeProgress(options.timeProgress), _volume(options.volume) {
    setObjectName(QStringLiteral("voiceInputPanel"));
    // The size is final: a text that grows while the panel is shown must fit in the room the
    // caller reserved.
    setFixedSize(size);

    auto* column = new QVBoxLayout(this);
    // The shadow room is added to the padding so that the content is inset from the card and not
    // from the widget: 5 + 3 = 8 at the sides, 5 at the top, 5 + 6 = 11 at the bottom. cardRect()
    // trims by the same shadow constants, so change them together.
    column->setContentsMargins(padding + shadowSide, padding, padding + shadowSide, padding + shadowBottom);
    column->setSpacing(0);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(10);
    // This stretch and the one at the end of the row centre the title and the volume bar as one
    // group.
    titleRow->addStretch();
    _title = styledLabel(options.titleStyle, this);
    _title->setText(title);
    titleRow->addWidget(_title);
    if (_volume) {
        _volumeBar = new VoiceVolumeBar(this);
        titleRow->addWidget(_volumeBar, 0, Qt::AlignVCenter);
    }
    titleRow->addStretch();
    column->addLayout(titleRow);

    auto* animationRow = new QHBoxLayout();
    animationRow->setContentsMargins(animationMargin, animationMargin, animationMargin, animationMargin);
    UrlImageOptions animation;
    animation.url = animationAsset;
    animation.width = animationSide;
    animation.height = animationSide;
    _animation = new UrlImage(animation, this);
    animationRow->addWidget(_animation, 0, Qt::AlignHCenter);
    column->addLayout(animationRow);
    column->addSpacing(gap);

    // Everything below the animation is centred, as the title is.
    _text = styledLabel(options.textStyle, this);
    _text->setWordWrap(true);
    _text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The stretch factor gives the text the spare height, which keeps the countdown and the hint
    // at the bottom of the card.
    column->addWidget(_text, 1);

    if (_timeProgress) {
        _countdown = styledLabel(TextStyleName::f_14_red, this);
        _countdown->setAlignment(Qt::AlignHCenter);
        column->addWidget(_countdown);
    }
    if (options.hintText) {
        _hint = styledLabel(TextStyleName::f_12_black60, this);
        _hint->setWordWrap(true);
        _hint->setAlignment(Qt::AlignCenter);
        if (isPlain(*options.hintText)) {
            _hint->setText(options.hintText->text);
        } else {
            // styledLabel set plain text, so the format has to change before the HTML goes in.
            _hint->setTextFormat(Qt::RichText);
            _hint->setText(spanHtml(*options.hintText));
        }
        column->addWidget(_hint);
    }

    for (const RxBase* value : {static_cast<const RxBase*>(_textValue.data()),
                                static_cast<const RxBase*>(_timeProgress.data()),
                                static_cast<const RxBase*>(_volume.data())}) {
        // The countdown and volume values are optional, and null ones get no observer.
        if (value != nullptr) {
            observeReactive(this, {value}, [this] { _refresh(); });
        }
    }
    // Observers run on changes, so the first values are put in by hand.
    _refresh();
}

void VoiceInputPanel::_refresh() {
    // The guarded pointer is null once the reactive value is destroyed; the label then goes empty
    // instead of reading a dead object.
    _text->setText(_textValue ? _textValue->value() : QString());
    if (_countdown) {
        _countdown->setText(_timeProgress ? _timeProgress->value() : QString());
    }
    if (_volumeBar) {
        _volumeBar->setValue(_volume ? _volume->value() : 0.0);
    }
}

QRectF VoiceInputPanel::cardRect() const {
    // In a panel 300 wide the card runs from x = 3 to 297. The top is not trimmed because the
    // shadow is shifted down.
    return QRectF(rect()).adjusted(shadowSide, 0, -shadowSide, -shadowBottom);
}

void VoiceInputPanel::paintEvent(QPaintEvent*) {
    const AppTheme* theme = AppTheme::instance();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(cardRect(), radius, radius);
    // Half-black, 4 pixels down, blurred by 6 (what shows of it inside the panel).
    KitStyle::paintShadow(painter, card, QPointF(0, 4), 6, QColor(0, 0, 0, 128));
    // Filled after the shadow, so the card covers the part that lies under it.
    painter.fillPath(card, theme ? theme->c_bg_white() : QColor(Qt::white));
}
