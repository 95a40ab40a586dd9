/*
 * Provides the layout pieces that ledger pages and pickers share: a page frame with bar and
 * scrolling column, a text button, a column split by a divider, and the emptying of a box. The
 * boxes from `favouritesAndList` can be refilled at any time by calling `clear` and adding new
 * widgets, as the currency list does.
 */
#include "app/page/ledger/pickers/ledger_page_frame.h"

#include "app/core/theme/app_theme_extension.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/widget_disposal.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

LedgerPageFrame::Parts LedgerPageFrame::build(QWidget* page, const QString& title, const QColor& background,
                                              QList<QWidget*> actions, QWidget* leading) {
    Parts parts;
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, background);
    page->setPalette(palette);
    parts.root = new QVBoxLayout(page);
    parts.root->setContentsMargins(0, 0, 0, 0);
    parts.root->setSpacing(0);
    AppBarNormal::Options bar;
    bar.actions = std::move(actions);
    bar.leading = leading;
    // Only a page in the theme's white passes its colour on; for any other background the bar gets
    // none and keeps its default.
    bar.backgroundColor = background == getAppThemeExt(page).white ? std::optional<QColor>(background) : std::nullopt;
    parts.root->addWidget(new AppBarNormal(title, bar, page));

    parts.scroll = new QScrollArea(page);
    parts.scroll->setWidgetResizable(true);
    parts.scroll->setFrameShape(QFrame::NoFrame);
    parts.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(parts.scroll);
    content->setAutoFillBackground(true);
    content->setPalette(palette);
    parts.column = new QVBoxLayout(content);
    parts.column->setContentsMargins(0, 0, 0, 0);
    parts.column->setSpacing(0);
    parts.scroll->setWidget(content);
    parts.root->addWidget(parts.scroll, 1);
    return parts;
}

QPushButton* LedgerPageFrame::textAction(const QString& text, const QString& objectName, std::function<void()> onClick,
                                         QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    getAppThemeExt(parent).f_15_green().applyTo(button);
    // `parent` is the connection's context, so it must not be null, and the handler is no longer
    // called once `parent` is destroyed.
    QObject::connect(button, &QPushButton::clicked, parent, std::move(onClick));
    return button;
}

std::pair<QVBoxLayout*, QVBoxLayout*> LedgerPageFrame::favouritesAndList(QVBoxLayout* column, const QColor& divider) {
    auto* favourites = new QVBoxLayout;
    favourites->setSpacing(0);
    column->addLayout(favourites);
    auto* line = new KitPanel(std::nullopt, 0);
    line->setFillColor(divider);
    line->setFixedHeight(6);
    column->addWidget(line);
    auto* list = new QVBoxLayout;
    list->setSpacing(0);
    column->addLayout(list);
    // The stretch takes the spare height, so a short list stays at the top. Widgets added to the
    // column later would land below it.
    column->addStretch(1);
    return {favourites, list};
}

void LedgerPageFrame::clear(QVBoxLayout* box) {
    // Taking an item moves the rest up, so index 0 is right until the box is empty. Deleting a
    // layout item does not delete its widget, which is why the widget is disposed of separately.
    while (QLayoutItem* item = box->takeAt(0)) {
        disposeLater(item->widget());
        delete item;
    }
}
