#pragma once

#include "common/ui/form/user_text_base.h"

// The phone-number field: digits only (unless the caller gives its own filter), at most 11, one
// line, checked with the phone-number check.
class UserPhone : public UserTextBase {
    Q_OBJECT
public:
    struct Options {
        bool autofocus = false;
        std::optional<QColor> fillColor = std::nullopt;
        QValidator* inputFormatter = nullptr;
        KeyboardKind keyboard = KeyboardKind::number;
    };

    UserPhone(TextController* controller, const QString& hintText, Options options, QWidget* parent = nullptr);
    UserPhone(TextController* controller, const QString& hintText, QWidget* parent = nullptr)
        : UserPhone(controller, hintText, Options{}, parent) {}
};
