// Where the statistics list keeps the user's place: the charge read at the top of the list stays
// where it was on the screen when the rows change around it.
#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"

#include "app/page/chat_statistics/controller/charge_overview_controller.h"

#include <QHash>
#include <QListView>
#include <QScrollBar>
#include <QStackedLayout>

#include <algorithm>

namespace {

std::optional<QDateTime> readTime(const ChatMessageItem& message) {
    return message.chargeItem() ? std::optional<QDateTime>(message.chargeItem()->chargeUTCTime()) : std::nullopt;
}

}  // namespace

void ChatRoomStatisticsList::reload() {
    // Taken before the rows change: the rows read the controller's list, which has changed already.
    const std::vector<ReadMark> marks = _readMarks;
    _placing = true;
    _card->setSwipedRow(-1);
    _card->refresh(this);
    // The row the keys were on stays current where it is now, while it is listed.
    const QString current = _currentGuid();
    _model->reload();
    _restoreCurrent(current);
    _pages->setCurrentIndex(!_controller->chargeList ? 0 : _controller->chargeList->empty() ? 1 : 2);
    // The first charge noted that is still listed at the time it had: a charge moved to another
    // time is listed elsewhere now, and the place is where it was, among its neighbours.
    QHash<QString, int> listed;
    for (int i = 0; i < _model->rowCount(); ++i) {
        listed.insert(_model->messageAt(i)->guid(), i);
    }
    int row = -1;
    const ReadMark* mark = nullptr;
    for (const ReadMark& noted : marks) {
        const auto found = listed.constFind(noted.guid);
        if (found != listed.cend() && readTime(*_model->messageAt(*found)) == noted.time) {
            row = *found;
            mark = &noted;
            break;
        }
    }
    if (mark != nullptr) {
        // Every row laid out now, not batch by batch later: a layout of the first rows alone would
        // cut the scroll range short of the place and move the rows read.
        _view->setLayoutMode(QListView::SinglePass);
        _view->doItemsLayout();
        _view->setLayoutMode(QListView::Batched);
        // The charge, not its row: a day header that comes or goes above it moves nothing read.
        const int chargeTop = _view->visualRect(_model->index(row, 0)).top() + _card->headerHeight(row);
        QScrollBar* bar = _view->verticalScrollBar();
        bar->setValue(bar->value() + chargeTop - mark->chargeTop);
    }
    _placing = false;
    // The neighbours noted anew where they are now; none of them listed, the place is lost.
    _readMarks.clear();
    if (mark != nullptr) {
        _noteReadRow();
    }
}

void ChatRoomStatisticsList::_noteReadRow() {
    const int rows = _model->rowCount();
    if (_placing || rows == 0 || !_model->inStep() || _view->visualRect(_model->index(0, 0)).height() == 0) {
        return;  // not laid out yet, or the rows shown are not the list's yet: the place noted last holds
    }
    _readMarks.clear();
    if (_view->verticalScrollBar()->value() == 0) {
        return;  // at the very top: rows that come above show
    }
    // The first row whose charge is in sight (the bottom of a row is its charge's), found by the
    // rows' places.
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
    const auto note = [this](int row) {
        const ChatMessageItem* message = _model->messageAt(row);
        if (message != nullptr && message->chargeItem()) {
            _readMarks.push_back({message->guid(), message->chargeItem()->chargeUTCTime(),
                                  _view->visualRect(_model->index(row, 0)).top() + _card->headerHeight(row)});
        }
    };
    // The rows in sight top down, then the last one above them.
    const int height = _view->viewport()->height();
    for (int row = first; row < rows; ++row) {
        note(row);
        if (_view->visualRect(_model->index(row, 0)).bottom() >= height) {
            break;
        }
    }
    if (first > 0) {
        note(first - 1);
    }
}
