#pragma once

#include "common/ui/form/user_text_base.h"
#include "common/utils/runtime/rx.h"

// A read-only selector field: one line, no clear button; a tap on it runs the action (which opens a
// chooser), and an inert grey chevron at its end points up while `open` is true and down while false.
class UserTextWithSuffixIcon : public UserTextBase {
    Q_OBJECT
public:
    struct Options {
        int iconSize = 24;
        std::optional<int> maxLength = std::nullopt;
    };

    UserTextWithSuffixIcon(TextController* controller, const QString& hintText, Rx<bool>& open,
                           std::function<void()> onTap, Options options, QWidget* parent = nullptr);
    UserTextWithSuffixIcon(TextController* controller, const QString& hintText, Rx<bool>& open,
                           std::function<void()> onTap, QWidget* parent = nullptr)
        : UserTextWithSuffixIcon(controller, hintText, open, std::move(onTap), Options{}, parent) {}
};
