/*
 * Works out centred columns and dialog widths from the window a widget is in, and applies the
 * columns to widgets. TabletLayout holds the arithmetic; the free functions and the widgets feed
 * it their sizes and the tablet state. TabletPadding and PageFrame work their margins out again in
 * each resizeEvent, so nothing has to be told when the window changes. ButtonWithPadding stands
 * apart: its size and its colours both follow one reactive value.
 */
#include "common/ui/tablet/padding_widget.h"

#include "common/ui/style/kit_style.h"
#include "common/utils/platform_import/device_info_util.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {

const QWidget* windowOf(const QWidget* context) {
    return context != nullptr ? context->window() : nullptr;
}

double windowWidth(const QWidget* context) {
    const QWidget* window = windowOf(context);
    return window != nullptr ? window->width() : 0;
}

}  // namespace

QSize screenSizeOf(const QWidget* context) {
    const QWidget* window = windowOf(context);
    // A view not placed yet is a window of its own, of no size that means anything.
    if (window == nullptr || (window == context && !context->isVisible())) {
        // The active window comes first. Without one, the first visible top-level window of the
        // plain Qt::Window type is taken, so popups, tooltips and dialogs are passed over by the
        // loop.
        window = QApplication::activeWindow();
        for (const QWidget* shown : QApplication::topLevelWidgets()) {
            if (window != nullptr) {
                break;
            }
            if (shown != context && shown->isVisible() && shown->windowType() == Qt::Window) {
                window = shown;
            }
        }
    }
    // A window with no width or no height falls through to the screen, and without a screen to a
    // fixed size, so the result is never taken from an empty window.
    if (window != nullptr && !window->size().isEmpty()) {
        return window->size();
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        return screen->availableSize();
    }
    return {1280, 720};
}

bool TabletLayout::isTabletUIMode(const QWidget* view) {
    return DeviceInfoUtil::instance().isTabletUIMode(windowOf(view));
}

TabletPaddingMode TabletLayout::paddingMode(QSize window, bool tabletUi) {
    // The height check also guards the division below.
    if (!tabletUi || window.height() <= 0) {
        return TabletPaddingMode::none;
    }
    // The cast keeps the fraction: 1700 x 1000 gives 1.7 and so page, where integer division would
    // give 1. Exactly 1.6, as in 1600 x 1000, is still body.
    return double(window.width()) / window.height() > 1.6 ? TabletPaddingMode::page : TabletPaddingMode::body;
}

int TabletLayout::sideMargin(int availableWidth, bool tabletUi) {
    if (!tabletUi) {
        return 0;
    }
    // A width of 1200 gives (1200 - 900) / 2 = 150 on each side; 800 gives -50, which becomes 0
    // below.
    const int margin = (availableWidth - kMaxContentWidth) / 2;
    return margin > 0 ? margin : 0;
}

double TabletLayout::dialogWidthPaddingSize(double width, bool tabletUi) {
    // In the tablet UI mode a width of 1200 gives 200; one of 150 gives 25, which is raised to 30.
    return tabletUi ? std::max<double>(kDialogMinPadding, width / 6) : kDialogMinPadding;
}

double dialogWidthPaddingSize(const QWidget* context) {
    return TabletLayout::dialogWidthPaddingSize(windowWidth(context), TabletLayout::isTabletUIMode(context));
}

double dialogWidth(const QWidget* context) {
    return windowWidth(context) - 2 * dialogWidthPaddingSize(context);
}

TabletPadding::TabletPadding(QWidget* child, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), _child(child), _color(color) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

void TabletPadding::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int margin = TabletLayout::sideMargin(width(), TabletLayout::isTabletUIMode(this));
    // Setting margins invalidates the layout, so it is done only when the margin really changed,
    // not at each step of a window drag.
    if (margin != _margin) {
        _margin = margin;
        layout()->setContentsMargins(margin, 0, margin, 0);
        // Now, not at the next layout pass: the child is placed for this size.
        layout()->activate();
    }
}

void TabletPadding::paintEvent(QPaintEvent*) {
    if (!_color || _margin <= 0) {
        return;
    }
    QPainter painter(this);
    // Only the two strips beside the column are filled; the child covers the middle and paints its
    // own background.
    painter.fillRect(QRect(0, 0, _margin, height()), *_color);
    painter.fillRect(QRect(width() - _margin, 0, _margin, height()), *_color);
}

QWidget* wrapTabletPadding(QWidget* child, std::optional<QColor> color) {
    return child == nullptr ? nullptr : new TabletPadding(child, color);
}

PageFrame::PageFrame(QWidget* appBar, QWidget* body, Options options, QWidget* parent)
    : QWidget(parent), _appBar(appBar), _body(body), _options(options) {
    setObjectName(QStringLiteral("pageFrame"));
    if (_body != nullptr) {
        _body->setParent(this);
    }
    if (_appBar != nullptr) {
        _appBar->setParent(this);
        // Keeps the bar above the body, which lies under it when extendBodyBehindAppBar is set.
        _appBar->raise();
    }
}

void PageFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool tabletUi = TabletLayout::isTabletUIMode(this);
    // The mode comes from the shape of the whole window, the margin from the frame's own width. A
    // frame filling a 1400 x 700 tablet window has ratio 2, so page mode, and a margin of 250: bar
    // and body both start at x 250 and are 900 wide.
    _mode = TabletLayout::paddingMode(window()->size(), tabletUi);
    const int margin = _mode == TabletPaddingMode::none ? 0 : TabletLayout::sideMargin(width(), tabletUi);
    const int barHeight = _appBar != nullptr ? _appBar->sizeHint().height() : 0;
    const QRect column(margin, 0, width() - 2 * margin, height());
    const QRect barRow = _mode == TabletPaddingMode::page ? column : rect();
    if (_appBar != nullptr) {
        _appBar->setGeometry(barRow.x(), 0, barRow.width(), barHeight);
    }
    if (_body != nullptr) {
        // The height left is counted from this top, so the body ends at the frame's bottom edge in
        // both cases.
        const int top = _options.extendBodyBehindAppBar ? 0 : barHeight;
        const QRect bodyColumn = _mode == TabletPaddingMode::none ? rect() : column;
        _body->setGeometry(bodyColumn.x(), top, bodyColumn.width(), height() - top);
    }
}

void PageFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), _options.backgroundColor.value_or(KitStyle::color(PaletteColor::c_background)));
}

QWidget* wrapScaffold(QWidget* appBar, QWidget* body, PageFrame::Options options) {
    return new PageFrame(appBar, body, options);
}

QWidget* bottomPaddingWidget(const QWidget*) {
    // Desktop windows have no bottom safe-area inset.
    auto* spacer = new QWidget;
    spacer->setFixedHeight(0);
    return spacer;
}

// The chip keeps a reference to the value, not a copy, so the value has to outlive it.
ButtonWithPadding::ButtonWithPadding(QColor color, Rx<bool>& value, QString label, std::function<void()> onTap,
                                     TextStyleName style, QWidget* parent)
    : QWidget(parent), _color(color), _value(value), _label(std::move(label)), _onTap(std::move(onTap)), _style(style) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    observeReactive(this, {&_value}, [this] {
        // The two states may use different text styles and so different widths; the parent layout
        // has to ask for the size again, not just repaint.
        updateGeometry();
        update();
    });
}

QSize ButtonWithPadding::sizeHint() const {
    // The style is chosen as in paintEvent; if the two differed, the label would be measured in
    // one font and drawn in another. The 24 added below is the 12 pixels paintEvent leaves on each
    // side.
    const TextStyle style = KitStyle::text(_value.value() ? _style : TextStyleName::f_14_black60);
    return {QFontMetrics(style.font()).horizontalAdvance(_label) + 24, 26};
}

void ButtonWithPadding::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the chip cancels the tap.
    if (rect().contains(event->position().toPoint()) && _onTap) {
        // The local copy keeps the callable alive if the action destroys this button while it
        // runs.
        const auto onTap = _onTap;
        onTap();
    }
}

void ButtonWithPadding::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = _value.value();
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 13, 13);
    painter.fillPath(path, on ? _color : KitStyle::color(PaletteColor::c_grayF0));
    KitStyle::drawText(painter, rect().adjusted(12, 0, -12, 0), Qt::AlignCenter, _label,
                       on ? _style : TextStyleName::f_14_black60);
}
