#pragma once

#include "common/utils/operation/operation_value.h"
#include "common/ui/router/page_route.h"

#include <QPointer>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AppTheme;

// The handle a dialog's content closes its own route with. It closes exactly that route, wherever it
// is on the page stack, and does nothing once the route has gone.
class DialogCloser {
public:
    DialogCloser() = default;
    explicit DialogCloser(std::shared_ptr<QPointer<PageRoute>> route) : _route(std::move(route)) {}

    bool isOpen() const;
    PageRoute* route() const { return _route ? _route->data() : nullptr; }
    // Closes the route; whoever awaits it gets `result` (null: nothing chosen).
    void close(const QVariant& result = {}) const;

    template <typename T>
    void submit(T value) const {
        close(QVariant::fromValue(OperationValue<T>{OperationEnum::submit, std::move(value)}));
    }
    template <typename T>
    void cancel(std::optional<T> value = std::nullopt) const {
        close(QVariant::fromValue(OperationValue<T>{OperationEnum::cancel, std::move(value)}));
    }

private:
    std::shared_ptr<QPointer<PageRoute>> _route;
};

// What a dialog's content builder is given.
struct DialogContext {
    // The application's theme (null in headless tools); views read colours from it when painted.
    AppTheme* theme = nullptr;
    // The height in pixels the content may use.
    double height = 0;
    // Shown as a centred dialog rather than a bottom sheet.
    bool centred = false;
    DialogCloser closer;
    // Where the content is built: below the application root, so a content that reads the catalogue
    // in its constructor finds it (give it as the content's parent).
    QWidget* parent = nullptr;
};

using DialogContentBuilder = std::function<QWidget*(const DialogContext& context)>;

// The result a content closed its route with, as an OperationValue<T>; empty for null and for a
// value of another kind.
template <typename T>
std::optional<OperationValue<T>> operationValueOf(const QVariant& result) {
    if (result.metaType() != QMetaType::fromType<OperationValue<T>>()) {
        return std::nullopt;
    }
    return result.value<OperationValue<T>>();
}

// Pushes an overlay route of `kind` on the main page stack, its widget built by `build` with the
// route's closer, and completes with the value the route is closed with (null when closed by a tap
// outside or when there is no page stack).
QCoro::Task<QVariant> pushDialogRoute(RouteKind kind, QString name,
                                      std::function<QWidget*(const DialogCloser& closer)> build, OverlayLayout layout);
// As above, the widget built below `parent` (the page stack).
QCoro::Task<QVariant> pushDialogRoute(RouteKind kind, QString name,
                                      std::function<QWidget*(const DialogCloser& closer, QWidget* parent)> build,
                                      OverlayLayout layout);
