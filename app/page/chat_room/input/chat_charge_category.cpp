/*
 * Shows the categories of the current charge kind as a scrolling list of groups, each a header
 * over a grid of cells. rebuild takes the controller's tree, or a status text while one is
 * loading, and _build turns it into fresh widgets; a mere change of selection goes through
 * _syncSelection and keeps them. Taps write the chosen key to the controller, whose state change
 * comes back to colour the cell. Scrolling and resizing report how much of each header is visible.
 * The controller must outlive the grid, whose destructor still uses it.
 */
#include "app/page/chat_room/input/chat_charge_category.h"

#include "app/core/room/chat_room.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/input/chat_charge_utils.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/page/chat_room/view/chat_room_view_config.h"
#include "app/page/widgets/charge_kind_colors.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/views/arrow_keys.h"
#include "common/ui/style/key_place.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/scalable_font_size.h"
#include "common/ui/tablet/padding_widget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCategoryBaseCell = 32;
constexpr int kNameGap = 4;

QString loadFailedText() {
    return S::current()->chargeCategoryLoadFailed();
}

// The groups' visible fractions as "{0: 0.5, 1: 1.0}".
QString categoryVisibilityText(const std::vector<std::pair<int, double>>& entries) {
    QStringList parts;
    for (const auto& [index, fraction] : entries) {
        // The "g" format drops trailing zeros, so 1 comes out as "1" and gets ".0" added, while
        // 0.5 and exponent forms stay as they are.
        QString number = QString::number(fraction, 'g', 6);
        if (!number.contains(QLatin1Char('.')) && !number.contains(QLatin1Char('e'))) {
            number += QStringLiteral(".0");
        }
        parts << QStringLiteral("%1: %2").arg(index).arg(number);
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString categoryScrollFlagText(const std::optional<bool>& backward) {
    return backward ? (*backward ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
}

}  // namespace

// Picks the icon size and cell width from the width at hand, with s = 32 times the font scale. At
// scale 1 a width of 350 holds floor(350 / 48) = 7 cells, which stretch to 350 / 7 = 50 each
// around a 32 icon. Up to 96 the cell has a fixed size instead, and at 32 or less a single cell
// takes the whole width. In the last case the width is over 3s, so perRow is at least 2 and the
// division is sound.
CategoryCellLayout CategoryCellLayout::of(double width, double fontScale) {
    const double s = kCategoryBaseCell * fontScale;
    if (width <= s) {
        return {int(width), int(width)};
    }
    if (width <= 2 * s) {
        return {int(s), int(s)};
    }
    if (width <= 3 * s) {
        return {int(s), int(1.5 * s)};
    }
    const double perRow = std::floor(width / (1.5 * s));
    return {int(s), int(std::floor(width / perRow))};
}

// ---- a cell ----

CategoryCell::CategoryCell(const ChargeResponseCategoryItem& category, bool selected, const CategoryCellLayout& layout,
                           std::function<void()> onTap, std::function<void()> onLongPress, QWidget* parent)
    : QWidget(parent),
      _category(category),
      _selected(selected),
      _layout(layout),
      _onTap(std::move(onTap)),
      _onLongPress(std::move(onLongPress)) {
    setFixedWidth(layout.cellWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    _buildIcon();
    // The name lies over the cell's parent, so what overflows the cell shows rather than being cut.
    _name = new QLabel(ChargeResponseCategoryItemExtension::getCategoryName(category), parent != nullptr ? parent : this);
    _name->setObjectName(QStringLiteral("categoryName"));
    _name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The name can reach over neighbouring cells, so it must let the mouse through to them.
    _name->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The room's category text style: 12 px times the user's font factor, in the theme's grey.
    ChatRoomViewConfig config;
    config.update(parent);
    config.categoryTextStyle.applyTo(_name);
    WidgetStyle::setLook(_name, {.text = config.categoryTextStyle.color});
    // Applies the style before measuring; the size hint taken below would otherwise belong to
    // another font.
    _name->ensurePolished();
    _name->adjustSize();
    // Stays hidden until _placeName has given it a position.
    _name->hide();
    // The cell keeps the name's line: the gap under the icon and the name's height.
    column->addSpacing(kNameGap + _name->sizeHint().height());
    setCursor(Qt::PointingHandCursor);
    _hold = new QTimer(this);
    _hold->setSingleShot(true);
    _hold->setInterval(TapArea::longPressMs);
    connect(_hold, &QTimer::timeout, this, [this] {
        // Set before the action, so the release that follows a long press does not count as a tap
        // too.
        _held = true;
        longPress();
    });
}

// A name lying over the parent is not a child of the cell, so Qt would leave it behind when the
// cell alone is deleted.
CategoryCell::~CategoryCell() {
    if (_name != nullptr && _name->parent() != this) {
        delete _name;
    }
}

void CategoryCell::_placeName() {
    // Without a parent the name lives inside the cell and simply takes its full width.
    if (_name == nullptr || _name->parent() == this) {
        if (_name != nullptr) {
            _name->setGeometry(0, _layout.iconSize + kNameGap, width(), _name->sizeHint().height());
            _name->setVisible(true);
        }
        return;
    }
    // Centred under the icon; at the grid's edges moved inwards rather than cut by them.
    const QSize natural = _name->sizeHint();
    const int room = parentWidget()->width();
    int left = x() + (width() - natural.width()) / 2;
    // In a grid 350 wide with cells of 50, a name of 70 under the first cell would start at -10
    // and moves to 0; under the last cell, at x 300, it would start at 290 and moves to 280. The
    // outer max comes last, so a name wider than the grid still begins at 0.
    left = std::max(0, std::min(left, room - natural.width()));
    _name->setGeometry(left, y() + _layout.iconSize + kNameGap, natural.width(), natural.height());
    _name->setVisible(isVisible());
    // Cells added later lie above earlier siblings and could cover the part of the name that
    // reaches into them.
    _name->raise();
}

// The name is a sibling of the cell, so it does not move along by itself; the resize, show and
// hide handlers exist for the same reason.
void CategoryCell::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    _placeName();
}

void CategoryCell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeName();
}

void CategoryCell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _placeName();
}

void CategoryCell::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (_name != nullptr && _name->parent() != this) {
        _name->hide();
    }
}

// Replaces the icon whole, since the kind that marks a selected cell is an option given at its
// creation. The constructor must have set the column layout first: the cast relies on it, and
// index 0 puts the icon above the space kept for the name.
void CategoryCell::_buildIcon() {
    delete _icon;
    ChargeCategoryIconOptions options;
    options.size = _layout.iconSize;
    if (_selected) {
        options.chargeKind = ChargeResponseCategoryItemExtension::chargeKind(_category);
    }
    _icon = buildChargeCategoryIcon(_category.iconUrl().value_or(QString()), options);
    _icon->setParent(this);
    _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, _icon, 0, Qt::AlignHCenter);
}

void CategoryCell::setSelected(bool selected) {
    // Lets _syncSelection call this on all cells while new icons are built just for those that
    // change.
    if (_selected == selected) {
        return;
    }
    _selected = selected;
    _buildIcon();
}

void CategoryCell::tap() {
    if (_onTap) {
        _onTap();
    }
}

void CategoryCell::longPress() {
    if (_onLongPress) {
        _onLongPress();
    }
}

// The timer runs only when there is a long-press action. Without one _held stays false, and even a
// long hold ends as a tap.
void CategoryCell::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        _held = false;
        if (_onLongPress) {
            _hold->start();
        }
        event->accept();
    }
}

// The Menu key stands in for the long press. Auto-repeats are consumed without acting, so holding
// a key down triggers its action once.
void CategoryCell::keyPressEvent(QKeyEvent* event) {
    if (TapArea::isTapKey(event) || event->key() == Qt::Key_Menu) {
        if (!event->isAutoRepeat()) {
            if (event->key() == Qt::Key_Menu) {
                longPress();
            } else {
                tap();
            }
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void CategoryCell::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Stopped before anything else, or a quick tap would be followed by the long press. A release
    // outside the cell cancels the tap.
    _hold->stop();
    if (!_held && rect().contains(event->position().toPoint())) {
        tap();
    }
    _held = false;
}

// ---- the grid ----

ChatKeyboardCategory::ChatKeyboardCategory(ChatInputBarController& controller, QWidget* parent)
    : QScrollArea(parent), _controller(controller) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // The cells take the keys, not the list around them.
    setFocusPolicy(Qt::NoFocus);
    _keys = new ArrowKeys(this);
    _controller.setCategoryScrollPort(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // The controller hears of the scroll first, because _reportVisibility reads its scroll
        // direction.
        _controller.onCategoryScrolled();
        _reportVisibility();
    });
    connect(&_controller.inputStateData, &RxBase::changed, this, [this] {
        // A grid neither shown nor built yet has nothing to update; showEvent builds it when it is
        // needed.
        if (!isVisible() && !_builtKind) {
            return;
        }
        // Another kind needs other cells. Otherwise the cells, and with them the scroll position,
        // are kept and just the selection is renewed.
        if (_builtKind != _controller.chargeKind()) {
            rebuild();
        } else {
            _syncSelection();
        }
    });
    _categoryEvent = eventBus().onMessage<XEvent::addCategory>(this, [this](const EventMessage<qint64>& message) {
        // The event bus carries additions for other ledgers too.
        if (message.data == _controller.familyId()) {
            rebuild();
        }
    });
    // Colours are fixed into the widgets as they are built, so a new theme means building again.
    AppTheme::listen(this, [this] { rebuild(); });
    // A new category tree of the ledger (a category added, renamed or moved elsewhere): the grid
    // shows it as it is now.
    if (const auto room = _controller.chatRoom()) {
        connect(room.get(), &ChatRoom::categoriesChanged, this, [this] {
            // Before the first build there is nothing to refresh, and that build will read the
            // current tree anyway.
            if (_builtKind) {
                rebuild();
            }
        });
    }
}

ChatKeyboardCategory::~ChatKeyboardCategory() {
    _categoryEvent.cancel();
    // Another grid may have registered itself since; its registration must not be cleared.
    if (_controller.categoryScrollPort() == this) {
        _controller.setCategoryScrollPort(nullptr);
    }
}

void ChatKeyboardCategory::setBarShown(bool shown) {
    if (_barShown != shown) {
        _barShown = shown;
        _shape();
    }
}

void ChatKeyboardCategory::_shape() {
    // The box's outline clips the grid, its filled content included.
    setMask(QRegion(boxPath(QRectF(rect()), _barShown).toFillPolygon().toPolygon()));
}

QPainterPath ChatKeyboardCategory::boxPath(const QRectF& box, bool barShown) {
    // Rounded by 4 all round; with the bar below, the bar carries the bottom corners.
    QPainterPath path;
    path.addRoundedRect(box, kRadius, kRadius);
    if (barShown) {
        // A plain rectangle over the lower half squares off the bottom corners: for a box 200 high
        // it covers 100 to 200. simplified then leaves a single outline.
        QPainterPath bottom;
        bottom.addRect(QRectF(box.left(), box.center().y(), box.width(), box.height() / 2));
        path = path.united(bottom).simplified();
    }
    return path;
}


double ChatKeyboardCategory::offset() const {
    return verticalScrollBar()->value();
}

void ChatKeyboardCategory::scrollToGroup(int index) {
    if (index < 0 || index >= int(_headers.size())) {
        return;
    }
    // mapTo gives the header's place in the content, whatever the current scroll position; the bar
    // limits the value to its range.
    verticalScrollBar()->setValue(_headers[std::size_t(index)]->mapTo(widget(), QPoint(0, 0)).y());
}

CategoryCell* ChatKeyboardCategory::selectedCell() const {
    for (CategoryCell* cell : _cells) {
        if (cell->isSelected()) {
            return cell;
        }
    }
    return nullptr;
}

QString ChatKeyboardCategory::statusText() const {
    return _status ? _status->text() : QString();
}

// Returns false when no cell is selected, which is what makes showEvent try again.
bool ChatKeyboardCategory::jumpToSelected() {
    CategoryCell* cell = selectedCell();
    if (cell == nullptr || widget() == nullptr) {
        return false;
    }
    // The cell's bottom at the viewport's bottom, as far as the list scrolls.
    const QRect box(cell->mapTo(widget(), QPoint(0, 0)), cell->size());
    // QRect::bottom() is one less than top plus height, hence the + 1. A cell at 400 that is 52
    // high, in a viewport of 200, gives 452 - 200 = 252; a cell within the first screen gives a
    // negative number and so 0.
    verticalScrollBar()->setValue(std::max(0, box.bottom() + 1 - viewport()->height()));
    return true;
}

void ChatKeyboardCategory::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    if (_builtKind != _controller.chargeKind()) {
        rebuild();
    }
    // Jumps for the first show alone, so a grid shown again keeps the user's scroll position. The
    // delay of 0 lets the layout settle first, and the single retry gives a pending load time to
    // bring the cells.
    if (!_jumped) {
        _jumped = true;
        Clock::singleShot(0, this, [this] {
            if (!jumpToSelected()) {
                Clock::singleShot(kJumpRetryMs, this, [this] { jumpToSelected(); });
            }
        });
    }
}

void ChatKeyboardCategory::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    _shape();
    // Columns and cell widths depend on the width alone, so a change of height costs no rebuild.
    // It can still bring headers into view, hence the report at the end.
    if (viewport()->width() != _builtWidth && _builtKind) {
        rebuild();
    }
    _reportVisibility();
}

// Shows a known tree at once and, if the server's has not been loaded yet, fetches that quietly
// behind it. With no groups to show, the status text appears and the load's outcome replaces it,
// be it cells or the failure text.
void ChatKeyboardCategory::rebuild() {
    const ChargeKind kind = _controller.chargeKind();
    const auto root = _controller.getChargeKindCategories(kind);
    const bool hasBigs = root && root->children() && !root->children()->isEmpty();
    // Set before the load starts, so state changes during the wait compare equal and do not start
    // another one.
    _builtKind = kind;
    if (hasBigs) {
        if (!_controller.categoriesRemoteLoaded()) {
            _load(kind, false);
        }
        _build(root);
    } else {
        _showStatus(QString());
        _load(kind, true);
    }
}

// With `pending` the outcome is shown either way; without it a failed load leaves the present
// cells alone.
void ChatKeyboardCategory::_load(ChargeKind kind, bool pending) {
    const LifeToken life = _life.token();
    // Takes everything as parameters and captures nothing: a coroutine's frame copies its
    // parameters, while captures would end with the local lambda at the first suspension.
    auto load = [](ChatKeyboardCategory* self, ChargeKind asked, bool showResult,
                   LifeToken token) -> QCoro::Task<void> {
        auto categories = co_await self->_controller.getCategories(asked);
        // The grid may have been destroyed during the wait, so the token is checked before self is
        // touched again.
        if (!token.alive()) {
            co_return;
        }
        if (showResult) {
            // A missing list counts as a failure; an empty one builds a grid without groups.
            if (categories && categories->children()) {
                self->_build(categories);
            } else {
                self->_showStatus(loadFailedText());
            }
        } else if (self->_controller.categoriesRemoteLoaded()) {
            self->_build(self->_controller.getChargeKindCategories(asked));
        }
    };
    startGuarded(load(this, kind, pending, life), QStringLiteral("ChatKeyboardCategory.load"));
}

void ChatKeyboardCategory::_showStatus(const QString& text) {
    // Noted while the old cells still exist, since setWidget deletes them below. The lists are
    // emptied for the same reason: their pointers would dangle.
    _keys->noteKeys();
    _headers.clear();
    _cells.clear();
    _addCells.clear();
    auto* content = new QWidget();
    _fill(content);
    auto* layout = new QVBoxLayout(content);
    // An empty text stands for waiting and shows as an ellipsis.
    _status = new QLabel(text.isEmpty() ? QStringLiteral("…") : text, content);
    _status->setAlignment(Qt::AlignCenter);
    layout->addWidget(_status);
    setWidget(content);
    _keys->setMembers({});
}

void ChatKeyboardCategory::_build(const std::optional<ChargeResponseCategoryItem>& root) {
    if (!root || !root->children()) {
        _showStatus(loadFailedText());
        return;
    }
    // Made anew (a kind, a theme, a width): the keys stay on the cell in their place.
    _keys->noteKeys();
    // The label goes with the old content, and statusText tells by this pointer whether a status
    // is showing.
    _status = nullptr;
    _headers.clear();
    _cells.clear();
    _addCells.clear();
    // The entries are keyed by group index, and the same indexes now stand for other groups.
    _controller.categoryBigVisibility.set({});
    const AppThemeExtension& theme = getAppThemeExt(this);
    const int screenWidth = screenSizeOf(this).width();
    // Before the first layout the viewport may have no width, so the widget's own is used; the
    // screen is the upper bound.
    const int gridWidth = std::min(viewport()->width() > 0 ? viewport()->width() : width(), screenWidth);
    // The plain viewport width, not the capped gridWidth, because resizeEvent compares it with the
    // viewport; the capped one could differ on every resize and rebuild each time.
    _builtWidth = viewport()->width();
    const CategoryCellLayout cell = CategoryCellLayout::of(gridWidth, ScalableFontSize::scalingFactorValue());
    // Guards against a cell width of 0, which a width of 0 produces, and keeps at least one column
    // for the divisions below.
    const int perRow = std::max(1, cell.cellWidth > 0 ? gridWidth / cell.cellWidth : 1);
    const bool forbid = _controller.optionForbidMemberEditSetting();
    const std::optional<QString> selected = _controller.selectedCategoryKey();

    auto* content = new QWidget();
    _fill(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, kBlockGap);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    int index = 0;
    QList<QWidget*> members;
    for (const ChargeResponseCategoryItem& big : *root->children()) {
        QList<QWidget*> blockMembers;
        column->addSpacing(kBlockGap);
        auto* header = new QWidget(content);
        auto* headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(4, 0, 0, 0);
        headerRow->setSpacing(4);
        UrlImageOptions icon;
        icon.url = big.iconUrl().value_or(QString());
        icon.width = kHeaderIcon;
        icon.height = kHeaderIcon;
        icon.showProgress = false;
        auto* image = new UrlImage(icon, header);
        image->setFixedSize(kHeaderIcon, kHeaderIcon);
        headerRow->addWidget(image);
        auto* name = new QLabel(ChargeResponseCategoryItemExtension::getCategoryName(big), header);
        theme.fs_13_black06().applyTo(name);
        headerRow->addWidget(name);
        headerRow->addStretch(1);
        header->setObjectName(QStringLiteral("scroll-category-%1-%2")
                                  .arg(index)
                                  .arg(big.categoryKey().value_or(QString::number(index))));
        column->addWidget(header);
        _headers.push_back(header);
        column->addSpacing(kHeaderGap);

        auto* cells = new QWidget(content);
        auto* grid = new QGridLayout(cells);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(0);
        grid->setVerticalSpacing(kRowGap);
        grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        int position = 0;
        // A group without children still gets its header. value_or returns the list by value, so
        // it stays alive for the whole loop.
        for (const ChargeResponseCategoryItem& small : big.children().value_or(ImmutableList<ChargeResponseCategoryItem>())) {
            const std::optional<QString> key = small.categoryKey();
            std::function<void()> onLongPress;
            // Where members may not edit, cells get no long press and the groups no add cell.
            if (!forbid) {
                onLongPress = [this, key] { _controller.onGotoEditCategory(key); };
            }
            // The key is tested first because two missing keys compare equal, and cells without a
            // key would all look selected when nothing is. The lambdas copy the key, since they
            // outlive this loop.
            auto* smallCell = new CategoryCell(
                small, key && key == selected, cell,
                [this, key] {
                    _controller.tryVibrate();
                    // Does not colour the cell itself: the highlight follows when the state
                    // reports its change and _syncSelection runs.
                    _controller.rebuildData([&](ChatInputStateDataBuilder& b) { b.chargeCategoryKey() = key; });
                },
                onLongPress, cells);
            // Fills row by row: with 7 per row, position 9 lands in row 1, column 2.
            grid->addWidget(smallCell, position / perRow, position % perRow, Qt::AlignTop);
            _cells.push_back(smallCell);
            blockMembers.append(smallCell);
            ++position;
        }
        if (!forbid) {
            auto* add = new QLabel();
            add->setPixmap(tintedAssetPicture(QStringLiteral("assets/images/add2.png"), cell.iconSize, theme.grayC7,
                                              devicePixelRatioF()));
            add->setFixedWidth(cell.cellWidth);
            add->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            const std::optional<QString> bigKey = big.categoryKey();
            auto* tapAdd = new TapArea(add, TapArea::Options{[this, bigKey] { _controller.onGotoAddCategory(bigKey); }},
                                       cells);
            // Takes the position after the last category, starting a new row when the previous one
            // is full.
            grid->addWidget(tapAdd, position / perRow, position % perRow, Qt::AlignTop);
            _addCells.push_back(tapAdd);
            blockMembers.append(tapAdd);
        }
        column->addWidget(cells);
        members.append(blockMembers);
        ++index;
    }
    // Deletes the previous content and takes over the new one, so no pointer to an old cell may be
    // left by now.
    setWidget(content);
    // The new cells came last into the window's Tab order: back in the grid's place.
    KeyPlace::followInTabOrder(this, content);
    _keys->setMembers(members, selectedCell());
    // The visibility was emptied above, and a rebuild need not move the scroll bar, so the new
    // headers are reported here.
    _reportVisibility();
}

void ChatKeyboardCategory::_syncSelection() {
    const std::optional<QString> selected = _controller.selectedCategoryKey();
    for (CategoryCell* cell : _cells) {
        // With no key selected all cells are cleared, those without a key included.
        cell->setSelected(selected && cell->category().categoryKey() == selected);
    }
}

// Passes on the visible share of each header when it differs from the known one. A header 20 high
// at 190, in a viewport of 200 scrolled to 0, shows 10 of its 20 pixels and reports 0.5. A header
// not yet known is reported even at 0.
void ChatKeyboardCategory::_reportVisibility() {
    // setWidget resets the scroll bar while there is no content, and that signal ends up here.
    if (_headers.empty() || widget() == nullptr) {
        return;
    }
    const int top = verticalScrollBar()->value();
    const QRect view(0, top, viewport()->width(), viewport()->height());
    for (std::size_t i = 0; i < _headers.size(); ++i) {
        QWidget* header = _headers[i];
        const QRect box(header->mapTo(widget(), QPoint(0, 0)), header->size());
        const double fraction = box.height() > 0 ? double(box.intersected(view).height()) / box.height() : 0.0;
        const int index = int(i);
        // Looked up anew for each header, because setCategoryVisibility changes the entries during
        // the loop.
        const auto& entries = _controller.categoryBigVisibility.value();
        const auto known = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == index; });
        if (known != entries.end() && known->second == fraction) {
            continue;
        }
        _controller.setCategoryVisibility(index, fraction);
        // Tests whether a direction is known, not whether it is backward: false counts as well.
        // Without one, categoryBigIndex stays where it is.
        if (_controller.categoryScrollBackward) {
            if (const auto first = _controller.calcFirstVisibleCategory()) {
                _controller.categoryBigIndex.set(*first);
            }
        }
        Log::d(QStringLiteral("visible-category-%1: reversed=%2 -> first =%3 %4")
                   .arg(index)
                   .arg(categoryScrollFlagText(_controller.categoryScrollBackward))
                   .arg(_controller.categoryBigIndex.value())
                   .arg(categoryVisibilityText(_controller.categoryBigVisibility.value())));
    }
}

void ChatKeyboardCategory::_fill(QWidget* content) const {
    // The grid's own background, so nothing of the page shows through between the cells (the
    // widget's mask rounds its corners).
    const AppThemeExtension& theme = getAppThemeExt(this);
    // Auto-fill paints with the palette's Window role, so that is where the colour goes; new
    // content starts without it, which is why both builders call this.
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, theme.whiteAlt);
    content->setPalette(palette);
}
