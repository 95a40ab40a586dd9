#pragma once

#include "common/ui/form/user_text_base.h"

// The plain text field: text keyboard, the length bounds as its only check, no input filter. One
// line unless `maxLines` says otherwise.
class UserText : public UserTextBase {
    Q_OBJECT
public:
    struct Options {
        bool autofocus = false;
        std::optional<double> borderRadius = std::nullopt;
        std::optional<QMargins> contentPadding = std::nullopt;
        std::optional<QColor> fillColor = std::nullopt;
        std::optional<int> maxLength = std::nullopt;
        int maxLines = 1;
        std::optional<int> minLength = std::nullopt;
        std::function<void(const QString&)> onChanged = {};
        std::function<void(const QString&)> onSubmitted = {};
        std::function<void()> onTap = {};
        bool readOnly = false;
        std::optional<bool> showClear = std::nullopt;
    };

    UserText(TextController* controller, const QString& hintText, Options options, QWidget* parent = nullptr);
    UserText(TextController* controller, const QString& hintText, QWidget* parent = nullptr)
        : UserText(controller, hintText, Options{}, parent) {}
};
