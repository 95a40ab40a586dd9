/*
 * Joins a code field with the button that requests the code, by giving the button to the base
 * field as its suffix icon. The public constructor creates the button and delegates to the private
 * one, because both the base options and the member need the same pointer.
 */
#include "common/ui/form/user_phone_code_text.h"

#include "common/ui/form/get_code_button.h"
#include "common/ui/form/text_controller.h"
#include "common/utils/validation/phone_number_input_formatter.h"

#include <QPointer>

namespace {

UserTextBase::Options baseOptions(const QString& hintText, GetCodeButton* button) {
    UserTextBase::Options base;
    base.hintText = hintText;
    base.keyboard = KeyboardKind::number;
    // With no validator set, these equal bounds are the whole check on submit.
    base.minLength = 4;
    base.maxLength = 4;
    base.inputFormatter = phoneNumberInputFormatter();
    base.showClear = false;
    base.suffixIcon = button;
    return base;
}

}  // namespace

UserPhoneCodeText::UserPhoneCodeText(TextController* controller, const QString& hintText, TextController* phone,
                                     VerifyCodeUsage usage, TextController* familyName, QWidget* parent)
    : UserPhoneCodeText(controller, hintText, familyName,
                        new GetCodeButton(TextStyleName::f_15_blue1, phone, usage, nullptr), parent) {}

UserPhoneCodeText::UserPhoneCodeText(TextController* controller, const QString& hintText, TextController* familyName,
                                     GetCodeButton* button, QWidget* parent)
    : UserTextBase(controller, baseOptions(hintText, button), parent), _button(button) {
    _button->setCodeField(editor());
    if (familyName != nullptr) {
        // The name is read each time the callback runs, and is empty once its controller has been
        // destroyed.
        _button->setFamilyName([name = QPointer<TextController>(familyName)] {
            return name != nullptr ? name->text() : QString();
        });
    }
}
