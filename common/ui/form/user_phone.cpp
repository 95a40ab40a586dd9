/*
 * Turns a few phone settings into the options of the base field, which does the editing, filtering
 * and checking.
 */
#include "common/ui/form/user_phone.h"

#include "common/utils/validation/input_validators.h"
#include "common/utils/validation/phone_number_input_formatter.h"

namespace {

UserTextBase::Options baseOptions(const QString& hintText, const UserPhone::Options& o) {
    UserTextBase::Options base;
    base.hintText = hintText;
    base.keyboard = o.keyboard;
    base.maxLength = 11;
    // A validator replaces the base field's length check, so the 11 above acts as a limit while
    // typing and is not tested again on submit.
    base.validator = [](const QString& text) { return phoneNumberValidator(text); };
    base.autofocus = o.autofocus;
    base.fillColor = o.fillColor;
    base.inputFormatter = o.inputFormatter != nullptr ? o.inputFormatter : phoneNumberInputFormatter();
    base.maxLines = 1;
    base.readOnly = false;
    return base;
}

}  // namespace

UserPhone::UserPhone(TextController* controller, const QString& hintText, Options options, QWidget* parent)
    : UserTextBase(controller, baseOptions(hintText, options), parent) {}
