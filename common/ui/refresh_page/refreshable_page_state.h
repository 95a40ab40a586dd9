#pragma once

#include "common/ui/refresh_page/pull_to_refresh.h"
#include "common/ui/refresh_page/write_once.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/paged_loading/page_loading_controller.h"
#include "common/utils/runtime/lifetime.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// The page stands in a scaffold with an app bar.
enum class RefreshPageMode { scaffoldPage = 0 };
QB_ENUM_NAMES(RefreshPageMode, scaffoldPage)

// The first remote load runs as a pull-down refresh right after the first frame, with the header.
enum class RefreshInitMode { pullDownRemote = 2 };
QB_ENUM_NAMES(RefreshInitMode, pullDownRemote)

// The base of screens whose content loads in blocks (PageLoadingController): an app bar over a
// pull-to-refresh scroll view. The blocks load from local storage when the page is set up and from
// the server right after its first frame, as a pull-down refresh with the header; a pull-down, F5 on
// the desktop (with the loading overlay) or the retry of a failed block reload every block, and the
// header ends each refresh with the combined result ("刷新成功", "刷新失败", or no text for an empty
// answer).
//
// A concrete page assigns its name and the five settings in its constructor and supplies its blocks
// and their layout:
//
//     class ProfileEditor : public RefreshablePageState {
//     public:
//         ProfileEditor() : RefreshablePageState(QStringLiteral("_ProfileEditorState")) {
//             pageMode = RefreshPageMode::scaffoldPage;
//             initMode = RefreshInitMode::pullDownRemote;
//             loadingSyncMode = PageLoadingSyncMode::async;
//             enablePullDownRefresh = true;
//             enablePullUpLoadMore = false;
//         }
//     protected:
//         void onInitPageController(PageLoadingController& page) override {
//             page.create<Profile>(ProfileBlock::profile, [](auto&) { return storedProfiles(); },
//                                  [this](auto&, RefreshActor, bool) { return life().guard(fetchProfiles()); });
//         }
//         QWidget* pageBuilder(PageLoadingController& page) override {
//             return new BlockView(page.find<Profile>(ProfileBlock::profile), buildProfile);
//         }
//         QString getAppBarTitle() const override { return S::current()->profileEditorTitle(); }
//     };
//
// Set-up happens when the page is first shown (the constructors have run by then); the page then
// takes the keyboard focus. A remote loader that touches the page after a wait guards it with
// `life()`: a page closed while it loads ends quietly.
class RefreshablePageState : public QWidget {
    Q_OBJECT
public:
    ~RefreshablePageState() override;

    // The settings; each may be assigned once (a second assignment throws FieldAlreadyInitialized
    // naming the field) and must be assigned before the page is shown.
    WriteOnce<RefreshPageMode> pageMode{"pageMode"};
    WriteOnce<RefreshInitMode> initMode{"initMode"};
    WriteOnce<PageLoadingSyncMode> loadingSyncMode{"loadingSyncMode"};
    // On: the header, the pull-down and the page finishing each refresh. Off: no pulling; the first
    // remote load still runs after the first frame, without the header.
    WriteOnce<bool> enablePullDownRefresh{"enablePullDownRefresh"};
    // Loading more at the end is not supported: must be false.
    WriteOnce<bool> enablePullUpLoadMore{"enablePullUpLoadMore"};

    const QString& pageName() const { return _pageName; }
    // "<class>(<page name>)", prefixing the page's log lines.
    QString name() const;

    // Made on first use with the page's name and hooks.
    PageLoadingController& loadingController();
    // The pull-to-refresh view, which the page drives (starts and finishes its refreshes); nullptr
    // before set-up.
    PullToRefresh* refreshController() const { return _refresh; }
    // For loaders that outlive a wait: `co_await life().guard(task)` ends quietly once the page is gone.
    const Lifetime& life() const { return _life; }

    // The page controller's report of a remote refresh: after the next frame the header ends with the
    // combined result; `update` then rebuilds the page now (setState), after a zero delay
    // (setStateAsync) or after the next frame (setStatePost); `update` and none leave it to the blocks.
    void onPageLoadingRemoteComplete(PageLoadingController& page, std::optional<RefreshResult> refreshState,
                                     std::optional<RefreshResult> loadMoreState, std::optional<UpdateMethod> update);

    // Run `fn` (if any) and rebuild the page's content now, after a zero delay, or after the next frame.
    void setState(const std::function<void()>& fn = {});
    void setStateAsync(std::function<void()> fn = {});
    void setStatePost(std::function<void()> fn = {});

    // Builds the app bar and the content anew, as a change of the theme does (a page whose texts
    // follow the language calls it when the language changes).
    void rebuildPage();

    // Starts the pull-down refresh with the header (what a failed block's retry calls).
    void startRefresh();
    // Sets the page up now rather than when first shown (pages built off screen).
    void setUpPage();

protected:
    explicit RefreshablePageState(QString pageName, QWidget* parent = nullptr);

    // Creates the page's blocks with `page.create` (at least one).
    virtual void onInitPageController(PageLoadingController& page) = 0;
    // The page's content, as a rule the views of its blocks (BlockView).
    virtual QWidget* pageBuilder(PageLoadingController& page) = 0;
    virtual QString getAppBarTitle() const = 0;
    virtual QList<QWidget*> appBarActions() { return {}; }

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _build();
    void _afterFirstFrame();
    void _afterNextFrame(std::function<void()> fn);

    QString _pageName;
    std::unique_ptr<PageLoadingController> _controller;
    QPointer<PullToRefresh> _refresh;
    QPointer<QWidget> _frame;
    bool _setUp = false;
    bool _firstFrameSeen = false;
    // An F5 reload under way: a held key (auto-repeat) or a second press does not start another.
    bool _f5Loading = false;
    std::vector<std::function<void()>> _nextFrame;
    Lifetime _life;
};
