/*
 * Sets up page widgets from outside: one function gives a page its background and hands back an
 * empty column, another fills a page with fixed content. Both install a layout on the page, so a
 * page takes one of them, once, and must have no layout before. The third ties a page to its
 * controller's failure signal.
 */
#include "app/page/chat_statistics/screen/statistics_page_frame.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_statistics/controller/charge_overview_controller.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/empty_view.h"

#include <QVBoxLayout>

QVBoxLayout* statisticsPageColumn(QWidget* page) {
    // A plain child widget does not paint its Window colour unless auto-fill is on, so the palette
    // set below would not show.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, getAppThemeExt(page).white);
    page->setPalette(palette);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

void fillUnknownLedgerView(QWidget* page, const QString& title) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AppBarNormal(title, page));
    column->addWidget(EmptyView::empty(), 1);
}

// The page is the connection's context object, so Qt drops the connection when the page is
// destroyed.
void tellFailedTotals(QWidget* page, ChargeOverviewController* controller) {
    // What the client tells of the failed call (the server's refusal, or that it was not reached),
    // then what it means here.
    QObject::connect(controller, &ChargeOverviewController::statisticsFailed, page,
                     [](const Failure<OverviewError>& failure) {
                         ErrorReport::show(failure);
                         ToastUtils::error(S::current()->networkError());
                     });
}
