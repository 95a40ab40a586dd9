#pragma once

#include "common/utils/config/package_info_util.h"
#include "common/utils/media/local_file_access.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/common/utils/media/fake_file_dialogs.h"
#include "tests/support/recording_toast.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// A scratch folder with the export folder in it, scripted dialogs, recorded toasts and a clean
// file-access state per test.
class MediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        LocalFileAccess::reset();
    }
    void TearDown() override { LocalFileAccess::reset(); }

    // Points the assets folder at `folder` for the rest of the test.
    void useAssetsRoot(const QString& folder) {
        assets.reset();
        assets.emplace(std::make_shared<AssetsRoot>(AssetsRoot{folder}));
    }

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A picture of the size in the format ("jpeg", "png", "bmp"): blocks of many colours, so it
    // compresses like a photo rather than like a flat fill.
    static QByteArray picture(int width, int height, const char* format, int quality = 60) {
        QImage tile(16, 16, QImage::Format_RGB32);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                tile.setPixel(x, y, qRgb(x * 16, y * 16, (x * y) % 256));
            }
        }
        const QImage image = tile.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setQuality(quality);
        writer.write(image);
        return out;
    }

    // The smallest GIF: one transparent pixel (Qt reads GIF but cannot write it).
    static QByteArray gif1x1() {
        static const unsigned char bytes[] = {
            'G', 'I', 'F', '8', '9', 'a', 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xff, 0xff,
            0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
            0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
        return QByteArray(reinterpret_cast<const char*>(bytes), sizeof(bytes));
    }

    static bool isJpeg(const QByteArray& bytes) { return bytes.startsWith("\xff\xd8\xff"); }

    QTemporaryDir dir;
    ScopedService<LocalFileAccess::ExportFolder> exportFolder{
        std::make_shared<LocalFileAccess::ExportFolder>(LocalFileAccess::ExportFolder{dir.filePath(QStringLiteral("export"))})};
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    ScopedService<FileDialogs> dialogsScope{dialogs};
    ScopedRecordingToast toasts;
    std::optional<ScopedService<AssetsRoot>> assets;
};
