#pragma once

#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <QPushButton>

class AppStartBase;

// What covers the application while the privacy lock is engaged: the logo and, while the
// authentication has not passed, the unlock button. Where the device can no longer authenticate the
// page offers signing out instead, so nobody is locked out of the application. Back does nothing.
class PrivacyScreenLockedPage : public QWidget {
    Q_OBJECT
public:
    explicit PrivacyScreenLockedPage(AppStartBase* shell, QWidget* parent = nullptr);

    QWidget* unlockButton() const { return _unlock; }
    QWidget* signOutButton() const { return _signOut; }
    // The unlock button's action, awaitable for tests.
    QCoro::Task<void> authenticate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _refresh();

    QPushButton* _unlock = nullptr;
    QPushButton* _signOut = nullptr;
    bool _firstShown = false;
    bool _deviceSupported = true;
    Lifetime _life;
};
