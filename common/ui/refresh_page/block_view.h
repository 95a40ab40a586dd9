#pragma once

#include "common/utils/paged_loading/block_loading_controller.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QBoxLayout;

// The view of one block: its body, then the views of its states (loading, failed, empty, ...), one
// under the other (or side by side in row mode). Rebuilt whenever the block signals an update; the
// body is built anew in every state (also with no items).
//
//     QWidget* MyPage::pageBuilder(PageLoadingController& page) {
//         return new BlockView(page.find<Profile>(MyBlock::profile), buildProfile);
//     }
class BlockView : public QWidget {
    Q_OBJECT
public:
    // Builds the body (a view of the caller's kind; none without a builder).
    using Body = std::function<QWidget*()>;
    // The body of a block of items of type T, for its current items.
    template <typename T>
    using ItemsBody = std::function<QWidget*(BlockLoadingController<T>& block, const QList<T>& items)>;

    explicit BlockView(BlockLoadingControllerBase* block, Body body = {}, QWidget* parent = nullptr);
    template <typename T>
    BlockView(BlockLoadingController<T>* block, ItemsBody<T> body, QWidget* parent = nullptr)
        : BlockView(block,
                    body ? Body([block, body = std::move(body)] { return body(*block, block->items()); }) : Body(),
                    parent) {}

    BlockLoadingControllerBase* block() const { return _block.get(); }
    QWidget* body() const { return _body; }
    // The state views after the body, in order.
    const QList<QWidget*>& stateWidgets() const { return _states; }

    // Builds the body and the state views anew.
    void rebuild();

    // The widget for one state view of `block`:
    //  - loading: the loading placeholder when big, the thin progress line when small;
    //  - failed: the network-error placeholder (its picture only when big) whose reload retries;
    //  - empty: the empty placeholder (its picture only when big);
    //  - the load-more views: "Loading more..." and the tappable "Load failed, click to retry";
    //  - "Unknown State" for an unknown result.
    static QWidget* getStateWidget(const BlockStateView& view, BlockLoadingControllerBase* block);

private:
    std::shared_ptr<BlockLoadingControllerBase> _block;
    Body _bodyBuilder;
    QBoxLayout* _layout = nullptr;
    QWidget* _body = nullptr;
    QList<QWidget*> _states;
};
