/*
 * Turns the base field into the selector of a chooser by fixing it as read-only, and puts a
 * chevron bound to a reactive flag at its end. Nothing here changes the flag: a tap or an opening
 * key runs onTap, and the chevron repaints when the flag changes elsewhere. The flag is held by
 * reference, so it must outlive the field.
 */
#include "common/ui/form/user_text_with_suffix_icon.h"

#include "common/ui/style/kit_icons.h"
#include "common/ui/style/kit_style.h"

#include <QLineEdit>

#include <QPainter>

namespace {

// Follows the value and takes no input itself.
class Chevron : public QWidget {
public:
    Chevron(Rx<bool>& open, int size) : _open(open), _size(size) {
        setFixedSize(size, size);
        // A click on the chevron goes to what lies beneath it, so it counts as a tap on the field.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        observeReactive(this, {&_open}, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        KitIcons::paint(painter, _open.value() ? KitGlyph::expand_less : KitGlyph::expand_more, rect(), _size,
                        KitStyle::color(PaletteColor::c_icon_gray));
    }

private:
    Rx<bool>& _open;
    int _size;
};

UserTextBase::Options baseOptions(const QString& hintText, Rx<bool>& open, std::function<void()> onTap,
                                  const UserTextWithSuffixIcon::Options& o) {
    UserTextBase::Options base;
    base.hintText = hintText;
    base.maxLength = o.maxLength;
    base.readOnly = true;
    base.showClear = false;
    base.maxLines = 1;
    base.onTap = std::move(onTap);
    // Created without a parent; the base constructor puts it into its trailing row, which then
    // owns it.
    base.suffixIcon = new Chevron(open, o.iconSize);
    return base;
}

}  // namespace

UserTextWithSuffixIcon::UserTextWithSuffixIcon(TextController* controller, const QString& hintText, Rx<bool>& open,
                                               std::function<void()> onTap, Options options, QWidget* parent)
    : UserTextBase(controller, baseOptions(hintText, open, std::move(onTap), options), parent) {
    if (lineEdit() != nullptr) {
        lineEdit()->setCursor(Qt::PointingHandCursor);
    }
}
