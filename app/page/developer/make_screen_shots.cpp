/*
 * Wraps the sign-in page in a capture frame and notes which locale it is shown in. The maker
 * builds the page and hands it to the frame, whose layout takes it over as a child widget. The
 * frame's locale stays at its initial value until the first show event has been processed.
 */
#include "app/page/developer/make_screen_shots.h"

#include "app/page/user/login_page.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/media/image_util.h"
#include "common/utils/runtime/guarded_task.h"

#include <QTimer>
#include <QVBoxLayout>

SimpleScreenShot::SimpleScreenShot(QWidget* child, SaveCallback onSave, bool flag, QWidget* parent)
    : QWidget(parent), _child(child), _onSave(std::move(onSave)), _flag(flag) {
    setObjectName(QStringLiteral("simpleScreenShot"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Adding the child to the layout makes this frame its parent, so the page is deleted together
    // with the frame.
    column->addWidget(child);
}

void SimpleScreenShot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget gets a show event each time it reappears; the flag lets only the first one schedule
    // the locale reading.
    if (_framed) {
        return;
    }
    _framed = true;
    // After the first frame: the language the page is shown in, in its current form.
    QTimer::singleShot(0, this, [this] { _locale = QLocale(LocaleMessages::currentCode()).name(); });
}

MakeScreenShots::MakeScreenShots(UserController* user, AppStartBase* shell, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("makeScreenShots"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _frame = new SimpleScreenShot(
        new LoginPage(user, shell),
        [](const QByteArray& png) {
            startGuarded(ImageUtil::saveImage(QVariant(), png, QStringLiteral("d:\\xxxx.png")),
                         QStringLiteral("MakeScreenShots save"));
        },
        false);
    column->addWidget(_frame);
}
