/*
 * Builds the shared pieces of the category pages: styled labels, the row of kind chips with its
 * add button, the page frame, and the fetch of the category tree. Colours come from the theme
 * looked up through the host or page, and the widgets end up owned by it. A charge kind travels in
 * a route as text, written by one function and read back by another. No state is kept here between
 * calls.
 */
#include "app/page/category_settings/category_page_parts.h"

#include "app/core/controller/charge_category_info.h"
#include "app/core/controller/family_controller.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/page/widgets/asset_icon.h"
#include "app/page/widgets/charge_kind_colors.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/router/route_params.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/elided_label.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/views/widget_disposal.h"
#include "common/utils/runtime/service_registry.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QLabel>

namespace {

// Returning the pointer type it was given lets one body serve both label functions: the elided one
// still gets an ElidedLabel back, not a plain QLabel.
template <class Label>
Label* styledCategoryLabel(Label* label, const TextStyle& style) {
    label->setFont(style.font());
    // Works on a copy of the label's palette and replaces one role, the one a QLabel draws its
    // text with, so the other colours stay as they were.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, style.color);
    label->setPalette(pal);
    return label;
}

}  // namespace

QLabel* categoryLabel(const QString& text, const TextStyle& style, QWidget* parent) {
    return styledCategoryLabel(new QLabel(text, parent), style);
}

ElidedLabel* elidedCategoryLabel(const QString& text, const TextStyle& style, QWidget* parent) {
    return styledCategoryLabel(new ElidedLabel(text, 1, parent), style);
}

QString chargeKindRouteName(ChargeKind kind) {
    return kind == ChargeKind::income ? QStringLiteral("income") : QStringLiteral("expense");
}

ChargeKind routeChargeKind() {
    return routeEnumParam<ChargeKind>(QStringLiteral("type"), {ChargeKind::expense, ChargeKind::income})
        .value_or(ChargeKind::expense);
}

void fillKindTabsRow(QWidget* host, ChargeKind current, const std::function<void(ChargeKind)>& onKind,
                     const QString& addText, const QString& addName, const std::function<void()>& onAdd) {
    const AppThemeExtension& ext = getAppThemeExt(host);
    // Qt refuses a second layout on a widget that has one, so the old one goes first. Deleting it
    // leaves its widgets as children of the host, where the loop below finds them.
    delete host->layout();
    // A tab's tap rebuilds the row while the tab is still in its own handler.
    for (QWidget* old : host->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        disposeLater(old);
    }
    auto* tabs = new QHBoxLayout(host);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(0);
    for (const ChargeItem& tab : ChargeItem::categoryTabs()) {
        const ChargeKind kind = tab.chargeKind;
        // The callback is captured by value because `onKind` is only a reference, and the caller's
        // function may be gone when the chip is tapped.
        QWidget* chip = buildChargeKindItem(kind, kind == current, [onKind, kind] { onKind(kind); },
                                            kind == ChargeKind::expense ? 12 : 0);
        chip->setParent(host);
        tabs->addWidget(chip);
    }
    tabs->addStretch(1);
    auto* addRow = new QWidget(host);
    auto* addLine = new QHBoxLayout(addRow);
    addLine->setContentsMargins(8, 6, 0, 6);
    addLine->setSpacing(4);
    addLine->addWidget(tintedAssetIcon(QStringLiteral("assets/images/add1.png"), 16, ext.green, addRow));
    addLine->addWidget(categoryLabel(addText, ext.f_15_green(), addRow));
    auto* add = new TapArea(addRow, {onAdd, {}, true, 6}, host);
    add->setObjectName(addName);
    add->setCursor(Qt::PointingHandCursor);
    tabs->addWidget(add);
    // Built while the page may be showing: shown now, not at the layout's next turn.
    for (QWidget* child : host->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        child->show();
    }
}

QVBoxLayout* buildCategoryPageFrame(QWidget* page, const QString& title, const QList<QWidget*>& actions) {
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, getAppThemeExt(page).grayF6);
    page->setPalette(pal);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    AppBarNormal::Options bar;
    bar.actions = actions;
    column->addWidget(new AppBarNormal(title, bar, page));
    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Made without a parent because setWidget below gives it to the scroll area, which then owns
    // it. Its layout is set before that call, as QScrollArea requires for the content to show.
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(16, 12, 16, 16);
    inner->setSpacing(12);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    return inner;
}

QCoro::Task<std::optional<ChargeResponseCategoryList>> getLergerTypeList(FamilyController* families, qint64 familyId,
                                                                        bool forced, int timeOutMinutes) {
    if (families == nullptr) {
        co_return std::nullopt;
    }
    const FamilyResult<std::optional<ChargeResponseCategoryList>> loaded =
        co_await families->getFamilyCategories(familyId, nullptr, forced, timeOutMinutes);
    if (ErrorReport::show(loaded)) {
        // Uses the controller again after the wait, so `families` has to outlive the whole task,
        // not only the call that started it.
        co_return families->cachedCategories(familyId);
    }
    // A successful fetch can still hold no tree, so callers have to test the result even when no
    // error was shown.
    co_return *loaded;
}
