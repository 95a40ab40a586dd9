/*
 * Shows the system's big categories that a ledger lacks as cards, lets the user tick one and sends
 * it to be added. The page draws itself at once, then load() fetches the ledger's names, then the
 * system's, and works out for each kind whether there is anything to add. A change of kind, choice
 * or theme goes through _rebuild(), which makes the cards anew from the fields, so the cards hold
 * no state that must be kept. save() sends the ticked id and goes back, while addCustom() puts the
 * custom editor in this page's place.
 */
#include "app/page/category_settings/add_system_category_page.h"

#include "app/core/controller/charge_category_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/widgets/app_bar_text_action.h"
#include "app/page/category_settings/category_access.h"
#include "app/page/category_settings/category_page_parts.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/router/route_params.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/elided_label.h"
#include "common/ui/views/empty_view.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>


// Only reads the route's parameters; the other constructor does all the building.
AddLedgerClassificationPage::AddLedgerClassificationPage(CategoryServices services, QWidget* parent)
    : AddLedgerClassificationPage(
          services,
          routeIntParam(QStringLiteral("familyId")),
          routeChargeKind(),
          parent) {}

AddLedgerClassificationPage::AddLedgerClassificationPage(CategoryServices services, qint64 familyId, ChargeKind kind,
                                                         QWidget* parent)
    : QWidget(parent), _services(services), _familyId(familyId), _kind(kind) {
    const auto texts = S::of(parent);
    setAutoFillBackground(true);
    QToolButton* save = buildAppBarTextAction(texts->sortSave(), QStringLiteral("categorySave"), this);
    connect(save, &QToolButton::clicked, this, [this] { startGuarded(this->save(), QStringLiteral("add system category")); });
    QVBoxLayout* inner = buildCategoryPageFrame(this, texts->categoryAddSystemTitle(), {save});
    auto* content = inner->parentWidget();
    _tabs = new QWidget(content);
    inner->addWidget(_tabs);
    _cards = new QVBoxLayout;
    _cards->setSpacing(10);
    inner->addLayout(_cards);
    inner->addStretch(1);

    AppTheme::listen(this, [this] { _rebuild(); });
    // Drawn before anything has been fetched. Both addable flags start as true, so as long as the
    // lists are empty the page shows its tabs with neither cards nor the empty view.
    _rebuild();
    // On a refusal checkCategoryAccess() itself arranges the way back, and nothing is fetched for
    // this page.
    if (checkCategoryAccess(_services.families, _familyId, this, true)) {
        startGuarded(load(), QStringLiteral("system categories"));
    }
}

// Counts each name over both lists: a name that occurs once and is not the ledger's can only be
// the system's. System "Food", "Travel" with ledger "Food" gives true because of "Travel". A name
// that stands twice in the system's list has a count of two and does not qualify by itself.
bool AddLedgerClassificationPage::hasAddable(const QStringList& systemNames, const QStringList& ledgerNames) {
    const QStringList joined = systemNames + ledgerNames;
    for (const QString& name : joined) {
        if (joined.count(name) == 1 && !ledgerNames.contains(name)) {
            return true;
        }
    }
    return false;
}

// A tap on the tab already shown changes nothing and spares the cards a rebuild.
void AddLedgerClassificationPage::setKind(ChargeKind kind) {
    if (kind != _kind) {
        _kind = kind;
        _rebuild();
    }
}

void AddLedgerClassificationPage::choose(qint64 categoryId) {
    _chosen = categoryId;
    _rebuild();
}

// The pointers lead into the lists of _system, so they hold only while those lists stay unchanged.
// Callers use them at once and do not keep them.
QList<const ChargeResponseCategoryItem*> AddLedgerClassificationPage::_offeredItems() const {
    QList<const ChargeResponseCategoryItem*> items;
    // _rebuild() shows the empty view by the same flag, so offered() never names a category while
    // that view is up.
    if (!addable(_kind)) {
        return items;
    }
    const bool income = _kind == ChargeKind::income;
    const QStringList& ledgerNames = income ? _ledger.incomeNames : _ledger.expenseNames;
    for (const ChargeResponseCategoryItem& big : income ? _system.incomeList : _system.expenseList) {
        // A big category without a name is compared as an empty string.
        if (!ledgerNames.contains(big.categoryName().value_or(QString()))) {
            items.append(&big);
        }
    }
    return items;
}

QList<qint64> AddLedgerClassificationPage::offered() const {
    QList<qint64> ids;
    for (const ChargeResponseCategoryItem* big : _offeredItems()) {
        // A missing id becomes 0, as it does for the card that _rebuild() makes.
        ids.append(big->categoryId().value_or(0));
    }
    return ids;
}

QCoro::Task<void> AddLedgerClassificationPage::load() {
    // The page can be deleted while a request is under way. Each wait is therefore followed by a
    // test of this pointer before any field is touched.
    QPointer<AddLedgerClassificationPage> alive(this);
    if (_services.families != nullptr) {
        const std::optional<ChargeResponseCategoryList> tree =
            co_await getLergerTypeList(_services.families, _familyId, false, FamilyController::kCategoriesFreshMinutes);
        if (!alive) {
            co_return;
        }
        _ledger.update(tree ? tree->list() : std::nullopt);
    }
    ChargeCategoryController* categories = _services.categories;
    // Ends before the flags are worked out, so they keep the values they had.
    if (categories == nullptr) {
        co_return;
    }
    const auto system = co_await ErrorReport::reported(categories->getSystemCategories());
    if (!alive) {
        co_return;
    }
    // A failed request leaves the earlier system lists in place, and the flags below are worked
    // out from those. With no names at all hasAddable() gives false for both kinds, and the empty
    // view takes the place of the cards.
    if (system) {
        _system.update(*system);
    }
    _expenseAddable = hasAddable(_system.expenseNames, _ledger.expenseNames);
    _incomeAddable = hasAddable(_system.incomeNames, _ledger.incomeNames);
    _rebuild();
}

QCoro::Task<void> AddLedgerClassificationPage::save() {
    const auto texts = S::current();
    // Asked before the choice: where neither kind has anything to add, telling the user to choose
    // one would lead nowhere.
    if (!_expenseAddable && !_incomeAddable) {
        ToastUtils::toast(texts->categoryNoneToChoose());
        co_return;
    }
    // -1 is the start value of the field, so nothing has been ticked yet.
    if (_chosen == -1) {
        ToastUtils::toast(texts->categoryChooseOne());
        co_return;
    }
    ChargeCategoryController* categories = _services.categories;
    // The order matters: _saving comes first, so a second tap during a request ends quietly and
    // does not reach the access check with its toast. The check is told not to leave, so a refusal
    // here keeps the page and the choice.
    if (_saving || categories == nullptr || !checkCategoryAccess(_services.families, _familyId, this, false)) {
        co_return;
    }
    _saving = true;
    QPointer<AddLedgerClassificationPage> alive(this);
    // Copied out of the page, because the reload after the answer runs even when the page has been
    // deleted meanwhile.
    const qint64 familyId = _familyId;
    const auto answer = co_await ErrorReport::reported(LoadingIndicator::during(categories->addSystemCategory({_chosen}, familyId)));
    // Set back after a failure too, so that the user can try again on the same page.
    if (alive) {
        _saving = false;
    }
    if (!answer) {
        co_return;
    }
    ToastUtils::toast(texts->categoryAddBigDone());
    startCategoriesReload(categories, familyId);
    // The toast and the reload belong to the change that was made and need no page; going back is
    // only for a page that still exists.
    if (alive) {
        if (RouteMapBase* routes = RouteMapBase::instance()) {
            co_await routes->back();
        }
    }
}

void AddLedgerClassificationPage::addCustom() {
    RouteMapBase* routes = RouteMapBase::instance();
    if (routes == nullptr) {
        return;
    }
    // In place of this page: closing the editor goes back to where this page was opened from.
    ToNamedOptions options;
    options.mode = RouteMode::offNamed;
    // The kind is that of the tab shown now, which may differ from the one the page was opened
    // with.
    options.parameters = {{QStringLiteral("familyId"), QString::number(_familyId)},
                          {QStringLiteral("type"), chargeKindRouteName(_kind)}};
    startGuarded(routes->toNamed(QStringLiteral("/chatroom/settings/new_category"), std::move(options)),
                 QStringLiteral("custom category"));
}

// Reads the theme, the kind and the choice afresh each time, so its callers only have to set a
// field and call it.
void AddLedgerClassificationPage::_rebuild() {
    const AppThemeExtension& ext = getAppThemeExt(this);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ext.grayF6);
    setPalette(pal);

    fillKindTabsRow(
        _tabs, _kind, [this](ChargeKind kind) { setKind(kind); }, S::of(this)->categoryAddCustom(),
        QStringLiteral("addCustomCategory"), [this] { addCustom(); });

    // takeAt() hands over the layout item but does not delete the widget in it. Both have to go,
    // or the old card would stay on the page as a child outside the layout.
    while (QLayoutItem* item = _cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!addable(_kind)) {
        // The tabs above remain, so the user can still turn to the other kind or to a custom
        // category.
        _cards->addWidget(EmptyView::empty(true, S::of(this)->categoryNoneLeft()));
        return;
    }
    for (const ChargeResponseCategoryItem* item : _offeredItems()) {
        const ChargeResponseCategoryItem& big = *item;
        const QString name = ChargeResponseCategoryItemExtension::getCategoryName(big);
        const qint64 id = big.categoryId().value_or(0);
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("systemCategoryCard"));
        WidgetStyle::setLook(card, {.background = ext.white, .radius = 10});
        auto* rows = new QVBoxLayout(card);
        rows->setContentsMargins(14, 12, 14, 12);
        rows->setSpacing(6);
        auto* top = new QHBoxLayout;
        top->setSpacing(10);
        UrlImageOptions icon;
        icon.url = big.iconUrl().value_or(QString());
        icon.width = 28;
        icon.height = 28;
        icon.radius = 6;
        auto* image = new UrlImage(icon, card);
        image->setFixedSize(28, 28);
        top->addWidget(image);
        // Bold, one line, cut with an ellipsis when too long.
        auto* title = elidedCategoryLabel(name, ext.f_b_15_black06(), card);
        top->addWidget(title, 1);
        UrlImageOptions check;
        const bool chosen = id == _chosen;
        check.url = chosen ? QStringLiteral("assets/images/checked1.png") : QStringLiteral("assets/images/uncheck1.png");
        check.width = 20;
        check.height = 20;
        if (chosen) {
            check.color = ext.green;
        }
        auto* mark = new UrlImage(check, card);
        mark->setObjectName(chosen ? QStringLiteral("checked") : QStringLiteral("unchecked"));
        mark->setFixedSize(20, 20);
        top->addWidget(mark);
        rows->addLayout(top);
        QStringList smallNames;
        // The small categories are only listed, for example "Lunch, Dinner"; a tap on the card
        // chooses the big category's id.
        if (const auto& children = big.children()) {
            for (const ChargeResponseCategoryItem& small : *children) {
                smallNames.append(ChargeResponseCategoryItemExtension::getCategoryName(small));
            }
        }
        auto* smalls = categoryLabel(smallNames.join(QStringLiteral(", ")), ext.f_13_gray99(), card);
        smalls->setWordWrap(true);
        rows->addWidget(smalls);
        // The handler takes the id by value, since `big` refers to list data that a later load may
        // replace.
        auto* tap = new TapArea(card, {[this, id] { choose(id); }, {}, true, 10});
        tap->setObjectName(QStringLiteral("systemCategory"));
        tap->setProperty("categoryId", id);
        tap->setCursor(Qt::PointingHandCursor);
        _cards->addWidget(tap);
    }
}
