#include "app/page/home/bottom_navigation_bar_main.h"

#include "app/core/provider/app_main_tab_status.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/page/home/app_badger.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/rx.h"

#include <QMouseEvent>
#include <QPainter>

BottomNavigationBarMain::BottomNavigationBarMain(AppMainTabStatus& status, Rx<bool>& profileRedDot,
                                                 Rx<bool>& hasNewMessage, QColor selected, QColor unselected,
                                                 QWidget* parent)
    : QWidget(parent),
      _status(status),
      _profileRedDot(profileRedDot),
      _hasNewMessage(hasNewMessage),
      _selected(std::move(selected)),
      _unselected(std::move(unselected)),
      _tabs(MainTabUtil::getAppMainTabs()),
      _current(status.tabIndex()) {
    setObjectName(QStringLiteral("bottomNavigationBarMain"));
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    // The dots follow their flags without the bar being made again.
    observeReactive(this, {&_profileRedDot, &_hasNewMessage}, [this] { update(); });
    connect(&_status, &AppMainTabStatus::changed, this, [this] {
        _current = _status.tabIndex();
        update();
    });
}

void BottomNavigationBarMain::refresh(QColor selected, QColor unselected) {
    _selected = std::move(selected);
    _unselected = std::move(unselected);
    _tabs = MainTabUtil::getAppMainTabs();
    _current = _status.tabIndex();
    update();
}

void BottomNavigationBarMain::switchBottomNavigation(AppMainTabStatus& status, MainTabKind kind) {
    status.switchTab(static_cast<int>(kind));
}

void BottomNavigationBarMain::updateBadge(int ledgersWithNewMessages) {
    if (PlatformUtil::isNativeMobile()) {
        AppBadger::instance().updateAppBadgerCount(ledgersWithNewMessages);
    }
}

bool BottomNavigationBarMain::showsRedDot(MainTabKind kind) const {
    return kind == MainTabKind::home ? _hasNewMessage.value() : _profileRedDot.value();
}

int BottomNavigationBarMain::entryAt(int x) const {
    if (_tabs.isEmpty() || width() <= 0) {
        return -1;
    }
    return std::clamp(int(qint64(x) * _tabs.size() / width()), 0, int(_tabs.size()) - 1);
}

QSize BottomNavigationBarMain::sizeHint() const {
    return {200, kHeight};
}

void BottomNavigationBarMain::paintEvent(QPaintEvent*) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), ext.white);
    painter.fillRect(QRectF(0, 0, width(), 0.5), KitStyle::color(PaletteColor::c_grayDE));
    QFont font = this->font();
    font.setPixelSize(12);
    painter.setFont(font);
    const double slot = double(width()) / std::max<qsizetype>(1, _tabs.size());
    for (int i = 0; i < _tabs.size(); ++i) {
        const MainTabItem& tab = _tabs.at(i);
        const bool selected = i == _current;
        const QPixmap icon = selected ? tab.getWidgetActiveIcon(ext, QSize(kIconSize, kIconSize), devicePixelRatioF())
                                      : tab.getWidgetIcon(ext, QSize(kIconSize, kIconSize), devicePixelRatioF());
        const QPointF iconAt(i * slot + (slot - kIconSize) / 2, 7);
        painter.drawPixmap(iconAt, icon);
        if (showsRedDot(tab.kind)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ext.red);
            painter.drawEllipse(QRectF(iconAt.x() + kIconSize - 4, iconAt.y() - 2, 8, 8));
        }
        painter.setPen(selected ? _selected : _unselected);
        painter.drawText(QRectF(i * slot, 7 + kIconSize + 2, slot, 18), Qt::AlignHCenter | Qt::AlignTop, tab.label);
    }
}

void BottomNavigationBarMain::mouseReleaseEvent(QMouseEvent* event) {
    const int entry = entryAt(event->position().toPoint().x());
    if (event->button() != Qt::LeftButton || entry < 0) {
        return;
    }
    // The status tells the bar (and its screen) of the change.
    switchBottomNavigation(_status, _tabs.at(entry).kind);
}

void BottomNavigationBarMain::mouseDoubleClickEvent(QMouseEvent* event) {
    const int entry = entryAt(event->position().toPoint().x());
    if (event->button() != Qt::LeftButton || entry < 0 || entry != _current) {
        return;
    }
    _status.onDoubleTapped(_tabs.at(entry));
}
