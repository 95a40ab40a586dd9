#include "common/ui/style/scroll_place.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <utility>

ScrollPlace ScrollPlace::of(QAbstractScrollArea* area) {
    ScrollPlace place;
    place._area = area;
    place._value = area != nullptr ? area->verticalScrollBar()->value() : 0;
    return place;
}

void ScrollPlace::restore() const {
    if (_area == nullptr) {
        return;
    }
    auto* scroll = qobject_cast<QScrollArea*>(_area.data());
    QWidget* content = scroll != nullptr && scroll->widget() != nullptr ? scroll->widget() : _area->viewport();
    // Parents come before their children here, so a new part is shown before what it holds is asked.
    for (QWidget* widget : content->findChildren<QWidget*>()) {
        if (widget->isHidden() && !widget->isWindow() && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
            widget->parentWidget() != nullptr && widget->parentWidget()->isVisible()) {
            widget->show();
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (scroll != nullptr && scroll->widget() != nullptr && !scroll->widgetResizable()) {
        scroll->widget()->adjustSize();
    }
    QScrollBar* bar = _area->verticalScrollBar();
    bar->setValue(_value);
    // Wrapped texts take their height for the width they get only as later layouts settle, and a range
    // shorter meanwhile clamps the place: it is taken again as the range changes, for a moment, until
    // the user moves the bar.
    auto follow = std::make_shared<std::pair<QMetaObject::Connection, QMetaObject::Connection>>();
    const auto stop = [follow] {
        QObject::disconnect(follow->first);
        QObject::disconnect(follow->second);
    };
    follow->first = QObject::connect(bar, &QScrollBar::rangeChanged, bar,
                                     [bar, wanted = _value](int, int most) { bar->setValue(std::min(wanted, most)); });
    follow->second = QObject::connect(bar, &QScrollBar::actionTriggered, bar, stop);
    QTimer::singleShot(kFollowMs, bar, stop);
}
