#pragma once

#include <QColor>
#include <QString>

class QWidget;
class UrlImage;

// A square icon from the bundle's pictures, `side` pixels, tinted in `colour` (the theme's colour of
// the moment: the caller builds it again after a theme change).
UrlImage* tintedAssetIcon(const QString& url, int side, const QColor& colour, QWidget* parent);
