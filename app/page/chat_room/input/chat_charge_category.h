#pragma once

#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/page/chat_room/input/chat_input_bar_controller.h"

#include <QLabel>
#include <QPointer>
#include <QPainterPath>
#include <QScrollArea>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class ArrowKeys;
class QTimer;

// Icon size and cell width of the category grid for a grid W wide, with S = 32 x the font scale:
// cells of floor(W / floor(W / 1.5 S)) on normal widths (so a row is split into equal whole-pixel
// cells), narrower grids shrink the cell to what fits.
struct CategoryCellLayout {
    int iconSize = 0;
    int cellWidth = 0;

    static CategoryCellLayout of(double width, double fontScale);
    bool operator==(const CategoryCellLayout&) const = default;
};

// One small category: its round icon (white on the kind's colour when selected) over its name. The
// name stays on one line and is never cut: a name wider than the cell overflows it on both sides
// (it is a child of the cell's parent, kept centred under the icon).
class CategoryCell : public QWidget {
public:
    CategoryCell(const ChargeResponseCategoryItem& category, bool selected, const CategoryCellLayout& layout,
                 std::function<void()> onTap, std::function<void()> onLongPress, QWidget* parent = nullptr);
    ~CategoryCell() override;

    const ChargeResponseCategoryItem& category() const { return _category; }
    bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    bool hasLongPress() const { return static_cast<bool>(_onLongPress); }
    QLabel* nameLabel() const { return _name; }
    const CategoryCellLayout& layoutOfCell() const { return _layout; }
    // Runs the tap or the long-press action, as a click or a hold does.
    void tap();
    void longPress();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Enter or Space taps the cell; the menu key holds it (its editor).
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _buildIcon();
    void _placeName();

    ChargeResponseCategoryItem _category;
    bool _selected;
    CategoryCellLayout _layout;
    std::function<void()> _onTap;
    std::function<void()> _onLongPress;
    QWidget* _icon = nullptr;
    QPointer<QLabel> _name;
    QTimer* _hold = nullptr;
    bool _held = false;
};

// The category grid of the charge panel: the big categories of the entry's kind, each a header over
// a wrapped grid of its small categories and an add cell. A tap selects a small category, a hold
// opens its editor; the add cell opens the new-category page. It keeps the controller's visibility
// table and current group up to date as it scrolls, and jumps to the selected cell when shown.
class ChatKeyboardCategory : public QScrollArea, public CategoryScrollPort {
public:
    static constexpr int kBlockGap = 12;
    static constexpr int kHeaderGap = 3;
    static constexpr int kRowGap = 10;
    static constexpr int kHeaderIcon = 24;
    static constexpr int kJumpRetryMs = 500;
    static constexpr double kRadius = 4;

    explicit ChatKeyboardCategory(ChatInputBarController& controller, QWidget* parent = nullptr);
    ~ChatKeyboardCategory() override;

    // Whether the bar is shown below the grid: it then carries the box's bottom corners.
    void setBarShown(bool shown);
    bool isBarShown() const { return _barShown; }
    // The outline of the grid's box: corners of 4, the top ones only while the bar is shown.
    static QPainterPath boxPath(const QRectF& box, bool barShown);
    bool jumpToSelected();

    // ---- CategoryScrollPort ----
    double offset() const override;
    void scrollToGroup(int index) override;

    // For the tests and the bar.
    const std::vector<QWidget*>& headers() const { return _headers; }
    const std::vector<CategoryCell*>& cells() const { return _cells; }
    const std::vector<QWidget*>& addCells() const { return _addCells; }
    // The cells and add cells are one Tab stop; the arrows go among them as in an icon view.
    const ArrowKeys* keys() const { return _keys; }
    CategoryCell* selectedCell() const;
    QString statusText() const;
    void rebuild();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _build(const std::optional<ChargeResponseCategoryItem>& root);
    void _fill(QWidget* content) const;
    void _showStatus(const QString& text);
    void _reportVisibility();
    void _syncSelection();
    void _load(ChargeKind kind, bool pending);
    void _shape();

    ChatInputBarController& _controller;
    std::vector<QWidget*> _headers;
    std::vector<CategoryCell*> _cells;
    std::vector<QWidget*> _addCells;
    QLabel* _status = nullptr;
    ArrowKeys* _keys = nullptr;
    std::optional<ChargeKind> _builtKind;
    int _builtWidth = -1;
    bool _barShown = false;
    bool _jumped = false;
    EventSubscription _categoryEvent;
    Lifetime _life;
};
