#pragma once

#include "common/utils/runtime/rx.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

// The user's consent to the user agreement and privacy policy, held for this run only: it starts
// false at every start, and the sign-in and password pages ask for it again until the user agrees in
// this run. Every answer is also stored ("key_agree_privacy"); agreeing starts push.
//
// The consent dialog cannot be closed by a tap beside it; its two links open the agreement page in
// the system's browser (its address is a setting of the settings object).
class PrivacyUtils {
public:
    // The consent of this run, for views to observe.
    static Rx<bool>& isAgreePrivacy();
    static bool isAgreePrivacyValue() { return isAgreePrivacy().value(); }

    // The tracking prompt (only where the system has one), then the consent dialog unless the user
    // agreed in this run; the dialog's agree button records consent.
    static void showPrivacyDialogIfNeeded(QWidget* context);
    // Asks the system's tracking permission once per installation; nothing where there is none.
    static QCoro::Task<void> tryShowAppTrackingPrompt();
    // Opens the consent dialog a moment later and completes at once. `onAgreeCallback` replaces what
    // the agree button does (record consent and close).
    static QCoro::Task<void> showPrivacyDialog(QWidget* context, std::function<void()> onAgreeCallback = {});
    // Records consent (true) or its refusal (false), stores it, and starts push once it is stored as
    // given.
    static void setAgreePrivacy(bool agreed);
    // Whether the user has agreed; a screen that needs the consent shows consentRequestText() when not.
    static bool checkAgreePrivacy();
    // "请先同意《用户协议和隐私政策》" in the current language.
    static QString consentRequestText();
    // The consent row: the tick, "已阅读并同意" / "Check to agree" and the agreement link.
    static QWidget* rowCheckAgreePrivacy(QWidget* context);
    // Opens the agreement page, titled after `title` (the application title when empty).
    static QCoro::Task<void> gotoPrivacyPage(QString title = {});

    // "《" + the title + "用户协议和隐私政策》" / "User Agreement And Privacy Policy》".
    static QString agreementTitle(const QString& appTitle);
    // The application title.
    static QString appTitle();
};
