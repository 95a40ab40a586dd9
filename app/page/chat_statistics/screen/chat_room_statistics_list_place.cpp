// Where the statistics list keeps the user's place: the row read at the top of the list stays where
// it was on the screen when the rows change around it.
#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"

#include "app/page/chat_statistics/controller/charge_overview_controller.h"

#include <QListView>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace {

// Where row `row` begins in the rows' column: the heights of the rows above it, as the card measures
// them (the view lays its rows out one under the other, without spacing, only later).
int statisticsRowTop(const QListView* view, const StatisticalListItemCard* card, const QAbstractItemModel* model,
                     int row) {
    QStyleOptionViewItem option;
    option.widget = view;
    option.rect = QRect(0, 0, view->viewport()->width(), 0);
    int top = 0;
    for (int i = 0; i < row; ++i) {
        top += card->sizeHint(option, model->index(i, 0)).height();
    }
    return top;
}

}  // namespace

void ChatRoomStatisticsList::reload() {
    // Taken before the rows change: the rows read the controller's list, which has changed already.
    const QString readGuid = _readGuid;
    const int readTop = _readTop;
    QScrollBar* bar = _view->verticalScrollBar();
    const int position = bar->value();
    _card->setSwipedRow(-1);
    _card->refresh(this);
    // The row the keys were on stays current where it is now, while it is listed.
    const QString current = _currentGuid();
    _model->reload();
    _restoreCurrent(current);
    _pages->setCurrentIndex(!_controller->chargeList ? 0 : _controller->chargeList->empty() ? 1 : 2);
    const auto& list = _controller->chargeList;
    const auto read = list ? std::find_if(list->begin(), list->end(),
                                          [&readGuid](const ChatMessageItem& m) { return m.guid() == readGuid; })
                           : std::vector<ChatMessageItem>::const_iterator();
    if (readGuid.isEmpty() || !list || read == list->end()) {
        _readGuid.clear();
        return;
    }
    // The read row where it was on the screen, whatever changed above it.
    const int row = int(read - list->begin());
    const int wanted = statisticsRowTop(_view, _card, _model, row) - readTop;
    if (wanted != position) {
        bar->setMaximum(std::max(bar->maximum(), wanted));
        bar->setValue(wanted);
    }
    _readGuid = readGuid;
    _readTop = readTop;
}

void ChatRoomStatisticsList::_noteReadRow() {
    const int rows = _model->rowCount();
    if (rows == 0 || _view->visualRect(_model->index(0, 0)).height() == 0) {
        return;  // not laid out yet: the place noted last still holds
    }
    // The first row whose bottom is in sight, found by the rows' places.
    int first = 0;
    int end = rows;
    while (first < end) {
        const int middle = first + (end - first) / 2;
        if (_view->visualRect(_model->index(middle, 0)).bottom() < 0) {
            first = middle + 1;
        } else {
            end = middle;
        }
    }
    const ChatMessageItem* message = _model->messageAt(first);
    _readGuid = message != nullptr ? message->guid() : QString();
    _readTop = message != nullptr ? _view->visualRect(_model->index(first, 0)).top() : 0;
}
