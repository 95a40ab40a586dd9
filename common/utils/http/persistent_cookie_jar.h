#pragma once

#include <QNetworkCookieJar>
#include <QString>

// The client's cookie store, kept in a file so that the server's cookies survive a restart. The file
// and its folder are readable by their owner only.
class PersistentCookieJar : public QNetworkCookieJar {
    Q_OBJECT
public:
    // Loads the cookies saved in `folder` (created when missing).
    explicit PersistentCookieJar(const QString& folder, QObject* parent = nullptr);

    // The per-user folder of the store: the application's local data folder followed by "/.cookies/".
    static QString defaultFolder();

    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override;
    bool insertCookie(const QNetworkCookie& cookie) override;
    bool updateCookie(const QNetworkCookie& cookie) override;
    bool deleteCookie(const QNetworkCookie& cookie) override;

    QString filePath() const;

private:
    void _load();
    void _save() const;
    // Saves after a change; gives `changed`.
    bool _savedIf(bool changed) const;

    QString _folder;
};
