#pragma once

#include "app/page/mine/mine_page_frame.h"

#include <QList>
#include <QString>

#include <functional>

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

    QPushButton* button(const QString& text) const;

protected:
    QString title() const override;
    void buildBody(QVBoxLayout* column) override;

private:
    QList<QPushButton*> _buttons;
};
