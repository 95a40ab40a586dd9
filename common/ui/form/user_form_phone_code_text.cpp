/*
 * Sets up the base text field for a short numeric code, with the get-code button as its suffix.
 * The button and the field need each other, so the button is made first without a target and is
 * given the field's line edit once the base has been constructed.
 */
#include "common/ui/form/user_form_phone_code_text.h"

#include "common/ui/form/get_code_button.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/validation/phone_number_input_formatter.h"

#include <QLineEdit>

namespace {

UserFormTextBase::Options baseOptions(GetCodeButton* button, UserFormPhoneCodeText::Options o) {
    UserFormTextBase::Options base;
    const QString text = KitText::enterPhoneCode.text();
    base.text = text;
    base.keyboard = KeyboardKind::number;
    base.maxLength = 4;
    // Returns the prompt itself as the error for a blank value, and nullopt for a pass. A partial
    // code such as "12" passes, as only emptiness is tested.
    base.validator = o.validator ? std::move(o.validator) : [text](const QString& value) -> std::optional<QString> {
        if (value.trimmed().isEmpty()) {
            return text;
        }
        return std::nullopt;
    };
    base.hintStyle = std::move(o.hintStyle);
    base.labelStyle = std::move(o.labelStyle);
    base.inputFormatter = phoneNumberInputFormatter();
    base.suffixIcon = button;
    return base;
}

}  // namespace

UserFormPhoneCodeText::UserFormPhoneCodeText(TextStyleName getCodeStyle, TextController* controller,
                                             TextController* phone, VerifyCodeUsage usage, Options options,
                                             QWidget* parent)
    : UserFormPhoneCodeText(controller, new GetCodeButton(getCodeStyle, phone, usage, nullptr), std::move(options),
                            parent) {}

UserFormPhoneCodeText::UserFormPhoneCodeText(TextController* controller, GetCodeButton* button, Options options,
                                             QWidget* parent)
    : UserFormTextBase(controller, baseOptions(button, std::move(options)), parent), _button(button) {
    // lineEdit() belongs to the base, so it can't be handed over any earlier than here.
    _button->setCodeField(lineEdit());
}
