/*
 * Lets the user set a text scale with a slider and reports each new factor through a callback. The
 * slider holds whole numbers, so it works in tenths, and its valueChanged handler turns them back
 * into a factor, updates subtitle and icon, then calls _onChange. The constructor sets the start
 * value before it connects that handler, so opening the panel reports nothing.
 */
#include "app/page/dialogs/font_scale_panel.h"

#include "app/generated/l10n.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/widget_style/widget_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The slider counts tenths: 7 .. 15.
int fontScaleTenths(double factor) {
    // Rounds to the nearest tenth: 1.26 becomes 13, where a plain cast would cut 12.6 to 12.
    return int(std::lround(factor * 10));
}

SliderLook fontScaleSliderLook() {
    return {.groove = KitStyle::color(PaletteColor::c_grayDE),
            .fill = KitStyle::color(PaletteColor::c_blue1),
            .handle = KitStyle::color(PaletteColor::c_white)};
}

}  // namespace

FontScalePanel::FontScalePanel(double factor, std::function<void(double)> onChange, QWidget* parent)
    : QWidget(parent), _factor(factor), _onChange(std::move(onChange)) {
    setObjectName(QStringLiteral("fontScalePanel"));
    const auto texts = S::current();

    auto* background = new KitPanel(PaletteColor::c_background, 0, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);
    auto* sheet = new QVBoxLayout(background);
    sheet->setContentsMargins(12, 16, 12, 16);

    auto* card = new KitPanel(PaletteColor::c_white, kCardRadius, background);
    card->setObjectName(QStringLiteral("fontScaleCard"));
    _card = card;
    sheet->addWidget(card);
    sheet->addStretch(1);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(6);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(texts->fontScaling(), card);
    title->setObjectName(QStringLiteral("fontScaleTitle"));
    WidgetStyle::setTextStyle(title, TextStyleName::f_15_black80);
    _subtitle = new QLabel(card);
    _subtitle->setObjectName(QStringLiteral("fontScaleSubtitle"));
    WidgetStyle::setTextStyle(_subtitle, TextStyleName::f_12_black40);
    titles->addWidget(title);
    titles->addWidget(_subtitle);
    row->addLayout(titles, 1);
    _icon = new QLabel(card);
    _icon->setObjectName(QStringLiteral("fontScaleIcon"));
    _icon->setAlignment(Qt::AlignCenter);
    // Room for the largest icon, 24 * 1.5 = 36, so the row does not shift as the icon grows.
    _icon->setFixedSize(int(std::ceil(kIconSize * kMaxFactor)), int(std::ceil(kIconSize * kMaxFactor)));
    row->addWidget(_icon);
    column->addLayout(row);

    _slider = new QSlider(Qt::Horizontal, card);
    _slider->setObjectName(QStringLiteral("fontScaleSlider"));
    _slider->setRange(fontScaleTenths(kMinFactor), fontScaleTenths(kMaxFactor));
    _slider->setSingleStep(1);
    // Qt's default page step of 10 is wider than the whole range of 8, so one page key would jump
    // to an end.
    _slider->setPageStep(1);
    _slider->setFixedHeight(28);
    WidgetStyle::setSliderLook(_slider, fontScaleSliderLook());
    // A factor outside the range puts the handle at the nearer end. _factor keeps the value it was
    // given until the slider moves.
    _slider->setValue(std::clamp(fontScaleTenths(factor), _slider->minimum(), _slider->maximum()));
    column->addWidget(_slider);

    for (const QString& sample : {texts->fontScaleSampleZh(), texts->fontScaleSampleEn()}) {
        auto* line = new QLabel(sample, card);
        line->setObjectName(QStringLiteral("fontScaleSample"));
        line->setWordWrap(true);
        WidgetStyle::setTextStyle(line, TextStyleName::fs_16_articleContent);
        column->addWidget(line);
    }

    connect(_slider, &QSlider::valueChanged, this, [this](int tenths) {
        // Divides by 10.0 because whole-number division would turn 12 into 1 and not 1.2. The
        // factor is stored first, so a callback that reads factor() gets the new value.
        _factor = tenths / 10.0;
        _showFactor();
        // Calling an empty std::function throws, so a panel without a callback skips this.
        if (_onChange) {
            _onChange(_factor);
        }
    });
    // The start value was set before the connection, so the first drawing has to be asked for
    // here.
    _showFactor();
}

void FontScalePanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for instance when a minimised window returns;
    // they leave the focus where it was.
    if (!event->spontaneous()) {
        _slider->setFocus(Qt::OtherFocusReason);
    }
}

QString FontScalePanel::factorText(double factor) {
    return QString::number(factor, 'f', 1) + S::current()->fontScaleTimes();
}

void FontScalePanel::_showFactor() {
    _subtitle->setText(factorText(_factor));
    // A factor of 1.2 gives 28.8 and so 29 pixels; 0.7 gives 16.8 and so 17.
    const int size = int(std::lround(kIconSize * _factor));
    _icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("text_format"), size, KitStyle::color(PaletteColor::c_black60),
                                           devicePixelRatioF()));
}
