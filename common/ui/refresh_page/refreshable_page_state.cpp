#include "common/ui/refresh_page/refreshable_page_state.h"

#include "common/ui/refresh_page/pull_to_refresh.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/tablet/padding_widget.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/utils/logger/log.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/theme/app_theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <stdexcept>

RefreshablePageState::RefreshablePageState(QString pageName, QWidget* parent) : QWidget(parent), _pageName(std::move(pageName)) {
    setObjectName(QStringLiteral("refreshablePage"));
    // F5 reaches the page from wherever the focus is inside it.
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

RefreshablePageState::~RefreshablePageState() {
    // Blocks go first: loads still under way end quietly and report nothing.
    _controller.reset();
}

QString RefreshablePageState::name() const {
    return QString::fromLatin1(metaObject()->className()) + u'(' + _pageName + u')';
}

PageLoadingController& RefreshablePageState::loadingController() {
    if (_controller == nullptr) {
        PageLoadingController::Hooks hooks;
        hooks.onInitPageController = [this](PageLoadingController& page) { onInitPageController(page); };
        hooks.startRefresh = [this] { startRefresh(); };
        hooks.onPageLoadingRemoteComplete = [this](PageLoadingController& page, RefreshResult state,
                                                   std::optional<RefreshResult> more, std::optional<UpdateMethod> update) {
            onPageLoadingRemoteComplete(page, state, more, update);
        };
        _controller = std::make_unique<PageLoadingController>(
            _pageName, std::move(hooks), loadingSyncMode.isSet() ? *loadingSyncMode : PageLoadingSyncMode::async);
    }
    return *_controller;
}

void RefreshablePageState::setUpPage() {
    if (_setUp) {
        return;
    }
    // Every setting must have been given (reading one that was not throws, naming it).
    static_cast<void>(*pageMode);
    static_cast<void>(*initMode);
    static_cast<void>(*loadingSyncMode);
    static_cast<void>(*enablePullDownRefresh);
    if (*enablePullUpLoadMore) {
        throw std::invalid_argument("RefreshablePageState: loading more at the end is not supported");
    }
    _setUp = true;
    Log::d(name() + QStringLiteral(": set up"));
    loadingController().init();
    loadingController().pageLoadCached();
    _build();
    AppTheme::listen(this, [this] { _build(); });
}

void RefreshablePageState::_build() {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    QPointer<QWidget> old = _frame;
    AppBarNormal::Options options;
    options.actions = appBarActions();
    options.backgroundColor = KitStyle::color(PaletteColor::c_bg_grayF2);
    auto* appBar = new AppBarNormal(getAppBarTitle(), options);
    if (_refresh == nullptr) {
        _refresh = new PullToRefresh;
        _refresh->setPullEnabled(*enablePullDownRefresh);
        _refresh->setOnRefresh([this] { loadingController().pageRemoteRefresh(RefreshActor::pullDown); });
    }
    _refresh->setContent(pageBuilder(loadingController()));
    // The page's frame: in the wide layout the page, or its body, held to the centred column. The
    // pull-down area moves into the new frame; the old frame goes with the old app bar.
    _frame = wrapScaffold(appBar, _refresh, {.backgroundColor = KitStyle::color(PaletteColor::c_bg_grayF2)});
    layout->addWidget(_frame, 1);
    if (old != nullptr) {
        layout->removeWidget(old);
        old->deleteLater();
    }
    update();
}

void RefreshablePageState::rebuildPage() {
    if (_setUp) {
        _build();
    }
}

void RefreshablePageState::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!_setUp) {
        setUpPage();
        setFocus(Qt::OtherFocusReason);
    }
}

void RefreshablePageState::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), KitStyle::color(PaletteColor::c_bg_grayF2));
    if (_setUp && !_firstFrameSeen) {
        _firstFrameSeen = true;
        _afterNextFrame([this] { _afterFirstFrame(); });
    }
}

void RefreshablePageState::_afterFirstFrame() {
    if (*enablePullDownRefresh) {
        startRefresh();
    } else {
        loadingController().pageRemoteRefresh(RefreshActor::pullDown);
    }
}

void RefreshablePageState::_afterNextFrame(std::function<void()> fn) {
    Clock::singleShot(0, this, std::move(fn));
}

void RefreshablePageState::startRefresh() {
    if (_refresh == nullptr || !_refresh->isPullEnabled()) {
        throw std::logic_error("the page has no pull-down refresh");
    }
    _refresh->callRefresh();
}

void RefreshablePageState::keyPressEvent(QKeyEvent* event) {
    // F5 is the Windows reload key; elsewhere it is left to whoever else hears it.
    if (event->key() == Qt::Key_F5 && PlatformUtil::isWindows() && _setUp) {
        event->accept();
        // A held key repeats; one reload at a time. The reload is over once none of its loads runs,
        // whether the page heard its result or not (blocks made anew meanwhile report nothing).
        // Departure: a held key reloads once, not once per repeat: that would reload every block about thirty times a
        // second.
        if (!event->isAutoRepeat() && !_f5Loading) {
            _f5Loading = true;
            Log::d(name() + QStringLiteral(": F5"));
            loadingController().pageRemoteRefresh(RefreshActor::f5, true, _life.bind([this] { _f5Loading = false; }));
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void RefreshablePageState::onPageLoadingRemoteComplete(PageLoadingController&, std::optional<RefreshResult> refreshState,
                                                  std::optional<RefreshResult>, std::optional<UpdateMethod> update) {
    // The page is the timer's context: once it is gone nothing runs.
    _afterNextFrame([this, refreshState, update] {
        if (refreshState && _refresh != nullptr) {
            _refresh->finishRefresh(toIndicatorResult(*refreshState));
        }
        if (!update) {
            return;
        }
        switch (*update) {
        case UpdateMethod::setState:
            setState();
            break;
        case UpdateMethod::setStateAsync:
            setStateAsync();
            break;
        case UpdateMethod::setStatePost:
            setStatePost();
            break;
        case UpdateMethod::update:
            break;
        }
    });
}

void RefreshablePageState::setState(const std::function<void()>& fn) {
    Log::d(name() + QStringLiteral(".setState()"));
    if (fn) {
        fn();
    }
    if (_setUp && _refresh != nullptr) {
        _refresh->setContent(pageBuilder(loadingController()));
    }
}

void RefreshablePageState::setStateAsync(std::function<void()> fn) {
    Clock::singleShot(0, this, [this, fn = std::move(fn)] { setState(fn); });
}

void RefreshablePageState::setStatePost(std::function<void()> fn) {
    _afterNextFrame([this, fn = std::move(fn)] { setState(fn); });
}
