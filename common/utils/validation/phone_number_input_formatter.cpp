/*
 * Copies the ASCII digits out of an edit and accepts what remains, even when that is empty.
 */
#include "common/utils/validation/phone_number_input_formatter.h"

QValidator::State PhoneNumberInputFormatter::validate(QString& input, int& pos) const {
    QString kept;
    kept.reserve(input.size());
    int newPos = 0;
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        if (c >= u'0' && c <= u'9') {
            kept.append(c);
            // With "12-34" and pos 3, two kept digits precede the cursor, so it moves to 2.
            if (i < pos) {
                ++newPos;
            }
        }
    }
    input = kept;
    pos = newPos;
    return Acceptable;
}

QValidator* phoneNumberInputFormatter(QObject* parent) {
    return new PhoneNumberInputFormatter(parent);
}
