/*
 * Builds a keypad key from two widgets: the button, which holds the label, colours and margin, and
 * a face inside it, which paints them. The face looks up the button through its parent at each
 * refit and paint instead of keeping copies. A change of margin alters the room for the label and
 * needs a refit, while new colours need only a repaint.
 */
#include "app/page/chat_room/input/calculator/calculator_button.h"

#include "app/core/theme/app_theme_extension.h"
#include "common/ui/style/fitted_text.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The face of a key, painted from the button it fills; its label is fitted to the key when the key
// changes size, not at each paint.
class CalcKeyFace : public QWidget {
public:
    CalcKeyFace() {
        // The face covers the button, so mouse events have to pass through it for the tap area to
        // see them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        FittedText::refitOn(this, [this] { refit(); });
    }

    void refit() {
        const auto* owner = dynamic_cast<const CalcButton*>(parentWidget());
        // Null while the face has no parent yet, and also while the TapArea base is being
        // constructed, since the object is not a CalcButton until its base is complete.
        if (owner == nullptr) {
            return;
        }
        QFont labelFont = font();
        const QString family = defaultFontFamily();
        if (!family.isEmpty()) {
            labelFont.setFamily(family);
        }
        labelFont.setWeight(QFont::Medium);
        labelFont.setPixelSize(int(CalcButton::kLabelSize));
        // Scaled down until the label fits its box.
        const QRectF box = owner->keyRect();
        // Leaves 2 px free on either side: a cell 60 px wide with a margin of 4 has a 56 px box
        // and gives the label 52 px. The minimum of 1 keeps the width positive in a cell without
        // room.
        _label.fit(labelFont, owner->label(), qMax(1.0, box.width() - 4), box.height());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto* owner = dynamic_cast<const CalcButton*>(parentWidget());
        if (owner == nullptr) {
            return;
        }
        const CalcButton& button = *owner;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = button.keyRect();
        QPainterPath path;
        path.addRoundedRect(box, CalcButton::kRadius, CalcButton::kRadius);
        // The darker fill is the key's sign of a press, as the tap area's own feedback is switched
        // off in the constructor.
        painter.fillPath(path, button.isPressed() ? button.background().darker(110) : button.background());
        painter.setFont(_label.font());
        painter.setPen(button.textColor());
        painter.drawText(box, Qt::AlignCenter, button.label());
    }

private:
    FittedText _label{6};
};

}  // namespace

CalcButton::CalcButton(const QString& label, std::function<void()> onTap, std::function<void()> onLongPressed,
                       QWidget* parent)
    : TapArea(new CalcKeyFace, {.onTap = std::move(onTap), .onLongPress = std::move(onLongPressed), .feedback = false},
              parent),
      _label(label) {
    // Focus stays with the keypad, which takes the keyboard's keys.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(label);
}

void CalcButton::setColors(const QColor& background, const QColor& text) {
    _background = background;
    _text = text;
    child()->update();
}

void CalcButton::setRightMargin(int margin) {
    _rightMargin = margin;
    // The cast holds because the constructor makes the child a CalcKeyFace.
    static_cast<CalcKeyFace*>(child())->refit();
}

QRect CalcButton::keyRect() const {
    // A cell of 60 x 50 with a margin of 4 gives a box of 56 x 46 at (0, 4); a cell smaller than
    // its margins gives an empty size, not a negative one.
    return QRect(0, kTopMargin, qMax(0, width() - _rightMargin), qMax(0, height() - kTopMargin));
}
