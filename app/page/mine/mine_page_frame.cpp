#include "app/page/mine/mine_page_frame.h"

#include "app/core/init/my_app.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/tablet/padding_widget.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/theme/app_theme.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

void openMineRoute(const QString& route) {
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        startGuarded([](RouteMapBase* table, QString name) -> QCoro::Task<void> {
            co_await table->toNamed(std::move(name));
        }(routes, route), route);
    }
}

MinePageFrame::MinePageFrame(const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MyApp::onRebuild(this, [this] { scheduleRebuild(); });
    AppTheme::listen(this, [this] { scheduleRebuild(); });
}

MinePageFrame::~MinePageFrame() = default;

void MinePageFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The screen's constructor has run by now: its virtual builders are its own.
    if (!_built) {
        rebuild();
    }
}

void MinePageFrame::scheduleRebuild() {
    if (_pending) {
        return;
    }
    _pending = true;
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

void MinePageFrame::rebuild() {
    _pending = false;
    _built = true;
    // A page built anew (a switch toggled, the theme or the language changed) keeps the user's place.
    const auto* shown = qobject_cast<QScrollArea*>(_body);
    const int place = shown != nullptr ? shown->verticalScrollBar()->value() : 0;
    for (QWidget* old : {static_cast<QWidget*>(_appBar), _body}) {
        if (old != nullptr) {
            old->hide();
            old->deleteLater();
        }
    }
    _appBar = new AppBarNormal(title());
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* column = new QWidget;
    column->setObjectName(objectName() + QStringLiteral("Column"));
    column->setAutoFillBackground(false);
    auto* list = new QVBoxLayout(column);
    const int side = TabletLayout::sideMargin(width(), TabletLayout::isTabletUIMode(this));
    list->setContentsMargins(side, 0, side, 24);
    list->setSpacing(0);
    buildBody(list);
    scroll->setWidget(column);
    column->setAutoFillBackground(false);
    _body = scroll;
    layout()->addWidget(_appBar);
    layout()->addWidget(_body);
    if (place > 0) {
        // The new column has its height once laid out: the place is taken again at the first range it
        // gives (as far as a shorter page goes), and only then; later ranges are the user's to keep.
        QScrollBar* bar = scroll->verticalScrollBar();
        auto taken = std::make_shared<QMetaObject::Connection>();
        *taken = connect(bar, &QScrollBar::rangeChanged, bar, [bar, place, taken](int, int most) {
            if (most <= 0) {
                return;
            }
            bar->setValue(std::min(place, most));
            disconnect(*taken);
        });
        // A page that now fits gives no range at all: once the new page is laid out, nothing more.
        QTimer::singleShot(0, bar, [taken] { disconnect(*taken); });
    }
}

void MinePageFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), KitStyle::color(PaletteColor::c_bg_grayF2));
}
