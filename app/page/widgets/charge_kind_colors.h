#pragma once

#include "app/core/network_api/charge/chat_enums.h"

#include <QColor>
#include <QMargins>
#include <QAbstractButton>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class AppThemeExtension;
class UrlImage;

// Income is amber and expense green wherever a charge is shown.
struct ChargeKindColorPair {
    std::optional<QColor> icon;  // none: the picture's own colours
    QColor background;
};

// The icon and background colour of each kind; an absent kind reads as none.
const std::map<ChargeKind, ChargeKindColorPair>& chargeKindColors();

// The background colour of `kind` (none when given none counts as ChargeKind::none).
std::optional<QColor> getChargeColor(std::optional<ChargeKind> kind);

struct ChargeCategoryIconOptions {
    std::optional<ChargeKind> chargeKind;
    std::optional<QMargins> margin;
    double size = 120;
};

// A category's round icon: the picture covering a circle of the kind's background, tinted white for
// income and expense. Web pictures are kept 180 days.
class ChargeCategoryIcon : public QWidget {
    Q_OBJECT
public:
    static constexpr int cacheDays = 180;

    ChargeCategoryIcon(const QString& image, ChargeCategoryIconOptions options = {}, QWidget* parent = nullptr);

    double radius() const { return _options.size / 2; }
    QColor backgroundColor() const { return _pair.background; }
    std::optional<QColor> iconColor() const { return _pair.icon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChargeCategoryIconOptions _options;
    ChargeKindColorPair _pair;
    UrlImage* _image;
};

QWidget* buildChargeCategoryIcon(const QString& image, ChargeCategoryIconOptions options = {});

// A tab chip of one charge kind: 36 high, corners of 8, the kind's text at 13 points.
// A button: Tab reaches it, Space and Enter tap it.
class ChargeKindItem : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 36;
    static constexpr int kRadius = 8;
    static constexpr int kPadding = 12;

    ChargeKindItem(ChargeKind kind, bool selected, std::function<void()> onTap, int marginRight,
                   QWidget* parent = nullptr);

    // Background and label colours for `kind` in the extension's brightness.
    static std::pair<QColor, QColor> colors(const AppThemeExtension& extension, ChargeKind kind, bool selected);

    ChargeKind kind() const { return _kind; }
    bool isSelected() const { return _selected; }
    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont _font() const;

    ChargeKind _kind;
    bool _selected;
    std::function<void()> _onTap;
    int _marginRight;
};

QWidget* buildChargeKindItem(ChargeKind kind, bool selected, std::function<void()> onTap, int marginRight = 0);
