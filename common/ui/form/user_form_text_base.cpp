/*
 * Builds a line edit with an error label under it and keeps it in step with an optional text
 * controller. A user's edit goes to the controller first and then through the validator, whose
 * result shows or hides the label. Text that comes from the controller is shown without a check.
 * checkValidator runs the same check on demand, and theme changes run the styling again.
 */
#include "common/ui/form/user_form_text_base.h"

#include "common/ui/form/text_controller.h"
#include "common/ui/form/text_length_limit.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/widget_style/field_decorator.h"
#include "common/utils/theme/color_util.h"

#include <QLabel>
#include <QLineEdit>
#include <QValidator>
#include <QVBoxLayout>

#include <utility>

UserFormTextBase::UserFormTextBase(TextController* controller, Options options, QWidget* parent)
    : BaseValidator(parent), _controller(controller), _options(std::move(options)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    _line = new QLineEdit(this);
    _line->setEchoMode(_options.obscureText ? QLineEdit::Password : QLineEdit::Normal);
    if (_options.inputFormatter != nullptr) {
        // The line edit becomes the filter's parent and deletes it with itself, so each field
        // needs a filter of its own.
        _options.inputFormatter->setParent(_line);
        _line->setValidator(_options.inputFormatter);
    }
    if (_options.maxLength) {
        LengthLimitValidator::install(_line, *_options.maxLength);
    }
    switch (_options.keyboard) {
    case KeyboardKind::number:
        _line->setInputMethodHints(Qt::ImhDigitsOnly);
        break;
    case KeyboardKind::phone:
        _line->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        break;
    case KeyboardKind::text:
        break;
    }
    WidgetStyle::setTextStyle(_line, TextStyleName::f_14_black80);
    layout->addWidget(_line);
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("formFieldError"));
    _error->setWordWrap(true);
    _error->setContentsMargins(20, 0, 20, 0);
    _error->hide();
    layout->addWidget(_error);
    setFocusProxy(_line);

    if (_controller != nullptr) {
        _line->setText(_controller->text());
        connect(_controller, &TextController::changed, this, [this](const QString& text) {
            // Equal text is left alone, because setText would move the cursor to the end and drop
            // the undo history.
            if (_line->text() != text) {
                _line->setText(text);
            }
        });
    }
    // textEdited fires for the user's edits but not for setText, so text from the controller does
    // not mark the field as touched.
    connect(_line, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (_controller != nullptr) {
            _controller->setText(text);
        }
        _interacted = true;
        _runCheck();
    });
    _applyLook();
    AppTheme::listen(this, [this] { _applyLook(); });
}

void UserFormTextBase::_applyLook() {
    const LayerStyles& layers = KitStyle::layers();
    // The controls are laid inside the field once; later looks only restyle it.
    const bool first = !std::exchange(_controlsPlaced, true);
    const FieldDecoration look =
        layers.decoration_circularRound(_options.hintStyle, _options.text, _options.labelStyle, _options.text);
    // _controlsPlaced was false on the first call alone; later calls pass null so that the icons
    // are not placed again.
    FieldDecorator::apply(_line, look, first ? _options.prefixIcon : nullptr, first ? _options.suffixIcon : nullptr);
    const TextStyle errorStyle = KitStyle::text(TextStyleName::f_12_black80);
    _error->setStyleSheet(QStringLiteral("QLabel { color: %1; %2 }")
                              .arg(ColorUtil::cssColor(KitStyle::color(PaletteColor::c_red)), errorStyle.fontStyleSheet()));
}

void UserFormTextBase::setObscureText(bool obscure) {
    _options.obscureText = obscure;
    _line->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
}

// A message means failure and nullopt a pass, so even an empty message fails the field. Without a
// validator any text passes. The label is hidden on a pass and then takes no room in the layout.
bool UserFormTextBase::_runCheck() {
    const std::optional<QString> message = _options.validator ? _options.validator(_line->text()) : std::nullopt;
    _error->setText(message.value_or(QString()));
    _error->setVisible(message.has_value());
    return !message.has_value();
}

bool UserFormTextBase::checkValidator() {
    // A check on demand counts as interaction too, even when nothing was typed.
    _interacted = true;
    if (_runCheck()) {
        return true;
    }
    _line->setFocus(Qt::OtherFocusReason);
    return false;
}

QString UserFormTextBase::errorText() const {
    // isHidden reads the label's own state, so the message is still reported while the page around
    // it is not on screen.
    return _error->isHidden() ? QString() : _error->text();
}
