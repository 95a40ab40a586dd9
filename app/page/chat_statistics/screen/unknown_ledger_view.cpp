/*
 * Lays out a page that has no ledger data: the app bar on top, the empty view stretched over the
 * rest.
 */
#include "app/page/chat_statistics/screen/unknown_ledger_view.h"

#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/empty_view.h"

#include <QVBoxLayout>

void fillUnknownLedgerView(QWidget* page, const QString& title) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AppBarNormal(title, page));
    column->addWidget(EmptyView::empty(), 1);
}
