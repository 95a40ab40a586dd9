/*
 * Drives the editor sheet and the editor page through their widgets on a page stack, with an
 * in-memory store behind the save callback. The fixture tests start the show call as a task, find
 * the editor on top of the stack, type or click, and then read the task's result, the store and
 * the recorded toasts. Events are flushed between the input and the check of the result. The last
 * test puts scripted dialogs in place of the window, so there the callback runs with no editor to
 * find.
 */
#include "common/ui/form/text_controller.h"
#include "common/ui/form/user_text.h"
#include "common/ui/text_editor/complex_text_input.h"
#include "common/ui/text_editor/single_text_editor_page.h"
#include "common/ui/text_editor/text_editor_presenter.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/router/page_stack.h"
#include "tests/support/language_scope.h"
#include "tests/support/recording_toast.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/stack_window.h"
#include "tests/support/started_task.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// What the editors stored, and what the store answers.
struct Store {
    // Texts in call order. A refused text is kept here too, because it is appended before the
    // answer is given.
    QStringList saved;
    bool answer = true;
};

// Both parameters are taken by value, so the coroutine frame owns them and does not depend on the
// calling lambda or its string staying alive.
QCoro::Task<bool> saveInto(std::shared_ptr<Store> store, QString text) {
    store->saved << text;
    co_return store->answer;
}

// The co_return is never reached, but it makes this a coroutine: the exception is kept in the task
// and comes out when the task is awaited, not at the call.
QCoro::Task<bool> failingSave() {
    throw std::runtime_error("store unavailable");
    co_return false;
}

// The callback holds its own share of the store, so it stays valid for as long as an editor keeps
// it.
std::function<QCoro::Task<bool>(QString)> savingTo(const std::shared_ptr<Store>& store) {
    return [store](QString text) { return saveInto(store, std::move(text)); };
}

// The language is fixed to zh because the expected toasts are compared word for word. Members are
// destroyed in reverse order, so the language and toast scopes end before the window goes.
class EditorTest : public ::testing::Test {
protected:
    void showWindow(QSize size) { screen.reshape(size); }

    // Searches below the top widget, which suits the sheet, where the editor is nested inside
    // another widget. It gives null when the top of the stack holds no editor.
    SingleTextEditorPage* editor() const { return screen.stack()->top()->widget()->findChild<SingleTextEditorPage*>(); }
    // For the page form, where the top widget is itself the editor; findChild would not find it,
    // as it looks only at descendants.
    SingleTextEditorPage* page() const { return qobject_cast<SingleTextEditorPage*>(screen.stack()->top()->widget()); }

    // Replaces the whole text through the controller, without key events or focus, so a text over
    // the limit can be set in one step.
    void type(const QString& text) const {
        editor()->controller()->setText(text);
    }

    StackWindow screen{QSize(1280, 800)};
    std::shared_ptr<Store> store = std::make_shared<Store>();
    ScopedRecordingToast toasts;
    LanguageScope language{QStringLiteral("zh")};
};

// A wrong length gives a toast and never reaches the store; a refusal reaches the store but gives
// no toast. Both leave the sheet open, and only a stored text closes it with a value.
TEST_F(EditorTest, SheetSubmitChecksTheLengthThenSavesAndClosesOnlyWhenStored) {
    struct Case {
        const char* name;
        QString text;
        bool storeAnswers;
        QString toast;
        bool closes;
    };
    const Case cases[] = {
        {"empty is too short", QString(), true, QStringLiteral("输入文字太短，需不小于1"), false},
        {"21 characters are too long", QString(21, QChar('a')), true, QStringLiteral("输入文字太长，需不超过20"), false},
        {"the store refuses", QStringLiteral("家"), false, QString(), false},
        {"saved", QStringLiteral("我们家"), true, QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder and the store are shared by all cases, so what the last one left is cleared
        // before the sheet opens.
        toasts->shown.clear();
        store->saved.clear();
        store->answer = c.storeAnswers;
        auto result = StartedTask<std::optional<OperationValue<QString>>>::start(
            SingleTextEditorUtil::showSingleTextEditorSheet(QStringLiteral("账本名称"), QStringLiteral("old"), savingTo(store)));
        ASSERT_NE(editor(), nullptr);
        EXPECT_EQ(editor()->controller()->text(), QStringLiteral("old"));
        type(c.text);
        QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
        flushEvents();
        EXPECT_EQ(toasts->texts(), c.toast.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.toast});
        // The toast column also tells whether a save is expected: 21 characters have a toast, so 0
        // saves; the refused text has none, so 1 save although the sheet stays open.
        EXPECT_EQ(store->saved.size(), c.toast.isEmpty() ? 1 : 0);
        EXPECT_EQ(result.done(), c.closes);
        if (c.closes) {
            ASSERT_TRUE(result.value().has_value());
            EXPECT_EQ(result.value()->operation, OperationEnum::submit);
            EXPECT_EQ(result.value()->value, c.text);
        } else {
            // Still open with the text kept; then closed by its close button: null.
            EXPECT_EQ(editor()->controller()->text(), c.text);
            // Besides checking the null result, this takes the sheet off the stack, so the next
            // case's editor() finds its own sheet.
            QTest::mouseClick(editor()->closeButton(), Qt::LeftButton);
            flushEvents();
            ASSERT_TRUE(result.done());
            EXPECT_FALSE(result.value().has_value());
        }
    }
}

// A save callback that fails, when called or while it runs, leaves the editor open and ready: the
// failure reaches the guarded zone, and the next tap saves again.
TEST_F(EditorTest, ASaveCallbackThatThrewDoesNotBlockTheNextSubmit) {
    // Declared before the handler that refers to it, so it outlives the handler.
    std::vector<QString> reported;
    ScopedService<GuardedZone::Handler> zone(std::make_shared<GuardedZone::Handler>(GuardedZone::Handler{
        [&](std::exception_ptr error, const QString&) { reported.push_back(GuardedZone::describe(error)); }}));
    struct Case {
        const char* name;
        bool whenCalled;
    };
    for (const Case c : {Case{"throws when called", true}, Case{"throws while it runs", false}}) {
        SCOPED_TRACE(c.name);
        reported.clear();
        store->saved.clear();
        int calls = 0;
        // This lambda has no co_return, so it is a plain function: its throw leaves the call
        // itself before there is a task, while failingSave() returns a task that carries the
        // exception. The flag is copied; the counter is shared by reference, so the second tap
        // sees 1 and goes on to the store.
        auto onSave = [&, whenCalled = c.whenCalled](QString text) -> QCoro::Task<bool> {
            if (++calls == 1) {
                if (whenCalled) {
                    throw std::runtime_error("store unavailable");
                }
                return failingSave();
            }
            return saveInto(store, std::move(text));
        };
        auto result = StartedTask<std::optional<OperationValue<QString>>>::start(
            SingleTextEditorUtil::showSingleTextEditorSheet(QStringLiteral("账本名称"), QString(), onSave));
        type(QStringLiteral("我们家"));
        QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
        flushEvents();
        // Must stop here when nothing was reported, since front() on an empty vector is undefined.
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_NE(reported.front().indexOf(QStringLiteral("store unavailable")), -1) << reported.front().toStdString();
        EXPECT_FALSE(result.done());

        // Nothing is typed again: the saved text below shows that the first failure kept the
        // field's content.
        QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
        flushEvents();
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(store->saved, QStringList{QStringLiteral("我们家")});
        ASSERT_TRUE(result.done());
        ASSERT_TRUE(result.value().has_value());
        EXPECT_EQ(result.value()->value, QStringLiteral("我们家"));
    }
}

// The limit is inclusive: 20 of 20 keeps the normal style, and 21 of 20 turns on the warning and
// the blue style.
TEST_F(EditorTest, CounterFollowsTheTextAndTurnsBlueWhenTooLong) {
    auto result = StartedTask<std::optional<OperationValue<QString>>>::start(
        SingleTextEditorUtil::showSingleTextEditorSheet(QStringLiteral("t"), QString(), savingTo(store)));
    ComplexTextInput* input = editor()->input();
    ASSERT_NE(input->counter(), nullptr);
    struct Case {
        QString text;
        QString counter;
        bool warns;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("0/20"), false},
        {QStringLiteral("1234567"), QStringLiteral("7/20"), false},
        {QString(20, QChar('x')), QStringLiteral("20/20"), false},
        {QString(21, QChar('x')), QStringLiteral("21/20"), true},
    };
    for (const Case& c : cases) {
        type(c.text);
        EXPECT_EQ(input->counter()->text(), c.counter);
        EXPECT_EQ(input->counterWarns(), c.warns);
        EXPECT_EQ(input->counter()->property("textStyle").toString(),
                  c.warns ? QStringLiteral("f_12_blue1") : QStringLiteral("f_12_black80"));
    }
    // Typing the 21st character is allowed: the counter, not the field, says it is too long.
    type(QString(20, QChar('x')));
    // A real key event this time, because type() goes past the field and could not show whether
    // the field refuses input: 20 characters and this one make 21.
    QTest::keyClick(input->singleLine()->lineEdit(), Qt::Key_Y);
    EXPECT_EQ(input->counter()->text(), QStringLiteral("21/20"));
    QTest::mouseClick(editor()->closeButton(), Qt::LeftButton);
    flushEvents();
}

// The sheet form opens with its field focused: what the keyboard types goes in at once, and the
// counter counts it. The page form does not take the focus by itself.
TEST_F(EditorTest, TheSheetTakesTheKeyboardAsItOpens) {
    // Qt reports a focus widget only while one of the application's windows is active.
    QApplication::setActiveWindow(&screen.window());
    flushEvents();
    auto result = StartedTask<std::optional<OperationValue<QString>>>::start(
        SingleTextEditorUtil::showSingleTextEditorSheet(QStringLiteral("t"), QString(), savingTo(store)));
    flushEvents();
    ComplexTextInput* input = editor()->input();
    EXPECT_EQ(QApplication::focusWidget(), input->singleLine()->lineEdit());
    // The check above does not stop the test, so the keys need a target even when nothing has the
    // focus.
    QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &screen.window();
    QTest::keyClicks(focus, QStringLiteral("shop"));
    EXPECT_EQ(input->counter()->text(), QStringLiteral("4/20"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    flushEvents();
    ASSERT_TRUE(result.done());
    EXPECT_EQ(result.value()->value, QStringLiteral("shop"));

    // This local hides the fixture's page(), hence this->page() below.
    auto page = StartedTask<std::optional<bool>>::start(SingleTextEditorUtil::showSingleTextEditorPage(
        {.title = QStringLiteral("简介"), .onSave = savingTo(store), .maxLines = 4, .maxLength = 100}));
    flushEvents();
    // The page form does not take the keys itself; the page stack gives a page's first field the
    // keys as it opens.
    EXPECT_EQ(QApplication::focusWidget(), this->page()->input()->multiLine());
    QTest::mouseClick(this->page()->findChild<AppBarNormal*>()->leadingView(), Qt::LeftButton);
    flushEvents();
}

// Return is sent to the field itself, so this holds whether or not the window is active.
TEST_F(EditorTest, GoActionSubmitsAsTheSaveButtonDoes) {
    auto result = StartedTask<std::optional<OperationValue<QString>>>::start(
        SingleTextEditorUtil::showSingleTextEditorSheet(QStringLiteral("t"), QString(), savingTo(store)));
    QLineEdit* line = editor()->input()->singleLine()->lineEdit();
    QTest::keyClicks(line, QStringLiteral("Bob"));
    QTest::keyClick(line, Qt::Key_Return);
    flushEvents();
    ASSERT_TRUE(result.done());
    EXPECT_EQ(result.value()->value, QStringLiteral("Bob"));

    // The page form's multi-line input submits on Enter too.
    auto page = StartedTask<std::optional<bool>>::start(SingleTextEditorUtil::showSingleTextEditorPage(
        {.title = QStringLiteral("简介"), .onSave = savingTo(store), .maxLines = 4, .maxLength = 100}));
    QPlainTextEdit* multi = this->page()->input()->multiLine();
    ASSERT_NE(multi, nullptr);
    QTest::keyClicks(multi, QStringLiteral("hello"));
    // Return submits instead of adding a line break, so the stored text is exactly "hello".
    QTest::keyClick(multi, Qt::Key_Return);
    flushEvents();
    ASSERT_TRUE(page.done());
    EXPECT_EQ(page.value(), true);
    // The store already holds "Bob" from the sheet, so only the last entry belongs to the page.
    EXPECT_EQ(store->saved.last(), QStringLiteral("hello"));
}

TEST_F(EditorTest, PageFormHasFourLinesNoCounterAndTheLengthLimit) {
    auto page = StartedTask<std::optional<bool>>::start(SingleTextEditorUtil::showSingleTextEditorPage(
        {.title = QStringLiteral("简介"), .onSave = savingTo(store), .maxLines = 4, .maxLength = 100}));
    SingleTextEditorPage* editor = this->page();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isPageForm());
    EXPECT_EQ(editor->input()->counter(), nullptr);
    QPlainTextEdit* multi = editor->input()->multiLine();
    EXPECT_GE(multi->height(), 88);
    // Here the field itself enforces the limit: of 105 keys the last 5 are dropped. The sheet's
    // field lets the extra character in and refuses it at submit.
    QTest::keyClicks(multi, QString(105, QChar('z')));
    EXPECT_EQ(multi->toPlainText().size(), 100);
    // The app bar's back leaves without a value.
    auto* bar = editor->findChild<AppBarNormal*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar->leadingView(), Qt::LeftButton);
    flushEvents();
    ASSERT_TRUE(page.done());
    // Leaving gives no value at all, which differs from a stored true. The 100 typed characters
    // are dropped without a save.
    EXPECT_EQ(page.value(), std::nullopt);
    EXPECT_TRUE(store->saved.isEmpty());
}

TEST_F(EditorTest, SheetInATallWindowClosesByTheAreaAboveItsHeader) {
    // The window gets its tall shape before the sheet opens, so the sheet is laid out for 500 by
    // 900 from the start.
    showWindow(QSize(500, 900));
    auto result = StartedTask<std::optional<OperationValue<QString>>>::start(
        SingleTextEditorUtil::showSingleTextEditorSheet(QStringLiteral("t"), QString(), savingTo(store)));
    ASSERT_NE(editor(), nullptr);
    ASSERT_NE(editor()->emptyArea(), nullptr);
    // A full-height sheet.
    EXPECT_EQ(screen.stack()->top()->widget()->geometry(), QRect(0, 0, 500, 900));
    // The point is relative to the empty area, not to the window.
    QTest::mouseClick(editor()->emptyArea(), Qt::LeftButton, {}, QPoint(100, 100));
    flushEvents();
    ASSERT_TRUE(result.done());
    EXPECT_FALSE(result.value().has_value());
}

// Uses no fixture, so there is no window or page stack; the show call is answered by the scripted
// dialogs alone.
TEST(ScriptedEditor, AControllerFlowRunsItsSaveCallbackWithTheScriptedText) {
    ScriptedDialogs dialogs;
    auto store = std::make_shared<Store>();
    // The answer has to be in place before the show call that uses it.
    dialogs.answerEditor(ScriptedDialogs::Kind::editorSheet, QStringLiteral("新名字"));
    auto renamed = StartedTask<std::optional<OperationValue<QString>>>::start(
        SingleTextEditorUtil::showSingleTextEditorSheet(QStringLiteral("修改昵称"), QStringLiteral("旧名字"), savingTo(store)));
    flushEvents();
    ASSERT_TRUE(renamed.done());
    EXPECT_EQ(renamed.value()->value, QStringLiteral("新名字"));
    EXPECT_EQ(store->saved, QStringList{QStringLiteral("新名字")});
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls().front().title, QStringLiteral("修改昵称"));
    // The recorded call keeps the text the editor was opened with, not the scripted answer.
    EXPECT_EQ(dialogs.calls().front().text, QStringLiteral("旧名字"));

    // Nothing scripted: the user closed it.
    auto closed = StartedTask<std::optional<bool>>::start(
        SingleTextEditorUtil::showSingleTextEditorPage({.title = QStringLiteral("简介"), .onSave = savingTo(store)}));
    flushEvents();
    EXPECT_EQ(closed.value(), std::nullopt);
}

}  // namespace
