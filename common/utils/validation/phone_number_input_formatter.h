#pragma once

#include <QValidator>

// The input rule of phone-number fields: only the digits 0-9 get in; anything else typed or pasted
// is dropped rather than refusing the whole edit.
class PhoneNumberInputFormatter : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;
};

// A new input rule for a phone-number field, owned by `parent`.
QValidator* phoneNumberInputFormatter(QObject* parent = nullptr);
