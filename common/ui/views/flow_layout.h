#pragma once

#include <QLayout>
#include <QList>

// A layout of chips and tags: its items left to right (right to left when its widget lays out so)
// and onto further lines when the width runs out, each item at its size hint in a cell that keeps
// the given room to its right, above and below it, centred in the height of its line; lines stand
// `betweenLines` apart.
class FlowLayout : public QLayout {
public:
    struct Gaps {
        int right = 0;
        int above = 0;
        int below = 0;
        int betweenLines = 0;
    };

    explicit FlowLayout(Gaps gaps, QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem* itemAt(int index) const override { return _items.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return _place(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override;

private:
    int _place(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> _items;
    Gaps _gaps;
};
