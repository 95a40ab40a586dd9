#pragma once

#include <QColor>
#include <QString>

class QWidget;
class UrlImage;

// A square icon from the bundle's pictures, `side` pixels, tinted in `colour` (the theme's colour of
// the moment: the caller builds it again after a theme change). `darken` lets the dark look darken
// it further, which a tint that already follows the theme may not want.
UrlImage* tintedAssetIcon(const QString& url, int side, const QColor& colour, QWidget* parent, bool darken = true);
