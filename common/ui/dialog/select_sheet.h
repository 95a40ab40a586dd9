#pragma once

#include "common/ui/dialog/dialog_presenter.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class RowKeys;

// The content of a list chooser: a header 50 pixels high with the title centred in f_b_17_black80
// and the close cross at its left, then one row per item, each exactly 50 pixels high with a
// one-pixel c_grayDE line under every row but the last, then a bottom margin; all on c_white with 12
// pixels of room left and right. A tapped row becomes the selected index and closes the sheet with
// `submit`; the cross closes it with `cancel` and the index selected when it opened. By the keys the
// sheet opens on the selected row (else the first), and Up, Down, Home and End move among the rows.
class SelectSheet : public QWidget {
    Q_OBJECT
public:
    SelectSheet(const DialogContext& context, QString title, int count, std::shared_ptr<std::optional<int>> selected,
                const SelectRowBuilder& rowBuilder, QWidget* parent = nullptr);

    static constexpr int kHeaderHeight = 50;
    static constexpr int kRowHeight = 50;

    QWidget* closeButton() const { return _close; }
    QWidget* row(int index) const { return index >= 0 && index < _rows.size() ? _rows.at(index) : nullptr; }
    const QString& title() const { return _title; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString _title;
    QWidget* _close = nullptr;
    QList<QWidget*> _rows;
    QPointer<QWidget> _selectedRow;
    RowKeys* _rowKeys = nullptr;
    int _bottomMargin;
};

// A row of the icon-and-text chooser, left to right: the icon column (38 wide with 10 after it, a
// 28 x 28 icon) when the chooser has icons, the text at 17 pixels, and a 14 x 14 box holding the
// check mark tinted c_yellow on the chosen row. All in the row's colour.
class IconTextRow : public QWidget {
    Q_OBJECT
public:
    IconTextRow(QString text, bool iconColumn, std::optional<SelectIcon> icon, bool selected, QColor color,
                QWidget* parent = nullptr);

    bool isSelected() const { return _selected; }
    QColor color() const { return _color; }
    bool hasIconColumn() const { return _iconColumn; }
    bool hasIcon() const { return _icon.has_value(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
    bool _iconColumn;
    std::optional<SelectIcon> _icon;
    bool _selected;
    QColor _color;
};
