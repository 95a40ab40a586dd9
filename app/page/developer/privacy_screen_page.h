#pragma once

#include "app/page/mine/mine_page_frame.h"
#include "app/page/mine/privacy_lock.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QPushButton;

// Drives the system privacy screen directly, without the settings' lock switch: enabling with the
// demo's two-second automatic lock, disabling, locking at once, and holding the automatic lock back.
// Where the system has no privacy screen, the buttons say so. Texts are English in both languages.
class PrivacyScreenPage : public MinePageFrame {
    Q_OBJECT
public:
    // The demo locks two seconds after the application went to the background (the settings' lock
    // waits five).
    static constexpr int kDemoAutoLockSeconds = 2;
    static constexpr const char* kLaunchTestUrl = "https://www.qt.io";

    explicit PrivacyScreenPage(QWidget* parent = nullptr);

    // The three enable buttons' covers, in button order: a nearly transparent black under the dark
    // blur, a practically transparent green under the light one, and blue at 0.4 under the dark one.
    static QList<std::pair<QString, PrivacyScreenOptions>> demoLooks();

    QPushButton* button(const QString& text) const;

protected:
    QString title() const override;
    void buildBody(QVBoxLayout* column) override;

private:
    QList<QPushButton*> _buttons;
};
