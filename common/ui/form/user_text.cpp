/*
 * Maps the plain field's options onto those of the base field, which holds all the behaviour. The
 * validator stays unset, and that makes the base field fall back on the length bounds.
 */
#include "common/ui/form/user_text.h"

namespace {

// Taken by value so that the callbacks can be moved out instead of copied.
UserTextBase::Options baseOptions(const QString& hintText, UserText::Options o) {
    UserTextBase::Options base;
    base.hintText = hintText;
    base.keyboard = KeyboardKind::text;
    base.maxLength = o.maxLength;
    base.minLength = o.minLength;
    base.autofocus = o.autofocus;
    base.borderRadius = o.borderRadius;
    base.contentPadding = o.contentPadding;
    base.fillColor = o.fillColor;
    base.maxLines = o.maxLines;
    base.onChanged = std::move(o.onChanged);
    base.onSubmitted = std::move(o.onSubmitted);
    base.onTap = std::move(o.onTap);
    base.readOnly = o.readOnly;
    base.showClear = o.showClear;
    return base;
}

}  // namespace

UserText::UserText(TextController* controller, const QString& hintText, Options options, QWidget* parent)
    : UserTextBase(controller, baseOptions(hintText, std::move(options)), parent) {}
