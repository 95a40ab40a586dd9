#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// Text files among the application's assets.
class TextAssetsUtil {
public:
    // The file's text (UTF-8); the empty text, and an error in the log, when it cannot be read.
    static QCoro::Task<QString> read(QString path);
};
