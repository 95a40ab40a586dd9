/*
 * Keeps just the path and opens the file afresh on each readAll, so two reads can differ if the
 * file changes in between.
 */
#include "common/utils/media/picked_file.h"

#include "common/utils/logger/log.h"

#include <QFile>
#include <QFileInfo>

PickedFile::PickedFile(QString path) : _path(std::move(path)) {}

QString PickedFile::name() const {
    return QFileInfo(_path).fileName();
}

QByteArray PickedFile::readAll() const {
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly)) {
        Log::e(QStringLiteral("PickedFile: cannot read the picked file: ") + file.errorString());
        return {};
    }
    return file.readAll();
}
