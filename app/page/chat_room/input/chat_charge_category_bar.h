#pragma once

#include "app/page/chat_room/input/chat_input_bar_controller.h"

#include <QPainterPath>
#include <QScrollArea>

#include <QList>
#include <vector>

class QLabel;
class HoldToReorder;
class QTimer;

// The strip under the category grid on crowded small screens: the short names of the big
// categories in one scrolling row, the grid's current group highlighted. A tap scrolls the grid to
// that group; where members may edit settings, holding an item and letting it go over another moves
// it there, and the new order is sent to the server (the list shows it once the ledger's categories
// are reloaded).
class ChatChargeCategoryBar : public QScrollArea {
public:
    static constexpr int kHeight = 30;
    static constexpr int kFontSize = 17;
    static constexpr int kJumpDelayMs = 100;
    static constexpr double kRadius = 4;

    explicit ChatChargeCategoryBar(ChatInputBarController& controller, QWidget* parent = nullptr);
    ~ChatChargeCategoryBar() override;

    // The ids of the big categories after moving the one at `from` to `to`, where `to` counts
    // positions before the moved one is taken out.
    static QList<qint64> reorderedIds(QList<qint64> ids, int from, int to);

    void onItemTap(int index);
    // Sends the order after a move (not awaited); false when the bar cannot be reordered.
    bool onReorder(int from, int to);
    bool isReorderable() const;
    const std::vector<QLabel*>& items() const { return _items; }
    void rebuild();
    // The outline of the bar's box: corners of 4 at the bottom only.
    static QPainterPath boxPath(const QRectF& box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _restyle();
    void _jumpToSelected();
    int _indexAt(const QPoint& globalPosition) const;

    ChatInputBarController& _controller;
    std::vector<QLabel*> _items;
    std::vector<qint64> _ids;
    HoldToReorder* _reorder = nullptr;
    EventSubscription _categoryEvent;
};
