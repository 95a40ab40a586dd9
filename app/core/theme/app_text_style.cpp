#include "app/core/theme/app_text_style.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace {

void appTextStyleSet(QWidget* widget, const AppTextStyle& style) {
    widget->setFont(style.font());
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, style.color);
    widget->setPalette(palette);
}

// Under a style sheet (the application's, or one set above the widget) Qt gives a widget back the font
// and palette of its first polish whenever it polishes it again, as when the widget moves under a new
// parent: a look given in between would be lost. The keeper gives it again after each polish.
class AppTextStyleKeeper : public QObject {
public:
    AppTextStyleKeeper(QWidget* widget, AppTextStyle style) : QObject(widget), _style(std::move(style)) {
        widget->installEventFilter(this);
    }

    void setStyle(AppTextStyle style) { _style = std::move(style); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::StyleChange && watched == parent()) {
            appTextStyleSet(static_cast<QWidget*>(watched), _style);
        }
        return false;
    }

private:
    AppTextStyle _style;
};

}  // namespace

QFont AppTextStyle::font() const {
    QFont result = TextStyle::font();
    result.setStrikeOut(lineThrough);
    return result;
}

void AppTextStyle::applyTo(QWidget* widget) const {
    if (widget == nullptr) {
        return;
    }
    appTextStyleSet(widget, *this);
    for (QObject* child : widget->children()) {
        if (auto* keeper = dynamic_cast<AppTextStyleKeeper*>(child)) {
            keeper->setStyle(*this);
            return;
        }
    }
    new AppTextStyleKeeper(widget, *this);
}
