#include "app/page/dialogs/settings_dialogs.h"

#include "app/core/controller/common_controller.h"
#include "app/generated/l10n.h"
#include "app/page/dialogs/font_scale_panel.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/scalable_font_size.h"

QCoro::Task<void> SettingsDialogs::showFontScale() {
    DialogContentBuilder builder = [](const DialogContext&) -> QWidget* {
        return new FontScalePanel(ScalableFontSize::scalingFactorValue(), [](double factor) {
            // The theme is registered for good; looked up at each change.
            if (AppTheme* theme = AppTheme::instance()) {
                startGuarded(theme->changeScaleFontSize(factor), QStringLiteral("changeScaleFontSize"));
            }
        });
    };
    // At a large factor on a narrow window the samples wrap: the sheet grows to show them.
    BottomDialogOptions options{
        .initialSize = FontScalePanel::kSheetHeight, .name = QStringLiteral("fontScale"), .fitContent = true};
    co_await showBottomDialog(std::move(builder), std::move(options));
}

QCoro::Task<void> SettingsDialogs::showLanguage(CommonController& common) {
    const QStringList keys = CommonController::languageKeys();
    const QString current = LocaleUtil::localeConfig();
    QStringList titles;
    for (const QString& key : keys) {
        titles << LocaleUtil::getLocaleTitle(current, key);
    }
    const qsizetype currentIndex = keys.indexOf(current);
    IconTextSelectOptions options{.texts = titles,
                                  .title = S::current()->languageSelect(),
                                  .selectedIndex = currentIndex >= 0 ? std::optional<int>(int(currentIndex)) : std::nullopt};
    const std::optional<int> chosen = co_await ShowDialog::showIconTextSelectDialog(std::move(options));
    // Closing gives back the preselected row, which the controller leaves as it is.
    if (chosen && *chosen >= 0 && *chosen < keys.size()) {
        common.showLauguageDialog(keys.at(*chosen));
    }
}
