/*
 * Lays out a row of equal slots, one per main tab, and turns clicks and keys into tab switches on
 * the shared status. A switch goes out through switchBottomNavigation and comes back through the
 * status's changed signal, which sets _current, renews the icons and repaints the labels. The
 * icons are child widgets, made by _syncIcons and placed by _placeIcons. _keyEntry is kept apart
 * from _current, so the keys can stand on an entry that is not selected. Painting, icon places,
 * the ring and entryAt share the same slot arithmetic and must change together.
 */
#include "app/page/home/bottom_navigation_bar_main.h"

#include "app/core/provider/app_main_tab_status.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/page/home/app_badger.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/common_widget.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/rx.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

// The status and both flags are held by reference, so they must outlive the bar.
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
    // The keyboard only: a click on the bar leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    // The dots follow their flags without the bar being made again.
    observeReactive(this, {&_profileRedDot, &_hasNewMessage}, [this] { _syncIcons(); });
    // The bar paints the labels itself, so a switch needs update() besides new icons; a dot flag
    // touches child views only.
    connect(&_status, &AppMainTabStatus::changed, this, [this] {
        _current = _status.tabIndex();
        _syncIcons();
        update();
    });
    // Makes the first icon views; resizeEvent places them again once the bar gets its real width.
    _syncIcons();
}

QWidget* BottomNavigationBarMain::iconView(int index) const {
    return index >= 0 && index < _icons.size() ? _icons.at(index).view.data() : nullptr;
}

void BottomNavigationBarMain::_syncIcons() {
    const AppThemeExtension& ext = getAppThemeExt(this);
    // A QPointer does not own its widget, so views past the tab count are deleted here; resize()
    // alone would leave them as children of the bar.
    while (_icons.size() > _tabs.size()) {
        delete _icons.takeLast().view;
    }
    _icons.resize(_tabs.size());
    for (int i = 0; i < _tabs.size(); ++i) {
        const MainTabItem& tab = _tabs.at(i);
        IconEntry& entry = _icons[i];
        const bool dot = showsRedDot(tab.kind);
        // A new entry has a null view and is built here. Later only a changed dot rebuilds it; a
        // changed selection just swaps the pixmap below.
        if (entry.view == nullptr || entry.dotted != dot) {
            delete entry.view;
            auto* icon = new QLabel;
            icon->setFixedSize(kIconSize, kIconSize);
            icon->setAttribute(Qt::WA_TransparentForMouseEvents);
            QWidget* view = wrapWidgetRedDot(icon, dot);
            view->setParent(this);
            view->setAttribute(Qt::WA_TransparentForMouseEvents);
            view->setObjectName(QStringLiteral("bottomBarIcon%1").arg(i));
            entry = {view, icon, dot};
        }
        const bool selected = i == _current;
        entry.icon->setPixmap(selected ? tab.getWidgetActiveIcon(ext, QSize(kIconSize, kIconSize), devicePixelRatioF())
                                       : tab.getWidgetIcon(ext, QSize(kIconSize, kIconSize), devicePixelRatioF()));
    }
    _placeIcons();
}

QPointF BottomNavigationBarMain::_iconAt(int index) const {
    const double slot = double(width()) / std::max<qsizetype>(1, _tabs.size());
    // With two tabs in a width of 400 a slot is 200, so entry 1 stands at 200 + (200 - 24) / 2 =
    // 288.
    return {index * slot + (slot - kIconSize) / 2, kIconTop};
}

void BottomNavigationBarMain::_placeIcons() {
    for (int i = 0; i < _icons.size(); ++i) {
        QWidget* view = _icons.at(i).view;
        if (view == nullptr) {
            continue;
        }
        // The icon itself stands at its place; a dot's holder reaches 8 above it and 10 beyond it.
        const QPoint at = _iconAt(i).toPoint();
        if (qobject_cast<BadgeHolder*>(view) != nullptr) {
            view->setGeometry(at.x(), at.y() - BadgeHolder::kUp, kIconSize + BadgeHolder::kOut,
                              kIconSize + BadgeHolder::kUp);
        } else {
            view->setGeometry(at.x(), at.y(), kIconSize, kIconSize);
        }
        // A child given to a parent that is already visible stays hidden until it is shown, as
        // happens when a dot rebuilds a view.
        view->show();
    }
}

void BottomNavigationBarMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeIcons();
    // The ring's margins are computed from the width, so the same entry is set again.
    _setKeyEntry(_keyEntry);
}

void BottomNavigationBarMain::_setKeyEntry(int entry) {
    if (_tabs.isEmpty()) {
        return;
    }
    // Callers may pass one step too far, or an entry from a longer tab list; the clamp keeps the
    // keys on the first or last entry.
    _keyEntry = std::clamp(entry, 0, int(_tabs.size()) - 1);
    // The ring goes round the entry's icon and label, a little wider than both.
    QFont font = this->font();
    // The same pixel size as in paintEvent, so that the measured label is the drawn one.
    font.setPixelSize(12);
    const double slot = double(width()) / _tabs.size();
    // With two tabs in 400 and a label 48 wide, the ring is 48 + 24 = 72 wide; for entry 1 the
    // left margin is 264 and the right one 64. The slot less 4 is the upper limit.
    const double wide = std::min(slot - 4, std::max<double>(kIconSize, QFontMetrics(font).horizontalAdvance(_tabs.at(_keyEntry).label)) + 24);
    const int left = int(_keyEntry * slot + (slot - wide) / 2);
    const int right = width() - int(left + wide);
    FocusRing::setShape(this, 8, QMargins(left, 2, right, 2));
}

void BottomNavigationBarMain::_selectKeyEntry(int entry) {
    _setKeyEntry(entry);
    if (!_tabs.isEmpty()) {
        // Reads the clamped _keyEntry, not `entry`, which may be -1 or the tab count.
        switchBottomNavigation(_status, _tabs.at(_keyEntry).kind);
    }
}

void BottomNavigationBarMain::focusInEvent(QFocusEvent* event) {
    // Tab comes in at the first entry, Backtab at the last; otherwise the keys start on the selected tab.
    const Qt::FocusReason reason = event->reason();
    _setKeyEntry(reason == Qt::TabFocusReason ? 0 : reason == Qt::BacktabFocusReason ? int(_tabs.size()) - 1 : _current);
    QWidget::focusInEvent(event);
}

// Returning true keeps the focus on the bar while the ring moves, and no tab is selected. Past
// either end the base class takes the focus on to the next widget.
bool BottomNavigationBarMain::focusNextPrevChild(bool next) {
    const int to = _keyEntry + (next ? 1 : -1);
    if (hasFocus() && to >= 0 && to < _tabs.size()) {
        _setKeyEntry(to);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void BottomNavigationBarMain::keyPressEvent(QKeyEvent* event) {
    if (TapArea::isTapKey(event)) {
        _selectKeyEntry(_keyEntry);
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        _selectKeyEntry(_keyEntry - 1);
        break;
    case Qt::Key_Right:
        _selectKeyEntry(_keyEntry + 1);
        break;
    case Qt::Key_Home:
        _selectKeyEntry(0);
        break;
    case Qt::Key_End:
        _selectKeyEntry(int(_tabs.size()) - 1);
        break;
    default:
        // The base class ignores a key it does not use, so it goes on to the parent; returning
        // here skips the accept() below.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void BottomNavigationBarMain::refresh(QColor selected, QColor unselected) {
    _selected = std::move(selected);
    _unselected = std::move(unselected);
    _tabs = MainTabUtil::getAppMainTabs();
    _current = _status.tabIndex();
    _syncIcons();
    // The label widths, and perhaps the tab count, are new, so the ring is measured and the entry
    // clamped again.
    _setKeyEntry(_keyEntry);
    update();
}

void BottomNavigationBarMain::switchBottomNavigation(AppMainTabStatus& status, MainTabKind kind) {
    // The status is given the kind's numeric value, not the entry's position in _tabs.
    status.switchTab(static_cast<int>(kind));
}

void BottomNavigationBarMain::updateBadge(int ledgersWithNewMessages) {
    if (PlatformUtil::isNativeMobile()) {
        AppBadger::instance().updateAppBadgerCount(ledgersWithNewMessages);
    }
}

bool BottomNavigationBarMain::showsRedDot(MainTabKind kind) const {
    // Every kind other than home answers with the profile flag.
    return kind == MainTabKind::home ? _hasNewMessage.value() : _profileRedDot.value();
}

int BottomNavigationBarMain::entryAt(int x) const {
    if (_tabs.isEmpty() || width() <= 0) {
        return -1;
    }
    // With two tabs in 400, x = 250 gives 500 / 400 = 1. x = 400 would give 2 and is clamped to 1.
    // The 64-bit product cannot overflow.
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
    // The icons (and their dots) are the entries' own views; the bar draws the labels.
    for (int i = 0; i < _tabs.size(); ++i) {
        const MainTabItem& tab = _tabs.at(i);
        const bool selected = i == _current;
        painter.setPen(selected ? _selected : _unselected);
        // The label starts at 8 + 24 + 2 = 34 and its box ends at 52, inside the height of 56.
        painter.drawText(QRectF(i * slot, kIconTop + kIconSize + 2, slot, 18), Qt::AlignHCenter | Qt::AlignTop, tab.label);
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
    // Any selected entry is passed on, not the ledger tab alone; the status decides what follows.
    if (event->button() != Qt::LeftButton || entry < 0 || entry != _current) {
        return;
    }
    _status.onDoubleTapped(_tabs.at(entry));
}
