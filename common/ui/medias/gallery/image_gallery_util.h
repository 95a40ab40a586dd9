#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

class ImageGalleryUtil {
public:
    // One picture (a web address or a path) without the header.
    static QCoro::Task<void> showGallery(QString urlOrPath);
};
