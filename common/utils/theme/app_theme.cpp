/*
 * Keeps the light and dark theme data of one swatch and translates the current choice into a Qt
 * palette, a style sheet and a font. A change of mode or font scale updates the member, starts
 * saving it and ends in notifyListeners. That restyles the application first, then runs the
 * registered listeners, then emits changed(), which drives the views attached through listen().
 * install() registers the shared theme and turns on the restyling of the application.
 */
#include "common/utils/theme/app_theme.h"

#include "common/utils/logger/log.h"
#include "common/utils/platform_import/system_brightness.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/theme/color_util.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

// Lives under a view and holds the callback that rebuilds it; one per view.
class ThemeListenerHook : public QObject {
public:
    using QObject::QObject;
    // Swapped by each listen() call for the same view; it may be empty, so the slot tests it
    // before calling.
    std::function<void()> rebuild;
};

// The window the application shows: the focused one, else the first visible top-level one.
QWindow* applicationWindow() {
    if (QWindow* focused = QGuiApplication::focusWindow()) {
        return focused;
    }
    // No window has the focus while another application is active, so any visible one stands in.
    // Before the first window is shown the result is null.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

}  // namespace

AppTheme::AppTheme(const MaterialSwatch& swatch, ThemeMode themeMode, QObject* parent) : QObject(parent) {
    _themeMode = themeMode;
    _setThemeColor(swatch);
    _bindTextTheme(this);
    _bindLayerTheme(this);
}

std::shared_ptr<AppTheme> AppTheme::install(const MaterialSwatch& swatch, ThemeMode themeMode) {
    auto theme = std::make_shared<AppTheme>(swatch, themeMode);
    auto& registry = ServiceRegistry::instance();
    // One object is registered under two types, so users of either reach the same listeners.
    registry.put<AppTheme>(theme, true);
    registry.put<ThemeNotifier>(std::static_pointer_cast<ThemeNotifier>(theme), true);
    // From here on notifyListeners restyles the application as well. The first styling is done
    // directly, without running any listener.
    theme->_stylesApplication = true;
    theme->applyToApplication();
    return theme;
}

AppTheme* AppTheme::instance() {
    return ServiceRegistry::instance().find<AppTheme>();
}

void AppTheme::_setThemeColor(const MaterialSwatch& swatch) {
    // Both variants are built up front, so changeThemeMode has nothing to rebuild when it switches
    // between them.
    _themeDataLight = _buildLightDarkTheme(swatch, lightPalette(), Brightness::light);
    _themeDataDark = _buildLightDarkTheme(swatch, darkPalette(), Brightness::dark);
}

ThemeData AppTheme::_buildLightDarkTheme(const MaterialSwatch& swatch, const ColorPaletteBase& palette,
                                         Brightness brightness) {
    ThemeData data;
    data.brightness = brightness;
    data.primaryColor = palette.c_primary();
    data.primaryColorDark = palette.c_primaryDark();
    data.primaryColorLight = palette.c_primaryLight();
    data.disabledColor = palette.c_disabled();
    data.cardColor = palette.c_card();
    data.colorScheme = ColorScheme::fromSwatch(swatch, brightness);
    // fromSwatch fills the whole scheme, so the surface has to be set after it or the palette's
    // background would be overwritten.
    data.colorScheme.surface = palette.c_background();
    return data;
}

// Without a mode the current one stays and nothing is saved, but everything is still restyled and
// notified.
void AppTheme::changeThemeMode(std::optional<ThemeMode> themeMode) {
    if (themeMode) {
        _themeMode = *themeMode;
        // The write is started and not waited for; listeners see the new mode before it is known
        // to be stored.
        startGuarded(SharedPreferenceUtils::saveThemeMode(*themeMode), QStringLiteral("AppTheme.changeThemeMode"));
    }
    notifyListeners();
}

QCoro::Task<void> AppTheme::changeScaleFontSize(double factor) {
    // The factor is set before the notification, so listeners already read the new one. Nothing in
    // the body awaits, so the task is finished when the call returns.
    _setScalingFactor(factor);
    // Not awaited: a failed write only means the factor is not remembered for the next start.
    startGuarded(SharedPreferenceUtils::setFontScaling(factor), QStringLiteral("AppTheme.changeScaleFontSize"));
    notifyListeners();
    co_return;
}

AppTheme* AppTheme::listen(QObject* view, std::function<void()> rebuild) {
    AppTheme* theme = instance();
    // Without a view there is nothing to attach to, but the theme is still returned for reading.
    if (!theme || !view) {
        return theme;
    }
    ThemeListenerHook* hook = nullptr;
    for (QObject* child : view->children()) {
        // The hook class has no Q_OBJECT macro, so qobject_cast cannot tell it from other
        // children; dynamic_cast can.
        if (auto* existing = dynamic_cast<ThemeListenerHook*>(child)) {
            hook = existing;
            break;
        }
    }
    if (!hook) {
        // As a child of the view the hook is deleted with it. Being also the context object of the
        // connection, it takes the connection along, so the lambda never runs with a dead hook.
        hook = new ThemeListenerHook(view);
        connect(theme, &AppTheme::changed, hook, [hook] {
            if (hook->rebuild) {
                hook->rebuild();
            }
        });
    }
    // A repeated call for the same view only replaces the callback. A second connection would
    // rebuild the view twice per change.
    hook->rebuild = std::move(rebuild);
    return theme;
}

int AppTheme::addListener(Listener listener) {
    // Ids count upwards and are not reused, so removing a listener twice cannot hit another one.
    const int id = _nextListenerId++;
    _listeners.emplace_back(id, std::move(listener));
    return id;
}

void AppTheme::removeListener(int id) {
    std::erase_if(_listeners, [id](const auto& entry) { return entry.first == id; });
}

void AppTheme::notifyListeners() {
    // Styling comes first, so listeners and slots of changed() already find the new palette and
    // sheet in place.
    if (_stylesApplication) {
        applyToApplication();
    }
    // A listener may add or remove listeners; this round runs the ones present when it started.
    const auto listeners = _listeners;
    // A listener removed by an earlier one in this round still runs once, so what it refers to
    // must last until the round ends. One added now waits for the next round.
    for (const auto& [id, listener] : listeners) {
        listener();
    }
    Q_EMIT changed();
}

QPalette AppTheme::qtPalette() const {
    const ColorPaletteBase& colours = colorPalette();
    const ColorScheme& scheme = themeData().colorScheme;
    QPalette palette;
    palette.setColor(QPalette::Window, colours.c_background());
    palette.setColor(QPalette::WindowText, colours.c_black80());
    palette.setColor(QPalette::Base, colours.c_white());
    palette.setColor(QPalette::AlternateBase, colours.c_grayF2());
    palette.setColor(QPalette::Text, colours.c_black80());
    palette.setColor(QPalette::PlaceholderText, colours.c_black20());
    palette.setColor(QPalette::Button, colours.c_bg_white());
    palette.setColor(QPalette::ButtonText, colours.c_black80());
    palette.setColor(QPalette::BrightText, colours.c_red());
    palette.setColor(QPalette::ToolTipBase, colours.c_card());
    palette.setColor(QPalette::ToolTipText, colours.c_black80());
    // The selection takes its colours from the swatch's scheme, while the other roles come from
    // the colour palette.
    palette.setColor(QPalette::Highlight, scheme.primary);
    palette.setColor(QPalette::HighlightedText, scheme.onPrimary);
    palette.setColor(QPalette::Link, colours.c_blue1());
    palette.setColor(QPalette::LinkVisited, colours.c_blue1());
    palette.setColor(QPalette::Light, colours.c_bg_white());
    palette.setColor(QPalette::Midlight, colours.c_grayF2());
    palette.setColor(QPalette::Mid, colours.c_grayDE());
    palette.setColor(QPalette::Dark, colours.c_grayCC());
    palette.setColor(QPalette::Shadow, colours.c_black40());
    // setColor without a group sets the active, inactive and disabled groups alike, so the
    // disabled colours must come after the general ones or they would be overwritten.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, colours.c_black20());
    }
    palette.setColor(QPalette::Disabled, QPalette::Highlight, colours.c_grayCC());
    return palette;
}

// Builds one rule per named style, matched through a dynamic property. A widget gets its look by
// carrying the property with the style's name, and needs no sheet of its own.
QString AppTheme::styleSheet() const {
    QStringList rules;
    const auto rule = [&rules](const char* property, QLatin1StringView name, const QString& declarations) {
        // A property p, a name n and declarations d give *[p="n"] { d }. The three-argument arg()
        // replaces all markers in one pass, so a percent sign inside the declarations is not taken
        // for a marker.
        rules << QStringLiteral("*[%1=\"%2\"] { %3 }").arg(QLatin1String(property), name, declarations);
    };
    for (const TextStyleName style : allStyles<TextStyleName>()) {
        rule(StyleProperty::textStyle, styleName(style), textStyle(style).styleSheet());
    }
    for (const LayerStyleName style : allStyles<LayerStyleName>()) {
        rule(StyleProperty::layerStyle, styleName(style),
             QStringLiteral("background: %1;").arg(gradientCss(layerStyle(style))));
    }
    for (const PaletteColor colour : allStyles<PaletteColor>()) {
        rule(StyleProperty::background, styleName(colour),
             QStringLiteral("background-color: %1;").arg(ColorUtil::cssColor(color(colour))));
    }
    for (const FieldDecorationName look : allStyles<FieldDecorationName>()) {
        // A field decoration writes whole rules itself, so it is handed the selector instead of
        // going through the helper above.
        rules << fieldDecoration(look).styleSheet(QStringLiteral("QLineEdit[%1=\"%2\"]")
                                                      .arg(QLatin1String(StyleProperty::fieldDecoration),
                                                           styleName(look)));
    }
    rules << scrollBarStyleSheet();
    return rules.join(QLatin1Char('\n'));
}

QString AppTheme::scrollBarStyleSheet() const {
    // The scroll bars of a desktop application: a rounded handle darker than the page (lighter in
    // the dark theme) on a clear track, darker while pointed at or dragged, and no arrow buttons.
    // The palette's own bar drew a white handle in a grey groove, which reads the other way round.
    const ColorPaletteBase& colours = colorPalette();
    // Each arg() fills the lowest marker left, so the calls must keep the order of the numbers;
    // the first one sets both %1. The margin is taken off both sides of the handle, and the radius
    // is half of what remains, which makes the ends round: an extent of 12 with an inset of 2
    // gives (12 - 4) / 2 = 4.
    return QStringLiteral("QScrollBar:vertical { width: %1px; background: transparent; margin: 0; }"
                          "QScrollBar:horizontal { height: %1px; background: transparent; margin: 0; }"
                          "QScrollBar::handle { background: %2; border-radius: %3px; margin: %4px; }"
                          "QScrollBar::handle:vertical { min-height: 32px; }"
                          "QScrollBar::handle:horizontal { min-width: 32px; }"
                          "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %5; }"
                          "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
                          "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
        .arg(kScrollBarExtent)
        .arg(ColorUtil::cssColor(colours.c_black20()))
        .arg((kScrollBarExtent - 2 * kScrollBarInset) / 2)
        .arg(kScrollBarInset)
        .arg(ColorUtil::cssColor(colours.c_black40()));
}

void AppTheme::applyToApplication() {
    // The cast gives null when there is no application yet or only a console one, and then there
    // is nothing to style.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) {
        return;
    }
    // Only the first family is compared. The new font starts as a copy of the current one, so its
    // size and weight stay.
    if (!fontFamily().isEmpty() && QGuiApplication::font().families().value(0) != fontFamily()) {
        QFont font = QGuiApplication::font();
        font.setFamilies({fontFamily()});
        QGuiApplication::setFont(font);
    }
    // Network status changes notify too; re-polishing every widget only follows a real change.
    const QPalette palette = qtPalette();
    if (QGuiApplication::palette() != palette) {
        // This has to run before setPalette, which replaces the palette in force.
        SystemBrightness::rememberSystemPalette();
        QGuiApplication::setPalette(palette);
    }
    // The widget kit's application object takes the sheet through its styleSheet property; the
    // theme itself draws nothing.
    if (app->metaObject()->indexOfProperty("styleSheet") < 0) {
        return;
    }
    const QString sheet = styleSheet();
    // Assigning a sheet makes Qt restyle the widgets even when the text is the same, hence the
    // comparison.
    if (app->property("styleSheet").toString() != sheet) {
        app->setProperty("styleSheet", sheet);
    }
}

QSize AppTheme::_getPhysicalSize() {
    const MediaQueryData media = _getMediaQuery();
    // Qt sizes are in logical pixels: 1280 x 720 at a ratio of 1.5 is 1920 x 1080 physical pixels.
    return (media.size * media.devicePixelRatio).toSize();
}

MediaQueryData AppTheme::_getMediaQuery() {
    MediaQueryData media;
    // The window comes first, since its ratio is that of the screen it is on. With neither window
    // nor screen, the defaults of MediaQueryData are returned.
    if (QWindow* window = applicationWindow()) {
        media.size = window->size();
        media.devicePixelRatio = window->devicePixelRatio();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The available size leaves out space reserved by the desktop, such as a task bar.
        media.size = screen->availableSize();
        media.devicePixelRatio = screen->devicePixelRatio();
    }
    // Desktop windows have no system text scale and no insets of their own.
    return media;
}

MaterialSwatch getDefaultTheme() {
    const int index = SharedPreferenceUtils::getThemeIndex();
    const auto& swatches = materialColors();
    // The index comes from storage and may not fit the list: with 5 swatches 0 to 4 are valid,
    // while -1 and 5 fall back to the first. The list must not be empty, as front() needs an
    // element.
    if (index < 0 || index >= int(swatches.size())) {
        Log::w(QStringLiteral("stored theme colour %1 has no swatch; using blue").arg(index));
        return swatches.front();
    }
    return swatches[std::size_t(index)];
}
