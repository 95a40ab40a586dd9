#pragma once

#include "common/utils/runtime/lifetime.h"
#include "common/utils/theme/text_styles.h"
#include "common/utils/verify_code/verify_code_controller_base.h"
#include "common/utils/verify_code/verify_code_usage.h"

#include <QAbstractButton>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>

class TextController;

// The get-code button of the phone-code fields. Its label is the countdown text of the registered
// verification-code controller ("获取验证码" / "Get phone code" while idle, the seconds left and "s"
// while counting down) and follows it; it is never disabled. A press checks the phone number first,
// except for the usages that send the code to the signed-in user's own number, asks the controller
// for a code and, however that ends, gives the focus to the code field.
class GetCodeButton : public QAbstractButton {
    Q_OBJECT
public:
    GetCodeButton(TextStyleName style, TextController* phone, VerifyCodeUsage usage, QWidget* codeField,
                  QWidget* parent = nullptr);

    // The ledger name sent along (the member-removal code of a ledger names it).
    void setFamilyName(std::function<QString()> familyName) { _familyName = std::move(familyName); }
    void setCodeField(QWidget* field) { _codeField = field; }

    // Whether a press checks the phone number before asking for a code.
    static bool checksPhoneNumber(VerifyCodeUsage usage);

    // What a press does; awaitable for tests.
    QCoro::Task<void> press();
    // Tells the user how a request ended: the controller's words for a sent code (a toast) and for
    // its own refusals (a warning), the server's failure with its code.
    static void report(const VerifyCodeResult& result, const VerifyCodeControllerBase& controller);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _label() const;

    TextStyleName _style;
    QPointer<TextController> _phone;
    VerifyCodeUsage _usage;
    QPointer<QWidget> _codeField;
    std::function<QString()> _familyName;
    Lifetime _life;
};
