/*
 * Keeps a QNetworkCookieJar in step with a JSON file: an array of strings, each a cookie in its
 * full Set-Cookie form. The constructor loads the file; the overridden mutators let the base class
 * make the change and pass its result to `_savedIf`, which has the whole file rewritten after a
 * change. Expired cookies are dropped both on loading and on saving, while session cookies are
 * kept and so outlast a restart. File errors are logged, and the jar goes on with what it has in
 * memory.
 */
#include "common/utils/http/persistent_cookie_jar.h"

#include "common/utils/logger/log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkCookie>
#include <QSaveFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

namespace {

constexpr auto ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// The execute bit is what lets the owner enter the folder.
constexpr auto ownerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr qint64 maxStoreBytes = 4 * 1024 * 1024;

// A session cookie has no expiration date, so it is ruled out before the dates are compared. A
// cookie that expires exactly at `now` counts as expired.
bool isExpired(const QNetworkCookie& cookie, const QDateTime& now) {
    return !cookie.isSessionCookie() && cookie.expirationDate().toUTC() <= now;
}

}  // namespace

PersistentCookieJar::PersistentCookieJar(const QString& folder, QObject* parent)
    : QNetworkCookieJar(parent), _folder(folder) {
    _load();
}

QString PersistentCookieJar::defaultFolder() {
    // Departure: in the application's own data folder, not the documents folder: there the session's cookies would
    // lie among the user's files and go wherever those are synced or shared.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/.cookies/");
}

QString PersistentCookieJar::filePath() const {
    return QDir(_folder).filePath(QStringLiteral("cookies.json"));
}

// The base class works through the virtual `insertCookie` and `deleteCookie`, so changes are saved
// there as well. This matters when a server removes a cookie by sending it expired: the removal is
// saved by `deleteCookie`, although the insertion gives false.
bool PersistentCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) {
    return _savedIf(QNetworkCookieJar::setCookiesFromUrl(cookies, url));
}

bool PersistentCookieJar::insertCookie(const QNetworkCookie& cookie) {
    return _savedIf(QNetworkCookieJar::insertCookie(cookie));
}

bool PersistentCookieJar::updateCookie(const QNetworkCookie& cookie) {
    return _savedIf(QNetworkCookieJar::updateCookie(cookie));
}

bool PersistentCookieJar::deleteCookie(const QNetworkCookie& cookie) {
    return _savedIf(QNetworkCookieJar::deleteCookie(cookie));
}

bool PersistentCookieJar::_savedIf(bool changed) const {
    if (changed) {
        _save();
    }
    return changed;
}

void PersistentCookieJar::_load() {
    QFile file(filePath());
    if (!file.exists()) {
        return;
    }
    // The size is tested before anything is read, so a file over 4 MiB never gets into memory. The
    // jar then starts empty, and the next save replaces the file.
    if (file.size() > maxStoreBytes || !file.open(QIODevice::ReadOnly)) {
        Log::e(QStringLiteral("cookie store unreadable: ") + filePath());
        return;
    }
    // With exceptions off, bad JSON gives a discarded value, which is not an array, so the check
    // below catches it too.
    const auto stored = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!stored.is_array()) {
        Log::e(QStringLiteral("cookie store damaged, starting empty: ") + filePath());
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QNetworkCookie> cookies;
    for (const auto& line : stored) {
        if (!line.is_string()) {
            continue;
        }
        for (const QNetworkCookie& cookie : QNetworkCookie::parseCookies(QByteArray::fromStdString(line.get<std::string>()))) {
            if (!isExpired(cookie, now)) {
                cookies.append(cookie);
            }
        }
    }
    // Fills the base class's list directly, past the overridden mutators, so loading does not
    // write the file again.
    setAllCookies(cookies);
}

void PersistentCookieJar::_save() const {
    if (!QDir().mkpath(_folder)) {
        Log::e(QStringLiteral("cannot create the cookie folder ") + _folder);
        return;
    }
    QFile::setPermissions(_folder, ownerOnlyFolder);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    nlohmann::json lines = nlohmann::json::array();
    for (const QNetworkCookie& cookie : allCookies()) {
        if (!isExpired(cookie, now)) {
            lines.push_back(cookie.toRawForm(QNetworkCookie::Full).toStdString());
        }
    }
    // Writes go to a temporary file that `commit` renames over the store, so a failed save leaves
    // the former file whole. A failed `write` also makes `commit` return false, so testing that
    // result covers both.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly)) {
        Log::e(QStringLiteral("cannot write the cookie store ") + filePath());
        return;
    }
    // Owner-only before the first byte goes in; the rename keeps these permissions.
    file.setPermissions(ownerOnlyFile);
    file.write(QByteArray::fromStdString(lines.dump()));
    if (!file.commit()) {
        Log::e(QStringLiteral("cannot write the cookie store ") + filePath());
    }
}
