#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

// Saving what a part of a screen shows as a picture.
class WidgetImage {
public:
    // Renders the widget at `pixelRatio` and saves it as PNG, or JPEG (quality 95) for a ".jpg" or
    // ".jpeg" name (ImageUtil::saveRenderedImage), with a success toast. False when the widget is
    // gone or nothing was saved.
    static QCoro::Task<bool> save(QPointer<QWidget> boundary, QString fileName, double pixelRatio);
};
