#pragma once

#include "common/ui/wheel_picker/wheel_picker.h"
#include "common/utils/theme/color_palette_base.h"
#include "common/utils/theme/text_styles.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

// The kit's inline wheel picker: no header, rows 40 pixels high, the given colours and text styles.
// On a desktop a mouse drag moves a wheel by whole rows, one row for every 20 pixels dragged (twice
// the row height's pace), starting from the row selected when the drag began; touch drags, flings and
// the mouse wheel are the wheel's own.
//
// The object lives with the view it makes: it is a child of the picker.
class WrappedPicker : public QObject {
    Q_OBJECT
public:
    // (column, selections) after a choice of the user.
    using SelectionCallback = std::function<void(int column, const QList<int>& selecteds)>;

    WrappedPicker(std::shared_ptr<WheelPickerAdapter> adapter, PaletteColor backgroundColor,
                  PaletteColor containerColor, PaletteColor headerColor, double height, bool looping,
                  SelectionCallback onSelect, TextStyleName selectedTextStyle = TextStyleName::f_b_20_black80,
                  TextStyleName textStyle = TextStyleName::f_15_black80);

    // The view to place: the picker, with the mouse-drag rule on a desktop.
    WheelPicker* makePicker();
    WheelPicker* picker() const { return _picker; }
    WheelPickerAdapter* adapter() const { return _adapter.get(); }
    int columnCount() const;

    // Rows a drag moves by from `startY` to `y`: one for every 20 pixels, rounded down, upward
    // drags towards later rows.
    static int dragSteps(double startY, double y);

    // The drag rule, as mouse events drive it. `x` and `y` are in the picker's coordinates.
    void dragStart(double x, double y);
    void dragUpdate(double y);

    // State of the current drag (tests, logs).
    int hitColumn() const { return _hitColumn; }
    int startIndex() const { return _startIndex; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<WheelPickerAdapter> _adapter;
    WheelPicker* _picker = nullptr;
    double _dragStartY = 0;
    int _hitColumn = -1;
    int _startIndex = -1;
    bool _mouseDown = false;
    std::optional<double> _measuredWidth;
};
