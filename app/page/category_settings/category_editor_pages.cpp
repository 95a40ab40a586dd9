/*
 * Builds the form for a new or edited category, big or small: a name, a short name for a big one,
 * and a grid of icons to choose from. The page fills its fields from its arguments, checks access
 * and then loads the icon catalogue into the grid. The grid works out its headings and cells in
 * _layout(), which placing, clicks, keys, painting and height all go through, so they agree on
 * where an icon is. The grid holds the choice; confirm() reads it with the names, sends the
 * request, starts a reload of the ledger's tree and goes back.
 */
#include "app/page/category_settings/category_editor_pages.h"

#include "app/core/controller/charge_category_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/widgets/app_bar_text_action.h"
#include "app/page/category_settings/category_access.h"
#include "app/page/category_settings/category_page_parts.h"
#include "common/ui/form/auto_focus.h"
#include "common/ui/form/text_controller.h"
#include "common/ui/form/user_text.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/router/route_params.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/arrow_keys.h"
#include "common/ui/views/empty_view.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/theme/app_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPerRow = 6;
constexpr int kRowGap = 16;
constexpr int kHeadingHeight = 36;
// Both limits go to the input field and also stand behind the slash of its counter, as in "3/8".
constexpr int kNameLimit = 8;
constexpr int kShortNameLimit = 4;

// The category `categoryId` anywhere in the ledger's tree (big or small), if the room holds it.
std::optional<ChargeResponseCategoryItem> findCategory(const FamilyController* families, qint64 familyId,
                                                      qint64 categoryId) {
    if (families == nullptr) {
        return std::nullopt;
    }
    // Expense categories are searched before income ones, and a big category before its own small
    // ones; the first match is returned as a copy.
    for (const auto& bigs : {families->getFamilyExpendList(familyId), families->getFamilyIncomeList(familyId)}) {
        for (const ChargeResponseCategoryItem& big : bigs) {
            // An item without an id does not match, since an empty optional is unequal to any
            // number.
            if (big.categoryId() == categoryId) {
                return big;
            }
            if (const auto& children = big.children()) {
                for (const ChargeResponseCategoryItem& small : *children) {
                    if (small.categoryId() == categoryId) {
                        return small;
                    }
                }
            }
        }
    }
    return std::nullopt;
}


}  // namespace

// ---- the icon catalogue

CategoryIconGrid::CategoryIconGrid(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    // One Tab stop for the catalogue, as an icon view: the ring goes round the icon the keys are on.
    setFocusPolicy(Qt::TabFocus);
    AppTheme::listen(this, [this] { update(); });
}

// Shares the width that six icons leave over among the five gaps, rounded down and never below 6.
// With icons of 40, a width of 300 leaves 60 and gives gaps of 12. A width of 250 would give 2, so
// 6 is used and the row runs past the width.
int CategoryIconGrid::gapFor(int width) {
    return std::max((width - kPerRow * kIconSize) / (kPerRow - 1), 6);
}

// The choice is kept, so an icon id set before the catalogue arrived, as in an edit, is tinted as
// soon as its icon exists.
void CategoryIconGrid::setKinds(const QList<CommonResponseIconKind>& kinds) {
    _kinds = kinds;
    _rebuild();
}

// The id need not be in the catalogue yet. Setting the same id again sends no signal.
void CategoryIconGrid::setChosen(qint64 iconId) {
    if (iconId == _chosen) {
        return;
    }
    _chosen = iconId;
    // The icons are child widgets with a colour of their own, so they are changed here, while
    // update() redraws the circle beneath them.
    _tint();
    update();
    Q_EMIT chosenChanged(iconId);
}

// Deletes the headings and images and makes new ones in the order in which _layout() lists
// headings and cells. _tint() and _place() pair them by index alone, so both walks must go through
// the kinds in the same way.
void CategoryIconGrid::_rebuild() {
    qDeleteAll(_headings);
    qDeleteAll(_images);
    _headings.clear();
    _images.clear();
    const AppThemeExtension& ext = getAppThemeExt(this);
    for (const CommonResponseIconKind& kind : _kinds) {
        _headings.append(categoryLabel(kind.kindName(), ext.f_14_gray5A(), this));
        for (const CommonResponseIconItem& icon : kind.iconDetailVOList()) {
            UrlImageOptions options;
            options.url = icon.iconUrl();
            // Twelve less than the cell, to match the margin of 6 that _place() leaves on each
            // side.
            options.width = kIconSize - 12;
            options.height = kIconSize - 12;
            options.fit = BoxFit::contain;
            options.showProgress = false;
            auto* image = new UrlImage(options, this);
            // Clicks pass through the image to the grid, whose mouseReleaseEvent() looks up the
            // cell.
            image->setAttribute(Qt::WA_TransparentForMouseEvents);
            _images.append(image);
        }
    }
    _tint();
    _place();
    // Qt does not show a child that is added to a parent already on screen, so a catalogue that
    // arrives late would stay invisible without this.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        child->show();
    }
    // The height depends on the kinds, so the surrounding layout has to ask for it again.
    updateGeometry();
    update();
}

void CategoryIconGrid::_tint() {
    // The icon in one colour: white on the chosen circle, the normal icon colour elsewhere.
    const AppThemeExtension& ext = getAppThemeExt(this);
    // Runs on from one kind to the next, because _images is one flat list over all kinds.
    qsizetype at = 0;
    for (const CommonResponseIconKind& kind : _kinds) {
        for (const CommonResponseIconItem& icon : kind.iconDetailVOList()) {
            // value() gives null past the end, so a shorter image list ends the walk instead of
            // being read out of range.
            UrlImage* image = _images.value(at++);
            if (image == nullptr) {
                return;
            }
            UrlImageOptions options = image->options();
            // An icon without an id is read as -1. Without the first test all such icons would
            // look chosen while nothing is.
            const bool chosen = _chosen != -1 && icon.iconId().value_or(-1) == _chosen;
            options.color = chosen ? ext.white : ext.gray5A;
            image->setOptions(options);
        }
    }
}

void CategoryIconGrid::_place() {
    QList<Heading> headings;
    QList<Cell> cells;
    _layout(width(), &headings, &cells);
    for (int i = 0; i < headings.size() && i < _headings.size(); ++i) {
        _headings.at(i)->setGeometry(headings.at(i).rect);
    }
    for (int i = 0; i < cells.size() && i < _images.size(); ++i) {
        // The margin of 6 leaves room for the chosen circle, which fills the whole cell, to show
        // round the image.
        _images.at(i)->setGeometry(cells.at(i).rect.adjusted(6, 6, -6, -6));
    }
}

void CategoryIconGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _place();
    // The ring is stored as distances from the widget's edges, so a new size calls for new
    // distances.
    _showKeyIcon();
}

// Gives -1 when the keys are on no cell, and also when the icon they are on has no id.
qint64 CategoryIconGrid::keyIcon() const {
    QList<Cell> cells;
    _layout(width(), nullptr, &cells);
    return _keyAt >= 0 && _keyAt < cells.size() ? cells.at(_keyAt).iconId : -1;
}

void CategoryIconGrid::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // A position from an earlier visit is kept, so the keys come back to the icon they left.
    if (_keyAt < 0) {
        // The keys start on the chosen icon, or the first.
        QList<Cell> cells;
        _layout(width(), nullptr, &cells);
        // Set even when there are no icons yet; _showKeyIcon() below then puts it back to -1, and
        // the next time focus comes in the search starts afresh.
        _keyAt = 0;
        for (int i = 0; i < cells.size(); ++i) {
            if (_chosen != -1 && cells.at(i).iconId == _chosen) {
                _keyAt = i;
            }
        }
    }
    _showKeyIcon();
    // The page's scroll area shows the whole catalogue's start or end as the keys come in; the icon
    // the keys are on is what must be in sight, once it has done so.
    QMetaObject::invokeMethod(this, [this] { _showKeyIcon(); }, Qt::QueuedConnection);
}

void CategoryIconGrid::keyPressEvent(QKeyEvent* event) {
    QList<Cell> cells;
    _layout(width(), nullptr, &cells);
    // Qt marks the keys of the number pad, and on macOS the arrow keys, with KeypadModifier, so
    // that one is let through. Other combinations go to the base class, which leaves them for the
    // parent.
    if (cells.isEmpty() || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (TapArea::isTapKey(event)) {
        // A held key repeats, but only its first press chooses. The key counts as handled either
        // way and does not travel on to the page.
        if (_keyAt >= 0 && _keyAt < cells.size() && cells.at(_keyAt).iconId != -1 && !event->isAutoRepeat()) {
            setChosen(cells.at(_keyAt).iconId);
        }
        return;
    }
    if (!ArrowKeys::isArrowKey(event->key())) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The step is found from the boxes, since adding six to the index does not work everywhere: a
    // kind with eight icons has only two in its second row. A negative answer leaves the keys
    // where they are.
    QList<QRect> boxes;
    for (const Cell& cell : cells) {
        boxes.append(cell.rect);
    }
    if (const int to = ArrowKeys::neighbour(boxes, _keyAt, event->key()); to >= 0) {
        _keyAt = to;
        _showKeyIcon();
    }
}

// Brings the key position back into range, moves the focus ring to its icon and, while the grid
// has the focus, scrolls that icon into sight.
void CategoryIconGrid::_showKeyIcon() {
    QList<Cell> cells;
    _layout(width(), nullptr, &cells);
    // A new catalogue may be shorter than the old one. Position 9 with four cells left becomes 3,
    // and with none left it becomes -1.
    if (_keyAt >= cells.size()) {
        _keyAt = cells.isEmpty() ? -1 : int(cells.size()) - 1;
    }
    if (_keyAt < 0) {
        FocusRing::setShape(this, 6);
        return;
    }
    const QRect box = cells.at(_keyAt).rect;
    // A little outside the icon, so that it shows round a chosen icon's filled circle too.
    const QRect ring = box.adjusted(-kRingOutset, -kRingOutset, kRingOutset, kRingOutset).intersected(rect());
    // The margins are distances from the widget's edges. QRect::right() and bottom() give the last
    // pixel inside, hence the further -1: a ring from 0 to 43 in a width of 300 leaves 256 on the
    // right.
    FocusRing::setShape(this, -1, QMargins(ring.left(), ring.top(), width() - ring.right() - 1, height() - ring.bottom() - 1));
    // A resize comes through here as well and must not scroll the page while the keys are
    // elsewhere.
    if (!hasFocus()) {
        return;
    }
    for (QWidget* parent = parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(parent);
        if (scroll != nullptr && scroll->widget() != nullptr && scroll->widget()->isAncestorOf(this)) {
            // ensureVisible() wants a point in the content's coordinates and margins round it.
            // Half the box plus 8 brings the whole icon into view with a little room. Only the
            // nearest scroll area round the grid is moved.
            const QPoint centre = mapTo(scroll->widget(), box.center());
            scroll->ensureVisible(centre.x(), centre.y(), box.width() / 2 + 8, box.height() / 2 + 8);
            break;
        }
    }
}

// Walks the kinds from the top and returns the height reached; a caller passes null for a list it
// does not want. Each kind takes a heading and then rows of six. With eight icons the seventh
// finds the column at 6 and opens the second row. The gap below the last row is counted, so the
// height ends kRowGap under the last icon.
int CategoryIconGrid::_layout(int width, QList<Heading>* headings, QList<Cell>* cells) const {
    const int gap = gapFor(width);
    int y = 0;
    for (const CommonResponseIconKind& kind : _kinds) {
        if (headings != nullptr) {
            headings->append({QRect(0, y, width, kHeadingHeight), kind.kindName()});
        }
        y += kHeadingHeight;
        int column = 0;
        const auto& icons = kind.iconDetailVOList();
        for (const CommonResponseIconItem& icon : icons) {
            // Wraps before placing an icon rather than after it, so that a kind of exactly six
            // does not open an empty second row.
            if (column == kPerRow) {
                column = 0;
                y += kIconSize + kRowGap;
            }
            if (cells != nullptr) {
                // An icon without an id still gets a cell, which keeps the index of the cells
                // equal to that of _images.
                cells->append({QRect(column * (kIconSize + gap), y, kIconSize, kIconSize), icon.iconId().value_or(-1),
                               icon.iconUrl()});
            }
            ++column;
        }
        // Closes the row the loop left open. A kind without icons has none and takes up its
        // heading alone.
        if (!icons.isEmpty()) {
            y += kIconSize + kRowGap;
        }
    }
    return y;
}

int CategoryIconGrid::heightForWidth(int width) const {
    return _layout(width, nullptr, nullptr);
}

QSize CategoryIconGrid::sizeHint() const {
    // Six icons with gaps of 12. gapFor() gives the same 12 for this width, as 60 is left over for
    // five gaps, so the hint and the real layout agree.
    const int width = kPerRow * kIconSize + (kPerRow - 1) * 12;
    return {width, heightForWidth(width)};
}

QRect CategoryIconGrid::iconRect(qint64 iconId) const {
    QList<Cell> cells;
    _layout(width(), nullptr, &cells);
    for (const Cell& slot : cells) {
        if (slot.iconId == iconId) {
            return slot.rect;
        }
    }
    return {};
}

void CategoryIconGrid::paintEvent(QPaintEvent*) {
    if (_chosen == -1) {
        return;
    }
    const QRect circle = iconRect(_chosen);
    // The chosen id may have been set before the icons arrived, or the catalogue may not contain
    // it.
    if (circle.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(getAppThemeExt(this).green);
    // Painted by the grid itself, so it lies beneath the image, which is a child widget.
    painter.drawEllipse(circle);
}

void CategoryIconGrid::mouseReleaseEvent(QMouseEvent* event) {
    QList<Cell> cells;
    _layout(width(), nullptr, &cells);
    for (const Cell& slot : cells) {
        if (slot.rect.contains(event->position().toPoint())) {
            // An icon without an id cannot be chosen.
            if (slot.iconId != -1) {
                setChosen(slot.iconId);
            }
            return;
        }
    }
}

// ---- the editors

CategoryEditorPage::Args CategoryEditorPage::argsFromRoute() {
    const auto integer = [](const char* name, qint64 missing) {
        // Only a null value is replaced by `missing`; a 0 that was really given stays 0.
        const QVariant value = getParam(QString::fromLatin1(name), ValueKind::integer);
        return value.isNull() ? missing : value.toLongLong();
    };
    const auto text = [](const char* name) {
        return getParam(QString::fromLatin1(name), ValueKind::text).toString();
    };
    Args args;
    args.familyId = integer("familyId", 0);
    args.categoryId = integer("categoryId", -1);
    // -1 is also the grid's value for no choice, so a route without an icon leaves nothing chosen.
    args.iconId = integer("iconId", -1);
    args.categoryName = text("categoryName");
    args.categoryShortName = text("categoryShortName");
    args.parentId = integer("parentId", 0);
    args.parentName = text("parentName");
    args.parentIconUrl = text("parentIconUrl");
    args.type = routeChargeKind();
    return args;
}

// Builds the form from top to bottom, then fills it, places the focus and starts loading. `big`
// decides which parts exist: the parent's line for a small category, the short name for a big one.
CategoryEditorPage::CategoryEditorPage(CategoryServices services, Args args, bool big, QWidget* parent)
    : QWidget(parent),
      _services(services),
      _args(std::move(args)),
      _big(big),
      _name(new TextController({}, this)),
      _icons(new CategoryIconGrid) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    const auto texts = S::of(parent);
    QToolButton* confirm = buildAppBarTextAction(texts->categoryConfirm(), QStringLiteral("categoryConfirm"), this);
    connect(confirm, &QToolButton::clicked, this, [this] { startGuarded(this->confirm(), QStringLiteral("category confirm")); });
    _confirm = confirm;
    QVBoxLayout* inner = buildCategoryPageFrame(this, title(), {confirm});
    inner->setSpacing(10);
    auto* content = inner->parentWidget();

    auto* panel = new QFrame(content);
    panel->setObjectName(QStringLiteral("categoryPanel"));
    const WidgetLook panelLook{.background = ext.white, .radius = 10};
    WidgetStyle::setLook(panel, panelLook);
    auto* fields = new QVBoxLayout(panel);
    fields->setContentsMargins(14, 10, 14, 10);
    fields->setSpacing(8);
    if (!_big) {
        // The big category the small one belongs to.
        auto* parentLine = new QHBoxLayout;
        parentLine->setSpacing(10);
        UrlImageOptions icon;
        icon.url = _args.parentIconUrl;
        icon.width = 24;
        icon.height = 24;
        icon.radius = 5;
        auto* parentIcon = new UrlImage(icon, panel);
        parentIcon->setFixedSize(24, 24);
        parentLine->addWidget(parentIcon);
        parentLine->addWidget(categoryLabel(_args.parentName, ext.f_b_15_black06(), panel), 1);
        fields->addLayout(parentLine);
    }
    fields->addWidget(_field(_name, _big ? texts->categoryBigNameHint() : texts->categorySmallNameHint(), kNameLimit,
                             &_nameLine));
    inner->addWidget(panel);
    // Only a big category gets this controller, so code that uses it has to ask for _big or test
    // the pointer first.
    if (_big) {
        _shortName = new TextController({}, this);
        inner->addWidget(categoryLabel(texts->categoryShortNameLabel(), ext.f_14_gray5A(), content));
        auto* shortPanel = new QFrame(content);
        shortPanel->setObjectName(QStringLiteral("categoryPanel"));
        WidgetStyle::setLook(shortPanel, panelLook);
        auto* shortLine = new QVBoxLayout(shortPanel);
        shortLine->setContentsMargins(14, 4, 14, 4);
        shortLine->addWidget(_field(_shortName, texts->categoryShortNameHint(), kShortNameLimit, &_shortLine));
        inner->addWidget(shortPanel);
    }
    inner->addWidget(categoryLabel(texts->categoryChooseIcon(), ext.f_14_gray5A(), content));
    // Hidden until a load fails; loadIcons() shows or hides it after each answer, and its retry
    // calls loadIcons() again.
    _iconsFailure = EmptyView::network([this] { startGuarded(loadIcons(), QStringLiteral("category icons reload")); }, false);
    _iconsFailure->setObjectName(QStringLiteral("categoryIconsFailure"));
    _iconsFailure->setParent(content);
    _iconsFailure->hide();
    inner->addWidget(_iconsFailure);
    // The grid was made without a parent, before the content widget existed; from here on the
    // content widget owns it.
    _icons->setParent(content);
    inner->addWidget(_icons);
    // A catalogue that failed comes by itself once the server can be reached again.
    connect(&AppGlobalVarsBase::networkStatus(), &RxBase::changed, this, [this] {
        // Both tests are needed: a catalogue that is already there is not fetched again, and a
        // change to offline starts nothing.
        if (_iconsFailed && AppGlobalVarsBase::isNetworkStatusReady()) {
            startGuarded(loadIcons(), QStringLiteral("category icons reload"));
        }
    });
    inner->addStretch(1);

    if (isEditing()) {
        _name->setText(_args.categoryName);
        if (_shortName != nullptr) {
            _shortName->setText(_args.categoryShortName);
        }
        _icons->setChosen(_args.iconId);
    }
    // The sub-category's name takes the keys as the page opens. The big category's does not: the keys
    // wait on the page itself (nowhere else to type into), and Tab goes on from there to its controls.
    if (_big) {
        AutoFocus::take(this);
    } else if (_nameLine != nullptr) {
        AutoFocus::take(_nameLine);
    }
    // Asked last, when the form is complete. A refusal starts the way back and leaves the icons
    // unloaded.
    if (checkCategoryAccess(_services.families, _args.familyId, this, true)) {
        startGuarded(loadIcons(), QStringLiteral("category icons"));
    }
}

QString CategoryEditorPage::title() const {
    const auto texts = S::current();
    if (_big) {
        return isEditing() ? texts->categoryEditBigTitle() : texts->categoryNewBigTitle();
    }
    return isEditing() ? texts->categoryEditSmallTitle() : texts->categoryNewSmallTitle();
}

QLineEdit* CategoryEditorPage::nameField() const {
    return _nameLine;
}

QLineEdit* CategoryEditorPage::shortNameField() const {
    return _shortLine;
}

// Makes one input row: the field, which takes the free width, and its counter. The line edit is
// handed back through `line`, which must not be null; the constructor uses it to place the focus.
QWidget* CategoryEditorPage::_field(TextController* controller, const QString& hint, int limit, QLineEdit** line) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    UserText::Options options;
    options.maxLength = limit;
    options.showClear = false;
    auto* field = new UserText(controller, hint, options, row);
    layout->addWidget(field, 1);
    auto* counter = categoryLabel(QStringLiteral("0/%1").arg(limit), ext.f_13_gray99(), row);
    counter->setObjectName(QStringLiteral("counter"));
    const auto count = [counter, limit](const QString& text) {
        // size() counts UTF-16 units, so a character outside the basic plane, such as many emoji,
        // adds two to the count.
        counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(limit));
    };
    // With the counter as context, the connection ends together with the label that the function
    // writes to.
    connect(controller, &TextController::changed, counter, count);
    // Called once by hand, since the signal only tells of later changes and the text may already
    // be there.
    count(controller->text());
    layout->addWidget(counter);
    *line = field->lineEdit();
    return row;
}

QCoro::Task<void> CategoryEditorPage::loadIcons() {
    ChargeCategoryController* categories = _services.categories;
    if (categories == nullptr) {
        co_return;
    }
    // The opening, the retry and the return of the network can each start a load. While one is
    // under way the others end here, so two answers do not fill the grid in turn.
    if (_loadingIcons) {
        co_return;
    }
    _loadingIcons = true;
    QPointer<CategoryEditorPage> alive(this);
    const auto answer = co_await categories->getAllIcon();
    // The page may have been deleted during the wait, so no field is touched before this test, not
    // even _loadingIcons.
    if (!alive) {
        co_return;
    }
    _loadingIcons = false;
    // A failure counts as an empty catalogue, so the grid is cleared and the failure view stands
    // alone.
    const ImmutableList<CommonResponseIconKind> icons = answer.value_or(ImmutableList<CommonResponseIconKind>());
    _icons->setKinds(QList<CommonResponseIconKind>(icons.begin(), icons.end()));
    // Told on the page, where the icons would be, rather than in a toast that is gone by Confirm.
    _iconsFailed = !answer;
    // Kept for confirm(), which reports this same failure when no icon could be chosen because of
    // it.
    _iconsFailedCall = answer ? std::nullopt : answer.error().call();
    _iconsFailure->setVisible(_iconsFailed);
}

// Checks the name, the icon and the access in turn, then sends an add or an update. _busy is set
// only after these checks, so an early return leaves Confirm ready for another try.
QCoro::Task<void> CategoryEditorPage::confirm() {
    if (_busy) {
        co_return;
    }
    const auto texts = S::current();
    const QString name = _name->text();
    if (name.isEmpty()) {
        ToastUtils::toast(_big ? texts->categoryBigNameHint() : texts->categorySmallNameHint());
        co_return;
    }
    qint64 iconId = _icons->chosen();
    // Looked up only for an edit, and empty when the ledger's tree does not hold the category. In
    // that case there is no stored icon to fall back on and one has to be chosen.
    const std::optional<ChargeResponseCategoryItem> stored =
        isEditing() ? findCategory(_services.families, _args.familyId, _args.categoryId) : std::nullopt;
    if (iconId == -1 && stored) {
        // An edit that chose no icon keeps the category's own.
        iconId = stored->iconId().value_or(-1);
    }
    if (iconId == -1) {
        // Departure: with no catalogue loaded, Confirm names the failed load, not "请选择一个图标": the
        // user is asked to choose among icons that the page could not show.
        if (!_iconsFailed) {
            ToastUtils::toast(texts->categoryIconMissing());
        } else if (!_iconsFailedCall || ErrorReport::textOf(*_iconsFailedCall).isEmpty()) {
            // The failed call offers no words of its own, so the text of the failure view on the
            // page is used.
            ToastUtils::toast(_iconsFailure->text());
        } else {
            ErrorReport::show(*_iconsFailedCall);
        }
        co_return;
    }
    // Asked again because the rights may have changed since the page opened. The page is not left
    // this time, so what was typed stays.
    if (!checkCategoryAccess(_services.families, _args.familyId, this, false)) {
        co_return;
    }
    ChargeCategoryController* categories = _services.categories;
    if (categories == nullptr) {
        co_return;
    }
    // From here until the answer a second Confirm does nothing, which keeps one form from adding
    // the category twice.
    _busy = true;
    QPointer<CategoryEditorPage> alive(this);
    const qint64 familyId = _args.familyId;
    // Told once the server agreed, also when the page has gone meanwhile: nothing of it is read
    // after the answer.
    const bool big = _big;
    bool done = false;
    if (!isEditing()) {
        // The last two arguments exclude each other: a big category sends its short name and no
        // parent, a small one its parent's id and no short name.
        const auto answer = co_await ErrorReport::reported(LoadingIndicator::during(categories->addCategory(
            name, familyId, iconId, _args.type,
            big ? std::optional<QString>(_shortName->text()) : std::nullopt,
            big ? std::nullopt : std::optional<qint64>(_args.parentId))));
        done = answer.has_value();
        if (done) {
            ToastUtils::toast(big ? texts->categoryAddBigDone() : texts->categoryAddSmallDone());
        }
    } else {
        // A small category keeps the short name it has: the page has no field for it.
        const QString shortName = big ? _shortName->text() : (stored ? stored->categoryShortName().value_or(QString()) : QString());
        const auto answer = co_await ErrorReport::reported(
            LoadingIndicator::during(categories->updateCategory(_args.categoryId, name, familyId, iconId, shortName)));
        done = answer.has_value();
        if (done) {
            ToastUtils::toast(big ? texts->categoryEditBigDone() : texts->categoryEditSmallDone());
        }
    }
    // Needs only the controller and the copied id, so the ledger's tree is loaded again even when
    // the page has gone.
    if (done) {
        startCategoriesReload(categories, familyId);
    }
    if (!alive) {
        co_return;
    }
    // Set back after a failure as well, so the user can confirm again with the fields as they
    // were.
    _busy = false;
    if (!done) {
        co_return;
    }
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        co_await routes->back();
    }
}

// Passes true for `big`, so this is the form for big categories, with the short name. It serves
// for editing one as well as for adding one.
NewCategoryPage::NewCategoryPage(CategoryServices services, QWidget* parent)
    : NewCategoryPage(services, argsFromRoute(), parent) {}
NewCategoryPage::NewCategoryPage(CategoryServices services, Args args, QWidget* parent)
    : CategoryEditorPage(services, std::move(args), true, parent) {}

// Passes false for `big`: this is the form for small categories, new or edited, with the parent's
// line on top and no short name field.
EditCategoryPage::EditCategoryPage(CategoryServices services, QWidget* parent)
    : EditCategoryPage(services, argsFromRoute(), parent) {}
EditCategoryPage::EditCategoryPage(CategoryServices services, Args args, QWidget* parent)
    : CategoryEditorPage(services, std::move(args), false, parent) {}
