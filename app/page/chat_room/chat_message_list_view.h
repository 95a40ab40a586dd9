#pragma once

#include "app/core/controller/message_scroller.h"
#include "app/page/chat_room/view/chat_row_images.h"
#include "app/page/chat_room/view/chat_row_layout.h"
#include "app/page/chat_room/view/chat_row_strips.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QVariantAnimation>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class ChatRoomViewConfig;
class ChatTimelineModel;
class ChatRowRoom;
class ClockTimer;
class QAccessibleInterface;

// The chat room's message list, newest at the bottom, painted row by row over the room's timeline
// model: view index 0 is a 5 px spacer at the bottom and view index i (1 <= i <= n) the model's row
// i - 1 (row 0 the newest message). Rows are laid out only when they come into view (plus one screen
// of margin); a laid-out row is kept by its message's guid (with the guid of the message above it,
// which decides its date row), and at most a few screens of layouts are kept. Rows of unknown height
// count an estimate until they are seen. The position is measured from the newest end (`pixels`, 0
// at the bottom), so rows laid out above the view never move what is shown.
//
// Away from the newest end the view keeps the reading place: the row at the top of the view (the
// anchor) stays at its distance from the view's bottom while rows arrive, go or change size below
// it (messages pushed by others, rows laid out for the first time, a new width). At the newest end
// the list follows what arrives there.
//
// The view follows the model's rows: rows inserted, changed or removed are the only ones it lays out
// again; every other row keeps its layout and height.
//
// The keys are on one message at a time, the current one, as in a desktop mail list: the list takes
// the keys as one stop, and its arrows move the current message (ringed, kept in sight), Enter and
// Space do what a tap on it does, the menu key or Shift+F10 opens its menu, Escape leaves it. The
// current message is held by its guid, so it stays while rows come and go around it.
class ChatMessageListView : public QAbstractScrollArea {
public:
    static constexpr double kSpacer = 5;
    static constexpr double kEstimatedRow = 72;
    static constexpr int kLayoutCacheRows = 160;
    // Wheel movement past the newest end counts as a pull until the wheel rests this long.
    static constexpr int kPullRestMs = 200;
    // Closer than this to the newest end, the list follows new rows there instead of keeping its place.
    static constexpr double kFollowNewest = 1;

    explicit ChatMessageListView(QWidget* parent = nullptr);
    ~ChatMessageListView() override;

    // What the rows read; the view keeps the pointers, the owner keeps them alive.
    void setInputs(const ChatRoomViewConfig* config, std::shared_ptr<const ChatRowRoom> room);
    // The rows shown (none: only the spacer); the view follows the model's changes.
    void setModel(ChatTimelineModel* model);
    ChatTimelineModel* model() const { return _model; }
    // The picture shown behind the rows, covering the view (a web address or asset; empty: none).
    void setBackgroundImage(const QString& reference);
    const QString& backgroundImage() const { return _background; }
    // Forgets the layouts (keeping known heights) and repaints: what the rows read besides their
    // messages changed (the room's members or categories, the view configuration). A hidden list
    // lays its rows out again once it is shown.
    void refresh();
    // Forgets layouts and heights (the width, theme or font changed).
    void relayoutAll();

    int rowCount() const;
    // The message of view index `index` (none for the spacer and out of range).
    const ChatMessageItem* messageAt(int index) const;
    // The layout of a row, laid out when needed.
    const ChatRowLayout& rowLayout(int index);
    // Distance from the newest end, the largest distance, and the extent of all rows.
    double pixels() const { return _pixels; }
    double maxPixels() const;
    double totalHeight() const;
    // Rows laid out now, and the layouts kept.
    int laidOutRows() const { return int(_layouts.size()); }
    // How many times a row was laid out since the view was made.
    qint64 layoutsMade() const { return _layoutsMade; }
    // The view index at a point of the viewport (-1 for none).
    int indexAt(QPoint viewportPoint) const;
    // The oldest row (the highest view index) of which some part is in view.
    int oldestShownIndex() const;
    // The viewport rectangle of a row.
    QRectF rowRect(int index) const;
    ChatRowImages& images() { return _images; }
    // How far a sideways strip of a row (the thumbnails or the crowded members of a charge card) is
    // scrolled; rows keep their place by message while they are shown.
    double stripOffset(int index, int strip = 0) const;
    void setStripOffset(int index, int strip, double offset);

    void setPixels(double pixels);
    void animateToPixels(double pixels, int durationMs);
    // Brings a row into view with its top at the top of the viewport (clamped).
    void scrollToIndex(int index, int durationMs);
    // The view index of the current message, -1 for none (or when its message went).
    int currentIndex() const;
    const QString& currentGuid() const { return _currentGuid; }
    // Makes the message of `index` current and brings it into sight; an index of no message clears it.
    void setCurrentIndex(int index);
    // Where the ring of row `index` goes, in the row's own coordinates: the message's bubble or card,
    // or the line of a notice.
    QRectF ringBox(int index);
    // What a row shows as text, in reading order: what a screen reader reads of the current message.
    QString rowText(int index);
    // Whether the ring on the current message shows now.
    bool showsRing() const;
    // What screen readers are told of the current message (null for none).
    QAccessibleInterface* currentAccessible() const;

    // A MessageScroller over this view for the room controller; it does nothing once the view is gone.
    std::shared_ptr<MessageScroller> scroller();

    // Every change of the position: pixels (negative while pulled past the newest end), maximum, and
    // whether the user moved it (wheel, scroll bar) rather than the program or a resize.
    std::function<void(double pixels, double max, bool byUser)> onScroll;
    // A tap on a reacting place of a row, a long press or secondary click on a message, a tap elsewhere.
    std::function<void(int index, const RowHitArea& hit, QPoint globalPos)> onRowTap;
    std::function<void(int index, QRect contentGlobal, QPoint globalPos)> onRowMenu;
    std::function<void()> onBackgroundTap;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The rows the keys stop at: messages with a height of their own (not the spacer).
    bool _isStop(int index);
    // The stop next to `index` towards `step` (+1 older, -1 newer); -1 when there is none.
    int _nextStop(int index, int step);
    // The newest stop of which some part is in view (whole when there is one); -1 for none.
    int _newestShownStop();
    bool _shown(int index) const;
    // Scrolls the least that brings row `index` whole into sight (its top, when it is taller).
    void _bringIntoSight(int index);
    void _setCurrent(int index, bool scroll);
    // Moves the current message by a page: the row at its place once the rows moved a page.
    void _pageBy(int step);
    // Tells screen readers the current message.
    void _announceCurrent();
    // Screen readers find the list through its own description, installed once.
    static void _installAccessible();
    void _openMenuOf(int index, std::optional<QPoint> globalPos);
    // The current message went with rows removed: once the change is over (a message removed and put
    // back at once stays current), the message now in its place is current (a recall's notice, or
    // the neighbour of a deleted message), or the nearest one to it.
    void _dropGoneCurrent();
    double _height(int index) const;
    void _rowsInserted(int first, int last);
    void _rowsChanged(int first, int last);
    void _rowsRemoved(int first, int last);
    // Forgets the kept layout and height of view index `index`'s message.
    void _forgetRow(int index);
    // Drops the kept layouts and lays out the rows in view again, now.
    void _relayout();
    void _dropLayouts();
    // Forgets every known height, and the heights counted per row from them.
    void _forgetHeights();
    void _prefixDirtyFrom(int index) const;
    void _ensurePrefix() const;
    // The reading place: a row's message and where it was, its top's distance from the view's bottom.
    struct Anchor {
        QString guid;
        int index = 0;
        double fromBottom = 0;
    };
    // The row at the top of the view now; none at the newest end.
    std::optional<Anchor> _anchorNow() const;
    // Moves the position so that the anchor's row is where it was (nothing when it went).
    void _keepAnchor(Anchor& anchor);
    // Lays out the rows in view and one screen around it, until their heights settle, keeping the
    // row at the top of the view (as the position stands) in place.
    void _layoutVisible();
    // The same keeping `anchor` in place (none: the position from the newest end stays).
    void _layoutKeeping(std::optional<Anchor> anchor);
    // The anchor of the last layout, for a change of rows: its index moved by `shift` from `from` on.
    std::optional<Anchor> _shiftedAnchor(int from, int shift) const;
    void _syncScrollBar();
    void _report(bool byUser);
    void _openMenuAt(QPoint viewportPoint, QPoint globalPos);

    const ChatRoomViewConfig* _config = nullptr;
    std::shared_ptr<const ChatRowRoom> _room;
    ChatTimelineModel* _model = nullptr;
    QMetaObject::Connection _modelConnections[6];
    ChatRowImages _images;
    QString _background;

    // Known heights by guid (the spacer has its own), for the current width.
    QHash<QString, double> _heights;
    // The height of each row by view index (a negative one is not looked up yet), and heights from
    // the newest end: _prefix[i] is the extent of rows 0 .. i-1, right up to `_prefixValid`.
    mutable std::vector<double> _rowHeights;
    mutable std::vector<double> _prefix;
    mutable int _prefixValid = 0;
    // Set when a laid-out row's height differed from the one counted.
    bool _heightsMoved = false;
    void _setRowHeight(int index, double height);
    // Recently used layouts by guid, the most recent first; each with the guid of the message above
    // it when it was laid out.
    struct KeptLayout {
        ChatRowLayout layout;
        QString previousGuid;
        std::list<QString>::iterator order;
    };
    std::list<QString> _layoutOrder;
    std::unordered_map<QString, KeptLayout> _layouts;
    // The spacer's layout.
    ChatRowLayout _spacer;
    qint64 _layoutsMade = 0;
    double _width = 0;

    double _pixels = 0;
    // The reading place as the last layout left it.
    std::optional<Anchor> _anchor;
    double _pull = 0;
    bool _syncing = false;
    // A refresh came while the list was hidden: the rows in view are laid out when it shows.
    bool _layoutDue = false;
    // A repaint is on its way for the rows that move (the sending rings).
    bool _turningDue = false;
    ClockTimer* _pullRest = nullptr;
    ClockTimer* _pressHold = nullptr;
    QPoint _pressPoint;
    QPoint _pressGlobal;
    bool _pressed = false;
    bool _held = false;
    // The rows' strips as they were scrolled, by message guid.
    RowStripScroller _strips;
    // The row of the strip being dragged, -1 for none.
    int _stripRow = -1;
    QVariantAnimation _animation;
    std::shared_ptr<MessageScroller> _scroller;
    // The current message, and the view index it was last seen at.
    QString _currentGuid;
    mutable int _currentHint = -1;
    // The current message is among the rows being removed; the view index it had, -1 for none.
    bool _currentGoing = false;
    int _goneCurrentAt = -1;
    // The current message's accessible interface, registered with Qt's accessibility (0: none).
    unsigned _accessibleId = 0;
    QString _accessibleGuid;
};
