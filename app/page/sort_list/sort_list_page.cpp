/*
 * Shows a list that the user can drag into a new order and then save. The base page builds the app
 * bar, the scroll area and the list, turns items into rows and keeps saves from overlapping; a
 * subclass supplies the items and the `save()` coroutine. Only keys come back out: a row stays
 * paired with the key it was added with, and `keys()` reads them in the current order. The ledger
 * page uses family ids as keys, turns them back into ids to send the new order, then reloads the
 * families and leaves.
 */
#include "app/page/sort_list/sort_list_page.h"

#include "app/core/controller/family_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/widgets/app_bar_text_action.h"
#include "app/page/widgets/asset_icon.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/reorderable_list/reorderable_list.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 56;
constexpr int kIconSize = 32;

// A row of a sort list: it draws its own divider so that the divider moves with it.
class SortRow : public QWidget {
public:
    explicit SortRow(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(kRowHeight); }
    // The flag is read only while painting, so a change needs `update()` to show.
    void setDivider(bool on) {
        _divider = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const AppThemeExtension& ext = getAppThemeExt(this);
        painter.fillRect(rect(), ext.white);
        if (_divider) {
            // One pixel high on the bottom edge, starting 16 pixels in: a row 400 wide and 56 high
            // draws it at x 16, y 55, 384 wide.
            painter.fillRect(QRect(16, height() - 1, width() - 16, 1), ext.grayED);
        }
    }

private:
    bool _divider = true;
};

}  // namespace

SortListPage::SortListPage(const QString& title, bool withIcons, QWidget* parent)
    : QWidget(parent), _withIcons(withIcons), _list(new ReorderableList(Qt::Vertical)) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ext.grayF6);
    setPalette(pal);

    QToolButton* save = buildAppBarTextAction(S::of(this)->sortSave(), QStringLiteral("sortSave"), this);
    connect(save, &QToolButton::clicked, this, [this] {
        if (_saving) {
            return;
        }
        _saving = true;
        // The page comes in as a parameter, not a capture: a coroutine copies its parameters into
        // its own frame, while captures belong to the lambda object, which is gone once this
        // statement ends.
        startGuarded(
            [](SortListPage* page) -> QCoro::Task<void> {
                // The page can be destroyed while the save is awaited, so the flag is reset only
                // through this pointer, which turns null in that case.
                QPointer<SortListPage> alive(page);
                co_await page->save();
                if (alive) {
                    alive->_saving = false;
                }
            }(this),
            QStringLiteral("sort save"));
    });
    _save = save;
    AppBarNormal::Options bar;
    bar.actions = {save};

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppBarNormal(title, bar, this));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of the list, which was created without a parent.
    scroll->setWidget(_list);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    // Each row carries its divider: after a move the new last row loses it.
    connect(_list, &ReorderableList::moved, this, &SortListPage::_markLast);
}

// Gives every new row a divider first and lets `_markLast` take it off the last one, so the same
// code decides this for new and for moved rows.
void SortListPage::setItems(const QList<Item>& items) {
    QList<ReorderableList::Row> rows;
    rows.reserve(items.size());
    for (const Item& item : items) {
        rows.append({item.key, _makeRow(item, false)});
    }
    _list->setRows(rows);
    _markLast();
}

QStringList SortListPage::keys() const {
    return _list->keys();
}

// The row has no parent yet; `setItems` hands it to the list. The name takes all the spare width,
// which keeps the handle at the right edge.
QWidget* SortListPage::_makeRow(const Item& item, bool last) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* row = new SortRow;
    row->setDivider(!last);
    row->setCursor(Qt::OpenHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 0, 16, 0);
    line->setSpacing(12);
    if (_withIcons) {
        UrlImageOptions options;
        options.url = item.iconUrl;
        options.width = kIconSize;
        options.height = kIconSize;
        options.radius = 6;
        auto* icon = new UrlImage(options, row);
        icon->setFixedSize(kIconSize, kIconSize);
        line->addWidget(icon);
    }
    auto* name = new QLabel(item.name, row);
    name->setFont(ext.f_15_black06().font());
    QPalette pal = name->palette();
    pal.setColor(QPalette::WindowText, ext.f_15_black06().color);
    name->setPalette(pal);
    line->addWidget(name, 1);
    line->addWidget(tintedAssetIcon(QStringLiteral("assets/images/menu.png"), 20, ext.gray99, row));
    return row;
}

// Goes over all rows, since a move can change which row is last and the former last one must get
// its divider back. With three rows, `i + 1 < 3` holds for 0 and 1 and fails for 2. The cast
// relies on the list holding only rows made by `_makeRow`.
void SortListPage::_markLast() {
    for (int i = 0; i < _list->count(); ++i) {
        static_cast<SortRow*>(_list->rowAt(i))->setDivider(i + 1 < _list->count());
    }
}

// ---- the ledgers

LedgerSortPage::LedgerSortPage(FamilyController* families, QWidget* parent)
    : SortListPage(S::of(parent)->ledgerSortTitle(), false, parent), _families(families) {
    // An item's key is a string, so the id is stored as decimal text. Without a controller the
    // page opens with an empty list.
    QList<Item> items;
    if (families != nullptr) {
        for (const std::shared_ptr<ChatRoom>& room : families->families()) {
            items.append({QString::number(room->familyId()), room->familyName(), {}});
        }
    }
    setItems(items);
}

// Undoes the conversion made in the constructor: id 42 became the key "42" and is 42 again here.
QList<qint64> LedgerSortPage::familyIds() const {
    QList<qint64> ids;
    for (const QString& key : keys()) {
        ids.append(key.toLongLong());
    }
    return ids;
}

QCoro::Task<void> LedgerSortPage::save() {
    // Copied to a local because the page may be gone after an await, while the reload below still
    // needs the controller.
    FamilyController* families = _families;
    if (families == nullptr) {
        co_return;
    }
    QPointer<LedgerSortPage> alive(this);
    const FamilyResult<> sorted = co_await ErrorReport::reported(LoadingIndicator::during(families->familySort(familyIds())));
    if (!sorted) {
        // Told why; the page keeps the order for another try.
        co_return;
    }
    ToastUtils::toast(S::current()->ledgerSortDone());
    // The reload runs even if the page was closed meanwhile, and its failure does not hold the
    // page open. Only going back depends on the page still existing, as it would otherwise leave
    // some other page.
    ErrorReport::show(co_await LoadingIndicator::during(families->loadRemoteFamilies(true)));
    if (alive) {
        if (RouteMapBase* routes = RouteMapBase::instance()) {
            co_await routes->back();
        }
    }
}
