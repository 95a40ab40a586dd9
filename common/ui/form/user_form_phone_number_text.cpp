/*
 * Configures the base text field for an 11-digit phone number and adds nothing of its own
 * afterwards: the limit, check, input formatter and prefix label all travel in the options.
 */
#include "common/ui/form/user_form_phone_number_text.h"

#include "common/ui/style/kit_style.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/validation/input_validators.h"
#include "common/utils/validation/phone_number_input_formatter.h"

#include <QLabel>

namespace {

// Evaluated as an argument to the base constructor, before the field exists, so the prefix label
// is created without a parent and handed over through prefixIcon.
UserFormTextBase::Options options(std::optional<TextStyle> hintStyle, std::optional<TextStyle> labelStyle) {
    UserFormTextBase::Options o;
    o.text = KitText::enterPhoneNumber.text();
    o.keyboard = KeyboardKind::phone;
    o.maxLength = 11;
    o.validator = [](const QString& text) { return phoneNumberValidator(text); };
    o.hintStyle = std::move(hintStyle);
    o.labelStyle = std::move(labelStyle);
    o.inputFormatter = phoneNumberInputFormatter();
    auto* prefix = new QLabel(QStringLiteral("+86"));
    prefix->setObjectName(QStringLiteral("phonePrefix"));
    prefix->setFixedWidth(30);
    WidgetStyle::setTextStyle(prefix, TextStyleName::f_14_black60);
    o.prefixIcon = prefix;
    return o;
}

}  // namespace

UserFormPhoneNumberText::UserFormPhoneNumberText(TextController* controller, std::optional<TextStyle> hintStyle,
                                                 std::optional<TextStyle> labelStyle, QWidget* parent)
    : UserFormTextBase(controller, options(std::move(hintStyle), std::move(labelStyle)), parent) {}
