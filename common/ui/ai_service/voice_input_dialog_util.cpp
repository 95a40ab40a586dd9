/*
 * Shows and hides the speech input panel inside an overlay dialog. Both public wrappers lead to
 * showOrHideVoiceInputDialog, which on show measures the panel, builds the dialog, passes it to
 * OverlayDialogManager and remembers it in a static guarded pointer. Hiding and the lookups of the
 * current dialog and panel start from that same pointer.
 */
#include "common/ui/ai_service/voice_input_dialog_util.h"

#include "common/ui/overlay_dialog/overlay_dialog.h"
#include "common/ui/tablet/padding_widget.h"
#include "common/utils/haptics/vibration_util.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/logger/log.h"
#include "common/utils/theme/app_theme.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// It fades in and out in 200 ms; the show time only decides when it enters (it never closes by
// itself).
constexpr int kVoiceDialogFadeMs = 200;
constexpr int kVoiceDialogShowMs = 1400;

}  // namespace

// The QPointer turns null by itself when the dialog is deleted, so a dialog that went away without
// hideVoiceInputDialog leaves no dangling pointer. It is returned by reference so that the caller
// can also assign it.
QPointer<OverlayDialog>& VoiceInputDialogUtil::_slot() {
    static QPointer<OverlayDialog> shown;
    return shown;
}

OverlayDialog* VoiceInputDialogUtil::currentDialog() {
    return _slot().data();
}

VoiceInputPanel* VoiceInputDialogUtil::current() {
    const OverlayDialog* dialog = currentDialog();
    QWidget* panel = dialog != nullptr ? dialog->panel() : nullptr;
    return panel != nullptr ? panel->findChild<VoiceInputPanel*>() : nullptr;
}

QCoro::Task<void> VoiceInputDialogUtil::showVoiceInputDialog(QWidget* context, Rx<QString>& text,
                                                             VoiceInputOptions options) {
    VibrationUtil::medium();
    // The temporary strings live until this co_await expression ends, which the callee needs
    // because it takes the animation and title by reference.
    co_await showOrHideVoiceInputDialog(context, QString::fromLatin1(listeningAnimation), text,
                                        KitText::voiceListening.text(), DialogEnum::show, std::move(options));
}

QCoro::Task<void> VoiceInputDialogUtil::hideVoiceInputDialog(QWidget* context, Rx<QString>& text) {
    co_await showOrHideVoiceInputDialog(context, QString::fromLatin1(doneAnimation), text, KitText::voiceInput.text(),
                                        DialogEnum::hide);
}

double VoiceInputDialogUtil::contentWidth(const QWidget* context) {
    // The context is dereferenced here, so it must not be null; showOrHideVoiceInputDialog checks
    // that before it calls.
    const QWidget* window = context->window();
    // Departure: at most the wide layout's dialog width, not 0.8 of the window: wider than the dialog, it would cut
    // the panel's text.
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
    // With an empty or one-line text up to 22 high, a title of 24 and no hint this gives 110 + 66
    // + 24 = 200. A text that already wraps to a height of 44 when measured reserves 3 * 44 = 132
    // instead of 66.
    return 110 + 3 * std::max(22.0, textHeight) + titleHeight + hintHeight;
}

QCoro::Task<void> VoiceInputDialogUtil::showOrHideVoiceInputDialog(QWidget* context, const QString& animation,
                                                                   Rx<QString>& text, const QString& title,
                                                                   DialogEnum action, VoiceInputOptions options) {
    QPointer<OverlayDialog>& slot = _slot();
    if (action == DialogEnum::hide) {
        // Null when nothing was shown or the dialog is already deleted; hiding then does nothing.
        if (slot) {
            OverlayDialogManager::hide(slot);
            // Cleared at once, so current() and currentDialog() return null without waiting for
            // the dialog to be deleted.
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
    // Measured once from the text of this moment. Rounding up keeps the cast to int below from
    // cutting off a fraction: 199.2 becomes 200.
    const double height = std::ceil(panelHeight(*theme, text.value(), title, options, width));
    const QSize size(static_cast<int>(width), static_cast<int>(height));

    // One panel at a time: showing a new dialog hides the one shown. The card inside the dialog's
    // translucent box; the two fade as one.
    auto builder = [&text, title, animation, options, size](AppTheme*, OverlayDialog*) -> QList<QWidget*> {
        // The builder moves into the dialog, so it holds its own copies of the title, animation,
        // options and size. The text stays a reference, and the reactive values in the options
        // stay pointers, so the caller's objects must outlive their use here.
        return {new VoiceInputPanel(text, title, animation, options, size)};
    };
    OverlayDialog::Options dialogOptions;
    dialogOptions.autoClose = false;
    dialogOptions.backgroundColor = theme->c_black20();
    // The box takes the full dialog width; contentWidth is capped by the same value, so the panel
    // is never wider than its box.
    auto* dialog = new OverlayDialog(OverlayDialogAnimation::fadeInOut, kVoiceDialogFadeMs, kVoiceDialogShowMs,
                                     std::move(builder), height, std::floor(dialogWidth(window)), dialogOptions);
    // The dialog goes once it has left the window.
    QObject::connect(dialog, &OverlayDialog::removed, dialog, &QObject::deleteLater);
    OverlayDialogManager::show(dialog, window);
    // Until this line the slot still names the previous dialog, if there is one.
    slot = dialog;
    co_return;
}
