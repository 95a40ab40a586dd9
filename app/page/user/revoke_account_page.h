#pragma once

#include "app/page/mine/mine_page_frame.h"
#include "common/ui/form/text_controller.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

class AppStartBase;
class UserController;
class UserPhoneCodeText;

// The cancellation notice ("/user/cancel_account"): what cancelling means, then "下一步" / "Next"
// to the code page.
class RevokeAccountPage : public MinePageFrame {
    Q_OBJECT
public:
    explicit RevokeAccountPage(QWidget* parent = nullptr);
    QWidget* nextButton() const { return _next; }
    // The notice's paragraphs, in order.
    static QStringList noticeParagraphs();

protected:
    QString title() const override;
    void buildBody(QVBoxLayout* column) override;

private:
    Rx<bool> _active{true};
    QWidget* _next = nullptr;
};

// The cancellation itself ("/user/authentication"): an SMS code sent to the user's own number (taken
// once when the page is made, never shown), then the account is cancelled on the server. Once the
// server confirms, this device signs out at once, whatever becomes of the page; the success dialog
// shows while the page is there, and the sign-in page follows.
class RevokeAccount2Page : public MinePageFrame {
    Q_OBJECT
public:
    RevokeAccount2Page(UserController* user, AppStartBase* shell, QWidget* parent = nullptr);
    TextController& code() { return _code; }
    UserPhoneCodeText* codeField() const { return _codeField; }
    QWidget* submitButton() const { return _submit; }
    QCoro::Task<void> submit();

protected:
    QString title() const override;
    void buildBody(QVBoxLayout* column) override;

private:
    // Not bound to the page's life: the sign-out must not end with it.
    static QCoro::Task<void> _cancelAccount(UserController* user, AppStartBase* start, QString code,
                                            QPointer<RevokeAccount2Page> page);

    UserController* _user;
    AppStartBase* _shell;

    TextController _phone;
    TextController _code;
    Rx<bool> _active{true};
    QWidget* _form = nullptr;
    UserPhoneCodeText* _codeField = nullptr;
    QWidget* _submit = nullptr;
    bool _submitting = false;
    Lifetime _life;
};
