#pragma once

#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>

class AppThemeExtension;

// The main tabs of the home screen, in bar order; the index is the tab's position.
enum class MainTabKind { home = 0, profile = 1 };

// One main tab: its label in the current language and the asset paths of its two icons.
struct MainTabItem {
    MainTabKind kind = MainTabKind::home;
    QString label;
    QString icon;
    QString activeIcon;

    // The icon tinted with the extension's black11.
    QPixmap getWidgetIcon(const AppThemeExtension& extension, const QSize& size, qreal dpr = 1.0) const;
    // The active icon in its own colours (never darkened); the tinted icon when it cannot be read.
    QPixmap getWidgetActiveIcon(const AppThemeExtension& extension, const QSize& size, qreal dpr = 1.0) const;

    bool operator==(const MainTabItem&) const = default;
};

class MainTabUtil {
public:
    // The two tabs, built anew on every call with labels in the current language.
    static QList<MainTabItem> getAppMainTabs();
    // The kind at `index`, which must be 0 or 1 (anything else is a programming fault: logged, home).
    static MainTabKind getMainTabKind(int index);
};

// The asset at `path` scaled to `size` logical pixels, tinted with `tint` when given; null when the
// asset cannot be read.
QPixmap mainTabPicture(const QString& path, const QSize& size, qreal dpr, const QColor* tint);
