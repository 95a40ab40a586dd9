// The walk's moves: ways back, signing in, typing as a person does, random taps, and quitting.

#include "tests/app/walk/walk_steps.h"

namespace app_walk {

constexpr int kStepCapMs = 15000;

bool onHomeAlone() {
    PageStack* stack = navigator();
    return stack != nullptr && stack->routes().size() == 1 && routeName() == QStringLiteral("/home") && homePage() != nullptr;
}

void pressEscape(QWidget* widget) {
    if (widget != nullptr) {
        QTest::keyClick(widget, Qt::Key_Escape);
    }
    settle();
}

// The walk's way back from a page: the page's own back button when it has one, else the router's.
void goBack() {
    if (auto* back = visibleChild<QToolButton>(topWidget()); back != nullptr && back->objectName() == QStringLiteral("backButton")) {
        tap(back);
    } else if (RouteMapBase* routes = RouteMapBase::instance()) {
        startGuarded(routes->back(), QStringLiteral("walk back"));
        settle();
    }
}

// Escape on a pushed page goes back one page, the way its back button does. An open popup, or a
// dialog that must be answered, takes it instead; the walk then goes back by hand. Home alone is
// left alone: Escape there is the first half of quitting.
void escapeBack() {
    PageStack* stack = navigator();
    if (stack == nullptr || stack->routes().size() < 2) {
        return;
    }
    const QString from = routeName();
    const qsizetype depth = stack->routes().size();
    const PageRoute* top = stack->top();
    QWidget* popup = QApplication::activePopupWidget();
    const bool taken = popup != nullptr || (top->isOverlay() && !top->overlayLayout().dismissOnBarrierTap);
    // Where Qt sends the key: the open popup, else the focused widget of the page.
    pressEscape(popup != nullptr ? popup : topWidget());
    if (!taken) {
        waitFor([&] { return navigator()->routes().size() < depth; }, QStringLiteral("Escape to leave ") + from, 3000);
    }
}

bool backHome(const QString& from) {
    for (int tries = 0; tries < 5 && !onHomeAlone(); ++tries) {
        goBack();
        waitFor([&] { return onHomeAlone() || routeName() != from; }, QStringLiteral("a way back from ") + from, 3000);
    }
    if (!onHomeAlone()) {
        fail(QStringLiteral("not back home from ") + from);
        return false;
    }
    return true;
}

// ---- sign-in

bool signIn(QWidget& window, const QString& phone, const QString& password, int ledgers) {
    // The consent dialog opens over the sign-in page.
    if (!waitFor([&] { return visibleChild<PrivacyDialog>(&window) != nullptr; }, QStringLiteral("the consent dialog"))) {
        return false;
    }
    tap(visibleChild<PrivacyDialog>(&window)->agreeButton());
    LoginPage* login = nullptr;
    if (!waitFor([&] { return (login = qobject_cast<LoginPage*>(topWidget())) != nullptr; }, QStringLiteral("the sign-in form"))) {
        return false;
    }
    tap(login->passwordTab());
    QTest::keyClicks(login->phoneField()->lineEdit(), phone);
    QTest::keyClicks(login->passwordField()->lineEdit(), password);
    tap(login->submitButton());
    return waitFor([ledgers] { return homePage() != nullptr && homePage()->tabHome() != nullptr && homePage()->tabHome()->cards().size() >= ledgers; },
                   QStringLiteral("home with the user's demo ledgers"));
}

// Bob's pending invitation: its dialog stays over the home screen that replaced the sign-in page,
// and his answer takes him into the ledger.
void answerTheInvitation(QWidget& window) {
    InvitationDialog* dialog = nullptr;
    if (!waitFor([&] { return (dialog = visibleChild<InvitationDialog>(&window)) != nullptr && homePage() != nullptr; },
                 QStringLiteral("the invitation dialog over home"))) {
        return;
    }
    // Still there once the move home has run its course.
    settle(700);
    dialog = visibleChild<InvitationDialog>(&window);
    if (dialog == nullptr) {
        fail(QStringLiteral("the invitation dialog went away with the move home"));
        return;
    }
    tap(dialog->findChild<QWidget*>(QStringLiteral("invitationConfirm")));
    if (!waitFor([&] { return visibleChild<InvitationDialog>(&window) == nullptr && onHomeAlone(); },
                 QStringLiteral("the dialog closed"))) {
        return;
    }
    // The joined ledger's card shows its totals and its last message at once, before its room opens.
    waitFor(
        [] {
            TabHomePage* home = homePage() != nullptr ? homePage()->tabHome() : nullptr;
            if (home == nullptr || home->cards().size() < 3) {
                return false;
            }
            for (HomeLedgerCard* card : home->cards()) {
                if (card->ledger() == nullptr || !card->ledger()->statistics() || !card->ledger()->lastMessage()) {
                    return false;
                }
            }
            return true;
        },
        QStringLiteral("the joined ledger's card with its totals and last message"), 10000);
}

// ---- the keyboard, as a person types: keys go where Qt sends them (the open popup, else the
// focused widget, else the active window), never to a widget the walk picks

// A person types into the window they clicked in, which has the keyboard by then; the offscreen
// platform activates no window by a click, so the walk does.
void keyboardToTheWindow() {
    QWidget* window = navigator() != nullptr ? navigator()->window() : nullptr;
    if (window != nullptr && QApplication::activePopupWidget() == nullptr && QApplication::activeWindow() != window) {
        window->activateWindow();
        // Best effort: when the platform keeps it inactive the keys still reach the focus widget.
        (void)QTest::qWaitForWindowActive(window, 2000);
    }
}

void typeKeys(const char* keys) {
    keyboardToTheWindow();
    for (const char* key = keys; *key != '\0'; ++key) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), *key);
    }
    settle();
}

void pressKey(Qt::Key key) {
    keyboardToTheWindow();
    QTest::keyClick(static_cast<QWidget*>(nullptr), key);
    settle();
}

// Whether Escape made home ask about quitting since `before` (the prompt opens a new window).
bool quitPromptSince(const std::optional<qint64>& before) {
    return ClickUtils::windowStartUs() != before;
}

void probeTaps(const QString& where) {
    QWidget* window = navigator() != nullptr ? navigator()->window() : nullptr;
    if (window == nullptr) {
        return;
    }
    const auto isWrapper = [](QWidget* widget) {
        const auto* area = qobject_cast<TapArea*>(widget);
        return (area != nullptr && area->hasTap()) || dynamic_cast<RoomTapArea*>(widget) != nullptr;
    };
    for (const QString& fault : tap_probe::swallowedTaps(window, isWrapper)) {
        fail(where + QStringLiteral(": ") + fault);
    }
}

// ---- random walk

// Taps anywhere in the window (or in an open popup) and presses Escape, at random; Escape on home
// is left out where a second one would quit before the walk ends.
void randomWalk(QWidget& window, quint32 seed, int steps) {
    std::fprintf(stderr, "random walk: seed %u, %d steps\n", seed, steps);
    QRandomGenerator random(seed);
    QElapsedTimer lastHomeEscape;
    for (int step = 0; step < steps && window.isVisible(); ++step) {
        const int kind = int(random.bounded(10));
        if (kind == 0) {
            const bool home = onHomeAlone();
            if (home && lastHomeEscape.isValid() && lastHomeEscape.elapsed() < 2500) {
                continue;
            }
            QWidget* target = QApplication::activePopupWidget();
            pressEscape(target != nullptr ? target : topWidget() != nullptr ? topWidget() : &window);
            if (home) {
                lastHomeEscape.start();
            }
            continue;
        }
        QWidget* surface = QApplication::activePopupWidget();
        if (surface == nullptr) {
            surface = &window;
        }
        const QPoint at(int(random.bounded(surface->width())), int(random.bounded(surface->height())));
        QWidget* hit = surface->childAt(at);
        if (hit == nullptr) {
            hit = surface;
        }
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(surface, at));
        settle(int(random.bounded(5, 40)));
    }
    if (!window.isVisible()) {
        std::fprintf(stderr, "random walk: the window closed on the way\n");
    }
    // Whatever the walk left open closes again.
    if (window.isVisible()) {
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        if (!onHomeAlone()) {
            backHome(routeName());
        }
    }
}

// ---- quitting

void quitByDoubleBack() {
    MyHomePage* home = homePage();
    if (home == nullptr) {
        fail(QStringLiteral("no home page to quit from"));
        return;
    }
    // The first press only says that a second one quits.
    QTest::keyClick(home, Qt::Key_Escape);
    settle();
    QTimer::singleShot(0, [] {
        if (MyHomePage* page = homePage()) {
            QTest::keyClick(page, Qt::Key_Escape);
        }
    });
    runUntilQuit(kStepCapMs);
}

void quitByClosingTheWindow(QWidget& window) {
    // A random walk may have quit already (the double back); the way out after the loop is what
    // is left to walk then.
    if (!window.isVisible()) {
        return;
    }
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    runUntilQuit(kStepCapMs);
}

}  // namespace app_walk
