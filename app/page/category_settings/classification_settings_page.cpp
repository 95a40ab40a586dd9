/*
 * Shows a ledger's categories of one charge kind as a column of blocks, a big category with its
 * small ones in each, and starts the changes to them. The constructor lays out the frame once;
 * after that rebuild() throws the blocks away and makes new ones from what FamilyController holds,
 * whether the cause is a loaded tree, a changed ledger, another kind or another theme. Loading and
 * drawing are therefore linked through the controller, not through a value handed over. Taps lead
 * to a popup menu, whose pick goes to an action handler that checks access again and then opens a
 * route or runs the delete coroutine. The coroutines can outlast the page, so they hold a QPointer
 * to it and test it after waiting.
 */
#include "app/page/category_settings/classification_settings_page.h"

#include "app/core/controller/charge_category_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/category_settings/category_access.h"
#include "app/page/category_settings/category_page_parts.h"
#include "app/page/widgets/asset_icon.h"
#include "app/page/widgets/custom_popup_menu.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/router/route_params.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/elided_label.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/views/thin_scroll_bar.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/event/x_event.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int kBigIcon = 28;
constexpr int kSmallIcon = 36;
constexpr int kTileWidth = 64;

// An absent text becomes an empty one, so route parameters and icon addresses can be filled
// without testing every optional.
QString textOf(const std::optional<QString>& text) {
    return text.value_or(QString());
}


// The small categories' row scrolls sideways; the wheel scrolls it too.
class SidewaysScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    // As wide as its tiles, where the window allows; narrower, it scrolls.
    QSize sizeHint() const override {
        // QScrollArea limits its own hint to a size derived from the font, which would cut a long
        // row short even in a wide window. The content's full width is given instead, and the size
        // policy set in _buildBlock lets the layout shrink it.
        const QWidget* content = widget();
        return content != nullptr ? QSize(content->sizeHint().width() + 2 * frameWidth(), QScrollArea::sizeHint().height())
                                  : QScrollArea::sizeHint();
    }

protected:
    void wheelEvent(QWheelEvent* event) override {
        QScrollBar* bar = horizontalScrollBar();
        // The bar's maximum is 0 when all tiles fit. An ignored event travels on to the parent
        // widget, which keeps the page scrolling while the pointer is over a short row.
        if (bar->maximum() == 0) {
            event->ignore();  // nothing to scroll: the page scrolls
            return;
        }
        // A vertical turn wins; the horizontal angle is used when there is no vertical one, as
        // with a sideways wheel. A turn of 120 at position 50 asks for 50 - 120 = -70, which the
        // bar clamps to 0, the left end.
        const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
        bar->setValue(bar->value() - delta);
        // Accepted even when the bar is already at its end, so a row that can scroll keeps the
        // wheel to itself and the page does not start moving midway.
        event->accept();
    }
};


}  // namespace

ClassificationSettingsPage::ClassificationSettingsPage(CategoryServices services, QWidget* parent)
    : ClassificationSettingsPage(services, routeIntParam(QStringLiteral("familyId")), parent) {}

// The order matters here: _tabs and _blocks must exist and _allowed must be set before the first
// load or rebuild, because rebuild() uses all three. Without access the page still draws its frame
// and tabs, but it subscribes to nothing, loads nothing and shows no blocks.
ClassificationSettingsPage::ClassificationSettingsPage(CategoryServices services, qint64 familyId, QWidget* parent)
    : QWidget(parent), _services(services), _familyId(familyId) {
    const auto texts = S::of(parent);
    // The order of these entries is the order in the popup, and _showMenu turns a picked position
    // back into an action through this same list.
    _menu = {{texts->categoryEdit(), OperationEnum::edit},
             {texts->categoryDelete(), OperationEnum::delete_},
             {texts->categorySort(), OperationEnum::sort}};
    QVBoxLayout* inner = buildCategoryPageFrame(this, texts->chargeCategories(), {});
    auto* content = inner->parentWidget();
    _tabs = new QWidget(content);
    inner->addWidget(_tabs);
    _blocks = new QVBoxLayout;
    _blocks->setSpacing(12);
    inner->addLayout(_blocks);
    // The stretch comes after the blocks' layout and takes the spare height, so a few blocks stay
    // at the top instead of spreading out.
    inner->addStretch(1);

    _allowed = checkCategoryAccess(_services.families, _familyId, this, true);
    if (_allowed) {
        if (FamilyController* families = _services.families) {
            connect(families, &FamilyController::familyChanged, this, [this](qint64 id) {
                // The signal carries the id of whichever ledger changed; a change to another one
                // needs no redraw here.
                if (id == _familyId) {
                    rebuild();
                }
            });
        }
        // Any ledger's new tree: this ledger's is asked again only when older than a minute.
        _categoryEvent = eventBus().onMessage<XEvent::addCategory>(this, [this](const EventMessage<qint64>&) {
            startGuarded(load(false, 1), QStringLiteral("categories after an event"));
        });
        // Forced, so opening the page does not settle for the tree already held. The rebuild at
        // the end of the constructor draws what is held meanwhile.
        startGuarded(load(true), QStringLiteral("categories on opening"));
    }
    // Colours and fonts are read while the blocks are built, so a theme change has to build them
    // again.
    AppTheme::listen(this, [this] { rebuild(); });
    rebuild();
}

// The subscription's callback captures this page, so it is ended before the members go away.
ClassificationSettingsPage::~ClassificationSettingsPage() {
    _categoryEvent.cancel();
}

// Choosing the kind already shown returns early and leaves the widgets alone. A real change needs
// no load, since both kinds are read from the same controller.
void ClassificationSettingsPage::setKind(ChargeKind kind) {
    if (kind == _kind) {
        return;
    }
    _kind = kind;
    rebuild();
}

// Gives an empty list without a controller or without access, which is what keeps the page blank
// for a refused user. Any kind other than income reads the expense list.
QList<ChargeResponseCategoryItem> ClassificationSettingsPage::bigCategories() const {
    const FamilyController* families = _services.families;
    if (families == nullptr || !_allowed) {
        return {};
    }
    return _kind == ChargeKind::income ? families->getFamilyIncomeList(_familyId)
                                       : families->getFamilyExpendList(_familyId);
}

// The returned tree serves as a sign of success: rebuild() reads the categories through
// bigCategories(), not from this result. When no tree or no list comes back, the blocks on screen
// stay as they are.
QCoro::Task<void> ClassificationSettingsPage::load(bool forced, int timeOutMinutes) {
    // The page may be closed during the wait, so this is tested before anything of the page is
    // touched afterwards.
    QPointer<ClassificationSettingsPage> alive(this);
    const std::optional<ChargeResponseCategoryList> tree = co_await getLergerTypeList(_services.families, _familyId, forced, timeOutMinutes);
    if (alive && tree && tree->list()) {
        alive->rebuild();
    }
}

// Draws everything anew from the current kind, theme and controller data, and can be called at any
// time once the constructor has made _tabs and _blocks. Widgets inside the blocks do not survive a
// call, so pointers to them must not be kept without a guard.
void ClassificationSettingsPage::rebuild() {
    const AppThemeExtension& ext = getAppThemeExt(this);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ext.grayF6);
    setPalette(pal);

    // The kind chips and "新增大类".
    fillKindTabsRow(
        _tabs, _kind, [this](ChargeKind kind) { setKind(kind); }, S::of(this)->categoryAddBig(),
        QStringLiteral("addBigCategory"), [this] { addBigCategory(); });

    // One block per big category of the kind.
    while (QLayoutItem* item = _blocks->takeAt(0)) {
        // takeAt() removes the item from the layout but deletes neither it nor its widget, so both
        // are deleted here. Without that the old block would remain a child of the page and stay
        // visible under the new ones.
        delete item->widget();
        delete item;
    }
    const QList<ChargeResponseCategoryItem> bigs = bigCategories();
    for (int i = 0; i < bigs.size(); ++i) {
        // The position travels with the block, because the actions of a small category find their
        // parent by it.
        QWidget* block = _buildBlock(bigs.at(i), i);
        _blocks->addWidget(block);
        // A widget added to a parent that is already visible starts out hidden, so the block is
        // shown explicitly and appears at once.
        block->show();
    }
}

// Returns a block without a parent; adding it to the _blocks layout gives it one. The index must
// be the position of `big` in the list bigCategories() returns for the current kind.
QWidget* ClassificationSettingsPage::_buildBlock(const ChargeResponseCategoryItem& big, int index) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* block = new QFrame;
    block->setObjectName(QStringLiteral("categoryBlock"));
    WidgetStyle::setLook(block, {.background = ext.white, .radius = 10});
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(14, 12, 6, 12);
    column->setSpacing(10);

    // Header: icon, "name (short)", the edit icon that opens the menu.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    UrlImageOptions icon;
    icon.url = textOf(big.iconUrl());
    icon.width = kBigIcon;
    icon.height = kBigIcon;
    icon.radius = 6;
    auto* bigIcon = new UrlImage(icon, block);
    bigIcon->setFixedSize(kBigIcon, kBigIcon);
    header->addWidget(bigIcon);
    // "name (short)", the short name lighter; the line is cut with an ellipsis when too long.
    QList<ElidedLabel::Run> title{{ChargeResponseCategoryItemExtension::getCategoryName(big)}};
    const QString shortName = textOf(big.categoryShortName());
    if (!shortName.isEmpty()) {
        title.append({QStringLiteral(" (%1)").arg(shortName), ext.gray99});
    }
    auto* name = elidedCategoryLabel(QString(), ext.f_b_15_black06(), block);
    name->setObjectName(QStringLiteral("bigCategoryName"));
    name->setRuns(std::move(title));
    header->addWidget(name, 1);
    auto* editIcon = tintedAssetIcon(QStringLiteral("assets/images/edit1.png"), 18, ext.gray99, block);
    auto* editTap = new TapArea(editIcon, {}, block);
    editTap->setObjectName(QStringLiteral("bigCategoryMenu"));
    editTap->setCursor(Qt::PointingHandCursor);
    editTap->setContentsMargins(8, 8, 8, 8);
    // `big` refers to an element of a list local to rebuild(), while the taps come much later, so
    // the callbacks hold their own copy.
    const ChargeResponseCategoryItem bigCopy = big;
    // The callback belongs to the very widget it needs as anchor, so it holds a guarded pointer
    // and does nothing if the widget has gone.
    QPointer<TapArea> editAnchor(editTap);
    editTap->setOnTap([this, bigCopy, editAnchor] {
        if (editAnchor) {
            _showMenu(editAnchor, [this, bigCopy](OperationEnum action) { onBigCategoryAction(bigCopy, action); });
        }
    });
    header->addWidget(editTap);
    column->addLayout(header);

    // The small categories, sideways, then the add tile.
    auto* row = new QWidget;
    auto* tiles = new QHBoxLayout(row);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(6);
    // A category without a list of children is treated like one with an empty list: its row holds
    // just the add tile.
    const auto children = big.children() ? QList<ChargeResponseCategoryItem>(big.children()->begin(), big.children()->end())
                                       : QList<ChargeResponseCategoryItem>{};
    for (const ChargeResponseCategoryItem& small : children) {
        auto* tile = new QWidget;
        tile->setFixedWidth(kTileWidth);
        auto* stack = new QVBoxLayout(tile);
        stack->setContentsMargins(0, 4, 0, 4);
        stack->setSpacing(4);
        UrlImageOptions smallIcon;
        smallIcon.url = textOf(small.iconUrl());
        smallIcon.width = kSmallIcon;
        smallIcon.height = kSmallIcon;
        auto* image = new UrlImage(smallIcon, tile);
        image->setFixedSize(kSmallIcon, kSmallIcon);
        stack->addWidget(image, 0, Qt::AlignHCenter);
        auto* caption = categoryLabel(QString(), ext.f_12_black06(), tile);
        caption->setAlignment(Qt::AlignHCenter);
        const QString smallName = ChargeResponseCategoryItemExtension::getCategoryName(small);
        // A plain label does not shorten its text, so it is cut beforehand to 64 - 4 = 60 pixels,
        // measured with the label's own font. The font must therefore be set before this line.
        caption->setText(caption->fontMetrics().elidedText(smallName, Qt::ElideRight, kTileWidth - 4));
        stack->addWidget(caption);
        auto* tap = new TapArea(tile, {}, row);
        tap->setObjectName(QStringLiteral("smallCategory"));
        tap->setCursor(Qt::PointingHandCursor);
        QPointer<TapArea> anchor(tap);
        // The small category and the parent's index are captured by value, because the loop
        // variable and the argument are gone when the tap comes.
        tap->setOnTap([this, small, index, anchor] {
            if (anchor) {
                _showMenu(anchor, [this, small, index](OperationEnum action) { onSmallCategoryAction(small, index, action); });
            }
        });
        tiles->addWidget(tap);
    }
    // The add tile ends the row of tiles and scrolls with them.
    auto* addImage = tintedAssetIcon(QStringLiteral("assets/images/add2.png"), kSmallIcon, ext.gray99, row);
    auto* addTile = new TapArea(addImage, {[this, bigCopy] { addSmallCategory(bigCopy); }, {}, true, 8}, row);
    addTile->setObjectName(QStringLiteral("addSmallCategory"));
    addTile->setCursor(Qt::PointingHandCursor);
    // The side margins bring the 36-pixel icon to the width of a category tile: (64 - 36) / 2 = 14
    // on both sides, and 14 + 36 + 14 = 64. The 4 at the top matches the tiles' own margin, so the
    // icons line up.
    addTile->setContentsMargins((kTileWidth - kSmallIcon) / 2, 4, (kTileWidth - kSmallIcon) / 2, 4);
    tiles->addWidget(addTile, 0, Qt::AlignTop);
    tiles->addStretch(1);

    auto* sideways = new SidewaysScroll(block);
    sideways->setFrameShape(QFrame::NoFrame);
    // Lets the row grow to the viewport when there is room; below the row's minimum width the area
    // scrolls instead of squeezing the tiles.
    sideways->setWidgetResizable(true);
    sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideways->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sideways->setWidget(row);
    sideways->viewport()->setAutoFillBackground(false);
    // A thin bar: the wheel and the touchpad scroll the row too.
    ThinScrollBar::apply(sideways->horizontalScrollBar(), ext.grayD8);
    row->setAutoFillBackground(false);
    // Room for the bar is reserved whether or not it shows, so its appearance neither covers the
    // captions nor changes the block's height. The row must already hold its tiles when its hint
    // is read.
    sideways->setFixedHeight(row->sizeHint().height() + sideways->horizontalScrollBar()->sizeHint().height());
    // Maximum makes the width from SidewaysScroll::sizeHint() an upper limit that may shrink.
    // Together with the stretch after it, a short row ends at its add tile and a long one is
    // narrowed and scrolls.
    sideways->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(sideways);
    line->addStretch(1);
    column->addLayout(line);
    return block;
}

// Opens the menu at the anchor and returns at once; onPick runs later, if an entry is picked. The
// menu is a child of the page and not of the block, so a rebuild while it is open does not delete
// it.
void ClassificationSettingsPage::_showMenu(QWidget* anchor, std::function<void(OperationEnum)> onPick) {
    QList<AnchoredPopup::Entry> entries;
    for (const CategoryItem& item : std::as_const(_menu)) {
        entries.append({item.title, {}, true});
    }
    auto* menu = new AnchoredPopup(entries, darkMenuLook(this), Qt::Horizontal, this);
    menu->setObjectName(QStringLiteral("categoryMenu"));
    // Every opening makes a new popup, so it must delete itself on closing or they would pile up
    // as children of the page.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QList<CategoryItem> items = _menu;
    connect(menu, &AnchoredPopup::picked, this, [items, onPick = std::move(onPick)](int index) {
        // Entries were added in the order of `items`, so the position names the action: 0 is edit,
        // 1 delete, 2 sort. A position outside the list is ignored.
        if (index >= 0 && index < items.size()) {
            onPick(items.at(index).action);
        }
    });
    menu->popup(anchor);
}

// Starts the navigation without waiting for it. Without a route map it does nothing, and the route
// doubles as the name given to the guarded task.
void ClassificationSettingsPage::_open(const QString& route, const QList<std::pair<QString, QVariant>>& parameters) {
    RouteMapBase* routes = RouteMapBase::instance();
    if (routes == nullptr) {
        return;
    }
    ToNamedOptions options;
    options.parameters = parameters;
    startGuarded(routes->toNamed(route, std::move(options)), route);
}

void ClassificationSettingsPage::addBigCategory() {
    // Access is asked again at each action, since _allowed was set once when the page was built
    // and the rights may have changed since.
    if (!checkCategoryAccess(_services.families, _familyId, this, false)) {
        return;
    }
    _open(QStringLiteral("/ledger/add_ledger_classification"),
          {{QStringLiteral("familyId"), QString::number(_familyId)}, {QStringLiteral("type"), chargeKindRouteName(_kind)}});
}

// Uses the same route as editing a small category, but passes no categoryId; the parent's id, name
// and icon say where the new one belongs. A parent without an id is sent as "0".
void ClassificationSettingsPage::addSmallCategory(const ChargeResponseCategoryItem& big) {
    if (!checkCategoryAccess(_services.families, _familyId, this, false)) {
        return;
    }
    _open(QStringLiteral("/chatroom/settings/edit_category"),
          {{QStringLiteral("familyId"), QString::number(_familyId)},
           {QStringLiteral("parentId"), QString::number(big.categoryId().value_or(0))},
           {QStringLiteral("parentName"), ChargeResponseCategoryItemExtension::getCategoryName(big)},
           {QStringLiteral("parentIconUrl"), textOf(big.iconUrl())},
           {QStringLiteral("type"), chargeKindRouteName(_kind)}});
}

void ClassificationSettingsPage::onBigCategoryAction(const ChargeResponseCategoryItem& big, OperationEnum action) {
    if (!checkCategoryAccess(_services.families, _familyId, this, false)) {
        return;
    }
    // A missing id goes to the route as an empty text, unlike the parent ids, which fall back to
    // "0".
    const QString id = big.categoryId() ? QString::number(*big.categoryId()) : QString();
    switch (action) {
    case OperationEnum::edit:
        _open(QStringLiteral("/chatroom/settings/new_category"),
              {{QStringLiteral("familyId"), QString::number(_familyId)},
               {QStringLiteral("categoryId"), id},
               {QStringLiteral("categoryName"), textOf(big.categoryName())},
               {QStringLiteral("categoryShortName"), textOf(big.categoryShortName())},
               {QStringLiteral("iconId"), big.iconId() ? QString::number(*big.iconId()) : QString()},
               {QStringLiteral("type"), chargeKindRouteName(_kind)}});
        break;
    case OperationEnum::delete_:
        startGuarded(_confirmDelete(big, true), QStringLiteral("delete big category"));
        break;
    case OperationEnum::sort:
        // Neither parentName nor parentIndex is passed, which selects the level of the big
        // categories on the sort page.
        _open(QStringLiteral("/chatroom/settings/category_sort"),
              {{QStringLiteral("familyId"), QString::number(_familyId)}, {QStringLiteral("type"), chargeKindRouteName(_kind)}});
        break;
    default:
        break;
    }
}

void ClassificationSettingsPage::onSmallCategoryAction(const ChargeResponseCategoryItem& small, int parentIndex,
                                                      OperationEnum action) {
    if (!checkCategoryAccess(_services.families, _familyId, this, false)) {
        return;
    }
    const QList<ChargeResponseCategoryItem> bigs = bigCategories();
    // The parent is looked up again by position in the current list. With 3 big categories, index
    // 3 or -1 gives an empty item, so the routes below receive the parent id "0" and an empty icon
    // address rather than reading past the list.
    const ChargeResponseCategoryItem parent =
        parentIndex >= 0 && parentIndex < bigs.size() ? bigs.at(parentIndex) : ChargeResponseCategoryItem{};
    switch (action) {
    case OperationEnum::edit:
        _open(QStringLiteral("/chatroom/settings/edit_category"),
              {{QStringLiteral("familyId"), QString::number(_familyId)},
               {QStringLiteral("categoryId"), small.categoryId() ? QString::number(*small.categoryId()) : QString()},
               {QStringLiteral("categoryName"), textOf(small.categoryName())},
               {QStringLiteral("iconId"), small.iconId() ? QString::number(*small.iconId()) : QString()},
               {QStringLiteral("parentId"), QString::number(parent.categoryId().value_or(0))},
               {QStringLiteral("parentName"), ChargeResponseCategoryItemExtension::getCategoryName(parent)},
               {QStringLiteral("parentIconUrl"), textOf(parent.iconUrl())},
               {QStringLiteral("type"), chargeKindRouteName(_kind)}});
        break;
    case OperationEnum::delete_:
        startGuarded(_confirmDelete(small, false), QStringLiteral("delete small category"));
        break;
    case OperationEnum::sort:
        // The parent's name selects the small level, and its index tells which big category of
        // this kind is meant.
        _open(QStringLiteral("/chatroom/settings/category_sort"),
              {{QStringLiteral("familyId"), QString::number(_familyId)},
               {QStringLiteral("parentName"), ChargeResponseCategoryItemExtension::getCategoryName(parent)},
               {QStringLiteral("parentIndex"), QString::number(parentIndex)},
               {QStringLiteral("type"), chargeKindRouteName(_kind)}});
        break;
    default:
        break;
    }
}

// The category is taken by value because the coroutine goes on after its caller has returned, when
// a reference could point to a deleted item.
QCoro::Task<void> ClassificationSettingsPage::_confirmDelete(ChargeResponseCategoryItem category, bool big) {
    const auto texts = S::current();
    CustomDialogOptions options;
    options.mainText = big ? texts->categoryDeleteBigAsk() : texts->categoryDeleteSmallAsk();
    // The confirm button closes the dialog with true, which arrives below as the answer. An answer
    // that does not convert to true, an empty QVariant included, counts as a refusal.
    options.onConfirm = [](const DialogCloser& closer) { closer.close(true); };
    QPointer<ClassificationSettingsPage> alive(this);
    const QVariant answer = co_await ShowDialog::showCustomDialog(std::move(options));
    // The checks run from left to right and stop at the first that fails, so `alive` has to stand
    // before the access check, which reads members of the page. Access is asked again because time
    // has passed while the dialog was open.
    if (!answer.toBool() || !alive || !checkCategoryAccess(_services.families, _familyId, this, false)) {
        co_return;
    }
    ChargeCategoryController* categories = _services.categories;
    if (categories == nullptr) {
        co_return;
    }
    // Copied while the page is known to exist; the page may be gone once the deletion has been
    // waited for.
    const qint64 familyId = _familyId;
    const CategoryResult<> deleted = co_await ErrorReport::reported(
        LoadingIndicator::during(categories->deleteCategory(category.categoryId().value_or(0), familyId)));
    // A failed deletion ends here, with no success message and no reload.
    if (!deleted) {
        co_return;
    }
    // The message needs only locals, so it appears even if the page was closed during the
    // deletion; the reload below needs a living page.
    ToastUtils::toast(big ? texts->categoryDeleteBigDone() : texts->categoryDeleteSmallDone());
    if (alive) {
        co_await alive->load();
    }
}
