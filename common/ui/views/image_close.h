#pragma once

#include <QWidget>

// The close cross of dialogs: the close picture at 18 x 18 in the palette's black-80 colour of the
// brightness in force, centred in a 20 x 20 box. Dialogs put it inside a tap area.
class ImageClose : public QWidget {
    Q_OBJECT
public:
    explicit ImageClose(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
