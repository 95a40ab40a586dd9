#pragma once

#include "common/utils/runtime/pending_wait.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QWidget;

// What a route on the page stack shows: a page filling the window, or an overlay page above it.
enum class RouteKind { page, dialog, bottomSheet, popMenu };

// Where a page comes in from when it is pushed (and leaves to when it goes back): the right edge, or
// the bottom edge for a full-screen viewer that rises over the page it was opened from.
enum class PageTransition { fromRight, fromBottom };

// How an overlay page sits above the page below it; the widget kit's dialogs and sheets set it.
struct OverlayLayout {
    // The content's rectangle within the area the overlay covers; unset: placed by the route's kind.
    std::function<QRect(const QSize& area)> place;
    // A tap on the backdrop, outside the content, closes the route with null.
    bool dismissOnBarrierTap = false;
};

// Query parameters of a route, in their order.
using RouteQuery = QList<std::pair<QString, QString>>;

// The result a route hands back when it closes. Awaiting it resumes the awaiting tasks from the
// event loop (never inside the navigation call that closed the route), even after the route is gone;
// a wait still open when the application quits ends with LifetimeEnded.
class RouteResult {
    struct State;

public:
    RouteResult() : _state(std::make_shared<State>()) {}

    bool isCompleted() const { return _state->done; }
    // What the route handed back; null until it is completed.
    const QVariant& value() const { return _state->result; }
    // Completes once; later calls are ignored.
    void complete(const QVariant& result);

    // One wait on the result.
    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> state) : _state(std::move(state)) {}
        bool await_ready() const noexcept { return _state->done; }
        bool await_suspend(std::coroutine_handle<> waiter) {
            _wait = PendingWait::make();
            _state->waits.push_back(_wait);
            return _wait->await_suspend(waiter);
        }
        QVariant await_resume() const {
            if (_wait) {
                _wait->await_resume();
            }
            return _state->result;
        }

    private:
        std::shared_ptr<State> _state;
        std::shared_ptr<PendingWait> _wait;
    };
    Awaiter operator co_await() const { return Awaiter(_state); }

private:
    struct State {
        bool done = false;
        QVariant result;
        std::vector<std::weak_ptr<PendingWait>> waits;
    };
    std::shared_ptr<State> _state;
};

// One route on the page stack: its settings (name, arguments, query), its kind and the widget it
// shows while it is on the stack.
class PageRoute : public QObject {
    Q_OBJECT
public:
    // Builds the route's widget as a child of `parent`, the page stack: so the widget is built below
    // the application root and its constructor finds what the root provides (the catalogue).
    using Builder = std::function<QWidget*(QWidget* parent)>;

    // `name` is the full route text, query included ("/chatroom?familyId=5"); a null name is an
    // unnamed overlay. `fromPageDefinition` marks routes built from the route table.
    PageRoute(RouteKind kind, QString name, QVariant arguments, Builder builder, bool fromPageDefinition);
    // A widget built without a parent: the stack adopts it. For widgets that read nothing from above.
    PageRoute(RouteKind kind, QString name, QVariant arguments, std::function<QWidget*()> builder,
              bool fromPageDefinition);
    ~PageRoute() override;

    RouteKind kind() const { return _kind; }
    bool isOverlay() const { return _kind != RouteKind::page; }
    const QString& name() const { return _name; }
    // The name without its query.
    QString path() const;
    const QVariant& arguments() const { return _arguments; }
    // The query of the name followed by `extra`, in order.
    const RouteQuery& parameters() const { return _parameters; }
    void appendParameters(const RouteQuery& extra) { _parameters += extra; }
    bool isPageDefinition() const { return _fromPageDefinition; }

    QWidget* widget() const;
    RouteResult& result() { return _result; }

    PageTransition transition() const { return _transition; }
    void setTransition(PageTransition transition) { _transition = transition; }
    // A page the next one replaces where it stands, without a slide: the splash, which the first
    // page takes the place of as a phone's first screen takes the place of its launch screen (and the
    // two window-sized pictures of a slide are not held at start-up).
    bool leavesInPlace() const { return _leavesInPlace; }
    void setLeavesInPlace(bool inPlace) { _leavesInPlace = inPlace; }

    const OverlayLayout& overlayLayout() const { return _overlayLayout; }
    void setOverlayLayout(OverlayLayout layout) { _overlayLayout = std::move(layout); }

    // Internal to the page stack: builds the widget once (below `parent`), and lets it go when the
    // route leaves.
    QWidget* buildWidget(QWidget* parent);
    void releaseWidget();

    // Parses "a=1&b=" into ordered, decoded pairs.
    static RouteQuery parseQuery(const QString& query);
    // Encodes pairs as a URL query in their order.
    static QString encodeQuery(const RouteQuery& query);

private:
    RouteKind _kind;
    QString _name;
    QVariant _arguments;
    RouteQuery _parameters;
    Builder _builder;
    bool _fromPageDefinition;
    QPointer<QWidget> _widget;
    RouteResult _result;
    OverlayLayout _overlayLayout;
    PageTransition _transition = PageTransition::fromRight;
    bool _leavesInPlace = false;
};
