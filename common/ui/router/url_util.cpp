/*
 * Passes an address to a launcher once its scheme is on a process-wide list and the launcher says
 * it can open it; otherwise an error toast names the address. The launcher is looked up for each
 * call, so one registered later takes effect at once.
 */
#include "common/ui/router/url_util.h"

#include "common/utils/locale/kit_texts.h"
#include "common/utils/runtime/service_registry.h"
#include "common/ui/toast/toast_utils.h"

#include <QDesktopServices>

namespace {

class DesktopLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl& url) override { return url.isValid() && !url.scheme().isEmpty(); }
    bool launch(const QUrl& url, LaunchMode, const QString&) override { return QDesktopServices::openUrl(url); }
};

QStringList& schemes() {
    // One list for the whole process, built on first use. Entries stay in lower case, which the
    // lookup in `isAllowed` relies on.
    static QStringList list{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                            QStringLiteral("tel")};
    return list;
}

// Addresses from the server or from members' texts must not reach file:, script or custom handlers.
bool isAllowed(const QUrl& url) {
    if (!url.isValid() || !schemes().contains(url.scheme().toLower())) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    // Only web addresses need a host: "https:page" is refused, while mailto and tel addresses have
    // none by nature.
    if (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) {
        return !url.host().isEmpty();
    }
    return true;
}

}  // namespace

QCoro::Task<bool> UrlUtil::launch(const QString& url, LaunchMode mode, const QString& title) {
    if (url.isEmpty()) {
        co_return false;
    }
    // Strict parsing leaves an address with, say, a raw space invalid, so `isAllowed` turns it
    // down instead of opening a repaired guess.
    const QUrl uri(url, QUrl::StrictMode);
    const std::shared_ptr<UrlLauncher> launcher = UrlUtil::launcher();
    if (isAllowed(uri) && launcher != nullptr && launcher->canLaunch(uri)) {
        co_return launcher->launch(uri, mode, title);
    }
    ToastUtils::error(KitText::linkUnhandled.text() + url);
    co_return false;
}

void UrlUtil::allowScheme(const QString& scheme) {
    const QString lower = scheme.toLower();
    if (!lower.isEmpty() && !schemes().contains(lower)) {
        schemes().append(lower);
    }
}

QStringList UrlUtil::allowedSchemes() {
    return schemes();
}

std::shared_ptr<UrlLauncher> UrlUtil::launcher() {
    if (auto registered = ServiceRegistry::instance().findShared<UrlLauncher>()) {
        return registered;
    }
    static const std::shared_ptr<UrlLauncher> desktop = std::make_shared<DesktopLauncher>();
    return desktop;
}
