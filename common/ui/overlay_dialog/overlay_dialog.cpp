/*
 * Shows a timed panel above a window's other children and takes it away again.
 * OverlayDialogManager::show() hides the queued dialogs, puts the new one first in a static queue
 * and calls _show(), which builds the widgets and starts a 100 ms timer. _tick() moves the phase
 * from none to enter and, with auto-close, calls _hide(), which moves it to leave and schedules
 * _remove(). _setAction() has to run before _place(), because _place() reads the phase to work out
 * where the panel goes. The widgets sit in QPointers, since the window may delete them first.
 */
#include "common/ui/overlay_dialog/overlay_dialog.h"

#include "common/ui/style/clock_animation.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/logger/log.h"
#include "common/ui/router/page_stack.h"
#include "common/utils/runtime/clock.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Shared by the manager's methods. An element turns null by itself when its dialog is deleted, so
// readers have to test it before use.
QList<QPointer<OverlayDialog>>& queue() {
    static QList<QPointer<OverlayDialog>> layers;
    return layers;
}

const char* animationName(OverlayDialogAnimation animation) {
    switch (animation) {
    case OverlayDialogAnimation::none:
        return "none";
    case OverlayDialogAnimation::topCenterTop:
        return "topCenterTop";
    case OverlayDialogAnimation::topCenterBottom:
        return "topCenterBottom";
    case OverlayDialogAnimation::bottomCenterTop:
        return "bottomCenterTop";
    case OverlayDialogAnimation::leftCenterRight:
        return "leftCenterRight";
    case OverlayDialogAnimation::fadeInOut:
        return "fadeInOut";
    }
    return "?";
}

// Where the box's shadow falls: black at half strength, 4 px down, blurred by 6.
constexpr QPointF kPanelShadowOffset(0, 4);
constexpr double kPanelShadowBlur = 6;

// The panel of a dialog with a barrier: the rounded box (filled with the background colour when there
// is one) and, with a colour, its shadow, painted in the room the panel keeps around the box. Painted
// rather than a graphics effect, so a fading panel keeps it (Qt cannot draw one effect inside another).
class PanelBox : public QWidget {
public:
    PanelBox(std::optional<QColor> fill, QMargins room, QWidget* parent) : QWidget(parent), _fill(fill), _room(room) {}

protected:
    // The box is the widget's rectangle less the room: a 212 x 112 panel with room 6, 2, 6, 10
    // (left, top, right, bottom) draws a 200 x 100 box. The shadow goes first so that the fill
    // covers the part under the box.
    void paintEvent(QPaintEvent*) override {
        if (!_fill) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect().marginsRemoved(_room)), 10, 10);
        KitStyle::paintShadow(painter, path, kPanelShadowOffset, kPanelShadowBlur, QColor(0, 0, 0, 128));
        painter.fillPath(path, *_fill);
    }

private:
    std::optional<QColor> _fill;
    QMargins _room;
};

}  // namespace

// The layer on the window: the full-window barrier that closes the dialog when tapped, or (without a
// barrier) only the panel's own area, so the page below keeps its input. Stays above the window's
// other children and follows its size.
class OverlayDialog::Entry : public QWidget {
public:
    Entry(OverlayDialog* dialog, QWidget* window) : QWidget(window), _dialog(dialog) {
        setObjectName(QStringLiteral("overlayDialogEntry"));
        setAttribute(Qt::WA_NoSystemBackground);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget()) {
            if (event->type() == QEvent::Resize && _dialog != nullptr) {
                _dialog->_place(false);
            } else if (event->type() == QEvent::ChildAdded) {
                // A new child lands on top of its siblings, so the layer goes back above it.
                // Without a barrier the panel is the window's child, not the layer's, and has to
                // be raised on its own.
                raise();
                if (_dialog != nullptr && _dialog->_panel != nullptr) {
                    _dialog->_panel->raise();
                }
            }
        }
        return QWidget::eventFilter(watched, event);
    }

    // Also reached by a tap inside the panel where no content widget takes the mouse, because Qt
    // passes an ignored mouse event on to the parent. The press is accepted too, as the release
    // goes to the widget that took the press.
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        if (_dialog != nullptr && !_dialog->options().barrierPageClickable) {
            _dialog->_hide();
        }
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

private:
    QPointer<OverlayDialog> _dialog;
};

OverlayDialog::OverlayDialog(OverlayDialogAnimation animation, int animationMs, int showMs, ContentBuilder builder,
                             double height, double width, Options options, QObject* parent)
    : QObject(parent), _animation(animation), _animationMs(animationMs), _showMs(showMs), _builder(std::move(builder)),
      _width(width), _dialogHeight(height), _options(std::move(options)), _movement(new ClockAnimation(this)) {}

OverlayDialog::~OverlayDialog() {
    // With a barrier the panel is the layer's child and goes with it; without one it belongs to
    // the window and needs its own delete. If the window went first, both pointers are null and
    // deleting them does nothing.
    if (_panel != nullptr && _panel->parentWidget() != _entry) {
        delete _panel;
    }
    delete _entry;
}

bool OverlayDialog::isTicking() const {
    return _timer != nullptr && _timer->isActive();
}

double OverlayDialog::actionPos(const std::array<double, 3>& positions) const {
    // The enum's order none, enter, leave is the index here and in panelRect() and panelOpacity();
    // reordering it would swap the positions.
    return positions[std::size_t(_action)];
}

// Gives the box alone, without shadow room. A 200 x 100 panel in an 800 x 600 window is centred at
// left 300, top 250; topCenterBottom then has the tops -100, 250 and 600, and leftCenterRight the
// lefts -200, 300 and 800. The outer positions put the panel just outside the window.
QRectF OverlayDialog::panelRect(QSizeF area, OverlayDialogAction action) const {
    const double W = area.width();
    const double H = area.height();
    const double w = _width;
    const double h = _dialogHeight;
    const std::size_t i = std::size_t(action);
    const double centredLeft = (W - w) / 2;
    const double centredTop = (H - h) / 2;
    switch (_animation) {
    case OverlayDialogAnimation::topCenterTop:
        return {centredLeft, std::array<double, 3>{-h, centredTop, -h}[i], w, h};
    case OverlayDialogAnimation::topCenterBottom:
        return {centredLeft, std::array<double, 3>{-h, centredTop, H}[i], w, h};
    case OverlayDialogAnimation::bottomCenterTop:
        return {centredLeft, std::array<double, 3>{H, centredTop, -h}[i], w, h};
    case OverlayDialogAnimation::leftCenterRight:
        return {std::array<double, 3>{-w, centredLeft, W}[i], centredTop, w, h};
    case OverlayDialogAnimation::none:
    case OverlayDialogAnimation::fadeInOut:
        break;
    }
    return {centredLeft, centredTop, w, h};
}

double OverlayDialog::panelOpacity(OverlayDialogAction action) const {
    if (_animation != OverlayDialogAnimation::fadeInOut) {
        return 1.0;
    }
    return std::array<double, 3>{0.0, 1.0, 0.0}[std::size_t(action)];
}

QWidget* OverlayDialog::_buildPanel(QWidget* parent) {
    // The builder runs on each show, and the layout makes its views children of the panel, which
    // deletes them when it goes. It therefore has to return new widgets each time.
    const QList<QWidget*> views = _builder ? _builder(KitStyle::theme(), this) : QList<QWidget*>();
    if (_options.barrierPageClickable) {
        // The content bare: one view as it is, several in a column.
        auto* panel = new QWidget(parent);
        panel->setObjectName(QStringLiteral("overlayDialogPanel"));
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (QWidget* view : views) {
            column->addWidget(view);
        }
        return panel;
    }
    // The box and its shadow lie under the content, so only the box casts the shadow.
    auto* box = new PanelBox(_options.backgroundColor, shadowRoom(), parent);
    box->setObjectName(QStringLiteral("overlayDialogPanel"));
    auto* stack = new QGridLayout(box);
    // PanelBox takes the same room off and _place() adds it, so content, painted box and
    // panelRect() agree only while all three use shadowRoom().
    stack->setContentsMargins(shadowRoom());
    const Qt::Alignment alignment = _options.alignment.value_or(Qt::AlignTop | Qt::AlignHCenter);
    for (QWidget* view : views) {
        stack->addWidget(view, 0, 0, alignment);
    }
    return box;
}

QMargins OverlayDialog::shadowRoom() const {
    if (_options.barrierPageClickable || !_options.backgroundColor) {
        return {};
    }
    // The shadow reaches the blur beyond the moved box on every side.
    const int blur = int(kPanelShadowBlur);
    const int down = int(kPanelShadowOffset.y());
    // With a blur of 6 and a shift of 4 down this is left 6, top 2, right 6, bottom 10.
    return {blur, std::max(0, blur - down), blur, blur + down};
}

void OverlayDialog::_show(QWidget* window) {
    if (window == nullptr) {
        Log::w(QStringLiteral("OverlayDialog: no window to show it on"));
        return;
    }
    // Outdates a removal that an earlier _hide() may have scheduled, so that it cannot take away
    // the widgets built below.
    ++_generation;
    _countDownMs = _showMs;
    _setAction(OverlayDialogAction::none);
    if (_timer != nullptr) {
        _timer->deleteLater();
    }
    _timer = Clock::instance().createTimer(this);
    connect(_timer, &ClockTimer::timeout, this, &OverlayDialog::_tick);
    _timer->start(kTickMs);

    if (_panel != nullptr && _panel->parentWidget() != _entry) {
        delete _panel;
    }
    delete _entry;
    auto* entry = new Entry(this, window);
    _entry = entry;
    _panel = _buildPanel(_options.barrierPageClickable ? window : entry);
    if (_animation == OverlayDialogAnimation::fadeInOut) {
        auto* opacity = new QGraphicsOpacityEffect(_panel);
        opacity->setOpacity(0.0);
        _panel->setGraphicsEffect(opacity);
    }
    // Placed in phase none before it is shown, a moving panel starts outside the window and does
    // not flash at another spot.
    _place(false);
    entry->show();
    entry->raise();
    _panel->show();
    _panel->raise();
}

void OverlayDialog::_place(bool animate) {
    if (_entry == nullptr || _panel == nullptr) {
        return;
    }
    QWidget* window = _entry->parentWidget();
    const QSizeF area(window->size());
    if (_options.barrierPageClickable) {
        // Without a barrier the layer is only the panel's own area.
        _entry->setGeometry(0, 0, 0, 0);
        _entry->setAttribute(Qt::WA_TransparentForMouseEvents);
    } else {
        _entry->setGeometry(window->rect());
    }
    // The panel keeps room around the box for its shadow.
    const QRectF target = QRectF(panelRect(area, _action)).marginsAdded(QMarginsF(shadowRoom()));
    const double opacity = panelOpacity(_action);
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(_panel->graphicsEffect());
    if (!animate || _animation == OverlayDialogAnimation::none) {
        // A movement still running would go on writing its own values over the ones set here, for
        // instance after a resize.
        _movement->stop();
        _panel->setGeometry(target.toRect());
        if (fade != nullptr) {
            fade->setOpacity(opacity);
        }
        return;
    }
    if (_animation == OverlayDialogAnimation::fadeInOut) {
        _panel->setGeometry(target.toRect());
        // Starting at the present opacity lets a dialog closed halfway through its fade-in go out
        // from there, say from 0.4 to 0, without a jump.
        const double from = fade != nullptr ? fade->opacity() : 1.0;
        _movement->animate(from, opacity, _animationMs, [fade = QPointer<QGraphicsOpacityEffect>(fade)](const QVariant& v) {
            if (fade != nullptr) {
                fade->setOpacity(v.toDouble());
            }
        });
        return;
    }
    const QRectF from = QRectF(_panel->geometry());
    _movement->animate(from, target, _animationMs, [panel = _panel](const QVariant& v) {
        if (panel != nullptr) {
            panel->setGeometry(v.toRectF().toRect());
        }
    });
}

void OverlayDialog::_setAction(OverlayDialogAction action) {
    if (_action == action) {
        return;
    }
    _action = action;
    Q_EMIT actionChanged(action);
}

void OverlayDialog::_tick() {
    // With 2000 ms to show and 300 ms to move, the first tick leaves 1900, which is above 1700,
    // and the dialog enters. The twentieth tick reaches 0 and closes it, and the panel is removed
    // 300 ms later. A show time of 2050 ms closes on the 21st tick, at -50.
    _countDownMs = countDownMs() - kTickMs;
    // A movement of 100 ms or less would never pass the rule below; such a dialog enters at once.
    const bool enters = *_countDownMs > _showMs - _animationMs || (_animationMs <= kTickMs && _action == OverlayDialogAction::none);
    // The rule can hold for several ticks, so the phase is tested too; otherwise each of them
    // would start the movement anew.
    if (enters && _action != OverlayDialogAction::enter) {
        _setAction(OverlayDialogAction::enter);
        _place(true);
    }
    if (_options.autoClose && *_countDownMs <= 0) {
        _hide();
    }
}

void OverlayDialog::_hide() {
    // The timer has to stop first: a further tick early in the show time would find a phase other
    // than enter and bring the panel back in.
    if (_timer != nullptr) {
        _timer->stop();
        _timer->deleteLater();
        _timer = nullptr;
    }
    if (_action == OverlayDialogAction::leave || _entry == nullptr) {
        return;
    }
    _setAction(OverlayDialogAction::leave);
    _place(true);
    // If the dialog is shown again while it leaves, _generation goes from, say, 1 to 2, and the
    // removal scheduled under 1 does nothing.
    const int generation = _generation;
    Clock::singleShot(_animationMs, this, [this, generation] {
        if (generation == _generation) {
            _remove();
        }
    });
}

void OverlayDialog::_remove() {
    if (_entry == nullptr) {
        return;
    }
    Log::d(QStringLiteral("OverlayDialog removed: %1, %2 x %3, shown %4 ms, moving %5 ms")
               .arg(QLatin1String(animationName(_animation)))
               .arg(_width)
               .arg(_dialogHeight)
               .arg(_showMs)
               .arg(_animationMs));
    _movement->stop();
    if (_panel != nullptr && _panel->parentWidget() != _entry) {
        _panel->hide();
        _panel->deleteLater();
    }
    _entry->hide();
    _entry->deleteLater();
    // deleteLater() keeps the widgets alive until the event loop runs, so the pointers are cleared
    // by hand. Slots of removed() then already find entry() and panel() null.
    _entry = nullptr;
    _panel = nullptr;
    Q_EMIT removed();
}

void OverlayDialogManager::show(OverlayDialog* dialog, QWidget* context) {
    if (dialog == nullptr) {
        return;
    }
    // This also hides the given dialog when it is already queued; _show() then replaces its
    // widgets and starts it over.
    hideAll();
    queue().prepend(dialog);
    QWidget* window = context != nullptr ? context->window() : nullptr;
    if (window == nullptr && PageStack::main() != nullptr) {
        window = PageStack::main()->window();
    }
    if (window == nullptr) {
        window = QApplication::activeWindow();
    }
    dialog->_show(window);
}

void OverlayDialogManager::hide(OverlayDialog* dialog) {
    if (dialog == nullptr) {
        return;
    }
    dialog->_hide();
    queue().removeAll(dialog);
}

void OverlayDialogManager::hideAll() {
    // The queue is copied and emptied before the loop, because _hide() emits actionChanged and a
    // slot may call the manager and change the queue meanwhile.
    const auto layers = queue();
    queue().clear();
    for (const auto& dialog : layers) {
        if (dialog != nullptr) {
            dialog->_hide();
        }
    }
}

QList<OverlayDialog*> OverlayDialogManager::layers() {
    QList<OverlayDialog*> out;
    for (const auto& dialog : queue()) {
        if (dialog != nullptr) {
            out.append(dialog);
        }
    }
    return out;
}
