/*
 * Builds the frame that the option rows share: a right-aligned title beside a box with a hairline
 * at its foot, which holds the row's content and trailing controls. A concrete row hands its
 * widgets over once through setContent, and that has to happen before the first refresh, which
 * starts the tab order at the stored content. Each refresh sets the title anew from the controller
 * and then calls the row's own refreshContent. The chip helpers make, find and dispose of the
 * tappable labels that rows rebuild.
 */
#include "app/page/chat_room/input/options/option_row_frame.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/input/chat_charge_utils.h"
#include "app/page/chat_room/input/chat_input_bar_controller.h"
#include "app/page/chat_room/input/chat_speech_input_button.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/style/key_place.h"
#include "common/ui/widget_style/widget_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

// ---- the split box ----

SplitBox::SplitBox(const ChatRoomViewConfig& config, QWidget* parent) : QWidget(parent), _config(config) {}

void SplitBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const AppThemeExtension& ext = _config.ext();
    painter.fillRect(rect(), ext.white);
    painter.setPen(QPen(_config.isLightMode() ? ext.grayED : ext.gray4C, 0.5));
    // The pen is half a pixel wide and centred a quarter above the edge, so the line fills just
    // the last half pixel: from 45.5 to 46 in a box 46 high.
    painter.drawLine(QPointF(0, height() - 0.25), QPointF(width(), height() - 0.25));
}

// ---- the row frame ----

ChargeOptionRow::ChargeOptionRow(ChatInputBarController& controller, const ChatRoomViewConfig& config,
                                 ChargePanelAboveOption option, QWidget* parent)
    : QWidget(parent), _controller(controller), _config(config), _option(option) {
    setObjectName(QStringLiteral("optionRow:") + enumName(option));
    // Lets Qt fill the row with the palette's Window colour, which refresh sets again on each
    // call.
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kTitleGap);
    _title = new QLabel();
    _title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The tap action stays empty. The double click comes through the event filter installed next.
    _titleArea = new TapArea(_title, TapArea::Options{{}, [this] { _controller.longPressOption(_option); }, false});
    _titleArea->installEventFilter(this);
    row->addWidget(_titleArea);
}

// The widgets may come without a parent: placing them in the layouts gives them one. A second call
// would add another box beside the first and lose the pointers to the old content.
void ChargeOptionRow::setContent(QWidget* content, Frame frame, const QList<QWidget*>& post) {
    _box = new SplitBox(_config);
    auto* line = new QHBoxLayout(_box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    if (frame.canScroll) {
        _scroll = new QScrollArea();
        _scroll->setFrameShape(QFrame::NoFrame);
        // Content narrower than the view is stretched to it; wider content keeps its minimum width
        // and scrolls.
        _scroll->setWidgetResizable(true);
        // The bars are hidden but keep their range and value, so code can still move the line
        // through them.
        _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Its controls take the keys and it follows them; it is no stop of its own.
        _scroll->setFocusPolicy(Qt::NoFocus);
        WidgetStyle::setSeeThrough(_scroll);
        _scroll->setWidget(content);
        line->addWidget(_scroll, 1);
        // Nothing is laid out yet, so the end is sought whenever the range changes: content 500
        // wide in a view of 300 gives a maximum of 200, and the bar goes there.
        if (frame.atEnd) {
            // Scrolled from the right end.
            connect(_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, _scroll,
                    [bar = _scroll->horizontalScrollBar()](int, int max) { bar->setValue(max); });
        }
    } else {
        // The stretch takes the free width and pushes the content to the right at its own size;
        // without it the content itself gets the stretch factor and fills the line.
        if (frame.atEnd) {
            line->addStretch(1);
        }
        line->addWidget(content, frame.atEnd ? 0 : 1);
    }
    for (QWidget* widget : post) {
        line->addWidget(widget);
    }
    _content = content;
    _post = post;
    layout()->addWidget(_box);
    if (frame.height) {
        setFixedHeight(*frame.height);
    }
}

// Label and tap area get the same width, so rows given one width start their contents at the same
// x.
void ChargeOptionRow::setTitleWidth(int width) {
    _titleArea->setFixedWidth(width);
    _title->setFixedWidth(width);
}

void ChargeOptionRow::refresh() {
    const AppThemeExtension& ext = _config.ext();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, _config.backgroundColor());
    setPalette(palette);
    QFont font = _title->font();
    font.setPixelSize(kTitleFontSize);
    _title->setFont(font);
    WidgetStyle::setLook(_title, {.text = ext.black06});
    _title->setText(ChargePanelOptionView::toText(_option, _controller.chargeKind()));
    // Pure virtual here, so refresh must not be called from this class's constructor.
    refreshContent();
    // Read from the start: the chips made anew come before the controls at the row's end (a mic, "…").
    QWidget* previous = _content;
    for (QWidget* widget : std::as_const(_post)) {
        KeyPlace::followInTabOrder(previous, widget);
        previous = widget;
    }
}

// Returning true ends the double click here, so the title area does not handle it as well.
bool ChargeOptionRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _titleArea && event->type() == QEvent::MouseButtonDblClick) {
        _controller.longPressOption(_option);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- chips ----

TapArea* OptionChips::make(const ChatRoomViewConfig& config, const QString& text, bool selected,
                           TapArea::Options actions, int maxWidth, QWidget* leading) {
    const OptionChipLook& look = selected ? config.selectOption : config.unselectOption;
    const AppTextStyle& style = selected ? config.selectTextStyle : config.unselectTextStyle;
    auto* chip = new QWidget();
    chip->setObjectName(QStringLiteral("chipBox"));
    chip->setAttribute(Qt::WA_StyledBackground);
    WidgetStyle::setLook(chip, {.background = look.color, .radius = int(look.radius)});
    chip->setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(kPadding, 0, kPadding, 0);
    row->setSpacing(4);
    // With a maximum of 150 the text has 130 left, and 102 beside a leading picture 24 wide. A
    // picture that uses up the room still leaves the text 10.
    int room = maxWidth - 2 * kPadding;
    if (leading != nullptr) {
        row->addWidget(leading);
        room -= leading->sizeHint().width() + 4;
    }
    auto* label = new QLabel();
    style.applyTo(label);
    label->setText(QFontMetrics(style.font()).elidedText(text, Qt::ElideRight, std::max(room, 10)));
    label->setToolTip(text);
    row->addWidget(label);
    actions.radius = look.radius;
    auto* area = new TapArea(chip, actions);
    // The name holds the uncut text, so find needs the full text even when the label shows an
    // ellipsis.
    area->setObjectName(QStringLiteral("chip:") + text);
    // ChipOptionRow reads this property to pick the chip for the arrow keys and for centring.
    area->setProperty("selected", selected);
    // Never squeezed by the row: a line wider than the row scrolls.
    area->setFixedWidth(std::min(chip->sizeHint().width(), maxWidth));
    return area;
}

void OptionChips::clear(QBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Gone from the row at once, though deleted only after the running event.
            widget->setObjectName(QString());
            // Until it is deleted the chip is still a child of the content; being hidden, it is
            // skipped by centreSelectedChip.
            widget->hide();
            widget->deleteLater();
        }
        // Deleting the item does not delete its widget. A stretch has no widget, so this is all
        // there is to free for it.
        delete item;
    }
}

TapArea* OptionChips::find(const QWidget* parent, const QString& text) {
    return parent->findChild<TapArea*>(QStringLiteral("chip:") + text);
}

QWidget* makeChargeOptionButton(const ChatRoomViewConfig& config, QWidget* child) {
    auto* box = new SplitBox(config);
    box->setFixedSize(ChargeOptionRow::kHeight, ChargeOptionRow::kHeight);
    auto* column = new QHBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(child, 0, Qt::AlignCenter);
    return box;
}

// The colour is fixed in the pixmap, so another colour needs a new glyph.
QLabel* makeGlyph(const QString& name, int size, const QColor& color) {
    auto* label = new QLabel();
    label->setPixmap(MaterialIcons::pixmap(name, size, color));
    label->setFixedSize(size, size);
    return label;
}

QString optionNoneText() {
    return S::current()->optionNone();
}
