#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// Downloads pictures from web addresses through a disk cache in the application's cache folder, so
// a picture shown or uploaded twice is fetched once.
class NetworkImageLoader {
public:
    // The body of a successful answer; none for a failure (logged) or an address that is not http(s).
    static QCoro::Task<std::optional<QByteArray>> load(QString url);
};
