#pragma once

#include "tests/support/started_task.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <functional>

// A user at the keyboard of `window`: the keys go to the control that has them, as a real keyboard's
// do (to the window when nothing has them; to a popup, a menu, while one is open).
class KeyboardUser {
public:
    explicit KeyboardUser(QWidget& window) : _window(window) {}

    QWidget* focus() const { return _window.focusWidget(); }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            QWidget* at = popup->focusWidget();
            QTest::keyClick(at != nullptr ? at : popup, Qt::Key(key), modifiers);
            flushEvents();
            return;
        }
        QApplication::setActiveWindow(&_window);
        QWidget* at = focus();
        QTest::keyClick(at != nullptr ? at : &_window, Qt::Key(key), modifiers);
        flushEvents();
    }
    void type(const QString& text) {
        for (const QChar c : text) {
            QApplication::setActiveWindow(&_window);
            QWidget* at = focus();
            QTest::keyClicks(at != nullptr ? at : &_window, QString(c));
        }
        flushEvents();
    }
    // The control with the keys is wholly in sight: inside the viewport of every scroll area around it
    // and inside the window.
    bool focusInSight() const {
        QWidget* at = focus();
        if (at == nullptr || !at->isVisible()) {
            return false;
        }
        for (QWidget* above = at->parentWidget(); above != nullptr; above = above->parentWidget()) {
            QWidget* box = above;
            if (auto* area = qobject_cast<QAbstractScrollArea*>(above)) {
                box = area->viewport();
            } else if (!above->isWindow()) {
                continue;
            }
            if (!box->rect().contains(QRect(at->mapTo(box, QPoint(0, 0)), at->size()))) {
                return false;
            }
        }
        return true;
    }
    // Tab (Shift+Tab when `back`) until the control with the keys answers `reached`, at most `limit`
    // presses; whether it got there.
    bool tabUntil(const std::function<bool(QWidget*)>& reached, bool back = false, int limit = 80) {
        for (int i = 0; i < limit; ++i) {
            if (focus() != nullptr && reached(focus())) {
                return true;
            }
            press(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        }
        return focus() != nullptr && reached(focus());
    }
    bool tabTo(const QWidget* target, bool back = false) {
        return tabUntil([target](QWidget* at) { return at == target; }, back);
    }
    // Tab until the keys are on `part` or a control inside it.
    bool tabInto(const QWidget* part, bool back = false) {
        return tabUntil([part](QWidget* at) { return part != nullptr && (at == part || part->isAncestorOf(at)); }, back);
    }

private:
    QWidget& _window;
};
