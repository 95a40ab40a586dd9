/*
 * Turns a press into one request for a verification code and shows the controller's countdown as
 * the button's label. The press runs as a guarded coroutine: it validates the phone number, awaits
 * the controller under a loading indicator, reports the outcome and then moves the focus. The
 * controller is looked up again at each use, because it may be missing or go away during the wait.
 * The button itself may go too, so a lifetime token taken before the wait is checked before
 * members are used again.
 */
#include "common/ui/form/get_code_button.h"

#include "common/ui/form/text_controller.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/validation/input_validators.h"
#include "common/utils/verify_code/verify_code_controller_base.h"

#include <QPainter>

GetCodeButton::GetCodeButton(TextStyleName style, TextController* phone, VerifyCodeUsage usage, QWidget* codeField,
                             QWidget* parent)
    : QAbstractButton(parent), _style(style), _phone(phone), _usage(usage), _codeField(codeField) {
    setCursor(Qt::PointingHandCursor);
    // A Tab stop for signing in by keys; a click leaves the keys in the field typed in.
    setFocusPolicy(Qt::TabFocus);
    if (VerifyCodeControllerBase* controller = VerifyCodeControllerBase::instance()) {
        // The size hint depends on the label's width, so a new countdown text needs a new layout
        // as well as a repaint.
        observeReactive(this, {&controller->countdownText()}, [this] {
            updateGeometry();
            update();
        });
    }
    connect(this, &QAbstractButton::clicked, this, [this] { startGuarded(press(), QStringLiteral("GetCodeButton")); });
}

bool GetCodeButton::checksPhoneNumber(VerifyCodeUsage usage) {
    // These codes go to the signed-in user's own number, which the form does not ask for.
    return usage != VerifyCodeUsage::removeFamilyMember && usage != VerifyCodeUsage::revokeAccount &&
           usage != VerifyCodeUsage::getJdCard;
}

// Falls back to the fixed caption both without a controller and while the countdown text is empty.
QString GetCodeButton::_label() const {
    VerifyCodeControllerBase* controller = VerifyCodeControllerBase::instance();
    const QString text = controller != nullptr ? controller->countdownText().value() : QString();
    return text.isEmpty() ? KitText::getPhoneCode.text() : text;
}

QCoro::Task<void> GetCodeButton::press() {
    const QString phone = _phone != nullptr ? _phone->text() : QString();
    // The validator answers with a value when it rejects the number, so a true result stops the
    // press. Usages exempt from the check still pass on whatever the phone field holds.
    if (checksPhoneNumber(_usage) && phoneNumberValidator(phone)) {
        ToastUtils::waring(KitText::enterPhoneNumber.text());
        co_return;
    }
    VerifyCodeControllerBase* controller = VerifyCodeControllerBase::instance();
    if (controller == nullptr) {
        Log::w(QStringLiteral("get code: no verification-code controller is registered"));
        co_return;
    }
    const QString familyName = _familyName ? _familyName() : QString();
    const LifeToken life = _life.token();
    // Named: GCC 12 destroys a converted temporary of a co_await expression twice.
    VerifyCodeControllerBase::TickCallback onTick = [](bool, int) {};
    try {
        QCoro::Task<VerifyCodeResult> request =
            LoadingIndicator::during(controller->getVerifyCode(phone, _usage, std::move(onTick), familyName));
        // The button may have been destroyed by the time this resumes. Until life.check() below,
        // use only locals and static functions, which is why report() is static.
        const VerifyCodeResult result = co_await std::move(request);
        // Told even when the field is gone meanwhile; the controller may be gone too.
        if (const VerifyCodeControllerBase* current = VerifyCodeControllerBase::instance()) {
            report(result, *current);
        } else {
            ErrorReport::show(result);
        }
    } catch (const LifetimeEnded&) {
        // Passed on so that the handler below does not log the button's end as a failed request.
        throw;
    } catch (const std::exception& error) {
        Log::w(QStringLiteral("get code failed: ") + QString::fromUtf8(error.what()));
    }
    // Ends the coroutine if the button is gone. A request that failed or threw still gets here, so
    // the focus moves then too.
    life.check();
    if (_codeField != nullptr) {
        _codeField->setFocus(Qt::OtherFocusReason);
    }
}

void GetCodeButton::report(const VerifyCodeResult& result, const VerifyCodeControllerBase& controller) {
    if (result.has_value()) {
        const QString sent = controller.sentText();
        if (!sent.isEmpty()) {
            ToastUtils::toast(sent);
        }
        return;
    }
    if (result.error().reason() == VerifyCodeError::requestFailed) {
        ErrorReport::showWithCode(result.error());
        return;
    }
    // An empty refusal text means the user is told nothing.
    const QString refusal = controller.refusalText(result.error().reason());
    if (!refusal.isEmpty()) {
        ToastUtils::waring(refusal);
    }
}

QSize GetCodeButton::sizeHint() const {
    const QFontMetrics metrics(KitStyle::text(_style).font());
    // 20 pixels kept free on the right.
    return {metrics.horizontalAdvance(_label()) + 8 + 20, std::max(32, metrics.height() + 8)};
}

void GetCodeButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const TextStyle style = KitStyle::text(_style);
    painter.setFont(style.font());
    QColor colour = style.color;
    if (isDown()) {
        colour.setAlphaF(colour.alphaF() * 0.6);
    }
    painter.setPen(colour);
    painter.drawText(rect().adjusted(0, 0, -20, 0), Qt::AlignCenter, _label());
}
