#pragma once

#include "common/utils/runtime/lifetime.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QAbstractButton;
class QLabel;

// The screen of the route "/web". The desktop has no web view: the page hands its address to the
// system's browser (http and https addresses only; anything else is refused and logged) and shows
// the page's title over what became of it. No developer menu, no requests of its own.
//
// The route table points "/web" at `fromRoute`, which reads the route's "url" and "title"
// arguments (the arguments map; a query does not name them):
//
//     {QStringLiteral("/web"), &WebViewMain::fromRoute}
class WebViewMain : public QWidget {
    Q_OBJECT
public:
    enum class Status { opening, opened, refused, failed };

    // `title` empty: the application's title ("APP_TITLE").
    WebViewMain(QString url, QString title, QWidget* parent = nullptr);

    // The page for the current route's "url" and "title".
    static QWidget* fromRoute(QWidget* parent = nullptr);

    const QString& url() const { return _url; }
    const QString& title() const { return _title; }
    Status status() const { return _status; }
    QLabel* statusLabel() const { return _statusLabel; }
    QAbstractButton* openButton() const { return _openButton; }

    // Whether the page hands `url` on: an http or https address with a host.
    static bool isWebAddress(const QString& url);

    // Hands the address to the system's browser (again); gives whether it opened.
    QCoro::Task<bool> openInBrowser();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _setStatus(Status status);

    QString _url;
    QString _title;
    Status _status = Status::opening;
    QLabel* _statusLabel = nullptr;
    QLabel* _icon = nullptr;
    QAbstractButton* _openButton = nullptr;
    bool _shown = false;
    Lifetime _life;
};
