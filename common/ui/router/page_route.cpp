/*
 * Carries a route from its name to its result: the query is parsed at construction, the widget is
 * built on request and released later, and the result completes at the latest in the destructor.
 * Copies of a result share one state, so completing one completes them all.
 */
#include "common/ui/router/page_route.h"

#include <QUrl>
#include <QWidget>

void RouteResult::complete(const QVariant& result) {
    if (_state->done) {
        return;
    }
    // Set before the waits are woken, so a co_await begun from here on finds the result and does
    // not suspend.
    _state->done = true;
    _state->result = result;
    // Resumed from the event loop, so the awaiting code never runs inside a navigation call.
    for (const std::weak_ptr<PendingWait>& waiting : std::exchange(_state->waits, {})) {
        // Waits are held weakly; one that nobody owns any more is skipped.
        if (const std::shared_ptr<PendingWait> wait = waiting.lock()) {
            wait->wake();
        }
    }
}

QWidget* PageRoute::widget() const {
    return _widget;
}

PageRoute::PageRoute(RouteKind kind, QString name, QVariant arguments, Builder builder, bool fromPageDefinition)
    : _kind(kind),
      _name(std::move(name)),
      _arguments(std::move(arguments)),
      _builder(std::move(builder)),
      _fromPageDefinition(fromPageDefinition) {
    // Reads _name because `name` has been moved from. Only the first '?' splits.
    const qsizetype mark = _name.indexOf(QChar('?'));
    if (mark >= 0) {
        _parameters = parseQuery(_name.mid(mark + 1));
    }
}

// The wrapper is never empty, so an empty `builder` gives a null widget.
PageRoute::PageRoute(RouteKind kind, QString name, QVariant arguments, std::function<QWidget*()> builder,
                     bool fromPageDefinition)
    : PageRoute(kind, std::move(name), std::move(arguments),
                Builder([builder = std::move(builder)](QWidget*) { return builder ? builder() : nullptr; }),
                fromPageDefinition) {}

PageRoute::~PageRoute() {
    releaseWidget();
    // A route that disappears without being popped hands back null.
    _result.complete(QVariant());
}

QString PageRoute::path() const {
    const qsizetype mark = _name.indexOf(QChar('?'));
    return mark < 0 ? _name : _name.left(mark);
}

QWidget* PageRoute::buildWidget(QWidget* parent) {
    if (_widget == nullptr && _builder) {
        _widget = _builder(parent);
    }
    return _widget;
}

void PageRoute::releaseWidget() {
    if (_widget != nullptr) {
        _widget->hide();
        // Later: the page may be the one whose button closed it.
        _widget->deleteLater();
        // Cleared before the deferred deletion runs, so a second release, as from the destructor,
        // does nothing.
        _widget = nullptr;
    }
}

RouteQuery PageRoute::parseQuery(const QString& query) {
    RouteQuery out;
    for (const QString& part : query.split(QChar('&'), Qt::SkipEmptyParts)) {
        // The first '=' splits: "a=b=c" gives a and "b=c", while "a" alone gets an empty value.
        const qsizetype eq = part.indexOf(QChar('='));
        const QString key = eq < 0 ? part : part.left(eq);
        const QString value = eq < 0 ? QString() : part.mid(eq + 1);
        auto decode = [](QString text) {
            // '+' is replaced before decoding, so "a+b%2Bc" becomes "a b+c".
            return QUrl::fromPercentEncoding(text.replace(QChar('+'), QChar(' ')).toUtf8());
        };
        out.append({decode(key), decode(value)});
    }
    return out;
}

QString PageRoute::encodeQuery(const RouteQuery& query) {
    QStringList parts;
    for (const auto& [key, value] : query) {
        parts << QString::fromUtf8(QUrl::toPercentEncoding(key)) + QChar('=') +
                     QString::fromUtf8(QUrl::toPercentEncoding(value));
    }
    return parts.join(QChar('&'));
}
