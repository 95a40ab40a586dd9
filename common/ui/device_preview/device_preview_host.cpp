/*
 * Shows the application inside a drawn device frame, with a panel of tools beside or over it. The
 * application sits in a screen widget, which a graphics proxy places inside a clip item that is
 * itself a child of the frame item, so turning the frame turns the whole chain. The store holds
 * the settings; its changes, theme changes and resizes lead to _apply, which recomputes the stage
 * from scratch. _layoutPanel places the panel, tool bar and view first and then calls _apply,
 * because the fit depends on the view's size.
 */
#include "common/ui/device_preview/device_preview_host.h"

#include "common/ui/device_preview/preview_section.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/theme/app_theme.h"
#include "common/ui/widget_style/widget_style.h"

#include <QBuffer>
#include <QEvent>
#include <QGraphicsPathItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

// The device's frame in frame coordinates.
class PreviewFrameItem : public QGraphicsItem {
public:
    void setDevice(const PreviewDevice& device, bool bodyVisible) {
        // Must come before _device changes, because boundingRect depends on it and the scene has
        // to drop the old bounds first.
        prepareGeometryChange();
        _device = device;
        _bodyVisible = bodyVisible;
        update();
    }
    QRectF boundingRect() const override {
        // The painters may reach a little past the frame size (the 8 Plus body does).
        return QRectF(QPointF(0, 0), _device.frameSize).adjusted(-4, -4, 4, 4);
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        if (_bodyVisible && _device.framePainter) {
            _device.framePainter(*painter, _device.frameSize);
        }
    }

private:
    PreviewDevice _device;
    bool _bodyVisible = true;
};

// The previewed screen: the status bar and the home indicator in the device's safe areas around the
// application.
class PreviewScreen : public QWidget {
public:
    explicit PreviewScreen(QWidget* app) {
        setObjectName(QStringLiteral("previewScreen"));
        _layout = new QVBoxLayout(this);
        _layout->setContentsMargins(0, 0, 0, 0);
        if (app != nullptr) {
            _layout->addWidget(app);
        }
    }

    // The safe areas become layout margins, so the application is laid out inside them while the
    // status bar and home indicator are painted in the space left over. The fractional margins are
    // rounded to whole pixels.
    void configure(QSize size, QMarginsF safeAreas, bool framed) {
        _safe = safeAreas.toMargins();
        _framed = framed;
        _layout->setContentsMargins(_safe);
        setFixedSize(size);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), KitStyle::color(PaletteColor::c_appBar_bg));
        if (!_framed) {
            return;
        }
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = KitStyle::color(PaletteColor::c_black80);
        if (_safe.top() >= 18) {
            // The time at the start, signal, Wi-Fi and battery at the end, clear of a notch.
            const int bar = _safe.top();
            // In a tall bar the 22-pixel row sits low, ending 2 pixels above the application: a
            // bar of 47 starts it at 23 and ends it at 45. Bars of up to 30 start it at the top
            // edge.
            const int baseline = bar > 30 ? bar - 24 : 0;
            QFont font = KitStyle::text(TextStyleName::f_b_14_black80).font();
            painter.setFont(font);
            painter.setPen(ink);
            // A side safe area pushes the time inwards: an inset of 44 gives 68, no inset gives
            // 24.
            const int side = std::max(24, _safe.left() + 24);
            painter.drawText(QRect(side, baseline, 80, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("9:41"));
            int x = width() - std::max(24, _safe.right() + 24);
            // Drawn from the right edge inwards, so the battery ends up outermost. Each icon uses
            // 20 pixels, 18 before drawing and 2 after.
            for (const char* glyph : {"battery_full", "wifi", "signal_cellular_4_bar"}) {
                const QPixmap icon = MaterialIcons::pixmap(QString::fromLatin1(glyph), 16, ink, 3.0);
                x -= 18;
                painter.drawPixmap(QPoint(x, baseline + 3), icon);
                x -= 2;
            }
        }
        if (_safe.bottom() >= 16) {
            // The home indicator.
            const QRectF pill((width() - 134) / 2.0, height() - 8 - 5, 134, 5);
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawRoundedRect(pill, 2.5, 2.5);
        }
    }

private:
    QVBoxLayout* _layout;
    QMargins _safe;
    bool _framed = true;
};

// The screen widget takes over `app` and is created without a parent, as QGraphicsScene::addWidget
// requires of a widget it embeds. The connections and the first _apply come last, when the view,
// panel and tool bar exist.
DevicePreviewHost::DevicePreviewHost(QWidget* app, const DevicePreviewData& data, QList<PreviewDevice> devices,
                                     QList<SectionBuilder> sections, QWidget* parent)
    : QWidget(parent), _store(new DevicePreviewStore(data, this)), _devices(std::move(devices)), _app(app) {
    setObjectName(QStringLiteral("devicePreviewHost"));
    _screen = new PreviewScreen(app);
    _scene = new QGraphicsScene(this);
    _frame = new PreviewFrameItem;
    _scene->addItem(_frame);
    _clip = new QGraphicsPathItem(_frame);
    _clip->setPen(Qt::NoPen);
    _clip->setBrush(Qt::NoBrush);
    // The item draws nothing itself; its path cuts the screen to the device's outline, rounded
    // corners and notches included.
    _clip->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    _proxy = _scene->addWidget(_screen);
    _proxy->setParentItem(_clip);
    _view = new QGraphicsView(_scene, this);
    _view->setObjectName(QStringLiteral("devicePreviewStage"));
    _view->setFrameShape(QFrame::NoFrame);
    _view->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->setAlignment(Qt::AlignCenter);
    // The frame is fitted to the stage's room: again whenever that room has its size (a host laid
    // out before it is shown gets it only then).
    _view->viewport()->installEventFilter(this);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("devicePreviewTools"));
    // Opaque: in a small window the panel opens over the stage.
    column->setAttribute(Qt::WA_StyledBackground);
    WidgetStyle::setBackground(column, PaletteColor::c_bg_grayF2);
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 8, 0, 16);
    rows->setSpacing(4);
    for (const SectionBuilder& build : sections) {
        // An empty builder or one that returns null adds no section. The builders run when the
        // store and stage exist but the panel and tool bar do not, so they must not use
        // toolPanel() yet.
        if (QWidget* section = build ? build(*this) : nullptr) {
            rows->addWidget(section);
            _sections.append(section);
        }
    }
    rows->addStretch(1);
    _panel = new QScrollArea(this);
    _panel->setObjectName(QStringLiteral("devicePreviewPanel"));
    _panel->setFrameShape(QFrame::NoFrame);
    _panel->setWidgetResizable(true);
    _panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _panel->setWidget(column);
    _panel->viewport()->setAutoFillBackground(false);

    auto* toolsLabel = new QLabel(KitText::previewTools.text());
    toolsLabel->setAlignment(Qt::AlignCenter);
    WidgetStyle::setTextStyle(toolsLabel, TextStyleName::f_b_15_black80);
    auto* toolbar = new KitPanel(PaletteColor::c_bg_white, 0, this);
    toolbar->setObjectName(QStringLiteral("devicePreviewToolbar"));
    auto* toolbarLayout = new QVBoxLayout(toolbar);
    toolbarLayout->setContentsMargins(0, 0, 0, 0);
    toolbarLayout->addWidget(new TapArea(toolsLabel, {.onTap = [this] {
                                                          _panelOpen = !_panelOpen;
                                                          _layoutPanel();
                                                      }}));
    _toolbar = toolbar;

    connect(_store, &DevicePreviewStore::changed, this, &DevicePreviewHost::_apply);
    AppTheme::listen(this, [this] {
        _apply();
        update();
    });
    _apply();
}

DevicePreviewHost::~DevicePreviewHost() {
    // The application goes with the host (the proxy owns the screen that holds it).
    _scene->clear();
}

QWidget* DevicePreviewHost::screen() const {
    return _screen;
}

// The device is matched by name and the first match wins. An unknown name falls back to the first
// device, and an empty list to a default-constructed one.
PreviewDevice DevicePreviewHost::selectedDevice() const {
    for (const PreviewDevice& device : _devices) {
        if (device.identifier.name == _store->data().deviceIdentifier) {
            return device;
        }
    }
    return _devices.isEmpty() ? PreviewDevice{} : _devices.front();
}

// Can be called again at any time: both branches set the parent, transform and scene rectangle
// anew, so nothing is carried over from the previous device or mode. Without devices the
// application fills the stage, as it does when the preview is off.
void DevicePreviewHost::_apply() {
    const DevicePreviewData& data = _store->data();
    _view->setBackgroundBrush(KitStyle::color(PaletteColor::c_grayF0));
    if (data.isEnabled && !_devices.isEmpty()) {
        const PreviewDevice device = selectedDevice();
        const bool landscape = data.orientation == PreviewOrientation::landscape;
        // Device sizes are stored upright, so landscape swaps them: 390 by 844 becomes 844 by 390.
        const QSizeF logical = landscape ? device.screenSize.transposed() : device.screenSize;
        _screen->configure(logical.toSize(), landscape ? device.rotatedSafeAreas : device.safeAreas, true);
        _frame->setDevice(device, data.isFrameVisible);
        _frame->setRotation(landscape ? -90 : 0);
        _frame->show();
        _clip->setPath(device.screenPath);
        // Needed after the unframed mode, which detaches the proxy from the clip.
        _proxy->setParentItem(_clip);
        // The screen's logical pixels onto the outline, turned back upright when the frame lies on
        // its side.
        const QRectF outline = device.screenPath.boundingRect();
        // The outline may be drawn in other units than the screen's logical pixels: one 780 wide
        // for a 390-wide screen gives 2.
        const double scale = outline.width() / device.screenSize.width();
        QTransform placed = QTransform::fromScale(scale, scale) * QTransform().rotate(landscape ? 90 : 0);
        const QRectF box = placed.mapRect(QRectF(QPointF(0, 0), logical));
        // Turning about the origin moves the screen away from the outline, so its mapped box is
        // shifted back onto it. At scale 1, an 844 by 390 landscape screen turns into a box from x
        // -390 to 0; for an outline starting at x 20 the shift is 410.
        placed *= QTransform::fromTranslate(outline.x() - box.x(), outline.y() - box.y());
        _proxy->setPos(0, 0);
        _proxy->setTransform(placed);
        // Read after the rotation is set, so a frame on its side gives its turned bounds.
        const QRectF stage = _frame->sceneBoundingRect();
        _scene->setSceneRect(stage);
        // QGraphicsView::scale multiplies the current transform, so without the reset repeated
        // calls would add up.
        _view->resetTransform();
        // The frame keeps clear of the tool bar of a small window.
        const int bar = width() < kSmallWidth ? kToolbarHeight : 0;
        const QRectF room = QRectF(_view->viewport()->rect()).adjusted(24, 24, -24, -24 - bar);
        // Before the first layout the viewport can be smaller than the margins; the scale then
        // stays at 1 until a resize runs this again.
        if (room.width() > 0 && room.height() > 0) {
            // The tighter side decides: a stage of 400 by 1000 in a room of 600 by 800 gets 0.8,
            // not 1.5.
            const double fit = std::min(room.width() / stage.width(), room.height() / stage.height());
            _view->scale(fit, fit);
        }
        // Centred in the room, which is the viewport less the bar.
        _view->centerOn(stage.center() + QPointF(0, bar / 2.0 / std::max(0.0001, _view->transform().m22())));
    } else {
        _frame->hide();
        // As a top-level item the screen is neither hidden with the frame nor cut by the clip.
        _proxy->setParentItem(nullptr);
        _proxy->setTransform(QTransform());
        _proxy->setPos(0, 0);
        const QSize area = _view->viewport()->size();
        _screen->configure(area, QMarginsF(), false);
        _view->resetTransform();
        _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(area)));
        _view->centerOn(_scene->sceneRect().center());
    }
}

// Only watches: the event is passed on, so the viewport still handles its own resize.
bool DevicePreviewHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _view->viewport() && event->type() == QEvent::Resize) {
        _apply();
    }
    return QWidget::eventFilter(watched, event);
}

void DevicePreviewHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _layoutPanel();
}

// A wide window puts the panel beside the stage and always shows it. In a small one _panelOpen
// decides, and the flag keeps its value while the window is wide.
void DevicePreviewHost::_layoutPanel() {
    const bool small = width() < kSmallWidth;
    if (!small) {
        _toolbar->hide();
        _panel->show();
        _panel->setGeometry(width() - kPanelWidth, 0, kPanelWidth, height());
        _view->setGeometry(0, 0, std::max(0, width() - kPanelWidth), height());
    } else {
        // The stage fills the window; the tool bar lies over its bottom and the panel opens over it.
        _toolbar->show();
        _toolbar->setGeometry(0, height() - kToolbarHeight, width(), kToolbarHeight);
        _view->setGeometry(0, 0, width(), height());
        _panel->setVisible(_panelOpen);
        // Three fifths of the height above the tool bar: 500 pixels there give a panel of 300.
        const int panelHeight = std::max(0, (height() - kToolbarHeight) * 3 / 5);
        _panel->setGeometry(0, height() - kToolbarHeight - panelHeight, width(), panelHeight);
        // The order matters: the panel rises above the stage, then the tool bar above the panel.
        _panel->raise();
        _toolbar->raise();
    }
    // Called directly because a view whose size did not change sends no resize event, while the
    // room kept for the tool bar may have changed.
    _apply();
}

void DevicePreviewHost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), KitStyle::color(PaletteColor::c_bg_grayF2));
    if (_panel->isVisible()) {
        painter.fillRect(_panel->geometry(), KitStyle::color(PaletteColor::c_bg_grayF2));
        const QRect edge = _panel->geometry();
        if (width() >= kSmallWidth) {
            painter.fillRect(QRect(edge.left(), 0, 1, height()), KitStyle::color(PaletteColor::c_grayDE));
        }
    }

}

// Renders the screen widget itself rather than the view, so the picture has no device frame,
// clipping or rotation, but does include the painted status bar and home indicator.
DeviceScreenshot DevicePreviewHost::screenshot() const {
    const DevicePreviewData& data = _store->data();
    const PreviewDevice device = selectedDevice();
    const double ratio = data.isEnabled ? device.pixelRatio : std::max(1.0, devicePixelRatioF());
    // The picture has physical pixels: a 390 by 844 screen at ratio 3 gives 1170 by 2532. Setting
    // the ratio on the pixmap next lets the widget paint in logical pixels and still fill it.
    QPixmap pixmap(QSize(qRound(_screen->width() * ratio), qRound(_screen->height() * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    _screen->render(&pixmap);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.toImage().save(&buffer, "PNG");
    return {device, bytes};
}

// Listeners are notified before the wait, so whoever awaits the task resumes only after the delay.
// Without a theme instance just the delay remains.
QCoro::Task<void> DevicePreviewHost::refreshApp() {
    if (AppTheme* theme = AppTheme::instance()) {
        theme->notifyListeners();
    }
    co_await Clock::delay(1000);
}

QWidget* DevicePreviewHost::toolPanel() const {
    return _panel;
}
