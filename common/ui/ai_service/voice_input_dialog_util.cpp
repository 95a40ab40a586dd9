#include "common/ui/ai_service/voice_input_dialog_util.h"

#include "common/utils/haptics/vibration_util.h"
#include "common/utils/logger/log.h"
#include "common/utils/platform_import/device_info_util.h"
#include "common/utils/theme/app_theme.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

const QString kListeningTitle = QStringLiteral("正在听，请继续说");
const QString kHideTitle = QStringLiteral("请输入");

// The window's width less the dialog margins: max(30, width / 6) on each side in the tablet layout,
// 30 elsewhere.
double dialogWidth(const QWidget* window) {
    const double width = window->width();
    const double inset = DeviceInfoUtil::instance().isTabletUIMode(window) ? std::max(30.0, width / 6) : 30.0;
    return width - 2 * inset;
}

}  // namespace

QPointer<VoiceInputPanel>& VoiceInputDialogUtil::_slot() {
    static QPointer<VoiceInputPanel> shown;
    return shown;
}

VoiceInputPanel* VoiceInputDialogUtil::current() {
    return _slot().data();
}

QCoro::Task<void> VoiceInputDialogUtil::showVoiceInputDialog(QWidget* context, Rx<QString>& text,
                                                             VoiceInputOptions options) {
    VibrationUtil::medium();
    co_await showOrHideVoiceInputDialog(context, QString::fromLatin1(listeningAnimation), text, kListeningTitle,
                                        DialogEnum::show, std::move(options));
}

QCoro::Task<void> VoiceInputDialogUtil::hideVoiceInputDialog(QWidget* context, Rx<QString>& text) {
    co_await showOrHideVoiceInputDialog(context, QString::fromLatin1(doneAnimation), text, kHideTitle,
                                        DialogEnum::hide);
}

double VoiceInputDialogUtil::contentWidth(const QWidget* context) {
    const QWidget* window = context->window();
    return std::floor(std::min(0.8 * window->width(), dialogWidth(window)));
}

double VoiceInputDialogUtil::panelHeight(const AppTheme& theme, const QString& text, const QString& title,
                                         const VoiceInputOptions& options, double contentWidth) {
    const double textHeight = TextUtil::calcTextSize(text, theme.textStyle(options.textStyle).font(), contentWidth).height();
    const double titleHeight =
        TextUtil::calcTextSize(title, theme.textStyle(options.titleStyle).font(), contentWidth).height();
    const double hintHeight =
        options.hintText
            ? TextUtil::calcStyledTextSize(TextUtil::toStyledText(*options.hintText, theme.f_12_black60().font()),
                                           contentWidth)
                  .height()
            : 0.0;
    return 110 + 3 * std::max(22.0, textHeight) + titleHeight + hintHeight;
}

QCoro::Task<void> VoiceInputDialogUtil::showOrHideVoiceInputDialog(QWidget* context, const QString& animation,
                                                                   Rx<QString>& text, const QString& title,
                                                                   DialogEnum action, VoiceInputOptions options) {
    QPointer<VoiceInputPanel>& slot = _slot();
    if (action == DialogEnum::hide) {
        if (slot) {
            slot->hide();
            slot->deleteLater();
            slot = nullptr;
        }
        co_return;
    }

    const AppTheme* theme = AppTheme::instance();
    if (context == nullptr || theme == nullptr) {
        Log::w(QStringLiteral("voice input panel: no window or no theme"));
        co_return;
    }
    QWidget* window = context->window();
    const double width = contentWidth(window);
    const double height = panelHeight(*theme, text.value(), title, options, width);

    if (slot) {
        // One panel at a time: a new one replaces the one shown.
        slot->hide();
        slot->deleteLater();
    }
    auto* panel = new VoiceInputPanel(text, title, animation, options,
                                      QSize(static_cast<int>(width), static_cast<int>(std::ceil(height))), window);
    panel->move((window->width() - panel->width()) / 2, (window->height() - panel->height()) / 2);
    panel->raise();
    panel->show();
    slot = panel;
    co_return;
}
