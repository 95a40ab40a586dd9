#include "common/ui/router/page_stack.h"

#include "common/ui/router/route_map_base.h"
#include "common/ui/style/button_keys.h"
#include "common/ui/style/key_place.h"
#include "common/ui/style/focus_ring.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QStyleHints>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Holds an overlay route's widget above the page below it: a dimmed backdrop for dialogs and
// bottom sheets, none for popup menus (which keep the position their maker gave them). A route may
// place its content itself and close on a tap on the backdrop.
class OverlayFrame : public QWidget {
public:
    OverlayFrame(PageRoute* route, QWidget* content, PageStack* stack)
        : QWidget(stack), _route(route), _stack(stack), _kind(route->kind()), _content(content) {
        setAttribute(Qt::WA_NoSystemBackground);
        content->setParent(this);
        content->show();
    }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // The innermost open thing takes the keys: Escape closes this overlay before anything below
        // it, and typing reaches it rather than the page it covers. A field of its own that took the
        // focus keeps it.
        if (QWidget* focus = window()->focusWidget(); focus == nullptr || (focus != this && !isAncestorOf(focus))) {
            setFocus(Qt::PopupFocusReason);
        }
    }

    // Tab and Backtab go round the overlay's own controls and never into the page it covers.
    bool focusNextPrevChild(bool next) override {
        QList<QWidget*> chain;
        for (QWidget* widget = nextInFocusChain(); widget != nullptr && widget != this; widget = widget->nextInFocusChain()) {
            if (isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->focusProxy() == nullptr &&
                widget->isEnabled() && widget->isVisibleTo(this)) {
                chain.append(widget);
            }
        }
        if (chain.isEmpty()) {
            return true;
        }
        const qsizetype at = chain.indexOf(window()->focusWidget());
        const qsizetype count = chain.size();
        const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
        chain.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

    void paintEvent(QPaintEvent*) override {
        if (_kind == RouteKind::popMenu) {
            return;
        }
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 0x8A));
    }

    void mousePressEvent(QMouseEvent* event) override {
        // Presses the content does not take itself arrive here too; only the backdrop counts.
        const QPoint at = event->position().toPoint();
        _barrierPressed = _route != nullptr && _route->overlayLayout().dismissOnBarrierTap &&
                          (_content == nullptr || !_content->geometry().contains(at));
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        if (std::exchange(_barrierPressed, false) && rect().contains(event->position().toPoint()) && _route != nullptr &&
            _stack != nullptr) {
            _stack->remove(_route);
        }
    }

    void resizeEvent(QResizeEvent*) override {
        if (_content == nullptr) {
            return;
        }
        if (_route != nullptr && _route->overlayLayout().place) {
            _content->setGeometry(_route->overlayLayout().place(size()));
            return;
        }
        constexpr int margin = 40;
        const QSize hint = _content->sizeHint().expandedTo(_content->minimumSize());
        switch (_kind) {
        case RouteKind::dialog: {
            const QSize size = hint.boundedTo(rect().size() - QSize(2 * margin, 2 * margin));
            QRect area(QPoint(0, 0), size);
            area.moveCenter(rect().center());
            _content->setGeometry(area);
            break;
        }
        case RouteKind::bottomSheet: {
            const int sheetHeight = std::min(hint.height(), height() * 9 / 10);
            _content->setGeometry(0, height() - sheetHeight, width(), sheetHeight);
            break;
        }
        case RouteKind::popMenu:
            _content->resize(hint);
            break;
        case RouteKind::page:
            _content->setGeometry(rect());
            break;
        }
    }

private:
    QPointer<PageRoute> _route;
    QPointer<PageStack> _stack;
    RouteKind _kind;
    QPointer<QWidget> _content;
    bool _barrierPressed = false;
};

bool isBackKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back;
}

// The page's own back button: the first one it shows and that can be pressed.
QAbstractButton* backButtonOf(QWidget* page) {
    const auto buttons = page->findChildren<QAbstractButton*>(QString::fromLatin1(PageStack::kBackButtonName));
    for (QAbstractButton* button : buttons) {
        if (button->isVisibleTo(page) && button->isEnabled()) {
            return button;
        }
    }
    return nullptr;
}

QWidget* hostOf(PageRoute* route) {
    QWidget* widget = route->widget();
    if (widget == nullptr) {
        return nullptr;
    }
    return route->isOverlay() ? widget->parentWidget() : widget;
}

}  // namespace

PageStack::PageStack(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageStack"));
    setMinimumSize(kMinimumSize);
    ServiceRegistry::instance().put<PageStack>(unowned(this));
    // Presses reach the widgets of the pages directly; the stack looks at them on their way.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { _holdFocusInOverlay(now); });
    FocusRing::install();
    ButtonKeys::install();
}

PageStack::~PageStack() {
    // The pages go in ~QWidget, after this: the focus they drop as they go must not reach a stack
    // that is already half gone.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // The routes go with the stack: observers see them leave, awaiting callers get null.
    while (!_routes.isEmpty()) {
        PageRoute* route = _routes.takeLast();
        _notify([&](NavigatorObserver& o) { o.didRemove(route, top()); });
        route->result().complete(QVariant());
    }
    if (main() == this) {
        ServiceRegistry::instance().remove<PageStack>(true);
    }
}

PageStack* PageStack::main() {
    return ServiceRegistry::instance().find<PageStack>();
}

void PageStack::addObserver(std::shared_ptr<NavigatorObserver> observer) {
    _observers.push_back(std::move(observer));
}

PageRoute* PageStack::currentPage() const {
    for (auto it = _routes.crbegin(); it != _routes.crend(); ++it) {
        if (!(*it)->isOverlay()) {
            return *it;
        }
    }
    return nullptr;
}

template <typename F>
void PageStack::_notify(F&& call) {
    // A copy: an observer may add another while being told.
    const auto observers = _observers;
    for (const auto& o : observers) {
        call(*o);
    }
}

void PageStack::_insert(PageRoute* route, qsizetype index) {
    route->setParent(this);
    // Taken before the content is made: a field of the content may take the focus as it is built.
    // A route that comes on top gives the keys back there when it closes. A page is opened from a
    // control: keys left in a field the page covers (the mouse opened it) do not go back into typing
    // there, which the page ended.
    if (PageRoute* below = top(); below != nullptr && (index < 0 || index == _routes.size())) {
        KeyPlace place = KeyPlace::in(hostOf(below));
        if (place.isSet() && (route->isOverlay() || !KeyPlace::typesText(place.control()))) {
            _openers.insert(route, {below, std::move(place)});
        }
    }
    _routes.insert(index < 0 ? _routes.size() : index, route);
    QWidget* widget = nullptr;
    try {
        // Built while on the stack, so the page reads its own route's parameters, and as the stack's
        // child, so it finds the catalogue of the root above.
        widget = route->buildWidget(this);
    } catch (...) {
        _routes.removeAll(route);
        _openers.remove(route);
        route->deleteLater();
        throw;
    }
    if (widget != nullptr) {
        if (route->isOverlay()) {
            new OverlayFrame(route, widget, this);
        } else {
            widget->setParent(this);
        }
    }
    _layoutRoutes();
    if (route == top() && !route->isOverlay()) {
        _keysToFirstField(route);
    }
}

// Departure: a page opened with nobody's keys in it gives them to its first text field, not nowhere: the first
// letters a keyboard user types would be lost (a text editor page's own autofocus is off).
void PageStack::_keysToFirstField(PageRoute* route) {
    QWidget* host = hostOf(route);
    if (host == nullptr || !host->isVisible()) {
        return;
    }
    QWidget* focus = window()->focusWidget();
    if (focus != nullptr && focus->isVisible() && (focus == host || host->isAncestorOf(focus))) {
        return;
    }
    for (QWidget* stop : KeyPlace::stopsIn(host)) {
        if (KeyPlace::typesText(stop) && stop->isVisibleTo(host)) {
            KeyPlace::giveKeysTo(stop);
            return;
        }
    }
}

void PageStack::_takeOut(PageRoute* route, const QVariant& result) {
    _routes.removeOne(route);
    _closingPress = _lastPress;
    _closingPressAt = _lastPressAt;
    QWidget* host = hostOf(route);
    const bool framed = route->isOverlay();
    // The window's own focus widget: it holds while another window (a popup) is active.
    QWidget* focus = window()->focusWidget();
    // The keys were in the route going (or nowhere, or in a hidden page): they go back to the control
    // that opened it, unless they have moved elsewhere meanwhile.
    const bool hadKeys = focus == nullptr || !focus->isVisible() ||
                         (host != nullptr && (focus == host || host->isAncestorOf(focus)));
    const Opener opener = _openers.take(route);
    // Routes opened from the one going give the keys back where it would have.
    for (Opener& other : _openers) {
        if (other.route == route) {
            other = opener;
        }
    }
    if (hadKeys && focus != nullptr && focus->isVisible()) {
        // Hidden with the focus, a widget would pass it on to whatever follows it.
        focus->clearFocus();
    }
    route->releaseWidget();
    if (framed && host != nullptr) {
        host->hide();
        host->deleteLater();
    }
    route->result().complete(result);
    route->deleteLater();
    _layoutRoutes();
    if (hadKeys && opener.route != nullptr && opener.route == top()) {
        opener.place.restore();
    } else if (hadKeys && top() != nullptr && !top()->isOverlay()) {
        // Nothing of the page opened it (a dialog the page asked for as it opened): its first field.
        _keysToFirstField(top());
    }
}

RouteResult PageStack::_pushOnTop(PageRoute* route) {
    PageRoute* previous = top();
    RouteResult result = route->result();
    _insert(route);
    _notify([&](NavigatorObserver& o) { o.didPush(route, previous); });
    return result;
}

RouteResult PageStack::push(PageRoute* route) {
    Change change = _beginChange(!route->isOverlay());
    RouteResult result = _pushOnTop(route);
    _endChange(std::move(change));
    return result;
}

RouteResult PageStack::insertAbove(PageRoute* below, PageRoute* route, QWidget* opener) {
    const qsizetype index = _routes.indexOf(below);
    if (index < 0) {
        route->deleteLater();
        return {};
    }
    // Where the keys were as the page came (often inside what moved into it) is no place in
    // `below` to give them back to; the opener named is.
    const auto named = [&] {
        if (KeyPlace place = KeyPlace::of(opener, hostOf(below)); place.isSet()) {
            _openers.insert(route, {below, std::move(place)});
        }
    };
    if (below == top()) {
        RouteResult pushed = _pushOnTop(route);
        named();
        return pushed;
    }
    RouteResult result = route->result();
    _insert(route, index + 1);
    named();
    _notify([&](NavigatorObserver& o) { o.didInsert(route, below); });
    return result;
}

RouteResult PageStack::pushReplacement(PageRoute* route) {
    PageRoute* old = top();
    if (old == nullptr) {
        return push(route);
    }
    Change change = _beginChange(!route->isOverlay() || !old->isOverlay());
    RouteResult result = route->result();
    _insert(route);
    _takeOut(old, QVariant());
    _notify([&](NavigatorObserver& o) { o.didReplace(route, old); });
    _endChange(std::move(change));
    return result;
}

RouteResult PageStack::pushAndRemoveAll(PageRoute* route) {
    Change change = _beginChange(true);
    RouteResult result = _pushOnTop(route);
    while (_routes.size() > 1) {
        PageRoute* old = _routes.at(_routes.size() - 2);
        _takeOut(old, QVariant());
        PageRoute* below = _routes.size() > 1 ? _routes.at(_routes.size() - 2) : nullptr;
        _notify([&](NavigatorObserver& o) { o.didRemove(old, below); });
    }
    _endChange(std::move(change));
    return result;
}

RouteResult PageStack::popAndPush(PageRoute* route) {
    Change change = _beginChange(true);
    if (PageRoute* old = top()) {
        _takeOut(old, QVariant());
        _notify([&](NavigatorObserver& o) { o.didPop(old, top()); });
    }
    RouteResult result = _pushOnTop(route);
    _endChange(std::move(change));
    return result;
}

bool PageStack::pop(const QVariant& result) {
    if (_routes.size() < 2) {
        Log::w(QStringLiteral("pop: the last page stays"));
        return false;
    }
    PageRoute* route = top();
    Change change = _beginChange(!route->isOverlay());
    _takeOut(route, result);
    _notify([&](NavigatorObserver& o) { o.didPop(route, top()); });
    _endChange(std::move(change));
    return true;
}

bool PageStack::remove(PageRoute* route, const QVariant& result) {
    if (route == top()) {
        return pop(result);
    }
    const qsizetype index = _routes.indexOf(route);
    if (index < 0 || _routes.size() < 2) {
        return false;
    }
    PageRoute* below = index > 0 ? _routes.at(index - 1) : nullptr;
    Change change = _beginChange(route == currentPage());
    _takeOut(route, result);
    _notify([&](NavigatorObserver& o) { o.didRemove(route, below); });
    _endChange(std::move(change));
    return true;
}

void PageStack::popUntilFirst() {
    Change change = _beginChange(_routes.size() > 1);
    while (_routes.size() > 1) {
        PageRoute* route = top();
        _takeOut(route, QVariant());
        _notify([&](NavigatorObserver& o) { o.didPop(route, top()); });
    }
    _endChange(std::move(change));
}

void PageStack::notifyUserGestureStopped() {
    _notify([](NavigatorObserver& o) { o.didStopUserGesture(); });
}

void PageStack::requestBack() {
    PageRoute* route = top();
    if (route == nullptr) {
        return;
    }
    if (route->isOverlay()) {
        if (route->overlayLayout().dismissOnBarrierTap) {
            remove(route);
        }
        return;
    }
    if (_routes.size() < 2) {
        return;
    }
    if (QAbstractButton* back = route->widget() != nullptr ? backButtonOf(route->widget()) : nullptr) {
        back->click();
        return;
    }
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        startGuarded(routes->back(), QStringLiteral("Escape back"));
        return;
    }
    pop();
}

void PageStack::keyPressEvent(QKeyEvent* event) {
    if (!isBackKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Taken even when there is no way back, so it never reaches the window's watch a second time.
    event->accept();
    // Held down, it would empty the stack.
    if (!event->isAutoRepeat()) {
        requestBack();
    }
}

bool PageStack::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
        QWidget* host = window();
        if (host != this && host != _watchedWindow) {
            if (_watchedWindow != nullptr) {
                _watchedWindow->removeEventFilter(this);
            }
            _watchedWindow = host;
            host->installEventFilter(this);
        }
    }
    return QWidget::event(event);
}

bool PageStack::_holdsBackPress(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || (widget != this && !isAncestorOf(widget))) {
        return false;
    }
    if (type == QEvent::MouseButtonRelease) {
        return std::exchange(_heldBackPress, false);
    }
    const auto* press = static_cast<QMouseEvent*>(event);
    const quint64 at = press->timestamp();
    if (at == 0) {
        return false;
    }
    const auto interval = quint64(std::max(0, QApplication::doubleClickInterval()));
    // Only the rest of a double click, where it began, is held: held by its time alone, any press
    // soon after a close was lost, also one far from the closing click (a tick pressed just after
    // the dialog's button closed it took no click).
    const QPointF moved = press->globalPosition() - _closingPressAt;
    const int reach = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    if (_closingPress != 0 && at >= _closingPress && at - _closingPress < interval &&
        std::max(std::abs(moved.x()), std::abs(moved.y())) <= reach) {
        _heldBackPress = true;
        return true;
    }
    _closingPress = 0;
    _heldBackPress = false;
    _lastPress = at;
    _lastPressAt = press->globalPosition();
    return false;
}

bool PageStack::eventFilter(QObject* watched, QEvent* event) {
    if (_holdsBackPress(watched, event)) {
        return true;
    }
    if (watched == _watchedWindow && event->type() == QEvent::KeyPress && isVisible()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isBackKey(key)) {
            // Nothing focused took it: the current route's widget has its say first (a page with a
            // back of its own), then the stack.
            QWidget* target = top() != nullptr && top()->widget() != nullptr ? top()->widget() : this;
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                           ushort(key->count()));
            QCoreApplication::sendEvent(target, &copy);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PageStack::_holdFocusInOverlay(QWidget* focus) {
    // An overlay on top is modal: whatever takes the focus in a page below it (a timer's field, the
    // window's own Tab from nothing) hands it back to the overlay, so no key reaches the page.
    PageRoute* route = top();
    if (focus == nullptr || route == nullptr || !route->isOverlay() || !isAncestorOf(focus)) {
        return;
    }
    QWidget* host = hostOf(route);
    if (host == nullptr || host == focus || host->isAncestorOf(focus) || !host->isVisible()) {
        return;
    }
    // A layer raised above the overlay (the loading overlay while the overlay's action runs) may.
    QWidget* layer = focus;
    while (layer->parentWidget() != this) {
        layer = layer->parentWidget();
    }
    if (children().indexOf(layer) > children().indexOf(host)) {
        return;
    }
    host->setFocus(Qt::PopupFocusReason);
}

void PageStack::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The pictures of a slide are of the old size.
    finishTransition();
    _flightLayers.removeAll(nullptr);
    for (const QPointer<QWidget>& layer : std::as_const(_flightLayers)) {
        layer->setGeometry(rect());
    }
    _layoutRoutes();
}

namespace {
// Unset until a duration is asked for: tests (Qt's test mode) swap pages at once unless they ask for
// slides, so their pictures show the pages in place.
int pageTransitionMs = -1;
}  // namespace

void PageStack::setTransitionDuration(int ms) {
    pageTransitionMs = std::max(0, ms);
}

int PageStack::transitionDuration() {
    if (pageTransitionMs < 0) {
        return QStandardPaths::isTestModeEnabled() ? 0 : kTransitionMs;
    }
    return pageTransitionMs;
}

void PageStack::finishTransition() {
    if (_slide != nullptr) {
        _slide->finish();
        _slide = nullptr;
    }
}

PageStack::Change PageStack::_beginChange(bool mayChangePage) {
    Change change;
    if (!mayChangePage || transitionDuration() <= 0 || !isVisible() || size().isEmpty()) {
        return change;
    }
    change.page = currentPage();
    if (change.page == nullptr || change.page->leavesInPlace()) {
        return change;
    }
    // A slide still running ends here: its picture is of the change before.
    finishTransition();
    change.armed = true;
    change.routes = _routes;
    change.picture = _pagesPicture();
    return change;
}

void PageStack::_endChange(Change before) {
    PageRoute* page = currentPage();
    if (!before.armed || page == nullptr || page == before.page || !isVisible()) {
        return;
    }
    // A page that was not on the stack came in; otherwise the one on top went back to it.
    const bool back = before.routes.contains(page);
    const PageSlide::Direction direction = back ? PageSlide::Direction::out : PageSlide::Direction::in;
    // The page that moves is the one coming in, or the one that went back.
    const PageTransition edge = back ? before.page->transition() : page->transition();
    // One slide at a time: an observer may have changed the stack again while being told.
    finishTransition();
    _slide = new PageSlide(this, std::move(before.picture), direction, edge, transitionDuration(),
                           [this] { return _pagesPicture(); });
    connect(_slide, &PageSlide::raised, this, &PageStack::_raiseFlightLayers);
    _slide->start();
}

void PageStack::addFlightLayer(QWidget* layer) {
    if (layer == nullptr) {
        return;
    }
    layer->setParent(this);
    layer->setGeometry(rect());
    _flightLayers.removeAll(nullptr);
    _flightLayers.append(layer);
    layer->show();
    layer->raise();
}

void PageStack::_raiseFlightLayers() {
    _flightLayers.removeAll(nullptr);
    for (const QPointer<QWidget>& layer : std::as_const(_flightLayers)) {
        layer->raise();
    }
}

QPixmap PageStack::_pagesPicture() {
    _flightLayers.removeAll(nullptr);
    QList<QWidget*> hidden;
    for (const QPointer<QWidget>& layer : std::as_const(_flightLayers)) {
        if (layer->isVisible()) {
            layer->hide();
            hidden.append(layer);
        }
    }
    const bool slideShown = _slide != nullptr && _slide->isVisible();
    if (slideShown) {
        _slide->hide();
    }
    QPixmap picture = grab();
    if (slideShown) {
        _slide->show();
    }
    for (QWidget* layer : std::as_const(hidden)) {
        layer->show();
    }
    return picture;
}

void PageStack::_layoutRoutes() {
    // Everything from the top-most page up is visible; pages below it wait hidden.
    const PageRoute* page = currentPage();
    const qsizetype firstVisible = page == nullptr ? 0 : _routes.indexOf(page);
    for (qsizetype i = 0; i < _routes.size(); ++i) {
        QWidget* host = hostOf(_routes.at(i));
        if (host == nullptr) {
            continue;
        }
        if (i < firstVisible) {
            host->hide();
            continue;
        }
        host->setGeometry(rect());
        host->show();
        host->raise();
    }
    _raiseFlightLayers();
    // A focus left in a page now hidden (Qt keeps it there when nothing else in the window takes
    // focus) would send the keys to that page: Escape on a pushed page would reach home's quit.
    if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && isAncestorOf(focus) && !focus->isVisible()) {
        focus->clearFocus();
    }
}
