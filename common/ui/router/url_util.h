#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>

// How the system's address launcher should open an address. The desktop always hands the address
// to the system's handler; the mode only matters on mobile systems.
enum class LaunchMode { platformDefault, inAppWebView, externalApplication, externalNonBrowserApplication };

// The system's address launcher: the one registered in the ServiceRegistry (tests register a fake),
// else the default, which opens through QDesktopServices.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual bool canLaunch(const QUrl& url) = 0;
    virtual bool launch(const QUrl& url, LaunchMode mode, const QString& title) = 0;
};

class UrlUtil {
public:
    // Opens `url` with the system's handler; true when the system opened it. Only http, https,
    // mailto and tel addresses (and schemes added with `allowScheme`) are handed over; any other
    // address, or one the system cannot open, shows the error toast and gives false. An empty
    // address gives false without a toast.
    static QCoro::Task<bool> launch(const QString& url, LaunchMode mode = LaunchMode::platformDefault,
                                    const QString& title = {});

    // Lets `scheme` through as well (the map applications' schemes).
    static void allowScheme(const QString& scheme);
    static QStringList allowedSchemes();

    // The registered launcher, else the desktop's.
    static std::shared_ptr<UrlLauncher> launcher();
};
