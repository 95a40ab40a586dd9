/*
 * Resolves an asset path to a file and reads it whole, without suspending; an unresolved path and
 * a failed open are logged with different messages, and both give a null QString.
 */
#include "common/utils/media/text_assets_util.h"

#include "common/utils/logger/log.h"
#include "common/utils/media/asset_util.h"

#include <QFile>

QCoro::Task<QString> TextAssetsUtil::read(QString path) {
    const QString file = assetFilePath(path);
    if (file.isEmpty()) {
        Log::e(QStringLiteral("TextAssetsUtil.read: not an asset path: ") + path);
        co_return QString();
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        Log::e(QStringLiteral("TextAssetsUtil.read ") + path + QStringLiteral(": ") + f.errorString());
        co_return QString();
    }
    co_return QString::fromUtf8(f.readAll());
}
