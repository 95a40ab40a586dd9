#pragma once

#include "common/utils/convert/enum_lookup.h"
#include "common/utils/paged_loading/refresh_result.h"

#include <functional>

// How a block arranges its views: one under the other, side by side, or as a list with one view per
// item.
enum class BlockWrapMode { column = 0, row = 1, sliverList = 2 };
QB_ENUM_NAMES(BlockWrapMode, column, row, sliverList)

// Where a state view goes: after the block's body.
enum class BlockStatePosition { bottom = 1 };
QB_ENUM_NAMES(BlockStatePosition, bottom)

// Size class of a state view; `auto_` is decided by the layout's sizer.
enum class BlockStateSize { auto_ = 0, big = 1, small = 2 };
QB_ENUM_NAMES(BlockStateSize, auto_, big, small)

// Alignment of a block's views along and across its arrangement.
enum class BlockAlignment { start, center, end };
enum class BlockMainAxisSize { min, max };

// The layout of one state view.
struct BlockStateLayout {
    BlockStatePosition position = BlockStatePosition::bottom;
    BlockStateSize size = BlockStateSize::big;
    // Asked when `size` is auto.
    std::function<BlockStateSize()> sizer = {};

    // The size; for auto the sizer's answer, and big when that is still auto (or there is no sizer).
    BlockStateSize trueSize() const;
    bool isBig() const { return trueSize() == BlockStateSize::big; }

    static BlockStateLayout big() { return {}; }
};

// The arrangement of one block: how its views are laid out and the layouts of its state views.
struct BlockLoadingLayout {
    BlockWrapMode wrapMode = BlockWrapMode::column;
    BlockAlignment mainAxisAlignment = BlockAlignment::start;
    BlockMainAxisSize mainAxisSize = BlockMainAxisSize::max;
    BlockAlignment crossAxisAlignment = BlockAlignment::start;
    // The view of the load state while loading, and when the load failed.
    BlockStateLayout loading = {};
    BlockStateLayout failed = {};
    // Every other view of the load state, and every view of the load-more state.
    BlockStateLayout other = {};
    BlockStateLayout more = {};

    // The layout of the view for a load state (`isMore` false) or a load-more state.
    const BlockStateLayout& layoutFor(bool isMore, RefreshResult result) const;
};

// Which view shows a state.
enum class BlockStateViewKind {
    none,
    unknownText,      // "Unknown State"
    loading,          // big: the loading placeholder; small: the thin progress line
    failed,           // the network-error placeholder (picture only when big); a tap retries
    empty,            // the empty placeholder (picture only when big)
    loadingMoreText,  // "Loading more..."
    loadMoreFailed,   // "Load failed, click to retry"; a tap loads more
};
QB_ENUM_NAMES(BlockStateViewKind, none, unknownText, loading, failed, empty, loadingMoreText, loadMoreFailed)

struct BlockStateView {
    BlockStateViewKind kind = BlockStateViewKind::none;
    bool isMore = false;
    bool big = true;
    BlockStatePosition position = BlockStatePosition::bottom;

    bool operator==(const BlockStateView&) const = default;
};

// The view for one state: the load state's view (`isMore` false) or the load-more state's.
BlockStateView blockStateView(bool isMore, RefreshResult result, const BlockStateLayout& layout);
