#pragma once

#include "common/utils/config/theme_notifier.h"
#include "common/utils/theme/color_palette.h"
#include "common/utils/theme/layer_styles.h"
#include "common/utils/theme/material_swatch.h"
#include "common/utils/theme/scalable_font_size.h"
#include "common/utils/theme/text_styles.h"
#include "common/utils/theme/theme_data.h"

#include <QMarginsF>
#include <QObject>
#include <QPalette>
#include <QSize>
#include <QSizeF>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// What a window tells about itself: logical size, device pixel ratio, text scale and insets.
struct MediaQueryData {
    QSizeF size;
    qreal devicePixelRatio = 1.0;
    qreal textScaleFactor = 1.0;
    QMarginsF padding;
};

// The one object that decides how the application looks: theme mode, primary swatch and font
// scaling, with the palette colours, text styles and field looks of its parts. The Qt palette and
// the application style sheet are generated from it; every change re-styles the open windows in
// place and tells the listening views to rebuild.
//
// Widgets pick their look from the application style sheet by compiled name (WidgetStyle), so they
// follow a change without being rebuilt:
//   WidgetStyle::setTextStyle(label, TextStyleName::f_14_black80);
//   WidgetStyle::setBackground(panel, PaletteColor::c_bg_white);
class AppTheme : public QObject,
                 public ThemeNotifier,
                 public ScalableFontSize,
                 public ColorPalette,
                 public TextStyles,
                 public LayerStyles {
    Q_OBJECT
public:
    using Listener = std::function<void()>;

    AppTheme(const MaterialSwatch& swatch, ThemeMode themeMode, QObject* parent = nullptr);

    // Start-up: creates the theme, registers it for good (as AppTheme and as ThemeNotifier) and
    // styles the application with it.
    static std::shared_ptr<AppTheme> install(const MaterialSwatch& swatch, ThemeMode themeMode);
    // The registered theme, or nullptr.
    static AppTheme* instance();

    // Sets and stores the mode when one is given; notifies in every case.
    void changeThemeMode(std::optional<ThemeMode> themeMode);
    // Sets the factor and notifies at once; the preference write finishes on its own.
    QCoro::Task<void> changeScaleFontSize(double factor);

    // The registered theme; `rebuild` runs (with `view` as context) after every change. Calling it
    // again for the same view replaces the earlier callback.
    static AppTheme* listen(QObject* view, std::function<void()> rebuild);

    // Listeners run synchronously in the order they were added.
    int addListener(Listener listener);
    void removeListener(int id);
    void notifyListeners() override;

    const ThemeData& themeDataLight() const { return _themeDataLight; }
    const ThemeData& themeDataDark() const { return _themeDataDark; }
    // The description of the brightness in force.
    const ThemeData& themeData() const { return isDark() ? _themeDataDark : _themeDataLight; }

    // The width of a scroll bar (the style's own) and the handle's inset in it.
    static constexpr int kScrollBarExtent = 14;
    static constexpr int kScrollBarInset = 3;

    QPalette qtPalette() const;
    QString styleSheet() const;
    // The scroll bars' part of the style sheet.
    QString scrollBarStyleSheet() const;
    // Puts the palette, the font family and the style sheet on the application; widgets re-polish
    // in place.
    void applyToApplication();

    // The application window's size in physical pixels and its media data, read fresh each call.
    static QSize _getPhysicalSize();
    static MediaQueryData _getMediaQuery();

Q_SIGNALS:
    void changed();

private:
    void _setThemeColor(const MaterialSwatch& swatch);
    static ThemeData _buildLightDarkTheme(const MaterialSwatch& swatch, const ColorPaletteBase& palette,
                                          Brightness brightness);

    ThemeData _themeDataLight;
    ThemeData _themeDataDark;
    std::vector<std::pair<int, Listener>> _listeners;
    int _nextListenerId = 1;
    bool _stylesApplication = false;
};

// The swatch at the stored theme colour index; blue when none is stored or the index is out of range.
MaterialSwatch getDefaultTheme();
