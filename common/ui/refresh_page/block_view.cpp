/*
 * Shows a block as a body followed by the widgets of its current states. The block's update signal
 * leads to a full rebuild: the old widgets are taken out, the layout is emptied, then the body
 * builder and the block's state list supply new ones. Nothing is patched in place, so pointers to
 * the body or state widgets go stale with each update. User actions travel back to the block
 * through the retry and load-more callbacks.
 */
#include "common/ui/refresh_page/block_view.h"

#include "common/ui/views/empty_view.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/ui/widget_style/widget_style.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

QLabel* centredText(const QString& text, TextStyleName style) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(40);
    WidgetStyle::setTextStyle(label, style);
    return label;
}

// The cross axis is vertical in row mode and horizontal otherwise, so "end" means bottom for a row
// and right for a column.
Qt::Alignment crossAlignment(const BlockLoadingLayout& layout) {
    const bool row = layout.wrapMode == BlockWrapMode::row;
    switch (layout.crossAxisAlignment) {
    case BlockAlignment::center:
        return row ? Qt::AlignVCenter : Qt::AlignHCenter;
    case BlockAlignment::end:
        return row ? Qt::AlignBottom : Qt::AlignRight;
    case BlockAlignment::start:
        break;
    }
    return row ? Qt::AlignTop : Qt::AlignLeft;
}

}  // namespace

// The view shares ownership, so the block outlives its owner's release while shown. A non-null
// block must already be held by a shared_ptr, as shared_from_this requires; a null one gives an
// empty view.
BlockView::BlockView(BlockLoadingControllerBase* block, Body body, QWidget* parent)
    : QWidget(parent), _block(block != nullptr ? block->shared_from_this() : nullptr), _bodyBuilder(std::move(body)) {
    setObjectName(QStringLiteral("blockView"));
    const bool row = _block != nullptr && _block->layout().wrapMode == BlockWrapMode::row;
    _layout = new QBoxLayout(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    if (_block != nullptr) {
        connect(_block.get(), &BlockLoadingControllerBase::updated, this, &BlockView::rebuild);
    }
    rebuild();
}

void BlockView::rebuild() {
    // Taken out now, deleted later: a rebuild may start inside a click on one of these views.
    const auto takeOut = [this](QWidget* widget) {
        if (widget != nullptr) {
            _layout->removeWidget(widget);
            widget->hide();
            widget->deleteLater();
        }
    };
    takeOut(_body);
    _body = nullptr;
    for (QWidget* state : std::as_const(_states)) {
        takeOut(state);
    }
    _states.clear();
    // With the widgets gone, this clears what is left, such as the stretch of the previous build.
    // Without it, stretches would pile up with each update. takeAt hands over ownership, hence the
    // delete.
    while (_layout->count() > 0) {
        delete _layout->takeAt(0);
    }
    if (_block == nullptr) {
        return;
    }
    const BlockLoadingLayout& layout = _block->layout();
    const Qt::Alignment across = crossAlignment(layout);
    // An empty alignment lets the body fill the cross axis, while center and end keep it at its
    // own size. State widgets are added without an alignment in either case.
    const bool fill = layout.crossAxisAlignment == BlockAlignment::start;
    _body = _bodyBuilder ? _bodyBuilder() : nullptr;
    if (_body != nullptr) {
        _layout->addWidget(_body, 0, fill ? Qt::Alignment() : across);
    }
    for (const BlockStateView& view : _block->stateViews()) {
        if (QWidget* state = getStateWidget(view, _block.get())) {
            _layout->addWidget(state);
            _states.append(state);
        }
    }
    // The stretch takes the spare length after the last widget, which packs body and states
    // against the start instead of spreading them.
    if (layout.mainAxisSize == BlockMainAxisSize::max && layout.mainAxisAlignment == BlockAlignment::start) {
        _layout->addStretch(1);
    }
}

QWidget* BlockView::getStateWidget(const BlockStateView& view, BlockLoadingControllerBase* block) {
    // The callbacks hold the block weakly, so a widget still waiting for its deletion does not
    // keep the block alive; a click after the block is gone does nothing.
    const std::weak_ptr<BlockLoadingControllerBase> weak =
        block != nullptr ? block->shared_from_this() : std::shared_ptr<BlockLoadingControllerBase>();
    switch (view.kind) {
    case BlockStateViewKind::none:
        return nullptr;
    case BlockStateViewKind::unknownText:
        return centredText(QStringLiteral("Unknown State"), TextStyleName::f_14_black60);
    case BlockStateViewKind::loading:
        return view.big ? static_cast<QWidget*>(EmptyView::loading()) : EmptyView::loadingLine();
    case BlockStateViewKind::failed:
        return EmptyView::network(
            [weak] {
                if (const auto b = weak.lock()) {
                    b->retry();
                }
            },
            view.big);
    case BlockStateViewKind::empty:
        return EmptyView::empty(view.big);
    case BlockStateViewKind::loadingMoreText:
        return centredText(QStringLiteral("Loading more..."), TextStyleName::f_12_black40);
    case BlockStateViewKind::loadMoreFailed:
        return new TapArea(centredText(QStringLiteral("Load failed, click to retry"), TextStyleName::f_12_black60),
                           {.onTap = [weak] {
                               if (const auto b = weak.lock()) {
                                   // The task is labelled with the block's name, for example
                                   // "profile.loadMore" for a block named "profile".
                                   startGuarded(b->loadMore(), b->name() + QStringLiteral(".loadMore"));
                               }
                           }});
    }
    return nullptr;
}
