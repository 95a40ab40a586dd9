#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

// A view that builds its content with `builder` and builds it again whenever a reactive value that
// the last build read changes. Changes arriving together cause one rebuild, from the event loop.
class ReactiveView : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*()>;

    explicit ReactiveView(Builder builder, QWidget* parent = nullptr);

    QWidget* content() const { return _content; }
    int buildCount() const { return _builds; }

private:
    void _build();
    void _scheduleBuild();

    Builder _builder;
    QPointer<QWidget> _content;
    std::vector<QMetaObject::Connection> _connections;
    bool _pending = false;
    int _builds = 0;
};

ReactiveView* wrapReactive(ReactiveView::Builder builder, QWidget* parent = nullptr);
