/*
 * Lets the user tick system categories for a new ledger, with expenses and incomes on separate
 * tabs. The loaded categories and the ticks are kept in members, and each toggle or change of tab
 * calls _rebuild, which makes the tabs and cards again from them. Saving needs at least one tick
 * of each kind; it hands the ids and names to ChargeCategoryController, fires XEvent::addLedger
 * for the page that waits for them, and goes back.
 */
#include "app/page/ledger/add/select_ledger_classification_page.h"

#include "app/core/controller/charge_category_controller.h"
#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/ledger/add/ledger_choice_card.h"
#include "app/page/ledger/pickers/ledger_page_frame.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/style/key_place.h"
#include "common/ui/style/scroll_place.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/widget_disposal.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/runtime/guarded_task.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// An item without children gives an empty string, so its card simply has an empty line under the
// title.
QString classificationChildNames(const ChargeResponseCategoryItem& item) {
    QStringList names;
    if (item.children()) {
        for (const ChargeResponseCategoryItem& child : *item.children()) {
            names << ChargeResponseCategoryItemExtension::getCategoryName(child);
        }
    }
    return names.join(QStringLiteral(", "));
}

}  // namespace

SelectLedgerClassificationPage::SelectLedgerClassificationPage(ChargeCategoryController* categories, QWidget* parent)
    : QWidget(parent), _categories(categories) {
    setObjectName(QStringLiteral("selectLedgerClassificationPage"));
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* saveButton = LedgerPageFrame::textAction(
        S::current()->classificationSave(), QStringLiteral("classificationSave"), [this] { save(); }, this);
    const LedgerPageFrame::Parts frame =
        LedgerPageFrame::build(this, S::current()->classificationTitle(), ext.grayF6, {saveButton});
    _tabs = new QWidget(this);
    // A layout constructed with a widget installs itself on it, which is why the pointer need not
    // be kept. _rebuild relies on this being a QHBoxLayout.
    new QHBoxLayout(_tabs);
    _tabs->layout()->setContentsMargins(16, 8, 16, 8);
    frame.root->insertWidget(1, _tabs);
    frame.column->setContentsMargins(16, 4, 16, 16);
    _scroll = frame.scroll;
    _cards = new QVBoxLayout;
    _cards->setSpacing(10);
    frame.column->addLayout(_cards);
    frame.column->addStretch(1);

    _rebuild();
    // The request starts from the event loop after construction; until it is answered the page
    // shows its tabs without cards.
    QTimer::singleShot(0, this, [this] {
        startGuarded(_life.guard(loadSystemCategories()), QStringLiteral("system categories"));
    });
}

QCoro::Task<void> SelectLedgerClassificationPage::loadSystemCategories() {
    ChargeCategoryController* categories = _categories;
    if (categories == nullptr) {
        co_return;
    }
    const LifeToken life = _life.token();
    const auto response = co_await life.guard(ErrorReport::reported(categories->getSystemCategories()));
    if (!life.alive() || !response) {
        co_return;
    }
    // The reference points into response, a local of the coroutine, and stays valid to the end of
    // the function.
    const ImmutableList<ChargeResponseCategoryItem>& roots = *response;
    if (!roots.isEmpty()) {
        // The root's position decides the kind: 0 holds the expenses and 1 the incomes. A root
        // that is missing or has no children gives an empty list, so an answer with one root fills
        // the expenses and leaves the incomes empty.
        const auto childrenOf = [&roots](qsizetype index) {
            QList<ChargeResponseCategoryItem> list;
            if (index < roots.size() && roots.at(index).children()) {
                for (const ChargeResponseCategoryItem& item : *roots.at(index).children()) {
                    list << item;
                }
            }
            return list;
        };
        _expenses = childrenOf(0);
        _incomes = childrenOf(1);
    }
    _rebuild();
}

// Keeps the lists in step: _ids and _names hold the ticks of both kinds for the new ledger, and
// the list per kind lets save check that each has one. Ticking expense 5 and income 9 gives _ids
// {5, 9}, _expenseIds {5} and _incomeIds {9}; tapping 5 again leaves {9}, {} and {9}.
void SelectLedgerClassificationPage::toggle(ChargeKind kind, const ChargeResponseCategoryItem& item) {
    const qint64 id = item.categoryId().value_or(0);
    const QString name = ChargeResponseCategoryItemExtension::getCategoryName(item);
    // This must be a reference, so that the changes below reach the member and not a copy.
    QList<qint64>& ofKind = kind == ChargeKind::income ? _incomeIds : _expenseIds;
    if (_ids.contains(id)) {
        _ids.removeAll(id);
        // Only one entry goes, because two categories may have the same name and the other one may
        // still be ticked.
        _names.removeOne(name);
        ofKind.removeAll(id);
    } else {
        _ids << id;
        _names << name;
        ofKind << id;
    }
    _rebuild();
}

// Only the visible list changes. Ticks made on the other tab are kept and are saved too.
void SelectLedgerClassificationPage::setKind(ChargeKind kind) {
    _kind = kind;
    _rebuild();
}

void SelectLedgerClassificationPage::save() {
    if (_expenseIds.isEmpty() || _incomeIds.isEmpty()) {
        ToastUtils::toast(S::current()->classificationBothKinds());
        return;
    }
    if (ChargeCategoryController* categories = _categories) {
        // The lists are stored before the event is fired, because AddLedgerPage reads them from
        // the controller when the event reaches it.
        categories->newLedgerCategoryIds() = _ids;
        categories->newLedgerCategoryNames() = _names;
    }
    eventBus().fireMessage<XEvent::addLedger>(QString());
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        startGuarded(routes->back(), QStringLiteral("categories saved"));
    }
}

void SelectLedgerClassificationPage::_rebuild() {
    // A choice (a card, a tab) makes the tabs and cards anew: the keys stay on the control in its place
    // instead of falling to the top bar, where the next Space would leave the page with the ticks.
    const KeyPlace keys = KeyPlace::in(this);
    // Both places are read before the old widgets are removed and restored after the new ones are
    // in, as the last two lines do.
    const ScrollPlace scrolled = ScrollPlace::of(_scroll);
    const AppThemeExtension& ext = getAppThemeExt(this);
    QLayout* tabRow = _tabs->layout();
    // A tab's click rebuilds the row while the tab is still in its own handler.
    while (QLayoutItem* old = tabRow->takeAt(0)) {
        disposeLater(old->widget());
        // takeAt hands over the layout item, which is not a widget and can be deleted at once;
        // only the tab itself has to wait.
        delete old;
    }
    for (const ChargeKind kind : {ChargeKind::expense, ChargeKind::income}) {
        auto* tab = new QPushButton(ChargeKindExtension::toText(kind), _tabs);
        tab->setObjectName(QStringLiteral("classificationTab_") + enumName(kind));
        tab->setFlat(true);
        tab->setCursor(Qt::PointingHandCursor);
        tab->setMinimumHeight(36);
        const bool selected = kind == _kind;
        WidgetStyle::setLook(tab, {.text = selected ? ext.green09 : ext.gray5A,
                                   .borderless = true,
                                   .underline = selected ? ext.green : QColor(Qt::transparent),
                                   .fontPixelSize = 15,
                                   .bold = selected,
                                   .padding = QMargins(18, 4, 18, 4)});
        connect(tab, &QPushButton::clicked, this, [this, kind] { setKind(kind); });
        tabRow->addWidget(tab);
    }
    static_cast<QHBoxLayout*>(tabRow)->addStretch(1);

    LedgerPageFrame::clear(_cards);
    const ChargeKind kind = _kind;
    for (const ChargeResponseCategoryItem& item : kind == ChargeKind::income ? _incomes : _expenses) {
        // The lookup uses the same fallback of 0 as toggle, so both mean the same entry of _ids.
        const bool chosen = _ids.contains(item.categoryId().value_or(0));
        UrlImageOptions icon;
        icon.url = item.iconUrl().value_or(QString());
        icon.width = 28;
        icon.height = 28;
        icon.showProgress = false;
        icon.fit = BoxFit::contain;
        auto* picture = new UrlImage(icon);
        picture->setFixedSize(28, 28);
        // kind and item are captured by value: the card files its id under the tab it was made
        // for, and its item does not depend on the list, which a later load replaces.
        auto* card = new LedgerChoiceCard(ChargeResponseCategoryItemExtension::getCategoryName(item), chosen,
                                          [this, kind, item] { toggle(kind, item); }, picture);
        card->titleLabel()->setObjectName(QStringLiteral("classificationName"));
        auto* children = new QLabel(classificationChildNames(item));
        children->setObjectName(QStringLiteral("classificationChildren"));
        children->setWordWrap(true);
        ext.f_12_gray99().applyTo(children);
        card->body()->addWidget(children);
        _cards->addWidget(card);
    }
    // Restoring waits until the cards are back in the layout, since the emptied one had no place
    // to scroll to.
    scrolled.restore();
    keys.restore();
}
