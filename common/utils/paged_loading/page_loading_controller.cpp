/*
 * Keeps a page's blocks in numbered slots and loads them together. A remote refresh starts one
 * guarded load per block and gathers the answers in a shared tally: the completion hook runs when
 * every slot has answered, while `ended` runs when the last holder releases the tally. Clearing
 * the page detaches its blocks and silences the reports of refreshes still under way. Slots may be
 * empty, so lookups and loops check for null.
 */
#include "common/utils/paged_loading/page_loading_controller.h"

#include "common/utils/logger/log.h"
#include "common/utils/runtime/guarded_task.h"

#include <stdexcept>

namespace {

// What one remote refresh of a page has heard so far. Every load of the refresh holds it; the last one
// to end, however it ends, lets it go and so runs `ended`.
struct RefreshTally {
    RefreshTally() = default;
    // A copy would run `ended` a second time from its own destructor.
    RefreshTally(const RefreshTally&) = delete;
    RefreshTally& operator=(const RefreshTally&) = delete;
    ~RefreshTally() {
        if (!ended) {
            return;
        }
        // An exception that escaped a destructor would end the program, so it is reported here
        // instead.
        try {
            ended();
        } catch (...) {
            GuardedZone::report(std::current_exception(), QStringLiteral("PageLoadingController: refresh ended"));
        }
    }

    RefreshResult combined = RefreshResult::unknown;
    int finished = 0;
    int slotCount = 0;
    std::function<void()> ended;
};

// The parameters are taken by value so that the block and `done`, which holds the tally, live in
// the coroutine across the wait. If loadRemote throws, `done` is not called: the completion hook
// stays silent, but releasing the tally still leads to `ended`.
QCoro::Task<void> loadAndTally(std::shared_ptr<BlockLoadingControllerBase> block, RefreshActor actor, bool showLoading,
                               std::function<void(RefreshResult)> done) {
    const RefreshResult result = co_await block->loadRemote(actor, showLoading, UpdateMethod::update);
    done(result);
}

}  // namespace

PageLoadingController::PageLoadingController(QString pageName, Hooks hooks, PageLoadingSyncMode syncMode)
    : _pageName(std::move(pageName)), _hooks(std::move(hooks)), _syncMode(syncMode) {}

// A running load can keep a block alive longer than the page, so the blocks must lose their page
// pointer here.
PageLoadingController::~PageLoadingController() {
    clear();
}

void PageLoadingController::init() {
    clear();
    if (_hooks.onInitPageController) {
        _hooks.onInitPageController(*this);
    }
}

BlockLoadingLayout PageLoadingController::defaultLayout(const BlockId& id) const {
    // The sizers ask the page as it is when the view is built; a page that has gone answers big.
    const LifeToken life = _life.token();
    BlockLoadingLayout layout;
    layout.loading.size = BlockStateSize::auto_;
    // The block is looked up by id on each call, so a replaced block is judged by its current
    // items. With 0 items the loading view is big; with 20 items already shown it is small.
    layout.loading.sizer = [this, life, id] {
        const BlockLoadingControllerBase* block = life ? find(id) : nullptr;
        return block == nullptr || block->itemCount() == 0 ? BlockStateSize::big : BlockStateSize::small;
    };
    layout.failed.size = BlockStateSize::auto_;
    // Only the primary block, the one in the last slot, gets the big failed view. If three blocks
    // fail together, the first two show the small one.
    layout.failed.sizer = [this, life, id] {
        const BlockLoadingControllerBase* block = life ? find(id) : nullptr;
        return block == nullptr || block == primaryBlock() ? BlockStateSize::big : BlockStateSize::small;
    };
    return layout;
}

// Empty slots are skipped, and the first match wins when two blocks share an id.
BlockLoadingControllerBase* PageLoadingController::find(const BlockId& id) const {
    for (const auto& block : _blocks) {
        if (block != nullptr && block->id() == id) {
            return block.get();
        }
    }
    return nullptr;
}

// Shrinking drops slots from the end and disposes their blocks: going from 5 to 3 removes slot 4,
// then slot 3. Growing adds empty slots for assign to fill.
void PageLoadingController::setLength(int length) {
    length = std::max(0, length);
    while (_blocks.size() > length) {
        if (const auto block = _blocks.takeLast()) {
            block->dispose();
        }
    }
    while (_blocks.size() < length) {
        _blocks.append(nullptr);
    }
}

BlockLoadingControllerBase& PageLoadingController::at(int index) const {
    BlockLoadingControllerBase* block = blockAt(index);
    if (block == nullptr) {
        throw std::out_of_range("PageLoadingController: no block in slot " + std::to_string(index));
    }
    return *block;
}

BlockLoadingControllerBase* PageLoadingController::blockAt(int index) const {
    return index >= 0 && index < _blocks.size() ? _blocks.at(index).get() : nullptr;
}

void PageLoadingController::assign(int index, std::shared_ptr<BlockLoadingControllerBase> block) {
    if (index < 0 || index >= _blocks.size()) {
        throw std::out_of_range("PageLoadingController: no slot " + std::to_string(index));
    }
    // A disposed block has no page, so it is refused too. A null block is allowed and empties the
    // slot.
    if (block != nullptr && block->pageController() != this) {
        throw std::invalid_argument("PageLoadingController: the block belongs to another page");
    }
    // Assigning the block a slot already holds must not dispose it.
    if (_blocks[index] != nullptr && _blocks[index] != block) {
        _blocks[index]->dispose();
    }
    _blocks[index] = std::move(block);
}

BlockLoadingControllerBase* PageLoadingController::primaryBlock() const {
    return _blocks.isEmpty() ? nullptr : _blocks.last().get();
}

RefreshResult PageLoadingController::pageLoadCached() {
    // Also the answer for a page without blocks.
    RefreshResult combined = RefreshResult::unknown;
    // A copy: a loader may change the list.
    const auto blocks = _blocks;
    for (const auto& block : blocks) {
        if (block != nullptr) {
            combined = RefreshResultHelper::higher(combined, block->loadCached());
        }
    }
    return combined;
}

void PageLoadingController::pageRemoteRefresh(RefreshActor actor, bool showLoading, std::function<void()> ended) {
    auto tally = std::make_shared<RefreshTally>();
    tally->ended = std::move(ended);
    const auto blocks = _blocks;
    // Fixed from the copied list, so slots that a loader adds or removes meanwhile do not move the
    // target.
    tally->slotCount = static_cast<int>(blocks.size());
    // Reports once, when every slot has answered, and only while the page still exists.
    const auto report = _life.bind([this, tally] {
        const BlockLoadingControllerBase* primary = primaryBlock();
        const std::optional<RefreshResult> more =
            primary != nullptr ? std::optional<RefreshResult>(primary->loadMoreState()) : std::nullopt;
        Log::d(_pageName + QStringLiteral(": remote refresh = ") + enumText(tally->combined));
        if (_hooks.onPageLoadingRemoteComplete) {
            _hooks.onPageLoadingRemoteComplete(*this, tally->combined, more, UpdateMethod::update);
        }
    });
    const auto done = [tally, report](RefreshResult result) {
        tally->combined = RefreshResultHelper::higher(tally->combined, result);
        // With three slots, one of them empty, the empty slot counts at once and the two loads
        // bring the count to 3, which triggers the report. A page with no slots never gets here,
        // so only `ended` runs.
        if (++tally->finished == tally->slotCount) {
            report();
        }
    };
    for (const auto& block : blocks) {
        if (block == nullptr) {
            // An empty slot has to be counted, or the tally would never reach slotCount.
            done(RefreshResult::unknown);
            continue;
        }
        // Loads are started without waiting for one another, and each holds its own copy of
        // `done`.
        startGuarded(loadAndTally(block, actor, showLoading, done), block->name() + QStringLiteral(".loadRemote"));
    }
}

void PageLoadingController::pageOuterRefresh() {
    if (!_hooks.startRefresh) {
        // A block's retry catches this and reloads the block alone.
        throw std::logic_error("the page has no pull-down refresh");
    }
    _hooks.startRefresh();
}

void PageLoadingController::clear() {
    // Refreshes still under way belong to the blocks that go: they report nothing.
    _life.renew();
    for (const auto& block : _blocks) {
        if (block != nullptr) {
            // Running loads may still hold these blocks, so dropping them from the list alone
            // would leave them pointing at the page.
            block->dispose();
        }
    }
    _blocks.clear();
}
