#pragma once

// Shared pieces of the media views' tests: waiting for asynchronous loads, a folder of assets,
// picture files, and where grabs go.

#include "common/utils/config/package_info_util.h"
#include "common/utils/media/local_file_access.h"
#include "common/utils/runtime/service_registry.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <functional>

namespace mediatest {

// Spins the event loop until `done` holds or `timeoutMs` of real time pass; gives `done()`.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

inline QString outputFolder() {
    QString folder = QString::fromLocal8Bit(qgetenv("QB_TEST_OUTPUT"));
    if (folder.isEmpty()) {
        folder = QDir::temp().filePath(QStringLiteral("quillbook-test-output"));
    }
    QDir().mkpath(folder);
    return folder;
}

inline QImage solidImage(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

inline QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A folder registered as the bundle's assets for the scope; files are written under "assets/".
class AssetsScope {
public:
    AssetsScope() : _root(ScopedService<AssetsRoot>::make(AssetsRoot{_dir.path()})) {}

    QString path(const QString& assetPath) const { return QDir(_dir.path()).filePath(assetPath); }
    bool write(const QString& assetPath, const QByteArray& bytes) const { return writeFile(path(assetPath), bytes); }

private:
    QTemporaryDir _dir;
    ScopedService<AssetsRoot> _root;
};

// A small Lottie animation: a square of `rgb` (0..1 each) on a 100 x 100 stage, 30 frames at 30 fps.
inline QByteArray squareAnimationJson(double r = 1, double g = 0, double b = 0, int side = 60) {
    return QStringLiteral(
               R"({"v":"5.5.2","fr":30,"ip":0,"op":30,"w":100,"h":100,"assets":[],"layers":[{"ddd":0,"ty":4,"ind":1,)"
               R"("ip":0,"op":30,"st":0,"sr":1,"ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"p":{"a":0,"k":[50,50,0]},)"
               R"("a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]}},"shapes":[{"ty":"gr","it":[)"
               R"({"ty":"rc","d":1,"p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[%4,%4]},"r":{"a":0,"k":0}},)"
               R"({"ty":"fl","c":{"a":0,"k":[%1,%2,%3,1]},"o":{"a":0,"k":100},"r":1},)"
               R"({"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100}}]}]}]})")
        .arg(r)
        .arg(g)
        .arg(b)
        .arg(side)
        .toUtf8();
}

}  // namespace mediatest
