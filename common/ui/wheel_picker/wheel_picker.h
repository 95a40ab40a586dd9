#pragma once

#include "common/ui/wheel_picker/wheel_picker_adapter.h"
#include "common/utils/theme/color_palette_base.h"
#include "common/utils/theme/text_styles.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class Clock;
class ClockTimer;

// A picker of one or more scrolling wheels side by side, fed by an adapter. Columns share the width
// by the adapter's weights; each shows its rows 40 pixels apart with the selected row on a band in
// the middle, in the selected style, the others smaller and fading towards the edges.
//
// A wheel moves by the mouse wheel (one row per notch, or by the pixels of a touchpad) and by
// dragging it, with a fling that runs on after a quick release; it always comes to rest on a row.
// The selection changes when the target row is known (the notch, the release), the motion follows;
// motion runs on the application's Clock, so a test's fake clock drives it.
//
// By the keyboard the picker is one Tab stop: Left and Right choose the wheel the keys turn (the ring
// shows round its band), Up and Down turn it a row, Page Up and Page Down five rows, Home and End to
// its first and last row.
class WheelPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 40;

    explicit WheelPicker(std::shared_ptr<WheelPickerAdapter> adapter, QWidget* parent = nullptr);
    ~WheelPicker() override;

    WheelPickerAdapter* adapter() const { return _adapter.get(); }

    // Rows repeat without end in every column.
    void setLooping(bool looping);
    bool looping() const { return _looping; }
    void setTextStyles(TextStyleName selectedStyle, TextStyleName itemStyle);
    void setBackgroundColor(PaletteColor colour);

    int columnCount() const { return int(_columns.size()); }
    // Rows of a column as last read from the adapter.
    int length(int column) const;
    const QList<int>& selecteds() const { return _selecteds; }
    // The selected row of a column; 0 for a column the picker does not have.
    int selected(int column) const;
    // Stores selections as they are (adapters use these); the wheels move to them at the next refresh.
    void setSelecteds(const QList<int>& selecteds);
    void setSelected(int column, int index);

    // A choice of the user (scrolling, dragging, the drag rule of WrappedPicker): stores it, tells
    // the adapter and reports it. Nothing happens for an index outside the column or equal to the
    // current selection.
    void select(int column, int index);

    // Reads the columns from the adapter again and moves the wheels to the selections.
    void refresh();

    // The wheel the keys turn.
    int keyColumn() const { return _keyColumn; }
    void setKeyColumn(int column);

    // The column under `x` in a picker `width` wide whose columns have `weights`: the first column
    // whose right edge (width x cumulative weight / total) is at or right of x; -1 when none is.
    static int columnAt(double x, double width, const QList<double>& weights);
    QList<double> columnWeights() const;
    QRectF columnRect(int column) const;

    // Where a wheel is drawn, in rows from its first (fractional while it moves; for a looping
    // wheel not reduced to the column's length).
    double position(int column) const;
    // No wheel is moving.
    bool isSettled() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user chose `index` in `column`; `selecteds` are all the selections after the choice.
    void selectionChanged(int column, const QList<int>& selecteds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Column {
        int length = 0;
        double position = 0;  // rows; drawn
        double target = 0;    // rows; where the motion ends
        // The motion under way: from `from` at `startMs`, easing out over `durationMs`.
        double from = 0;
        qint64 startMs = 0;
        qint64 durationMs = 0;
    };
    struct Sample {
        qint64 ms;
        double y;
    };

    void _readColumns();
    // The nearest position showing `index` (a looping wheel takes the shorter way round).
    double _targetFor(int column, int index) const;
    int _indexAt(int column, double position) const;
    double _limited(int column, double position) const;
    void _moveTo(int column, double target, qint64 durationMs);
    void _startMotion();
    void _tick();
    void _drawColumn(QPainter& painter, int column) const;
    // Turns a wheel by `rows` (by the keys), as a notch of the mouse wheel does.
    void _turn(int column, int rows);
    // The ring follows the band of the wheel the keys turn.
    void _placeRing();

    std::shared_ptr<WheelPickerAdapter> _adapter;
    std::vector<Column> _columns;
    QList<int> _selecteds;
    int _keyColumn = 0;
    bool _looping = false;
    TextStyleName _selectedStyle = TextStyleName::f_b_20_black80;
    TextStyleName _itemStyle = TextStyleName::f_15_black80;
    PaletteColor _background = PaletteColor::c_white;

    QPointer<ClockTimer> _timer;
    const Clock* _timerClock = nullptr;

    // The drag of a wheel by the pointer.
    int _dragColumn = -1;
    bool _dragging = false;
    QPointF _pressPos;
    double _pressPosition = 0;
    std::vector<Sample> _samples;

    // Wheel steps not yet turned into rows.
    int _wheelAngle = 0;
    double _wheelPixels = 0;
};
