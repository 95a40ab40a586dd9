/*
 * Builds one label per big category of the entry's kind and lets a tap pick its group or a held
 * drag change the order. rebuild() makes the labels afresh and fills _items and _ids in step, so
 * one index names a label, its id and the controller's categoryBigIndex. Mouse events on the
 * labels go through eventFilter to the HoldToReorder helper, which calls back into onItemTap or
 * onReorder. The highlight follows categoryBigIndex, whether a tap here or something else changed
 * it, and the row then scrolls to the highlighted label.
 */
#include "app/page/chat_room/input/chat_charge_category_bar.h"

#include "app/core/controller/charge_category_controller.h"
#include "app/core/theme/app_theme_extension.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/views/hold_to_reorder.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QTimer>

ChatChargeCategoryBar::ChatChargeCategoryBar(ChatInputBarController& controller, QWidget* parent)
    : QScrollArea(parent), _controller(controller) {
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(kHeight);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // A shortcut for the pointer: the keys reach every category in the grid above by the arrows.
    setFocusPolicy(Qt::NoFocus);
    // The helper knows nothing of the categories: it works with label indexes, which these hooks
    // turn into taps and moves.
    HoldToReorder::Hooks hooks;
    hooks.enabled = [this] { return isReorderable(); };
    hooks.indexAt = [this](const QPoint& global) { return _indexAt(global); };
    hooks.move = [this](int from, int to) { onReorder(from, to); };
    hooks.tap = [this](int index) { onItemTap(index); };
    _reorder = new HoldToReorder(std::move(hooks), this);
    connect(&_controller.inputStateData, &RxBase::changed, this, [this] { rebuild(); });
    connect(&_controller.categoryBigIndex, &RxBase::changed, this, [this] {
        _restyle();
        Clock::singleShot(kJumpDelayMs, this, [this] { _jumpToSelected(); });
    });
    // The message carries a family id, and one for another family leaves this bar as it is.
    _categoryEvent = eventBus().onMessage<XEvent::addCategory>(this, [this](const EventMessage<qint64>& message) {
        if (message.data == _controller.familyId()) {
            rebuild();
        }
    });
    // The background colour is put into the palette when the row is built, so a theme change needs
    // a rebuild, not just _restyle().
    AppTheme::listen(this, [this] { rebuild(); });
    rebuild();
}

ChatChargeCategoryBar::~ChatChargeCategoryBar() {
    _categoryEvent.cancel();
}

QList<qint64> ChatChargeCategoryBar::reorderedIds(QList<qint64> ids, int from, int to) {
    // `to` may equal the size, which means behind the last one; any other index out of range gives
    // the list back unchanged.
    if (from < 0 || from >= ids.size() || to < 0 || to > ids.size()) {
        return ids;
    }
    const qint64 moved = ids.takeAt(from);
    // Taking the item out shifts the later ones left by one, hence the -1 when moving right. With
    // 10, 20, 30, 40, moving 0 to 2 inserts at 1 and gives 20, 10, 30, 40; moving 3 to 1 inserts
    // at 1 and gives 10, 40, 20, 30.
    ids.insert(from < to ? to - 1 : to, moved);
    return ids;
}

bool ChatChargeCategoryBar::isReorderable() const {
    return !_controller.optionForbidMemberEditSetting();
}

void ChatChargeCategoryBar::rebuild() {
    const auto root = _controller.getChargeKindCategories(_controller.chargeKind());
    _items.clear();
    _ids.clear();
    // The bar's rounded box (painted by the viewport) shows between the items.
    // The bar's background (its mask rounds the bottom corners).
    auto* content = new QWidget();
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, getAppThemeExt(this).grayED);
    content->setPalette(palette);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (root && root->children()) {
        int index = 0;
        for (const ChargeResponseCategoryItem& big : *root->children()) {
            auto* item = new QLabel(ChargeResponseCategoryItemExtension::getCategoryShortName(big), content);
            item->setAlignment(Qt::AlignCenter);
            item->setFixedHeight(kHeight);
            item->setMinimumWidth(kHeight + 12);
            item->setObjectName(QStringLiteral("scroll-categoryBar-%1-%2").arg(index).arg(big.categoryKey().value_or(QString())));
            item->installEventFilter(this);
            item->setCursor(Qt::PointingHandCursor);
            row->addWidget(item);
            _items.push_back(item);
            _ids.push_back(big.categoryId().value_or(0));
            ++index;
        }
    }
    // The content is stretched to the viewport's width; the stretch takes up the spare room, so a
    // few labels stay packed at the left.
    row->addStretch(1);
    // The scroll area deletes its former content here, old labels included. _items already holds
    // only the new ones, so no pointer to a deleted label remains.
    setWidget(content);
    _restyle();
    // The new labels get their positions when the layout runs, so the jump waits a moment.
    Clock::singleShot(kJumpDelayMs, this, [this] { _jumpToSelected(); });
}

QPainterPath ChatChargeCategoryBar::boxPath(const QRectF& box) {
    // Corners of 4 at the bottom only: the grid above carries the top ones.
    QPainterPath path;
    path.addRoundedRect(box, kRadius, kRadius);
    QPainterPath top;
    // The upper half is added as a plain rectangle and fills in the top corners. In a box 30 high
    // it covers the first 15, well past the radius of 4, and leaves the bottom corners round.
    top.addRect(QRectF(box.left(), box.top(), box.width(), box.height() / 2));
    return path.united(top).simplified();
}

void ChatChargeCategoryBar::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // The box's outline clips the bar, its filled content included.
    setMask(QRegion(boxPath(QRectF(rect())).toFillPolygon().toPolygon()));
}

void ChatChargeCategoryBar::_restyle() {
    const AppThemeExtension& theme = getAppThemeExt(this);
    const int selected = _controller.categoryBigIndex.value();
    // This colour stays for a kind that is neither income nor expense.
    QColor kindColor = theme.black06;
    if (_controller.chargeKind() == ChargeKind::income) {
        kindColor = theme.incomeYellow;
    } else if (_controller.chargeKind() == ChargeKind::expense) {
        kindColor = theme.expenseGreen;
    }
    for (std::size_t i = 0; i < _items.size(); ++i) {
        const bool on = int(i) == selected;
        QFont font = _items[i]->font();
        font.setFamily(AppThemeOtherExtenion::fontFamily().isEmpty() ? font.family() : AppThemeOtherExtenion::fontFamily());
        font.setPixelSize(kFontSize);
        font.setBold(on);
        _items[i]->setFont(font);
        WidgetStyle::setLook(_items[i], {.text = on ? kindColor : theme.black11,
                                         .background = QColor(on ? Qt::white : Qt::transparent),
                                         .padding = QMargins(6, 0, 6, 0)});
    }
    viewport()->update();
}

void ChatChargeCategoryBar::_jumpToSelected() {
    const int selected = _controller.categoryBigIndex.value();
    // The index is read when the delay ends, and the row may have been rebuilt meanwhile; an index
    // without a label scrolls nothing.
    if (selected >= 0 && selected < int(_items.size())) {
        ensureWidgetVisible(_items[std::size_t(selected)], 0, 0);
    }
}

void ChatChargeCategoryBar::onItemTap(int index) {
    _controller.categoryScrollBackward.reset();
    // Set before the controller hears of the tap, so the highlight is already on the tapped item
    // when the controller acts on it.
    _controller.categoryBigIndex.set(index);
    _restyle();
    _controller.onCategoryBarTap(index);
}

bool ChatChargeCategoryBar::onReorder(int from, int to) {
    if (!isReorderable()) {
        return false;
    }
    const QList<qint64> ids = reorderedIds(QList<qint64>(_ids.begin(), _ids.end()), from, to);
    ChargeCategoryController* categories = _controller.services().categories;
    if (categories == nullptr) {
        Log::e(QStringLiteral("ChatChargeCategoryBar: no category controller"));
        return false;
    }
    // The lambda captures nothing on purpose: it is gone when onReorder returns, while the
    // coroutine may still be waiting. Its parameters live in the coroutine's own frame.
    auto send = [](ChargeCategoryController* controller, QList<qint64> order, qint64 familyId) -> QCoro::Task<void> {
        // Not waited for: the bar shows the new order once the categories come back from the server.
        co_await ErrorReport::shown(controller->sortCategory(std::move(order), familyId));
    };
    startGuarded(send(categories, ids, _controller.familyId()), QStringLiteral("ChatChargeCategoryBar.sort"));
    // True means the request was started, not that the server took it; _items and _ids keep the
    // old order until a rebuild.
    return true;
}

int ChatChargeCategoryBar::_indexAt(const QPoint& globalPosition) const {
    for (std::size_t i = 0; i < _items.size(); ++i) {
        // Compared in global coordinates, so the row's scroll offset is already accounted for.
        const QRect box(_items[i]->mapToGlobal(QPoint(0, 0)), _items[i]->size());
        if (box.contains(globalPosition)) {
            return int(i);
        }
    }
    return -1;
}

bool ChatChargeCategoryBar::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    const auto found = std::find(_items.begin(), _items.end(), label);
    if (found == _items.end()) {
        return QScrollArea::eventFilter(watched, event);
    }
    const int index = int(found - _items.begin());
    if (_reorder->handle(event, index, label)) {
        return true;
    }
    // The base class must see what is not handled here: QScrollArea filters its content widget's
    // events to keep the scroll range up to date.
    return QScrollArea::eventFilter(watched, event);
}
