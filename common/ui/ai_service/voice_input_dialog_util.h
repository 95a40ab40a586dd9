#pragma once

#include "common/ui/ai_service/voice_input_panel.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

class AppTheme;
class OverlayDialog;
class QWidget;

enum class DialogEnum { show, hide };

// Shows and hides the listening panel of speech input: an overlay dialog centred over the window, a
// translucent dark box of the kit's dialog width holding the white card of the live recognised text,
// an animation and, when given, the volume bar, the countdown and a hint. It fades in (200 ms, a
// tick after it is shown) and out (200 ms after it is hidden), follows the reactive values it is
// given and stays until it is hidden or its box's surroundings are tapped (a hold-to-talk button
// keeps its own press: the hold goes on and ends on that button); at most one is shown.
class VoiceInputDialogUtil {
public:
    static constexpr const char* listeningAnimation = "assets/lottiefiles/browser.ltzip";
    static constexpr const char* doneAnimation = "assets/lottiefiles/done.zip";

    static QCoro::Task<void> showVoiceInputDialog(QWidget* context, Rx<QString>& text, VoiceInputOptions options = {});
    static QCoro::Task<void> hideVoiceInputDialog(QWidget* context, Rx<QString>& text);
    static QCoro::Task<void> showOrHideVoiceInputDialog(QWidget* context, const QString& animation, Rx<QString>& text,
                                                        const QString& title, DialogEnum action,
                                                        VoiceInputOptions options = {});

    // The panel shown, or null.
    static VoiceInputPanel* current();
    // The overlay dialog that holds it, or null.
    static OverlayDialog* currentDialog();

    // The width of the panel in the window of `context`: 0.8 of the window's width, within the kit's
    // dialog width there.
    static double contentWidth(const QWidget* context);
    // The panel's height, fixed when it is shown: room for three lines of text (at least 22 pixels
    // each), the title, the hint, the animation and the margins.
    static double panelHeight(const AppTheme& theme, const QString& text, const QString& title,
                              const VoiceInputOptions& options, double contentWidth);

private:
    static QPointer<OverlayDialog>& _slot();
};
