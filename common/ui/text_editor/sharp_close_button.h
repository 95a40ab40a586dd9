#pragma once

#include "common/utils/theme/color_palette_base.h"

#include <QAbstractButton>

#include <functional>

// The close picture at `size` x `size`, tinted with a palette colour, with 5 pixels of room on every
// side and an ink press feedback.
class SharpCloseButton : public QAbstractButton {
    Q_OBJECT
public:
    SharpCloseButton(PaletteColor color, std::function<void()> onTap, int size, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {_size + 10, _size + 10}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaletteColor _color;
    int _size;
};
