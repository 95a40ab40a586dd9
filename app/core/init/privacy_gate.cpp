#include "app/core/init/privacy_gate.h"

#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"
#include "common/ui/widget_style/widget_style.h"

#include <QEvent>
#include <QVBoxLayout>

PrivacyGate::PrivacyGate(QWidget* content, QWidget* parent) : QWidget(parent), _content(content) {
    setObjectName(QStringLiteral("privacyGate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content != nullptr) {
        layout->addWidget(content);
    }
}

void PrivacyGate::lock() {
    Log::d(QStringLiteral("privacy screen: lock"));
    if (_cover != nullptr) {
        return;
    }
    const auto* page = ServiceRegistry::instance().find<LockPage>();
    QWidget* cover = page != nullptr && page->make ? page->make() : nullptr;
    if (cover == nullptr) {
        cover = new QWidget;
        cover->setObjectName(QStringLiteral("privacyCover"));
        cover->setAttribute(Qt::WA_StyledBackground);
        WidgetStyle::setBackground(cover, PaletteColor::c_bg_white);
    }
    cover->setParent(this);
    cover->setGeometry(rect());
    cover->show();
    cover->raise();
    _cover = cover;
}

void PrivacyGate::unlock() {
    Log::d(QStringLiteral("privacy screen: unlock"));
    if (_cover != nullptr) {
        _cover->hide();
        _cover->deleteLater();
        _cover = nullptr;
    }
}

void PrivacyGate::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_cover != nullptr) {
        _cover->setGeometry(rect());
    }
}

bool PrivacyGate::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationStateChange) {
        Log::d(QStringLiteral("privacy screen: application state changed"));
    }
    return QWidget::event(event);
}
