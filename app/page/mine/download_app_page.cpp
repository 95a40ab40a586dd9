/*
 * Turns the download addresses of the global settings into a column of buttons that open them
 * outside the application. The frame calls buildBody() at every rebuild, and that asks entries()
 * for fresh labels and addresses, so a change of language shows.
 */
#include "app/page/mine/download_app_page.h"

#include "app/generated/l10n.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/runtime/guarded_task.h"

#include <QVBoxLayout>

DownloadAppPage::DownloadAppPage(QWidget* parent) : MinePageFrame(QStringLiteral("downloadAppPage"), parent) {}

QString DownloadAppPage::title() const {
    return S::current()->downloadApp();
}

QList<DownloadAppPage::Entry> DownloadAppPage::entries() {
    const auto s = S::current();
    AppGlobalVarsBase* vars = AppGlobalVarsBase::instance();
    // Without the settings there are no addresses: the list is empty and the page shows its title
    // alone.
    if (vars == nullptr) {
        return {};
    }
    return {{s->downloadWindowApp(), vars->desktopDownloadUrl},
            {s->downloadAndroidAPP(), vars->androidDownloadUrl},
            {s->downloadIosApp(), vars->appStoreUrl}};
}

void DownloadAppPage::buildBody(QVBoxLayout* column) {
    _buttons.clear();
    // Added to the frame's side margins, not put in their place: a side of 12 becomes 42.
    column->setContentsMargins(column->contentsMargins() + QMargins(30, 30, 30, 0));
    column->setSpacing(20);
    for (const Entry& entry : entries()) {
        auto* button = new UserFormSubmitButton(_active, entry.label, [url = entry.url] {
            if (RouteMapBase* routes = RouteMapBase::instance()) {
                // The system's default mode: a package or a store page leaves the application.
                startGuarded(routes->gotoWebPage(url, LaunchMode::platformDefault), QStringLiteral("download"));
            }
        });
        _buttons.append(button);
        column->addWidget(button);
    }
    column->addStretch(1);
}
