/*
 * Gives the preview panel controls for the running application: font scale, dark mode, page
 * navigation and window behaviour. Taps start guarded tasks or write to the host's store, and the
 * rows are not updated on the spot. Changes in the observed values, the store or the theme lead to
 * _refresh(), which rewrites the rows from the current state. The constructor therefore creates
 * the rows before it attaches the observers.
 */
#include "common/ui/device_preview/user_preview_section.h"

#include "common/ui/device_preview/device_preview_host.h"
#include "common/ui/device_preview/device_preview_util.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/platform_import/platform_import_util.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/page_stack_navigator_observer.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/theme/app_theme.h"
#include "common/ui/toast/toast_utils.h"

#include <QLabel>
#include <QSlider>
#include <QTransform>

namespace {

// Prefers the route map, which is awaited until its back navigation ends, and falls back to
// popping the main page stack. With neither present the task ends without doing anything.
QCoro::Task<void> backOnePage() {
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        co_await routes->back();
    } else if (PageStack* stack = PageStack::main()) {
        stack->pop();
    }
}

// Has no fallback: the page is known by its route name, so without a route map nothing happens.
QCoro::Task<void> openLocalTestPage() {
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        co_await routes->toNamed(routes->routeNames().localTest);
    }
}

QLabel* actionText(const QString& text) {
    auto* label = new QLabel(text);
    label->setContentsMargins(8, 2, 4, 2);
    WidgetStyle::setTextStyle(label, TextStyleName::f_14_blue1);
    return label;
}

// This row carries its state in the title itself, which is why _refresh() writes to titleOf() for
// it and to subtitleOf() for the others.
QString topTitle(bool onTop) {
    return KitText::previewOnTop.text().arg(onTop ? QStringLiteral("true") : QStringLiteral("false"));
}

}  // namespace

// Unlike the device section, this one accepts a null host: the store is then not connected, and
// _refresh() shows light mode.
UserPreviewSection::UserPreviewSection(DevicePreviewHost* host, QWidget* parent)
    : PreviewSection(KitText::previewSectionUser.text(), parent), _host(host) {
    setObjectName(QStringLiteral("userPreviewSection"));
    _fontGlyph = new QLabel;
    // Leaves room for the largest glyph the slider can ask for: 22 x 1.5 = 33 pixels.
    _fontGlyph->setFixedSize(40, 40);
    _fontGlyph->setAlignment(Qt::AlignCenter);
    _fontRow = addRow({QStringLiteral("app-scale-font-size-factor"), KitText::previewFontScale.text(),
                       ScalableFontSize::scalingFactorText(), _fontGlyph});

    _slider = new QSlider(Qt::Horizontal);
    _slider->setObjectName(QStringLiteral("fontScaleSlider"));
    // 0.7 to 1.5 in steps of 0.1.
    _slider->setRange(7, 15);
    _slider->setSingleStep(1);
    _slider->setPageStep(1);
    // Set before the signal is connected, so showing the current factor does not count as a change
    // by the user. Rounding is needed because a factor times 10 may land just below the whole
    // number.
    _slider->setValue(qRound(ScalableFontSize::scalingFactorValue() * 10));
    // Dividing by 10.0 keeps the fraction: position 13 becomes 1.3, where an integer division
    // would give 1.
    connect(_slider, &QSlider::valueChanged, this, [](int value) {
        if (AppTheme* theme = AppTheme::instance()) {
            startGuarded(theme->changeScaleFontSize(value / 10.0), QStringLiteral("UserPreviewSection.fontScale"));
        }
    });
    // The slider is the row's content, so the title stays empty and the row has no action of its
    // own.
    addRow({QStringLiteral("app-scale-font-size-slider"), {}, std::nullopt, nullptr, {}, _slider});

    _brightnessGlyph = new QLabel;
    _brightnessGlyph->setFixedSize(28, 28);
    _brightnessGlyph->setAlignment(Qt::AlignCenter);
    // The light text is a placeholder until _refresh() runs, but it has to be given: without a
    // subtitle the row would have no label to update.
    _darkRow = addRow({QStringLiteral("theme-brightness"), KitText::previewDarkMode.text(),
                       KitText::previewLight.text(), _brightnessGlyph, [this] { toggleDarkMode(); }});

    // The action sits on the trailing button alone; tapping the rest of the row does nothing.
    _stackRow = addRow({QStringLiteral("navigator-page-stacks"), KitText::previewPageStacks.text(),
                        PageStackNavigatorObserver::pageStacks().value(),
                        textButton(KitText::previewBack.text(),
                                   [] { startGuarded(backOnePage(), QStringLiteral("preview.back")); })});

    // Elsewhere _topRow stays null, which _refresh() checks before it touches the title.
    if (PlatformUtil::isDesktop()) {
        _topRow = addRow({QStringLiteral("desktop-always-on-top"), topTitle(false), std::nullopt,
                          actionText(KitText::previewToggle.text()),
                          [this] { toggleAlwaysOnTop(); }});
        // The coroutine takes its values as parameters, which are copied into its frame. Captures
        // would belong to the temporary lambda and be gone once it suspends.
        startGuarded(
            [](LifeToken life, UserPreviewSection* self) -> QCoro::Task<void> {
                // self is a raw pointer used after a suspension, so the wait goes through the
                // guard of the section's life token.
                const bool onTop = co_await life.guard(PlatformImportUtil::isAlwaysOnTop());
                self->_alwaysOnTop.set(onTop);
            }(_life.token(), this),
            QStringLiteral("UserPreviewSection.isAlwaysOnTop"));
    }

    addRow({QStringLiteral("app-local-test-page"), KitText::previewLocalTestPage.text(), std::nullopt, nullptr,
            [] { startGuarded(openLocalTestPage(), QStringLiteral("preview.localTestPage")); }});

    observeReactive(this, {&ScalableFontSize::scalingFactor(), &PageStackNavigatorObserver::pageStacks(), &_alwaysOnTop},
                    [this] { _refresh(); });
    if (_host != nullptr) {
        connect(&_host->store(), &DevicePreviewStore::changed, this, &UserPreviewSection::_refresh);
    }
    AppTheme::listen(this, [this] { _refresh(); });
    // Fills in the real state at the end, including an always-on-top answer that came before the
    // observers were attached.
    _refresh();
}

void UserPreviewSection::_refresh() {
    const double factor = ScalableFontSize::scalingFactorValue();
    subtitleOf(_fontRow)->setText(ScalableFontSize::scalingFactorText());
    // The glyph grows and shrinks with the factor, around its centre.
    const int size = std::max(8, qRound(22 * factor));
    _fontGlyph->setPixmap(MaterialIcons::pixmap(QStringLiteral("text_format"), size,
                                                KitStyle::color(PaletteColor::c_black60), 2.0));
    // Compares in tenths, the slider's own unit. The blocker keeps setValue() from emitting
    // valueChanged, which would send the factor back to the theme as if the user had moved the
    // slider.
    if (_slider->value() != qRound(factor * 10)) {
        const QSignalBlocker quiet(_slider);
        _slider->setValue(qRound(factor * 10));
    }
    // Shows the preview's own setting from the store, not the application's theme mode; the two
    // may differ.
    const bool dark = _host != nullptr && _host->store().data().isDarkMode;
    subtitleOf(_darkRow)->setText(dark ? KitText::previewDark.text() : KitText::previewLight.text());
    _brightnessGlyph->setPixmap(MaterialIcons::pixmap(dark ? QStringLiteral("nightlight_round") : QStringLiteral("wb_sunny"),
                                                      22, KitStyle::color(PaletteColor::c_black60), 2.0));
    subtitleOf(_stackRow)->setText(PageStackNavigatorObserver::pageStacks().value());
    if (_topRow != nullptr) {
        titleOf(_topRow)->setText(topTitle(_alwaysOnTop.value()));
    }
}

void UserPreviewSection::toggleDarkMode() {
    if (_host == nullptr) {
        return;
    }
    // Read before the store is toggled, since the same line afterwards would give the new state.
    const bool wasDark = _host->store().data().isDarkMode;
    _host->store().toggleDarkMode();
    // Has to come before notifyListeners(), so that listeners asking for the preview's brightness
    // get the new one.
    DevicePreviewUtil::setPreviewDarkMode(!wasDark);
    AppTheme* theme = AppTheme::instance();
    if (theme != nullptr) {
        theme->notifyListeners();
    }
    // The message also appears when there is no theme at all, as nothing can follow the switch
    // then either.
    if (theme == nullptr || theme->themeMode() != ThemeMode::system) {
        ToastUtils::toast(KitText::previewNotSystemMode.text());
    }
}

// The next state comes from the section's own value, which is set at once. Two quick taps
// therefore ask for true and then false, even if the platform has not finished the first request.
void UserPreviewSection::toggleAlwaysOnTop() {
    const bool next = !_alwaysOnTop.value();
    startGuarded(PlatformImportUtil::setAlwaysOnTop(next), QStringLiteral("UserPreviewSection.setAlwaysOnTop"));
    // Shown at once, without waiting for the platform.
    _alwaysOnTop.set(next);
}
