#pragma once

#include "common/ui/social_share/social_share_types.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QScrollArea;

// A row of share targets across the full width: each target's icon (42 x 42) above its label, in
// cells a sixth of (the width less 16) wide, so six fill the row; more scroll sideways with a scroll
// bar. A tap on a cell runs the action with the cell's method.
class ShareActionPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTopGap = 22;
    static constexpr int kSideGap = 5;
    static constexpr int kIconSize = 42;
    static constexpr int kLabelHeight = 40;

    ShareActionPage(QList<ShareActionItem> items, std::function<void(ShareMethodEnum)> onTap, QWidget* parent = nullptr);

    const QList<ShareActionItem>& items() const { return _items; }
    // The cells in the order of the list.
    const QList<QWidget*>& cells() const { return _cells; }
    QScrollArea* scrollArea() const { return _scroll; }
    // A sixth of (`width` - 16).
    static int cellWidth(int width) { return (width - 16) / 6; }

    // The target's icon from the application's assets (a drawn share glyph when the bundle lacks it).
    static QPixmap iconPixmap(const QString& assetPath, int size, qreal devicePixelRatio);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _layoutCells();

    QList<ShareActionItem> _items;
    QList<QWidget*> _cells;
    QScrollArea* _scroll = nullptr;
    QWidget* _strip = nullptr;
};
