/*
 * Runs the load cycle of one block and turns its two states into views. A remote load marks the
 * block loading, awaits the derived class's fetchRemote to fill the items, then derives the result
 * from itemCount. Load-state changes pass through changeState, which emits `updated` only on
 * request and while the block still has a page. The page pointer doubles as the disposed flag, so
 * after dispose a running load can finish without signalling. A retry asks the page first and
 * falls back to loading this block alone.
 */
#include "common/utils/paged_loading/block_loading_controller.h"

#include "common/utils/logger/log.h"
#include "common/utils/paged_loading/page_loading_controller.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"

// The page name is copied, so log lines still name the page after dispose. `_name` is built from
// the members, not from `id`, which has been moved from by then.
BlockLoadingControllerBase::BlockLoadingControllerBase(PageLoadingController* page, BlockId id,
                                                       BlockLoadingLayout layout, QString typeName)
    : _page(page),
      _pageName(page != nullptr ? page->pageName() : QString()),
      _id(std::move(id)),
      _layout(std::move(layout)),
      _name(typeName + u'.' + _pageName + u'[' + _id.text + u']') {}

BlockLoadingControllerBase::~BlockLoadingControllerBase() = default;

void BlockLoadingControllerBase::dispose() {
    _page = nullptr;
}

void BlockLoadingControllerBase::logError(std::exception_ptr error) const {
    Log::e(_name + QStringLiteral(": ") + GuardedZone::describe(error));
}

RefreshResult BlockLoadingControllerBase::changeState(RefreshResult result, std::optional<UpdateMethod> update) {
    // The field is set before the signal, so a view that rebuilds on `updated` reads the new
    // state.
    _loadState = result;
    Log::d(_name + QStringLiteral(": state = ") + enumText(result) + QStringLiteral(", count = ") +
           QString::number(itemCount()));
    if (update == UpdateMethod::update && !isDisposed()) {
        Log::d(_name + QStringLiteral(": doUpdate"));
        Q_EMIT updated();
    }
    return result;
}

void BlockLoadingControllerBase::changeMoreState(RefreshResult result) {
    _loadMoreState = result;
    Log::d(_name + QStringLiteral(": moreState = ") + enumText(result) + QStringLiteral(", count = ") +
           QString::number(itemCount()));
}

// The block must be owned by a shared_ptr, because shared_from_this throws otherwise.
QCoro::Task<RefreshResult> BlockLoadingControllerBase::loadRemote(RefreshActor actor, bool showLoading,
                                                                  std::optional<UpdateMethod> update) {
    // The block stays alive until the load has ended, even when its page clears it meanwhile.
    const std::shared_ptr<BlockLoadingControllerBase> keep = shared_from_this();
    Log::d(_name + QStringLiteral(": callRefresh(actor=") + enumText(actor) + QStringLiteral(", showLoading=") +
           valueText(showLoading) + u')');
    changeState(RefreshResult::loading, update);
    if (showLoading) {
        if (LoadingIndicator* loading = LoadingIndicator::current()) {
            loading->showLoading();
        }
    }

    // The error is held until the overlay is hidden, since the code further down may rethrow and
    // leave early.
    std::exception_ptr error;
    RefreshResult result = RefreshResult::failed;
    try {
        co_await fetchRemote(actor, showLoading);
        const RefreshResult loaded = itemCount() == 0 ? RefreshResult::empty : RefreshResult::success;
        // The load-more state goes first: changeState may signal, and stateViews reads both
        // states.
        changeMoreState(loaded);
        result = changeState(loaded, update);
    } catch (...) {
        error = std::current_exception();
    }

    if (showLoading) {
        // The indicator is looked up again because the one found before the wait may no longer be
        // current.
        if (LoadingIndicator* current = LoadingIndicator::current()) {
            current->hideLoading();
        }
    }
    if (error) {
        try {
            // Rethrowing sorts the error by type. LifetimeEnded goes on to the caller and leaves
            // the load state at loading; other errors are logged and become failed.
            std::rethrow_exception(error);
        } catch (const LifetimeEnded&) {
            // The loader's page went away: a quiet stop, not a failed load.
            throw;
        } catch (...) {
            logError(error);
        }
        result = changeState(RefreshResult::failed, update);
    }
    co_return result;
}

QCoro::Task<RefreshResult> BlockLoadingControllerBase::loadMore(std::optional<RefreshActor>, bool,
                                                                std::optional<UpdateMethod>) {
    Log::d(_name + QStringLiteral(": no onLoadingMore"));
    co_return RefreshResult::unknown;
}

QList<BlockStateView> BlockLoadingControllerBase::stateViews() const {
    QList<BlockStateView> views;
    const auto add = [&](bool isMore, RefreshResult result) {
        const BlockStateView view = blockStateView(isMore, result, _layout.layoutFor(isMore, result));
        if (view.kind != BlockStateViewKind::none && view.position == BlockStatePosition::bottom) {
            views.append(view);
        }
    };
    // The load state's view comes first. After a load without items both states are empty: this
    // call adds the empty view, the load-more call yields kind none, and the list holds one view.
    add(false, _loadState);
    const bool nothingLoaded = _loadState == RefreshResult::empty || _loadState == RefreshResult::init ||
                               _loadState == RefreshResult::failed || _loadState == RefreshResult::loading;
    if (!(nothingLoaded && _loadMoreState == RefreshResult::noMore)) {
        add(true, _loadMoreState);
    }
    return views;
}

void BlockLoadingControllerBase::retry() {
    try {
        if (_page == nullptr) {
            // Thrown to reach the handler below, so a missing page and a page without pull-down
            // refresh take the same fallback.
            throw std::logic_error("the block's page is gone");
        }
        _page->pageOuterRefresh();
        return;
    } catch (const std::exception& error) {
        Log::e(_name + QStringLiteral(": pageOuterRefresh: ") + QString::fromUtf8(error.what()));
    }
    // The page could not refresh: this block reloads alone, and shows it.
    startGuarded(loadRemote(RefreshActor::failedRetry, false, UpdateMethod::update), _name + QStringLiteral(".retry"));
}
