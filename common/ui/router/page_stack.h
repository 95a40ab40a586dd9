#pragma once

#include "common/ui/router/navigator_observer.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_slide.h"
#include "common/ui/style/key_place.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

// The navigation layer of the main window. Routes are pages that fill it or overlay pages (dialogs,
// bottom sheets, popup menus) drawn above the page below them. A route's widget is built when the
// route is pushed, kept while it is on the stack and destroyed when it leaves. Observers hear of
// every change.
//
// Escape (and the system's back key) that nothing on the page took is the user's way back: see
// `requestBack`. It reaches the stack from the focused widget inside it, or from its window when
// nothing there has the focus.
//
// An overlay on top holds the keyboard until it closes: Tab goes round its own controls, and the
// focus never stays in a page below it. When a route closes with the keys, they go back to the control
// that opened it (or the control in its place, when the page below was rebuilt meanwhile). The
// keyboard's focus shows on the pages' controls (FocusRing).
class PageStack : public QWidget {
    Q_OBJECT
public:
    // The object name of a page's back button; Escape clicks it (see `requestBack`).
    static constexpr const char* kBackButtonName = "backButton";
    // The smallest the stack (and so the window around it) may be made: a narrow phone's width and a
    // short laptop screen's height. Every page and sheet is whole at this size, scrolling where it must.
    static constexpr QSize kMinimumSize{360, 560};

    explicit PageStack(QWidget* parent = nullptr);
    ~PageStack() override;

    // The page stack all navigation goes through: the one registered in the ServiceRegistry. Each
    // new stack registers itself (not owned) and leaves when destroyed, so it is the most recently
    // made one unless another was registered since.
    static PageStack* main();

    void addObserver(std::shared_ptr<NavigatorObserver> observer);

    // Routes bottom first.
    const QList<PageRoute*>& routes() const { return _routes; }
    PageRoute* top() const { return _routes.isEmpty() ? nullptr : _routes.last(); }
    // The top-most route that is a page (overlays above it are not current).
    PageRoute* currentPage() const;

    // Each operation takes the route it is given and returns the route's result.
    RouteResult push(PageRoute* route);
    // Replaces the top route by `route`; the old one completes with null.
    RouteResult pushReplacement(PageRoute* route);
    // Pushes `route` and removes every route below it.
    RouteResult pushAndRemoveAll(PageRoute* route);
    // Closes the top route (with null) and pushes `route`.
    RouteResult popAndPush(PageRoute* route);
    // Puts the page `route` right above `below`, without a slide: a page that a change of the
    // window's layout brings back under the pages opened from it (the room of a ledger that stood
    // beside the home list). On top when `below` is the top route (observers hear of a push), else
    // under the routes above `below` (they hear of an insert). Built below the top, the page reads
    // no route parameters: it is handed what it shows. Null when `below` is not on the stack.
    // `opener`, a control of `below` (the row the page stands for), takes the keys back when the
    // page closes with them, as if it had opened the page.
    RouteResult insertAbove(PageRoute* below, PageRoute* route, QWidget* opener = nullptr);
    // Closes the top route with `result`. The last route stays: the window is never left empty.
    bool pop(const QVariant& result = {});
    // Closes `route` with `result` wherever it is on the stack (a dialog whose own timer or button
    // closes it, while another route may have come on top). False when it is not on the stack or is
    // the last route.
    bool remove(PageRoute* route, const QVariant& result = {});
    // Pops until the bottom route is on top.
    void popUntilFirst();
    // The end of a user's back gesture.
    void notifyUserGestureStopped();
    // The user's way back, as Escape asks for it. The top overlay closes when a tap beside it would
    // (one that must be answered stays). A page goes back the way its back button does: the
    // visible, enabled button named kBackButtonName is clicked, so a page whose back asks first or
    // refuses behaves the same; a page without one goes back through the route table. The bottom
    // page stays.
    void requestBack();

    // Page changes slide: a page pushed comes in from its route's edge (the right unless it asks for
    // the bottom), a page going back leaves to that edge. The routes, widgets and focus change at
    // once; only the picture above them moves, and every press reaches the pages in place. Overlays
    // (dialogs, sheets, menus) show at once.
    static constexpr int kTransitionMs = 300;
    // How long a slide takes from now on; 0 swaps pages at once. Until set: kTransitionMs, and 0
    // under Qt's test mode (a test that looks at slides asks for them).
    static void setTransitionDuration(int ms);
    static int transitionDuration();
    // Whether a slide is being drawn, and its end at once (for a picture taken now).
    bool isTransitioning() const { return _slide != nullptr; }
    PageSlide* transition() const { return _slide; }
    void finishTransition();

    // A layer drawn above the pages and above their slide, covering the stack, until it is destroyed:
    // a picture flying from one page to another while they change. The stack adopts it; its pictures
    // of the pages (the slide's) leave it out, as it draws itself above them.
    void addFlightLayer(QWidget* layer);

    // A route that closes takes the rest of the click sequence that closed it with it: a press
    // inside the stack within the double-click interval of the last press before the close (by the
    // events' own time stamps) and within the double-click distance of it reaches nothing, and
    // neither does its release. A quick second click on a Delete that closed its page never lands on
    // the row that has moved up under the pointer; a click of its own elsewhere (the consent tick
    // just after "Agree") is no part of that sequence and reaches its control. Presses without a time
    // stamp (0) are never held back.

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the stack showed before a change that may bring another page up.
    struct Change {
        bool armed = false;
        PageRoute* page = nullptr;
        QList<PageRoute*> routes;
        QPixmap picture;
    };
    Change _beginChange(bool mayChangePage);
    void _endChange(Change before);

    // Puts `route` on top and tells the observers.
    RouteResult _pushOnTop(PageRoute* route);
    // Puts `route` at `index` (at the top when -1) and builds its widget.
    void _insert(PageRoute* route, qsizetype index = -1);
    void _takeOut(PageRoute* route, const QVariant& result);
    void _layoutRoutes();
    // A page that opens (or is shown again with nobody holding the keys) gives them to its first
    // field, so the first letters typed are not lost; one that placed them itself keeps its choice.
    void _keysToFirstField(PageRoute* route);
    // The pages as they look, without the slide and the flight layers.
    QPixmap _pagesPicture();
    void _raiseFlightLayers();
    void _holdFocusInOverlay(QWidget* focus);
    template <typename F>
    void _notify(F&& call);

    QList<PageRoute*> _routes;
    // Where the keys were when a route came on top: the route below it and the control there.
    struct Opener {
        QPointer<PageRoute> route;
        KeyPlace place;
    };
    QHash<const PageRoute*, Opener> _openers;
    std::vector<std::shared_ptr<NavigatorObserver>> _observers;
    // The window whose own key presses (nothing in it focused) the stack watches.
    QPointer<QWidget> _watchedWindow;
    QPointer<PageSlide> _slide;
    QList<QPointer<QWidget>> _flightLayers;
    // Time stamps (ms) of the last press inside the stack, and of the last one before a route closed
    // while the presses after it are held back (0: none).
    quint64 _lastPress = 0;
    quint64 _closingPress = 0;
    // Where (on the screen) those presses were.
    QPointF _lastPressAt;
    QPointF _closingPressAt;
    bool _heldBackPress = false;
    bool _holdsBackPress(QObject* watched, QEvent* event);
};
