/*
 * Hosts the content in a layout without margins and, while locked, lays a separate cover widget
 * over the same area. The cover is handed to the gate's window, so it is normally not a child of
 * the gate, and resize and move events keep its geometry in step. The _cover pointer is the whole
 * lock state: set means locked, null means open.
 */
#include "app/core/init/privacy_gate.h"

#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"
#include "common/ui/widget_style/widget_style.h"

#include <QGuiApplication>
#include <QMetaEnum>
#include <QVBoxLayout>

PrivacyGate::PrivacyGate(QWidget* content, QWidget* parent) : QWidget(parent), _content(content) {
    setObjectName(QStringLiteral("privacyGate"));
    // The application's state reaches the application object, never a widget.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
        Log::d(QStringLiteral("privacy screen: application state %1").arg(QString::fromLatin1(
            QMetaEnum::fromType<Qt::ApplicationState>().valueToKey(state))));
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content != nullptr) {
        layout->addWidget(content);
    }
}

void PrivacyGate::lock() {
    Log::d(QStringLiteral("privacy screen: lock"));
    // A second lock() keeps the cover that is already up.
    if (_cover != nullptr) {
        return;
    }
    const auto* page = ServiceRegistry::instance().find<LockPage>();
    // An empty std::function would throw when called, so it is tested first; a missing page, an
    // empty factory and a null result all lead to the plain cover.
    QWidget* cover = page != nullptr && page->make ? page->make() : nullptr;
    if (cover == nullptr) {
        cover = new QWidget;
        cover->setObjectName(QStringLiteral("privacyCover"));
        cover->setAttribute(Qt::WA_StyledBackground);
        WidgetStyle::setBackground(cover, PaletteColor::c_bg_white);
    }
    // Over the gate's place in its window, where it stays above the window's toasts (which keep
    // below a child of the window marked so).
    cover->setProperty("qb_coversToasts", true);
    cover->setParent(window());
    _cover = cover;
    _placeCover();
    // setParent() leaves a widget hidden, so it has to be shown after the move.
    cover->show();
    cover->raise();
}

PrivacyGate::~PrivacyGate() {
    // As a child of the window the cover would outlive the gate. If the window deleted it first,
    // the QPointer is null and this does nothing.
    delete _cover;
}

void PrivacyGate::_placeCover() {
    if (_cover != nullptr) {
        QWidget* host = _cover->parentWidget();
        // mapTo() needs an ancestor of the gate, so a gate that is its own window uses the origin
        // instead.
        _cover->setGeometry(QRect(host != nullptr && host != this ? mapTo(host, QPoint(0, 0)) : QPoint(0, 0), size()));
    }
}

void PrivacyGate::unlock() {
    Log::d(QStringLiteral("privacy screen: unlock"));
    if (_cover != nullptr) {
        _cover->hide();
        // Hidden at once but deleted from the event loop, so an unlock that starts in the cover's
        // own handler can still return through it.
        _cover->deleteLater();
        _cover = nullptr;
    }
}

void PrivacyGate::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeCover();
}

void PrivacyGate::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    _placeCover();
}
