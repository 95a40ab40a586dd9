#pragma once

#include "common/utils/paged_loading/block_loading_controller.h"
#include "common/utils/runtime/lifetime.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The blocks of one refreshable page. The page makes it with its name and its hooks, creates its
// blocks in `onInitPageController`, and hears of every remote refresh once, with the combined result
// of all blocks (the highest of their results: one block that loaded makes the refresh a success).
// Refreshes still under way when the blocks are cleared (or the controller is destroyed) report
// nothing.
//
// It behaves as a list of block slots; a slot may be empty. Blocks live as long as the controller
// or until `clear`.
class PageLoadingController {
public:
    struct Hooks {
        // Creates the page's blocks with `create` (at least one).
        std::function<void(PageLoadingController&)> onInitPageController;
        // Starts the page's pull-down refresh (with its header animation).
        std::function<void()> startRefresh;
        // The combined result of a remote refresh, and the last block's load-more state (none
        // without blocks).
        std::function<void(PageLoadingController&, RefreshResult refreshState, std::optional<RefreshResult> loadMoreState,
                           std::optional<UpdateMethod> update)>
            onPageLoadingRemoteComplete;
    };

    PageLoadingController(QString pageName, Hooks hooks, PageLoadingSyncMode syncMode = PageLoadingSyncMode::async);
    ~PageLoadingController();
    PageLoadingController(const PageLoadingController&) = delete;
    PageLoadingController& operator=(const PageLoadingController&) = delete;

    const QString& pageName() const { return _pageName; }
    PageLoadingSyncMode syncMode() const { return _syncMode; }

    // Clears the blocks, then lets the page create its own.
    void init();

    // A new block, appended to the list. Its loading view is big while it has no items and small
    // (a progress line) once it has some; its failed view is big only when it is the page's last
    // block. Its body is the view's business (BlockView of the widget kit).
    template <typename T>
    BlockLoadingController<T>* create(BlockId id, typename BlockLoadingController<T>::CachedLoader cached,
                                      typename BlockLoadingController<T>::RemoteLoader remote) {
        auto block = std::make_shared<BlockLoadingController<T>>(this, id, defaultLayout(id), std::move(cached),
                                                                  std::move(remote));
        _blocks.append(block);
        return block.get();
    }

    // The first block with this id, or nullptr.
    BlockLoadingControllerBase* find(const BlockId& id) const;
    template <typename T>
    BlockLoadingController<T>* find(const BlockId& id) const {
        return dynamic_cast<BlockLoadingController<T>*>(find(id));
    }

    // The slots. Growing adds empty slots; shrinking disposes the blocks it drops.
    int length() const { return static_cast<int>(_blocks.size()); }
    void setLength(int length);
    // The block in a slot; throws std::out_of_range for an empty slot or an index outside the list.
    BlockLoadingControllerBase& at(int index) const;
    // The block in a slot, or nullptr.
    BlockLoadingControllerBase* blockAt(int index) const;
    // Puts a block of this page into a slot (nullptr empties it).
    void assign(int index, std::shared_ptr<BlockLoadingControllerBase> block);
    // The last slot's block, or nullptr.
    BlockLoadingControllerBase* primaryBlock() const;

    // Every block loads from local storage, in list order; the highest result (unknown without
    // blocks).
    RefreshResult pageLoadCached();
    // Starts the remote load of every block and returns at once. When the last one has answered, the
    // page hears the combined result once (a page without blocks never hears). Overlapping refreshes
    // each count and report on their own. `ended`, when given, runs once no load of this refresh runs
    // any more, however they ended: after the report, also when the blocks were cleared meanwhile (no
    // report) or a load stopped quietly, and at once without blocks. It may run after the controller
    // has gone: the caller binds it to its own lifetime.
    void pageRemoteRefresh(RefreshActor actor, bool showLoading = false, std::function<void()> ended = {});
    // Starts the page's pull-down refresh; throws std::logic_error when the page has no start-refresh
    // function.
    void pageOuterRefresh();

    // Disposes every block and empties the list; refreshes under way report nothing.
    void clear();

private:
    BlockLoadingLayout defaultLayout(const BlockId& id) const;

    QString _pageName;
    Hooks _hooks;
    PageLoadingSyncMode _syncMode;
    QList<std::shared_ptr<BlockLoadingControllerBase>> _blocks;
    Lifetime _life;
};
