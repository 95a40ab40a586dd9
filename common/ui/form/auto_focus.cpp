/*
 * Focuses a visible field at once. For a hidden one it leaves an event filter on the field, which
 * focuses it at its first Show event and then deletes itself.
 */
#include "common/ui/form/auto_focus.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Gives the focus to the field it watches at its first show, then goes.
class AutoFocusOnShow : public QObject {
public:
    explicit AutoFocusOnShow(QWidget* field) : QObject(field) { field->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            static_cast<QWidget*>(watched)->setFocus(Qt::OtherFocusReason);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void AutoFocus::take(QWidget* field) {
    if (field == nullptr) {
        return;
    }
    if (field->isVisible()) {
        field->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The field is its parent, so a field destroyed unshown takes it along.
    new AutoFocusOnShow(field);
}
