// Where the statistics list keeps the user's place: the row read at the top of the list stays where
// it was on the screen when the rows change around it.
#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"

#include "app/page/chat_statistics/controller/charge_overview_controller.h"

#include <QListView>
#include <QScrollBar>
#include <QStackedLayout>

#include <algorithm>

void ChatRoomStatisticsList::reload() {
    // Taken before the rows change: laying them out may move the scroll bar, which notes anew.
    const QString readGuid = _readGuid;
    const int readTop = _readTop;
    _card->setSwipedRow(-1);
    _card->refresh(this);
    _model->reload();
    _pages->setCurrentIndex(!_controller->chargeList ? 0 : _controller->chargeList->empty() ? 1 : 2);
    if (readGuid.isEmpty() || !_controller->chargeList) {
        _noteReadRow();
        return;
    }
    const auto& list = *_controller->chargeList;
    const auto read = std::find_if(list.begin(), list.end(),
                                   [&readGuid](const ChatMessageItem& message) { return message.guid() == readGuid; });
    if (read == list.end()) {
        _noteReadRow();
        return;
    }
    // Laid out now, so the row's place is known before anything is drawn.
    _view->doItemsLayout();
    const int top = _view->visualRect(_model->index(int(read - list.begin()), 0)).top();
    QScrollBar* bar = _view->verticalScrollBar();
    bar->setValue(bar->value() + top - readTop);
    _noteReadRow();
}

void ChatRoomStatisticsList::_noteReadRow() {
    const QModelIndex top = _view->indexAt(QPoint(1, 1));
    const ChatMessageItem* message = top.isValid() ? _model->messageAt(top.row()) : nullptr;
    _readGuid = message != nullptr ? message->guid() : QString();
    _readTop = top.isValid() ? _view->visualRect(top).top() : 0;
}
