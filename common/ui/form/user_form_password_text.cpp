/*
 * Builds a password field whose hidden state follows a caller-owned reactive flag. The eye button
 * only flips that flag; the button's icon and the field's obscuring each observe it, so a change
 * made elsewhere shows in both. The flag is held by reference and has to outlive the field and its
 * eye.
 */
#include "common/ui/form/user_form_password_text.h"

#include "common/ui/style/focus_ring.h"
#include "common/ui/style/kit_icons.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/validation/input_validators.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>

namespace {

class EyeButton : public QAbstractButton {
public:
    explicit EyeButton(Rx<bool>& visible) : _visible(visible) {
        setFixedSize(28, 28);
        setCursor(Qt::ArrowCursor);
        // The keys reach it after the field, and the ring shows round it.
        setFocusPolicy(Qt::TabFocus);
        FocusRing::setShape(this, -1);
        connect(this, &QAbstractButton::clicked, this, [this] { _visible.set(!_visible.value()); });
        observeReactive(this, {&_visible}, [this] { update(); });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // QAbstractButton clicks on Space but not on Enter, so Enter is handled here. The keypad's
        // Enter carries KeypadModifier, which is masked out; with Ctrl or Shift held the key goes
        // to the base class.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            event->accept();
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        KitIcons::paint(painter, _visible.value() ? KitGlyph::visibility : KitGlyph::visibility_off, rect(), 20,
                        KitStyle::color(PaletteColor::c_grayCC));
    }

private:
    Rx<bool>& _visible;
};

UserFormTextBase::Options baseOptions(QWidget* eye, UserFormPasswordText::Options o, bool visible) {
    UserFormTextBase::Options base;
    base.text = o.labelText.isEmpty() ? KitText::enterPassword.text()
                                      : o.labelText;
    base.keyboard = KeyboardKind::text;
    base.maxLength = 20;
    // The caller's check replaces the default one; the two are not combined.
    base.validator = o.validator ? std::move(o.validator) : [](const QString& text) { return passwordValidator(text); };
    base.hintStyle = std::move(o.hintStyle);
    base.labelStyle = std::move(o.labelStyle);
    base.obscureText = !visible;
    base.suffixIcon = eye;
    return base;
}

}  // namespace

// Delegates so that one eye exists before the base is built: the same pointer goes into the base's
// options as the suffix and into _eye.
UserFormPasswordText::UserFormPasswordText(TextController* controller, Rx<bool>& visible, Options options,
                                           QWidget* parent)
    : UserFormPasswordText(controller, visible, new EyeButton(visible), std::move(options), parent) {}

UserFormPasswordText::UserFormPasswordText(TextController* controller, Rx<bool>& visible, QWidget* eye,
                                           Options options, QWidget* parent)
    : UserFormTextBase(controller, baseOptions(eye, std::move(options), visible.value()), parent), _visible(visible),
      _eye(eye) {
    // The options set only the initial state; this keeps it in step afterwards.
    observeReactive(this, {&_visible}, [this] { setObscureText(!_visible.value()); });
    // Tab goes from the field to its eye, then on.
    if (lineEdit() != nullptr) {
        QWidget::setTabOrder(lineEdit(), eye);
    }
}
