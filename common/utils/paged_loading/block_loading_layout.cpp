/*
 * Chooses the layout for a block's state and describes the view that shows it. A caller first
 * picks the layout with layoutFor, then passes it to blockStateView, which resolves the size
 * through trueSize. An automatic size is therefore worked out anew for each view, from what the
 * sizer answers at that moment.
 */
#include "common/utils/paged_loading/block_loading_layout.h"

BlockStateSize BlockStateLayout::trueSize() const {
    BlockStateSize answer = size;
    // A fixed size wins; the sizer is not asked.
    if (answer == BlockStateSize::auto_ && sizer) {
        answer = sizer();
    }
    return answer == BlockStateSize::auto_ ? BlockStateSize::big : answer;
}

const BlockStateLayout& BlockLoadingLayout::layoutFor(bool isMore, RefreshResult result) const {
    if (isMore) {
        return more;
    }
    switch (result) {
    case RefreshResult::failed:
        return failed;
    case RefreshResult::loading:
        return loading;
    default:
        return other;
    }
}

BlockStateView blockStateView(bool isMore, RefreshResult result, const BlockStateLayout& layout) {
    BlockStateView view;
    view.isMore = isMore;
    view.big = layout.isBig();
    view.position = layout.position;
    switch (result) {
    case RefreshResult::unknown:
        view.kind = BlockStateViewKind::unknownText;
        break;
    case RefreshResult::loading:
        view.kind = isMore ? BlockStateViewKind::loadingMoreText : BlockStateViewKind::loading;
        break;
    case RefreshResult::failed:
        view.kind = isMore ? BlockStateViewKind::loadMoreFailed : BlockStateViewKind::failed;
        break;
    case RefreshResult::empty:
        // The load state's own empty view already tells the user, so the load-more state adds
        // nothing.
        view.kind = isMore ? BlockStateViewKind::none : BlockStateViewKind::empty;
        break;
    case RefreshResult::init:
    case RefreshResult::cache:
    case RefreshResult::success:
    case RefreshResult::noMore:
        view.kind = BlockStateViewKind::none;
        break;
    }
    return view;
}
