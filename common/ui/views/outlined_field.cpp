/*
 * Puts a frameless QLineEdit inside a painted outline and keeps the label in one of two places.
 * The line edit owns the text and the focus; the field watches both, through textChanged and an
 * event filter, and passes each change to _follow. That sets the placeholder (the label while the
 * field is empty and unfocused, the hint otherwise) and repaints, and paintEvent asks
 * isLabelRaised again to decide whether the outline needs a gap.
 */
#include "common/ui/views/outlined_field.h"

#include "common/ui/widget_style/widget_style.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kOutlinedLabelInset = 12;
constexpr int kOutlinedLabelGap = 4;

}  // namespace

OutlinedField::OutlinedField(QString label, QString hint, QPixmap leading, Look look, QWidget* parent)
    : QWidget(parent), _label(std::move(label)), _hint(std::move(hint)), _look(std::move(look)), _edit(new QLineEdit(this)) {
    setFocusProxy(_edit);
    auto* row = new QHBoxLayout(this);
    // Room above the outline for the raised label's upper half.
    row->setContentsMargins(_look.padding.left(), _top() + _look.padding.top(), _look.padding.right(),
                            _look.padding.bottom());
    row->setSpacing(8);
    if (!leading.isNull()) {
        _icon = new QLabel(this);
        _icon->setObjectName(QStringLiteral("outlinedFieldIcon"));
        _icon->setPixmap(leading);
        row->addWidget(_icon);
    }
    _edit->setFrame(false);
    WidgetStyle::setLook(_edit, {.text = _look.text,
                                 .background = QColor(Qt::transparent),
                                 .borderless = true,
                                 .fontPixelSize = _look.fontPixelSize,
                                 .padding = QMargins()});
    QPalette palette = _edit->palette();
    palette.setColor(QPalette::PlaceholderText, _look.hint);
    _edit->setPalette(palette);
    row->addWidget(_edit, 1);
    _edit->installEventFilter(this);
    connect(_edit, &QLineEdit::textChanged, this, [this] { _follow(); });
    _follow();
}

QFont OutlinedField::_labelFont() const {
    QFont font = this->font();
    font.setPixelSize(_look.labelPixelSize);
    return font;
}

// The outline starts half a label height down, so its top edge runs through the middle of the
// raised label: a height of 15 gives 7.
int OutlinedField::_top() const {
    return QFontMetrics(_labelFont()).height() / 2;
}

bool OutlinedField::isLabelRaised() const {
    return _edit->hasFocus() || !_edit->text().isEmpty();
}

QRect OutlinedField::labelRect() const {
    const QFontMetrics metrics(_labelFont());
    // An advance of 60 gives a box of 68, with 4 pixels clear on each side of the centred text.
    return {kOutlinedLabelInset, 0, metrics.horizontalAdvance(_label) + 2 * kOutlinedLabelGap, metrics.height()};
}

void OutlinedField::_follow() {
    // Inside the empty field the label stands where the hint would; once it is raised, the hint.
    _edit->setPlaceholderText(isLabelRaised() ? _hint : _label);
    update();
}

bool OutlinedField::eventFilter(QObject* watched, QEvent* event) {
    // Qt has moved the focus before it sends these events, so hasFocus() in _follow gives the new
    // state; the event still goes on to the line edit.
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        _follow();
    }
    return QWidget::eventFilter(watched, event);
}

void OutlinedField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = _edit->hasFocus();
    const QColor line = focused ? _look.focus : _look.border;
    // The half pixel centres a 1-pixel pen on a pixel row, which keeps the thin line sharp.
    const QRectF outline = QRectF(rect()).adjusted(0.5, _top() + 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(outline, _look.radius, _look.radius);
    painter.setPen(QPen(line, focused ? 2 : 1));
    painter.setBrush(Qt::NoBrush);
    if (!isLabelRaised()) {
        painter.drawPath(path);
        return;
    }
    // The raised label sits in a gap of the outline's top edge.
    const QRect gap = labelRect();
    painter.save();
    QPainterPath shown;
    shown.addRect(QRectF(rect()));
    QPainterPath hole;
    hole.addRect(QRectF(gap));
    // Only the outline is clipped: the restore lifts the clip before the label is drawn into that
    // same gap.
    painter.setClipPath(shown.subtracted(hole));
    painter.drawPath(path);
    painter.restore();
    painter.setFont(_labelFont());
    painter.setPen(focused ? _look.focus : _look.hint);
    painter.drawText(gap, Qt::AlignCenter, _label);
}
