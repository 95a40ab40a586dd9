/*
 * Recognises zip data and pulls one animation's JSON out of it, entirely in memory.
 * animationJson() makes a first pass over the entries' headers, adding up declared sizes and
 * noting candidate names, and only then unpacks the one it picked. Each failure ends the call with
 * a reason in error and no value.
 */
#include "common/ui/medias/animation/lottie_archive.h"

#include <QBuffer>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

namespace {

void archiveFailure(QString* error, const QString& reason) {
    if (error != nullptr) {
        *error = reason;
    }
}

}  // namespace

bool LottieArchive::isZip(const QByteArray& bytes) {
    // The first signature opens a local file header, the second the end record, which is all an
    // archive without entries has.
    return bytes.startsWith(QByteArrayLiteral("PK\x03\x04")) || bytes.startsWith(QByteArrayLiteral("PK\x05\x06"));
}

std::optional<QByteArray> LottieArchive::animationJson(const QByteArray& archive, QString* error) {
    // QBuffer takes a pointer to a non-const array, hence the copy; it is declared first so it
    // outlives both buffer and zip.
    QByteArray data = archive;
    QBuffer buffer(&data);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip)) {
        archiveFailure(error, QStringLiteral("not a zip archive"));
        return std::nullopt;
    }
    const int count = zip.getEntriesCount();
    if (count < 0 || count > maxEntries) {
        archiveFailure(error, QStringLiteral("too many entries: %1").arg(count));
        return std::nullopt;
    }
    // Every declared size counts, so an archive cannot hide a large entry behind the one we read.
    qint64 declared = 0;
    QString chosen;
    QString fallback;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            archiveFailure(error, QStringLiteral("unreadable entry"));
            return std::nullopt;
        }
        declared += static_cast<qint64>(info.uncompressedSize);
        if (declared > maxUnpackedBytes) {
            archiveFailure(error, QStringLiteral("unpacked size over the cap"));
            return std::nullopt;
        }
        const QString name = info.name;
        if (!name.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive) || name.endsWith(u'/')) {
            continue;
        }
        // Archive order decides between equals: with a.json, animations/b.json and
        // animations/c.json, chosen is b and fallback is a.
        if (chosen.isEmpty() && name.startsWith(QStringLiteral("animations/"))) {
            chosen = name;
        } else if (fallback.isEmpty() && name.compare(QStringLiteral("manifest.json"), Qt::CaseInsensitive) != 0) {
            fallback = name;
        }
    }
    const QString name = chosen.isEmpty() ? fallback : chosen;
    // The scan left the archive past its last entry, so the pick has to be selected again by name.
    if (name.isEmpty() || !zip.setCurrentFile(name)) {
        archiveFailure(error, QStringLiteral("no animation in the archive"));
        return std::nullopt;
    }
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly)) {
        archiveFailure(error, QStringLiteral("entry cannot be opened"));
        return std::nullopt;
    }
    // The declared size may lie: reading stops at the cap whatever the entry claims.
    QByteArray json = entry.read(maxUnpackedBytes + 1);
    entry.close();
    if (json.size() > maxUnpackedBytes) {
        archiveFailure(error, QStringLiteral("unpacked size over the cap"));
        return std::nullopt;
    }
    // Asked after close(), since the checksum of a fully read entry is compared when it closes.
    if (entry.getZipError() != UNZ_OK) {
        archiveFailure(error, QStringLiteral("broken entry"));
        return std::nullopt;
    }
    return json;
}
