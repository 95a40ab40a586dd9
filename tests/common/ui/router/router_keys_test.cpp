// Escape and the keys on the page stack: the way back on every pushed page, overlays that take the keys
// as they show, the page's own back button, and fields that keep their own Escape.

#include "tests/common/ui/router/router_fixture.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// Escape is the way back on every pushed page, wherever it lands: the page, its focused field,
// or the window when nothing is focused. The bottom page stays.
TEST_F(RouterTest, EscapePopsOnePageAtATimeAndKeepsTheBottomOne) {
    open(QStringLiteral("/home"));
    open(QStringLiteral("/a"));
    open(QStringLiteral("/b"));
    auto* field = new QLineEdit(stack->top()->widget());
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    flush();
    EXPECT_EQ(stackNames(), QStringList({"/home", "/a"}));
    // Nothing focused: the window gets the key.
    window.setFocus();
    QTest::keyClick(&window, Qt::Key_Escape);
    flush();
    EXPECT_EQ(stackNames(), QStringList({"/home"}));
    QTest::keyClick(stack->top()->widget(), Qt::Key_Escape);
    flush();
    EXPECT_EQ(stackNames(), QStringList({"/home"}));
}

// A page with an Escape of its own (home's quit) that had the focus and is now covered no longer
// gets the keys: Escape, sent where the focus is as a real key is, leaves the page on top.
TEST_F(RouterTest, EscapeOnAPushedPageNeverReachesTheCoveredPage) {
    OwnEscapePage* lower = pushOwnEscapePage();
    QLineEdit* field = lower->field;
    field->setFocus();
    flush();
    ASSERT_TRUE(field->hasFocus());
    open(QStringLiteral("/a"));
    flush();

    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window;
    QTest::keyClick(target, Qt::Key_Escape);
    flush();
    EXPECT_EQ(lower->escapes, 0);
    EXPECT_EQ(stack->top()->path(), QStringLiteral("/lower"));
}

// An overlay is the innermost open thing: it takes the keys from the page below as it shows (a
// field of its own that took them keeps them), so Escape, sent where the focus is as a real key is,
// closes the overlay and not the page's own Escape; then the keys go back where they were.
TEST_F(RouterTest, AnOverlayTakesTheKeysAsItShowsAndGivesThemBackAsItGoes) {
    OwnEscapePage* lower = pushOwnEscapePage();
    QLineEdit* field = lower->field;
    struct Case {
        const char* what;
        RouteKind kind;
        bool ownField;
    };
    for (const Case& c : {Case{"a sheet without a field", RouteKind::bottomSheet, false},
                          Case{"a dialog whose field took the focus", RouteKind::dialog, true},
                          Case{"a popup menu", RouteKind::popMenu, false}}) {
        SCOPED_TRACE(c.what);
        field->setFocus();
        flush();
        ASSERT_TRUE(field->hasFocus());
        // A content with a field of its own focuses it as it shows, as an editor with autofocus does.
        class FocusOnShow : public QWidget {
        public:
            QLineEdit* field = nullptr;

        protected:
            void showEvent(QShowEvent* event) override {
                QWidget::showEvent(event);
                if (field != nullptr) {
                    field->setFocus();
                }
            }
        };
        QLineEdit* own = nullptr;
        auto* overlay = new PageRoute(c.kind, QString(), {}, [&]() -> QWidget* {
            auto* content = new FocusOnShow;
            if (c.ownField) {
                own = content->field = new QLineEdit(content);
            }
            return content;
        }, false);
        overlay->setOverlayLayout({{}, true});
        RouteResult result = stack->push(overlay);
        flush();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_NE(focus, field);
        if (own != nullptr) {
            EXPECT_EQ(focus, own);
        }
        QTest::keyClick(focus, Qt::Key_Escape);
        flush();
        EXPECT_TRUE(result.isCompleted());
        EXPECT_EQ(stackNames(), QStringList({"/lower"}));
        EXPECT_EQ(lower->escapes, 0);
        EXPECT_EQ(QApplication::focusWidget(), field);
        const QString before = field->text();
        field->end(false);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        flush();
        EXPECT_EQ(field->text(), before + QStringLiteral("x"));
    }
}

// Escape goes the way of the page's own back button: a guarded back that refuses keeps the page, a
// hidden or disabled button does not count, and a page without one goes back through the table.
TEST_F(RouterTest, EscapePressesThePagesBackButton) {
    open(QStringLiteral("/home"));
    int refused = 0;
    stack->push(new PageRoute(RouteKind::page, QStringLiteral("/guarded"), {}, [&refused] {
        auto* page = new QWidget;
        auto* back = new QPushButton(page);
        back->setObjectName(QString::fromLatin1(PageStack::kBackButtonName));
        QObject::connect(back, &QPushButton::clicked, [&refused] { ++refused; });
        return page;
    }, false));
    QTest::keyClick(stack->top()->widget(), Qt::Key_Escape);
    flush();
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(stackNames(), QStringList({"/home", "/guarded"}));

    QPointer<QWidget> guarded = stack->top()->widget();
    guarded->findChild<QPushButton*>()->hide();
    auto* disabled = new QPushButton(guarded);
    disabled->setObjectName(QString::fromLatin1(PageStack::kBackButtonName));
    disabled->setEnabled(false);
    QTest::keyClick(guarded, Qt::Key_Escape);
    flush();
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(stackNames(), QStringList({"/home"}));
}

// An overlay takes Escape first: one a tap beside closes, one that must be answered stays, and the
// page below stays either way. A field's open completer keeps its Escape too.
TEST_F(RouterTest, EscapeClosesOnlyDismissibleOverlaysAndLeavesAnOpenCompleter) {
    open(QStringLiteral("/home"));
    open(QStringLiteral("/a"));
    for (const bool dismissible : {true, false}) {
        auto* overlay = new PageRoute(RouteKind::dialog, QString(), {}, [] { return new QWidget; }, false);
        overlay->setOverlayLayout({{}, dismissible});
        RouteResult result = stack->push(overlay);
        QTest::keyClick(stack->top()->widget(), Qt::Key_Escape);
        flush();
        EXPECT_EQ(result.isCompleted(), dismissible);
        EXPECT_EQ(stack->routes().size(), dismissible ? 2 : 3);
        if (!dismissible) {
            stack->pop();
        }
    }

    auto* field = new QLineEdit(stack->top()->widget());
    auto* completer = new QCompleter(QStringList{QStringLiteral("apple"), QStringLiteral("apricot")}, field);
    field->setCompleter(completer);
    field->show();
    field->setFocus();
    completer->complete();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    // Where Qt sends a key while a popup is open.
    QTest::keyClick(popup, Qt::Key_Escape);
    flush();
    EXPECT_FALSE(completer->popup()->isVisible());
    EXPECT_EQ(stackNames(), QStringList({"/home", "/a"}));
    QTest::keyClick(field, Qt::Key_Escape);
    flush();
    EXPECT_EQ(stackNames(), QStringList({"/home"}));
}

// An overlay on top holds the keyboard until it closes: Tab and Backtab go round its own controls
// (never into the page it covers), a field of the page that takes the focus meanwhile hands it back,
// and typed keys and Escape never reach the page. Closed, it gives the keys back.
TEST_F(RouterTest, AnOverlayHoldsTheKeyboardUntilItCloses) {
    OwnEscapePage* lower = pushOwnEscapePage();
    QLineEdit* field = lower->field;
    field->setFocus();
    flush();
    QPushButton* buttons[2] = {};
    auto* overlay = new PageRoute(RouteKind::dialog, QString(), {}, [&]() -> QWidget* {
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        for (QPushButton*& button : buttons) {
            button = new QPushButton(QStringLiteral("answer"), content);
            row->addWidget(button);
        }
        return content;
    }, false);
    // One that must be answered: Escape closes nothing.
    overlay->setOverlayLayout({{}, false});
    stack->push(overlay);
    flush();
    const auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key), modifiers);
        flush();
    };
    QList<QWidget*> visited;
    for (int i = 0; i < 5; ++i) {
        press(Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    EXPECT_EQ(visited, (QList<QWidget*>{buttons[0], buttons[1], buttons[0], buttons[1], buttons[0]}));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), buttons[1]);

    // The page's field takes the focus from below (a timer of the page): it does not keep it.
    field->setFocus();
    flush();
    EXPECT_FALSE(field->hasFocus());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(stack->top()->widget()->parentWidget()->isAncestorOf(QApplication::focusWidget()) ||
                stack->top()->widget()->parentWidget() == QApplication::focusWidget());
    press(Qt::Key_1);
    press(Qt::Key_Escape);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(lower->escapes, 0);
    EXPECT_EQ(stackNames(), QStringList({"/lower", ""}));

    stack->pop();
    flush();
    EXPECT_EQ(QApplication::focusWidget(), field);
}

// The stack goes (the window closing) while a field of its top page has the keys: the focus its
// pages drop as they go reaches no stack half gone (the sanitizer build checks the calls).
TEST_F(RouterTest, TheStackGoesWithTheKeysInItsPages) {
    open(QStringLiteral("/home"));
    open(QStringLiteral("/a"));
    auto* field = new QLineEdit(stack->top()->widget());
    field->show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    flush();
    ASSERT_EQ(QApplication::focusWidget(), field);
    const QPointer<PageStack> gone = stack;
    delete stack;
    stack = nullptr;
    flush();
    EXPECT_EQ(gone, nullptr);
    EXPECT_TRUE(QApplication::focusWidget() == nullptr || !window.isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == &window);
}
