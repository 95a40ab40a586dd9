#pragma once

#include "common/ui/router/page_stack.h"
#include "tests/support/started_task.h"

#include <QTest>
#include <QWidget>

#include <functional>

// A shown window filled by a page stack (the main one while it lives) with one page on it, for tests
// of dialogs and pages. Link the router area.
class StackWindow {
public:
    using PageBuilder = std::function<QWidget*()>;

    explicit StackWindow(QSize size, PageBuilder page = {}) : _page(std::move(page)) { reshape(size); }
    ~StackWindow() {
        delete _stack;
        flushEvents();
    }
    StackWindow(const StackWindow&) = delete;
    StackWindow& operator=(const StackWindow&) = delete;

    // A new stack in a window of `size` (a wide window is in the tablet layout, a tall one is not).
    void reshape(QSize size) {
        delete _stack;
        _window.resize(size);
        _stack = new PageStack(&_window);
        _stack->resize(size);
        const PageBuilder page = _page ? _page : [] { return new QWidget; };
        _stack->push(new PageRoute(RouteKind::page, QStringLiteral("/home"), {}, page, false));
        _stack->show();
        _window.show();
        flushEvents();
    }

    // The same stack in the window resized to `size`, as a user drags the window's edge.
    void resize(QSize size) {
        _window.resize(size);
        _stack->resize(size);
        flushEvents();
    }

    QWidget& window() { return _window; }
    PageStack* stack() const { return _stack; }

    // The top route's widget when it is a W, else the first W inside it.
    template <typename W>
    W* shown() const {
        QWidget* top = _stack->top()->widget();
        if (auto* self = qobject_cast<W*>(top)) {
            return self;
        }
        return top != nullptr ? top->findChild<W*>() : nullptr;
    }

    // A tap on the backdrop of the top overlay, away from its content.
    void tapOutside() const {
        QTest::mouseClick(_stack->top()->widget()->parentWidget(), Qt::LeftButton, {}, QPoint(3, 3));
    }

    QImage grab() {
        flushEvents();
        return _window.grab().toImage();
    }

private:
    PageBuilder _page;
    QWidget _window;
    PageStack* _stack = nullptr;
};
