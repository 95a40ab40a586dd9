/*
 * Wraps a root view in a widget that carries state objects, and finds them again by climbing from
 * a view towards the top. The lookup keeps no cache: it walks the parents on each call, so a view
 * moved elsewhere sees the providers of its new place. A view finds nothing until it has been
 * placed below the wrapper.
 */
#include "common/ui/start/state_store.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QVBoxLayout>

namespace {

class ProviderView : public QWidget {
public:
    ProviderView(QWidget* root, const QList<QObject*>& providers) {
        setObjectName(QStringLiteral("stateStore"));
        for (QObject* p : providers) {
            // Held weakly: a provider destroyed early becomes null here and the lookup skips it.
            _providers.append(p);
        }
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(root);
    }

    const QList<QPointer<QObject>>& providers() const { return _providers; }

private:
    QList<QPointer<QObject>> _providers;
};

}  // namespace

QWidget* StateStore::init(QWidget* root, const QList<QObject*>& providers) {
    if (providers.isEmpty()) {
        return root;
    }
    return new ProviderView(root, providers);
}

QList<const QObject*> StateStore::_providersAbove(const QWidget* view) {
    QList<const QObject*> found;
    // Up the parents, and out of a scene a view shows (the device preview draws the root in one).
    const auto above = [](const QWidget* w) -> const QWidget* {
        if (w->parentWidget() != nullptr) {
            return w->parentWidget();
        }
        // A widget embedded in a scene has no parent widget, so the climb continues at the scene's
        // first view.
        const QGraphicsProxyWidget* proxy = w->graphicsProxyWidget();
        const QGraphicsScene* scene = proxy != nullptr ? proxy->scene() : nullptr;
        return scene != nullptr && !scene->views().isEmpty() ? scene->views().constFirst() : nullptr;
    };
    for (const QWidget* w = view; w != nullptr; w = above(w)) {
        if (const auto* store = dynamic_cast<const ProviderView*>(w)) {
            const auto& providers = store->providers();
            // Walked backwards, so providers given as A, B are listed B, A and the last one wins.
            for (auto it = providers.crbegin(); it != providers.crend(); ++it) {
                if (*it != nullptr) {
                    found.append(it->data());
                }
            }
        }
    }
    return found;
}
