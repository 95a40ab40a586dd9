#pragma once

#include "common/utils/convert/enum_lookup.h"
#include "common/utils/paged_loading/block_loading_layout.h"
#include "common/utils/paged_loading/refresh_result.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class PageLoadingController;

// Names a block within its page: a value of an enumeration the page defines (or a plain number).
struct BlockId {
    int value = 0;
    // The value's text form ("ProfileBlock.profile"), for logs.
    QString text;

    template <typename E>
        requires std::is_enum_v<E>
    BlockId(E id) : value(static_cast<int>(id)) {  // NOLINT: ids are written as the page's values
        if constexpr (NamedEnum<E>) {
            text = enumText(id);
        } else {
            text = QString::number(value);
        }
    }
    BlockId(int id) : value(id), text(QString::number(id)) {}  // NOLINT

    bool operator==(const BlockId& other) const { return value == other.value; }
};

// One block of a refreshable page: a list of items of one type, loaded first from local storage
// ("cached") and then from the server ("remote"), with its load state and load-more state. Views of
// the block rebuild on `updated`.
//
// The page controller creates blocks (PageLoadingController::create) and owns them. A remote load
// keeps its block alive until it ends; once the page has cleared its blocks, a load that ends still
// sets the fields but signals nothing.
class BlockLoadingControllerBase : public QObject, public std::enable_shared_from_this<BlockLoadingControllerBase> {
    Q_OBJECT
public:
    ~BlockLoadingControllerBase() override;

    // The page controller that made the block; nullptr once it has cleared its blocks.
    PageLoadingController* pageController() const { return _page; }
    const QString& pageName() const { return _pageName; }
    const BlockId& id() const { return _id; }
    const BlockLoadingLayout& layout() const { return _layout; }
    RefreshResult loadState() const { return _loadState; }
    RefreshResult loadMoreState() const { return _loadMoreState; }
    virtual int itemCount() const = 0;
    // "BlockLoadingController<T>.<page name>[<id>]": prefixes the block's log lines.
    const QString& name() const { return _name; }

    // Replaces the items with the cached loader's list: cache, or failed (logged) when the loader
    // throws, leaving the state at loading and the items empty. Rebuilds nothing.
    virtual RefreshResult loadCached() = 0;
    // Loads from the server: loading, then success (items) or empty (none); failed when the loader
    // throws, keeping the earlier items and load-more state. With `showLoading` the global loading
    // overlay shows while the loader runs and is hidden on every path. `update` says whether the
    // state changes rebuild the block's views.
    QCoro::Task<RefreshResult> loadRemote(RefreshActor actor, bool showLoading,
                                          std::optional<UpdateMethod> update = std::nullopt);
    // Blocks have no load-more loader: logs and gives unknown, changing nothing.
    QCoro::Task<RefreshResult> loadMore(std::optional<RefreshActor> actor = std::nullopt, bool showLoading = false,
                                        std::optional<UpdateMethod> update = std::nullopt);

    // Sets the load state and logs it; with `UpdateMethod::update` the block's views rebuild (not once
    // the block is disposed). Gives `result`.
    RefreshResult changeState(RefreshResult result, std::optional<UpdateMethod> update);
    void changeMoreState(RefreshResult result);

    // The state views that follow the body, in order: the load state's view, then the load-more
    // state's (left out while nothing has loaded and there is no more to load). Views of kind none
    // are left out.
    QList<BlockStateView> stateViews() const;
    // The tap on the failed view: the page's pull-down refresh, which reloads every block; when the
    // page cannot start one, this block alone reloads (actor failedRetry) and rebuilds.
    void retry();

    bool isDisposed() const { return _page == nullptr; }
    // Detaches the block from its page: later state changes signal nothing.
    void dispose();

Q_SIGNALS:
    // The block's views rebuild.
    void updated();

protected:
    BlockLoadingControllerBase(PageLoadingController* page, BlockId id, BlockLoadingLayout layout, QString typeName);

    // Awaits the remote loader and stores its answer as the items (none: no items).
    virtual QCoro::Task<void> fetchRemote(RefreshActor actor, bool showLoading) = 0;
    void logError(std::exception_ptr error) const;

private:
    PageLoadingController* _page;
    QString _pageName;
    BlockId _id;
    BlockLoadingLayout _layout;
    QString _name;
    RefreshResult _loadState = RefreshResult::init;
    RefreshResult _loadMoreState = RefreshResult::init;
};

template <typename T>
class BlockLoadingController final : public BlockLoadingControllerBase {
public:
    // Synchronous: the items kept on this device.
    using CachedLoader = std::function<QList<T>(BlockLoadingController&)>;
    // The items from the server; none when there is nothing. Throws on failure. A loader that touches
    // its page after a wait guards the page's life (Lifetime::guard); a load whose page went away
    // ends quietly.
    using RemoteLoader =
        std::function<QCoro::Task<std::optional<QList<T>>>(BlockLoadingController&, RefreshActor actor, bool showLoading)>;
    BlockLoadingController(PageLoadingController* page, BlockId id, BlockLoadingLayout layout, CachedLoader cached,
                           RemoteLoader remote)
        : BlockLoadingControllerBase(page, std::move(id), std::move(layout),
                                     QStringLiteral("BlockLoadingController<") +
                                         QString::fromLatin1(QMetaType::fromType<T>().name()) + QStringLiteral(">")),
          _cached(std::move(cached)),
          _remote(std::move(remote)) {}

    const QList<T>& items() const { return _items; }
    int itemCount() const override { return static_cast<int>(_items.size()); }

    RefreshResult loadCached() override {
        changeState(RefreshResult::loading, std::nullopt);
        _items.clear();
        try {
            if (_cached) {
                _items += _cached(*this);
            }
        } catch (...) {
            logError(std::current_exception());
            return RefreshResult::failed;
        }
        return changeState(RefreshResult::cache, std::nullopt);
    }

protected:
    QCoro::Task<void> fetchRemote(RefreshActor actor, bool showLoading) override {
        std::optional<QList<T>> answer;
        if (_remote) {
            answer = co_await _remote(*this, actor, showLoading);
        }
        _items = answer ? std::move(*answer) : QList<T>();
    }

private:
    CachedLoader _cached;
    RemoteLoader _remote;
    QList<T> _items;
};
