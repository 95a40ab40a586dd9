#include "common/ui/start/state_store.h"

#include <QVBoxLayout>

namespace {

class ProviderView : public QWidget {
public:
    ProviderView(QWidget* root, const QList<QObject*>& providers) {
        setObjectName(QStringLiteral("stateStore"));
        for (QObject* p : providers) {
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
    for (const QWidget* w = view; w != nullptr; w = w->parentWidget()) {
        if (const auto* store = dynamic_cast<const ProviderView*>(w)) {
            const auto& providers = store->providers();
            for (auto it = providers.crbegin(); it != providers.crend(); ++it) {
                if (*it != nullptr) {
                    found.append(it->data());
                }
            }
        }
    }
    return found;
}
