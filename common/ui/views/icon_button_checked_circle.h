#pragma once

#include "common/utils/runtime/rx.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>

// An icon button (icon 18, inner margin 8, no focus, hover or press colours) whose icon follows the
// value: a filled check circle in the selected colour while true, an empty circle outline in the
// unselected colour while false.
class IconButtonCheckedCircle : public QAbstractButton {
    Q_OBJECT
public:
    IconButtonCheckedCircle(QColor selectedColor, Rx<bool>& value, std::function<void()> onPressed,
                            QColor unselectedColor, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {34, 34}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _selectedColor;
    Rx<bool>& _value;
    QColor _unselectedColor;
};
