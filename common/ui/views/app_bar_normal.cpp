#include "common/ui/views/app_bar_normal.h"

#include "common/ui/style/kit_icons.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/views/centred_title_row.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/runtime/guarded_task.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>

namespace {

// The back chevron in c_black80, with a round press highlight.
class BackButton : public QAbstractButton {
public:
    explicit BackButton(QWidget* parent) : QAbstractButton(parent) {
        // Escape presses it too (the page stack finds it by this name).
        setObjectName(QString::fromLatin1(PageStack::kBackButtonName));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(KitText::back.text());
    }
    QSize sizeHint() const override { return {AppBarNormal::kLeadingWidth, AppBarNormal::kHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown() || underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(KitStyle::ink(isDown()));
            painter.drawEllipse(rect().center() + QPointF(1, 1), 20, 20);
        }
        // The font's chevron sits left of its box; nudge it to the optical centre.
        KitIcons::paint(painter, KitGlyph::arrow_back_ios, QRectF(rect()).translated(4, 0), 22,
                        KitStyle::color(PaletteColor::c_black80));
    }
};

}  // namespace

AppBarNormal::AppBarNormal(QString title, Options options, QWidget* parent)
    : QWidget(parent), _background(options.backgroundColor), _actions(options.actions),
      _titleSpacing(options.titleSpacing) {
    setObjectName(QStringLiteral("appBarNormal"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (options.showLeading) {
        if (options.leading != nullptr) {
            _leading = options.leading;
            _leading->setParent(this);
        } else {
            auto* back = new BackButton(this);
            auto onPressed = options.onPressed ? options.onPressed : std::function<void()>(&AppBarNormal::defaultBack);
            connect(back, &QAbstractButton::clicked, this, [onPressed] { onPressed(); });
            _leading = back;
        }
    } else if (options.leading != nullptr) {
        options.leading->deleteLater();
    }
    if (options.title != nullptr) {
        _title = options.title;
        _title->setParent(this);
    } else {
        auto* label = new QLabel(title, this);
        label->setObjectName(QStringLiteral("appBarTitle"));
        label->setAlignment(Qt::AlignCenter);
        WidgetStyle::setTextStyle(label, TextStyleName::f_17_black80);
        _title = label;
    }
    // Read from the start: the back button, then the actions in their order. A page makes its actions
    // before its bar, so they would come first: taken out of the window and put back, each comes after
    // what the bar holds so far.
    for (QWidget* action : _actions) {
        action->setParent(nullptr);
        action->setParent(this);
    }
}

QSize AppBarNormal::sizeHint() const {
    return {360, kHeight};
}

void AppBarNormal::defaultBack() {
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        startGuarded(routes->back(), QStringLiteral("AppBarNormal.back"));
        return;
    }
    // Without the route table (tools, tests) the page stack alone.
    startGuarded(RouteMapBase::hideLoading(), QStringLiteral("AppBarNormal.back"));
    if (PageStack* stack = PageStack::main()) {
        stack->pop();
    }
}

void AppBarNormal::setLeadingShown(bool shown) {
    if (_leading == nullptr || leadingShown() == shown) {
        return;
    }
    _leading->setVisible(shown);
    _layout();
}

void AppBarNormal::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _layout();
}

bool AppBarNormal::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        _layout();
    }
    return QWidget::event(event);
}

void AppBarNormal::_layout() {
    const int barHeight = kHeight - 1;  // the bottom line keeps its pixel
    int left = 0;
    if (leadingShown()) {
        const int width = std::max(kLeadingWidth, _leading->sizeHint().width());
        _leading->setGeometry(0, 0, width, barHeight);
        left = width;
    }
    int right = width();
    for (auto it = _actions.crbegin(); it != _actions.crend(); ++it) {
        QWidget* action = *it;
        // A view of fixed size (a menu button with its padding) takes that size, not its hint.
        const QSize hint = action->sizeHint().expandedTo(action->minimumSize()).boundedTo(action->maximumSize());
        const int h = std::min(barHeight, hint.height());
        right -= hint.width();
        action->setGeometry(right, (barHeight - h) / 2, hint.width(), h);
    }
    if (!_actions.isEmpty()) {
        right -= 4;
    }
    // Centred on the bar, pushed aside only as far as the leading view and the actions need.
    const auto [x, titleWidth] =
        centredTitleSpan(width(), left + _titleSpacing, right - _titleSpacing, _title->sizeHint().width());
    _title->setGeometry(x, 0, titleWidth, barHeight);
}

void AppBarNormal::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), _background.value_or(KitStyle::color(PaletteColor::c_appBar_bg)));
    painter.fillRect(QRect(0, height() - 1, width(), 1), KitStyle::color(PaletteColor::c_grayDE));
}
