#pragma once

#include "app/core/network_api/charge/chat_enums.h"
#include "app/page/chat_room/view/chat_room_view_config.h"
#include "common/ui/views/tap_area.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class ChatInputBarController;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;

// The option area's background with a thin bottom line (lighter in the dark theme).
class SplitBox : public QWidget {
public:
    explicit SplitBox(const ChatRoomViewConfig& config, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ChatRoomViewConfig& _config;
};

// One option row under the option bar: the option's name on the left (a long press or a double
// click resets the option), then the row's own content on the option area's background, scrolled
// sideways when it is wider than the row, and the row's trailing controls. Rows keep no entry
// state: `refresh` shows the entry as it is now.
class ChargeOptionRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 46;
    static constexpr int kTitleGap = 8;
    static constexpr int kTitleFontSize = 13;

    ChargeOptionRow(ChatInputBarController& controller, const ChatRoomViewConfig& config, ChargePanelAboveOption option,
                    QWidget* parent = nullptr);

    ChargePanelAboveOption option() const { return _option; }
    QLabel* title() const { return _title; }
    void setTitleWidth(int width);
    // The title and the content anew from the entry.
    void refresh();

protected:
    struct Frame {
        // None: as high as the content (the memo row).
        std::optional<int> height = kHeight;
        bool atEnd = false;
        bool canScroll = true;
    };
    // Places `content` and the trailing `post` controls; called once by each row's constructor.
    void setContent(QWidget* content, Frame frame, const QList<QWidget*>& post = {});
    virtual void refreshContent() = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;

    ChatInputBarController& _controller;
    const ChatRoomViewConfig& _config;
    QScrollArea* scrollArea() const { return _scroll; }

private:
    ChargePanelAboveOption _option;
    QLabel* _title;
    TapArea* _titleArea;
    SplitBox* _box = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _content = nullptr;
    QList<QWidget*> _post;
};

// The option chips of the rows: 32 high, rounded, the selected look or the unselected one.
class OptionChips {
public:
    static constexpr int kHeight = 32;
    static constexpr int kSpacing = 20;
    static constexpr int kMaxWidth = 150;
    static constexpr int kPadding = 10;

    // A chip with `text` (cut with an ellipsis at `maxWidth`), an optional leading picture, named
    // "chip:<text>" for finding it.
    static TapArea* make(const ChatRoomViewConfig& config, const QString& text, bool selected, TapArea::Options actions,
                         int maxWidth = kMaxWidth, QWidget* leading = nullptr);
    // Deletes the layout's items once the running event is over (a chip may be the one tapped).
    static void clear(QBoxLayout* layout);
    // The chip named for `text` below `parent`; nullptr when none.
    static TapArea* find(const QWidget* parent, const QString& text);
};

// The small square button beside a row's content, on the option area's background.
QWidget* makeChargeOptionButton(const ChatRoomViewConfig& config, QWidget* child);
// A glyph of the icon font as a widget.
QLabel* makeGlyph(const QString& name, int size, const QColor& color);
// "无"/"none" and "全"/"all" of the rows.
QString optionNoneText();
