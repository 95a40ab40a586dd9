// The sign-in page from the keyboard alone: the consent dialog holds the keys until it is answered,
// Tab reaches every control and the focus shows on it, and Enter in a field signs in.

#include "tests/app/page/user/login_page_fixture.h"
#include "tests/support/own_click.h"

#include "common/ui/style/focus_ring.h"
#include "common/ui/views/tap_area.h"

#include <QSet>

using namespace login_test;

namespace {

void press(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : window, Qt::Key(key), modifiers);
    flushEvents();
}

// Tab until `target` has the focus; false when it never comes.
bool tabTo(QWidget* window, const QWidget* target) {
    for (int i = 0; i < 20 && QApplication::focusWidget() != target; ++i) {
        press(window, Qt::Key_Tab);
    }
    return QApplication::focusWidget() == target;
}

void clickAt(QWidget* widget, QPoint at, quint64 pressedAt) {
    stampedClick(widget, at, pressedAt);
    flushEvents();
}

}  // namespace

// The tick takes a click that comes soon after "Agree" closed the consent dialog with a click (the
// code typed between them or not): a click elsewhere is no part of the click that closed the dialog.
TEST_F(LoginPageTest, TheTickTakesAClickSoonAfterTheConsentDialogClosed) {
    struct Case {
        const char* name;
        quint64 after;  // ms from the press on "Agree"
        bool typeCode;
    };
    const quint64 interval = quint64(QApplication::doubleClickInterval());
    const Case cases[] = {
        {"at once", interval / 3, false},
        {"after the code typed", interval * 2 / 3, true},
        {"well after", interval * 3, true},
    };
    quint64 clock = 100'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivacyUtils::isAgreePrivacy().set(false);
        RouteMapBase::instance()->offAllNamed(QStringLiteral("/login"));
        flushEvents();
        QApplication::setActiveWindow(&window);
        settleLogin([this] { return consentDialog() != nullptr; });
        ASSERT_NE(consentDialog(), nullptr);
        QWidget* agree = consentDialog()->agreeButton();
        clock += 10'000;
        clickAt(agree, agree->rect().center(), clock);
        ASSERT_EQ(consentDialog(), nullptr);
        ASSERT_TRUE(PrivacyUtils::isAgreePrivacyValue());
        if (c.typeCode) {
            page()->codeField()->lineEdit()->setFocus();
            QTest::keyClicks(page()->codeField()->lineEdit(), QString::fromLatin1(qbtest::kShortSmsCode));
        }
        auto* tick = page()->findChild<IconButtonCheckedCircle*>(QStringLiteral("privacyAgreeTick"));
        ASSERT_NE(tick, nullptr);
        clickAt(tick, tick->rect().center(), clock + c.after);
        EXPECT_FALSE(PrivacyUtils::isAgreePrivacyValue()) << "the click on the tick was lost";
    }
}

TEST_F(LoginPageTest, TheConsentDialogHoldsTheKeyboardUntilAnswered) {
    QApplication::setActiveWindow(&window);
    flushEvents();
    ASSERT_NE(consentDialog(), nullptr);
    QWidget* overlay = consentDialog()->parentWidget();
    QSet<const QWidget*> ringed;
    for (int i = 0; i < 12; ++i) {
        press(&window, Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus == overlay || overlay->isAncestorOf(focus)) << "Tab " << i + 1 << " left the dialog";
        ringed << FocusRing::shownOn();
    }
    EXPECT_TRUE(ringed.contains(consentDialog()->agreeButton()));
    EXPECT_TRUE(ringed.contains(consentDialog()->disagreeButton()));
    // Typed digits and Escape stay in the dialog: no code in the page's field, no prompt to quit.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
    press(&window, Qt::Key_Escape);
    EXPECT_EQ(page()->code().text(), QString());
    EXPECT_EQ(page()->phone().text(), QString());
    const auto texts = toastTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("再按一次将退出应用")), 0);
    ASSERT_NE(consentDialog(), nullptr);

    ASSERT_TRUE(tabTo(&window, consentDialog()->agreeButton()));
    press(&window, Qt::Key_Return);
    EXPECT_EQ(consentDialog(), nullptr);
    EXPECT_TRUE(PrivacyUtils::isAgreePrivacyValue());
}

// Agreeing, choosing the password tab, typing and signing in with Enter in the password field; the
// focus shows on each control on the way and stays on the tab it pressed.
TEST_F(LoginPageTest, TheKeyboardAloneSignsIn) {
    QApplication::setActiveWindow(&window);
    flushEvents();
    ASSERT_TRUE(tabTo(&window, consentDialog()->agreeButton()));
    press(&window, Qt::Key_Return);
    ASSERT_EQ(consentDialog(), nullptr);

    auto* tick = page()->findChild<IconButtonCheckedCircle*>(QStringLiteral("privacyAgreeTick"));
    for (const QWidget* control : {static_cast<const QWidget*>(page()->codeTab()), static_cast<const QWidget*>(tick),
                                   static_cast<const QWidget*>(page()->submitButton())}) {
        ASSERT_TRUE(tabTo(&window, control)) << control->objectName().toStdString();
        EXPECT_EQ(FocusRing::shownOn(), control) << control->objectName().toStdString();
    }
    // Space turns the tick over as a click does.
    ASSERT_TRUE(tabTo(&window, tick));
    press(&window, Qt::Key_Space);
    EXPECT_FALSE(PrivacyUtils::isAgreePrivacyValue());
    press(&window, Qt::Key_Space);
    EXPECT_TRUE(PrivacyUtils::isAgreePrivacyValue());

    ASSERT_TRUE(tabTo(&window, page()->passwordTab()));
    press(&window, Qt::Key_Return);
    EXPECT_EQ(page()->mode(), LoginPage::Mode::loginByPwd);
    EXPECT_EQ(QApplication::focusWidget(), page()->passwordTab());
    press(&window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page()->phoneField()->lineEdit());
    QTest::keyClicks(QApplication::focusWidget(), q(kDanPhone));
    press(&window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page()->passwordField()->lineEdit());
    QTest::keyClicks(QApplication::focusWidget(), q(kDanPassword));
    press(&window, Qt::Key_Return);
    settleLogin([this] { return routeNames() == QStringList{QStringLiteral("/home")}; });
    EXPECT_EQ(routeNames(), QStringList{QStringLiteral("/home")});
    EXPECT_EQ(requestsTo("/user/login/by_password").size(), 1u);
}

// Signing in by an SMS code with the keys alone: after "Agree" the keys are in the phone field, the
// get-code button is a stop with the ring, Enter on it sends the code, and the code typed signs in.
TEST_F(LoginPageTest, TheKeyboardAloneSignsInByCode) {
    QApplication::setActiveWindow(&window);
    flushEvents();
    ASSERT_TRUE(tabTo(&window, consentDialog()->agreeButton()));
    press(&window, Qt::Key_Return);
    ASSERT_EQ(consentDialog(), nullptr);
    ASSERT_EQ(QApplication::focusWidget(), page()->phoneField()->lineEdit());
    QTest::keyClicks(QApplication::focusWidget(), q(kDanPhone));
    EXPECT_EQ(page()->phone().text(), q(kDanPhone));

    GetCodeButton* getCode = page()->codeField()->getCodeButton();
    ASSERT_TRUE(tabTo(&window, getCode));
    EXPECT_EQ(FocusRing::shownOn(), getCode);
    press(&window, Qt::Key_Return);
    settleLogin([this] { return !requestsTo("/user/sendValidateSms").empty() &&
                                QApplication::focusWidget() == page()->codeField()->lineEdit(); });
    ASSERT_EQ(requestsTo("/user/sendValidateSms").size(), 1u);
    ASSERT_EQ(QApplication::focusWidget(), page()->codeField()->lineEdit());
    QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(qbtest::kShortSmsCode));
    press(&window, Qt::Key_Return);
    settleLogin([this] { return routeNames() == QStringList{QStringLiteral("/home")}; });
    EXPECT_EQ(routeNames(), QStringList{QStringLiteral("/home")});
    EXPECT_EQ(requestsTo("/user/login/by_phone").size(), 1u);
}

// The focus ring on the sign-in button and on the tick, in both languages and themes: the theme's
// highlight colour just inside the control.
TEST(LoginPageLooks, TheKeyboardFocusShows) {
    LoginLooks around;
    PrivacyUtils::isAgreePrivacy().set(true);
    for (const char* control : {"loginButton", "privacyAgreeTick"}) {
        LookGrabs::everyLook(QStringLiteral("login"), QStringLiteral("login_focus_%1").arg(QLatin1String(control)),
                             [&](Look& look) {
            speakLogin(LocaleMessages::currentCode());
            VerifyCodeController codes;
            QWidget window;
            MyApp* root = LoginLooks::show(window);
            auto* target = root->findChild<QWidget*>(QString::fromLatin1(control));
            ASSERT_NE(target, nullptr);
            ASSERT_TRUE(tabTo(&window, target));
            look.grab(&window);
            const QColor ring = target->palette().color(QPalette::Highlight);
            // Half the ring's width in from the top edge, in the middle.
            look.hasColourAt(target, QPoint(target->width() / 2, 1), ring);
            look.showsText(S::current()->login());
            look.nothingClipped();
        });
    }
}
