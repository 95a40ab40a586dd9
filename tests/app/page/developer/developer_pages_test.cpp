// The developer pages in a develop build: the toolbox's rows lead where they say and its actions
// run offscreen without showing or logging a speech credential; pictures of each page.

#include "app/page/developer/hello_shimmer.h"
#include "app/page/developer/make_screen_shots.h"
#include "app/page/developer/privacy_screen_page.h"
#include "app/page/developer/test_pages.h"
#include "app/page/widgets/animated_decorations.h"
#include "common/ui/date_range/data_select_result.h"
#include "common/utils/operation/operation_value.h"
#include "common/utils/locale/locale_messages.h"
#include "tests/app/page/developer/developer_pages_fixture.h"
#include "tests/support/log_scope.h"
#include "tests/support/recording_toast.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QFrame>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// Speech settings of the service's form that lead to a closed port on this machine.
class SpeechSettingsScope {
public:
    // Public constants, because the credential test searches the logs, toasts and labels for
    // exactly these strings.
    static constexpr const char* appId = "12345678";
    static constexpr const char* key = "Zq7Kx2Lm9Pw4Rt6Yb8Nc3Vd1";
    SpeechSettingsScope() {
        qputenv("QUILLBOOK_SPEECH_APP_ID", appId);
        qputenv("QUILLBOOK_SPEECH_API_KEY", key);
        qputenv("QUILLBOOK_SPEECH_URL", "ws://127.0.0.1:9");
    }
    // Clears the variables again so that later tests in the same process do not run with these
    // speech settings.
    ~SpeechSettingsScope() {
        qunsetenv("QUILLBOOK_SPEECH_APP_ID");
        qunsetenv("QUILLBOOK_SPEECH_API_KEY");
        qunsetenv("QUILLBOOK_SPEECH_URL");
    }
};

}  // namespace

TEST_F(DeveloperPagesTest, TheToolboxRowsOpenTheirPages) {
    ASSERT_NE(toolbox(), nullptr);
    const struct {
        const char* row;
        const char* route;
    } rows[] = {{"测试滚动", "/setting/test_scroll_page"},
                {"流水明细", "/chatroom/charge/detail"},
                {"类别排序", "/chatroom/settings/category_sort"},
                {"账本排序", "/ledger/ledger_sort"}};
    for (const auto& row : rows) {
        // Each click leaves the toolbox, and coming back builds a new one. The button is therefore
        // looked up inside the loop; a pointer from an earlier round would belong to a deleted
        // page.
        backToToolbox();
        QPushButton* go = toolbox()->button(QString::fromUtf8(row.row), QStringLiteral("跳转页面"));
        ASSERT_NE(go, nullptr) << row.row;
        go->click();
        // waitFor() gives no result and simply stops after two seconds, so the route is compared
        // again below.
        waitFor(2000, [&] { return route() == QString::fromLatin1(row.route); });
        EXPECT_EQ(route(), QString::fromLatin1(row.route)) << row.row;
        // Each opens without arguments.
        EXPECT_FALSE(stack()->currentPage()->arguments().isValid()) << row.row;
    }
    // The splash opens as a preview: it shows itself and starts nothing.
    backToToolbox();
    toolbox()->button(QStringLiteral("Splash:"), QStringLiteral("弹出"))->click();
    waitFor(2000, [&] { return route() == QStringLiteral("/splash"); });
    EXPECT_EQ(route(), QStringLiteral("/splash"));
    backToToolbox();
    toolbox()->button(QStringLiteral("chatRoom"), QStringLiteral("show"))->click();
    waitFor(200);
    EXPECT_EQ(stack()->currentPage()->name(), QStringLiteral("chatRoom"));
    // The chat room has to open as a full page, not as a dialog over the toolbox.
    EXPECT_EQ(stack()->currentPage()->kind(), RouteKind::page);
}

TEST_F(DeveloperPagesTest, EveryActionRunsAndNoSpeechCredentialIsShownOrLogged) {
    SpeechSettingsScope speech;
    ScriptedDialogs dialogs;
    LogScope logs;
    ScopedRecordingToast toasts;
    // "停录" without a running client does nothing.
    toolbox()->button(QStringLiteral("语音识别:"), QStringLiteral("停录"))->click();
    EXPECT_FALSE(toolbox()->keepsSpeechClient());
    // No events are processed between this click and the check after it: the client is held from
    // the moment of the click, before any connection could succeed or fail. The stop button lets
    // go of it just as directly.
    toolbox()->button(QStringLiteral("语音识别:"), QStringLiteral("开录"))->click();
    EXPECT_TRUE(toolbox()->keepsSpeechClient());
    toolbox()->button(QStringLiteral("语音识别:"), QStringLiteral("停录"))->click();
    EXPECT_FALSE(toolbox()->keepsSpeechClient());
    // A recognition without a result says so.
    toolbox()->button(QStringLiteral("语音识别:"), QStringLiteral("文件识别"))->click();
    waitFor(5000, [&] { return !toasts->shown.empty(); });
    // ASSERT rather than EXPECT, because back() on an empty list is undefined.
    ASSERT_FALSE(toasts->shown.empty());
    EXPECT_EQ(toasts->shown.back().text, QStringLiteral("[NA]"));

    // Every other button, one at a time, from the toolbox: whatever it opens is closed again.
    const QStringList skipped = {QStringLiteral("跳转页面"), QStringLiteral("show"), QStringLiteral("弹出")};
    // Holds row and text instead of button pointers, since the loop below returns to a fresh
    // toolbox before each click and the buttons found here are gone by then.
    QList<std::pair<QString, QString>> buttons;
    for (QPushButton* button : toolbox()->findChildren<QPushButton*>()) {
        for (const QString& row : {QStringLiteral("语音识别:"), QStringLiteral("日期选择:"), QStringLiteral("日期范围:"),
                                   QStringLiteral("icon选择:"), QStringLiteral("日期时间:"), QStringLiteral("月份选择:"),
                                   QStringLiteral("周度选择:"), QStringLiteral("图片选择:"), QStringLiteral("长按弹出"), QString(),
                                   QStringLiteral("sse"), QStringLiteral("邀请弹窗"), QStringLiteral("汇率"),
                                   QStringLiteral("timezone")}) {
            // Finds a button's row by asking the toolbox for the same text in each known row and
            // comparing the pointers. The empty row name stands for buttons without a row label. A
            // button in a row not listed above is not collected, so a new row has to be added
            // there to be pressed.
            if (toolbox()->button(row, button->text()) == button && !skipped.contains(button->text())) {
                buttons.append({row, button->text()});
            }
        }
    }
    // Guards the loop below: if the row names stopped matching, the list would be empty and the
    // test would pass without pressing anything.
    EXPECT_GE(buttons.size(), 20);
    for (const auto& [row, text] : buttons) {
        backToToolbox();
        QPushButton* button = toolbox()->button(row, text);
        ASSERT_NE(button, nullptr) << text.toStdString();
        button->click();
        // Gives whatever the button opened time to appear before the next round returns to the
        // toolbox and clears it away.
        waitFor(100);
    }
    // The three picture buttons each asked for one picture.
    int pickers = 0;
    for (const auto& call : dialogs.calls()) {
        pickers += call.kind == ScriptedDialogs::Kind::imagePicker ? 1 : 0;
    }
    EXPECT_EQ(pickers, 3);
    backToToolbox();
    toolbox()->button(QStringLiteral("长按弹出"), QStringLiteral("关闭弹窗"))->click();
    waitFor(100);

    const QString secrets[] = {QString::fromLatin1(SpeechSettingsScope::key), QString::fromLatin1(SpeechSettingsScope::appId)};
    // The recorded toasts reach back to the start of the test, while the labels are those in the
    // window now, after the last click.
    for (const QString& secret : secrets) {
        EXPECT_FALSE(Log::lastLogs().contains(secret));
        for (const auto& shown : toasts->shown) {
            EXPECT_FALSE(shown.text.contains(secret));
        }
        for (QLabel* label : window.findChildren<QLabel*>()) {
            EXPECT_FALSE(label->text().contains(secret));
        }
    }
}

// Every date picker of the toolbox tells its answer, also when it is closed without a choice; the
// range dialogs then keep the date.
TEST_F(DeveloperPagesTest, EachDatePickerToastsItsAnswerAlsoWhenClosedWithoutAChoice) {
    ScriptedDialogs dialogs;
    ScopedRecordingToast toasts;
    const std::optional<QDateTime> before = toolbox()->date();
    for (const char* button : {"历", "公共", "时间"}) {
        SCOPED_TRACE(button);
        // Taken before the click, so that both the wait and the check look at new toasts only:
        // each button has to add exactly one.
        const std::size_t shown = toasts->shown.size();
        QPushButton* open = toolbox()->button(QStringLiteral("日期选择:"), QString::fromUtf8(button));
        ASSERT_NE(open, nullptr);
        open->click();
        waitFor(2000, [&] { return toasts->shown.size() > shown; });
        ASSERT_EQ(toasts->shown.size(), shown + 1);
        // The text is the operation followed by its value. A cancelled dialog has no value, which
        // reads "null", and the toast is still of the success kind.
        EXPECT_EQ(toasts->shown.back().text, QStringLiteral("OperationEnum.cancel: null"));
        EXPECT_EQ(toasts->shown.back().kind, ToastKind::success);
        EXPECT_EQ(toolbox()->date(), before);
    }
}

// Only the calendar's chosen day becomes the date; "公共" and "时间" show their answer and keep it.
TEST_F(DeveloperPagesTest, OnlyTheCalendarsChosenDayBecomesTheDate) {
    ScriptedDialogs dialogs;
    ScopedRecordingToast toasts;
    const QDateTime chosen(QDate(2021, 6, 7), QTime(8, 0));
    const struct {
        const char* button;
        bool setsDate;
    } cases[] = {{"公共", false}, {"时间", false}, {"历", true}};
    // The calendar has to be the last case. Once it has set the date to the chosen day, a case
    // after it would fail the assertion that the date still differs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        const std::optional<QDateTime> before = toolbox()->date();
        // If the date were already the chosen one, keeping it and setting it could not be told
        // apart.
        ASSERT_NE(before, chosen);
        // A submitted calendar answer whose start and end are the same day. All three buttons get
        // this same answer, so a difference in the date comes from the button and not from what
        // was chosen.
        const OperationValue<DataSelectResult> answer{OperationEnum::submit, DataSelectResult([&](auto& b) {
                                                          b.tab() = DateSelectTab::calendar;
                                                          b.start() = chosen;
                                                          b.end() = chosen;
                                                      })};
        // Has to be scripted before the click, since the dialog takes its answer when it opens.
        dialogs.answer(ScriptedDialogs::Kind::bottom, QVariant::fromValue(answer));
        const std::size_t shown = toasts->shown.size();
        toolbox()->button(QStringLiteral("日期选择:"), QString::fromUtf8(c.button))->click();
        waitFor(2000, [&] { return toasts->shown.size() > shown; });
        ASSERT_EQ(toasts->shown.size(), shown + 1);
        EXPECT_EQ(toasts->shown.back().kind, ToastKind::success);
        EXPECT_EQ(toolbox()->date(), c.setsDate ? std::optional<QDateTime>(chosen) : before);
    }
}

// The icon demo is followed by a success toast of its answer (it answers nothing); the currency and
// time-zone dialogs log their answers, also an empty one.
TEST_F(DeveloperPagesTest, TheIconDemoToastsAndTheCurrencyAndTimeZoneDialogsLogTheirAnswers) {
    ScriptedDialogs dialogs;
    ScopedRecordingToast toasts;
    LogScope logs;
    // The button's text comes from the catalogue, so the lookup follows the loaded language.
    toolbox()->button(QStringLiteral("icon选择:"), S::current()->devMethodOne())->click();
    waitFor(2000, [&] { return !toasts->shown.empty(); });
    ASSERT_EQ(toasts->shown.size(), 1u);
    EXPECT_EQ(toasts->shown.back().text, QStringLiteral("null"));
    EXPECT_EQ(toasts->shown.back().kind, ToastKind::success);

    backToToolbox();
    toolbox()->button(QStringLiteral("汇率"), QStringLiteral("Dialog"))->click();
    backToToolbox();
    toolbox()->button(QStringLiteral("timezone"), QStringLiteral("Dialog"))->click();
    const auto logged = [](const QString& line) {
        // Exactly one matching line: an answer that is logged twice fails just like one that is
        // never logged.
        return LogScope::lines().filter(line).size() == 1;
    };
    // The time zone dialog was opened last, so its line is the one to wait for. The two checks
    // below also ask for the "d: " in front of the message.
    waitFor(2000, [&] { return logged(QStringLiteral("LocalTestPage time zone: null")); });
    EXPECT_TRUE(logged(QStringLiteral("d: LocalTestPage currency: null"))) << LogScope::lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(logged(QStringLiteral("d: LocalTestPage time zone: null"))) << LogScope::lines().join(QLatin1Char('\n')).toStdString();
}

TEST(LocalTestPageRules, TheCurrencyDialogKeepsTheCodeWithoutAChoice) {
    // No answer and an empty code both keep the current currency. The last row starts from EUR to
    // show that the current code is what stays, not a fixed CNY.
    const struct {
        const char* current;
        std::optional<QString> submitted;
        const char* next;
    } rows[] = {{"CNY", std::nullopt, "CNY"}, {"CNY", QString(), "CNY"}, {"CNY", QStringLiteral("EUR"), "EUR"},
                {"EUR", std::nullopt, "EUR"}};
    for (const auto& row : rows) {
        EXPECT_EQ(LocalTestPage::nextCurrency(QString::fromLatin1(row.current), row.submitted),
                  QString::fromLatin1(row.next));
    }
}

TEST_F(DeveloperPagesTest, TheScrollTestKeepsRowsInPlaceAndTheBadgeFindsItsRow) {
    RouteMapBase::instance()->offAllNamed(QStringLiteral("/setting/test_scroll_page"));
    waitFor(50);
    // The cast gives null when another page is on top, and the assertion then ends the test before
    // the page is used.
    auto* page = qobject_cast<TestScrollPage*>(stack()->currentPage()->widget());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->items().size(), 5);
    QScrollBar* bar = page->list()->verticalScrollBar();
    // Dividers part the rows: none under the last.
    const auto dividers = [page] {
        QList<bool> shown;
        for (int i = 0; i < page->items().size(); ++i) {
            // isHidden() tells whether the divider itself was hidden, whatever the state of its
            // parents. Each row must have a divider child, as the result is used without a null
            // check.
            shown << !page->row(i)->findChild<QFrame*>(QStringLiteral("scrollTestDivider"))->isHidden();
        }
        return shown;
    };
    EXPECT_EQ(dividers(), (QList<bool>{true, true, true, true, false}));

    // Reaching the end loads ten after a second.
    page->loadMore();
    // Direct calls add their rows at once: 5 + 10 + 10 = 25. The wait after them is for the
    // layout, without which the scroll bar would have no range to move in.
    page->loadMore();
    waitFor(50);
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    // Still 25 right after reaching the end, since the load from scrolling is delayed; the wait
    // below allows three seconds for it.
    EXPECT_EQ(page->items().size(), 25);
    waitFor(3000, [&] { return page->items().size() == 35; });
    EXPECT_EQ(page->items().size(), 35);
    // Row numbers start at 1 and indexes at 0, so index 34 holds the text of row 35.
    EXPECT_EQ(page->items().at(34), TestScrollPage::itemText(35));
    // Together with the next line: one row lacks its divider, and it is the last one. The row that
    // was last before the load must have got its divider back.
    EXPECT_EQ(dividers().count(false), 1);
    EXPECT_FALSE(dividers().last());

    // A row inserted at the top leaves the rows on screen where they were.
    bar->setValue(bar->maximum() / 2);
    waitFor(20);
    // Kept as a pointer because the insertion shifts the indexes: this row is at 13 afterwards,
    // and only the widget itself can show whether it stayed at the same height on the page.
    QWidget* visible = page->row(12);
    const int before = visible->mapTo(page, QPoint()).y();
    page->submitButton()->click();
    waitFor(50);
    // The submitted row takes the next number after the 35 already there.
    EXPECT_EQ(page->items().first(), TestScrollPage::itemText(36));
    EXPECT_EQ(visible->mapTo(page, QPoint()).y(), before);

    // Without the 77th row the badge inserts at the top and scrolls nowhere.
    const int scrolled = bar->value();
    // There are 36 rows by now, so the badge has no 77th row to find.
    const int count = int(page->items().size());
    page->tapBadge();
    waitFor(50);
    EXPECT_EQ(page->items().first(), QStringLiteral("新消息"));
    EXPECT_EQ(page->items().size(), count + 1);
    EXPECT_FALSE(page->badge()->isVisible());
    EXPECT_GE(bar->value(), scrolled);  // moved only to keep the rows in place
}

TEST_F(DeveloperPagesTest, AfterEightLoadsTheBadgeInsertsAfterTheRowAndShowsIt) {
    RouteMapBase::instance()->offAllNamed(QStringLiteral("/setting/test_scroll_page"));
    waitFor(50);
    auto* page = qobject_cast<TestScrollPage*>(stack()->currentPage()->widget());
    ASSERT_NE(page, nullptr);
    // 5 + 8 * 10 = 85 rows. Seven loads would end at 75, just short of row 77.
    for (int i = 0; i < 8; ++i) {
        page->loadMore();
    }
    waitFor(50);
    const int found = int(page->items().indexOf(QStringLiteral("列表项测试数据77")));
    ASSERT_GE(found, 0);
    EXPECT_TRUE(page->badge()->isVisible());
    QScrollBar* bar = page->list()->verticalScrollBar();
    const int from = bar->value();
    page->badge()->findChild<QPushButton*>()->click();
    EXPECT_EQ(page->items().at(found + 1), QStringLiteral("新消息"));
    EXPECT_FALSE(page->badge()->isVisible());
    // The list moves to the row over a short while, not in one jump.
    const int target = std::min(page->row(found)->y(), bar->maximum());
    // With the target equal to the start, the next check would hold even if the list had jumped
    // there.
    ASSERT_NE(target, from);
    // Read before any events are processed, so an animated move has not begun yet, while a direct
    // jump would already show.
    EXPECT_EQ(bar->value(), from);
    waitFor(3000, [&] { return bar->value() == target; });
    // The found row is on screen.
    const QRect shown = page->list()->viewport()->rect();
    const QPoint at = page->row(found)->mapTo(page->list()->viewport(), QPoint());
    EXPECT_TRUE(shown.contains(at)) << at.y();
    EXPECT_GT(bar->value(), 0);
}

// In a 1280 x 720 window the five first rows do not fill the list, so nothing scrolls: pulling up at
// the end (an upward drag, or a wheel turn down) loads ten more; scrolled to the end after that, the
// eighth load brings the 77th row, after which the badge puts "新消息" after it.
TEST_F(DeveloperPagesTest, PullingUpAtTheEndOfTheScrollTestLoadsInAWideWindow) {
    window.resize(1280, 720);
    // The window has no layout for the application widget, so it is resized by hand, as in
    // SetUp().
    root->resize(window.size());
    const auto open = [&] {
        RouteMapBase::instance()->offAllNamed(QStringLiteral("/setting/test_scroll_page"));
        waitFor(10000, [&] { return qobject_cast<TestScrollPage*>(stack()->currentPage()->widget()) != nullptr; });
        waitFor(50);
        return qobject_cast<TestScrollPage*>(stack()->currentPage()->widget());
    };
    // The pointer's events as the list's rows get them.
    const auto sendOnRows = [](TestScrollPage* page, QEvent::Type type, QPoint at, QPoint delta = {}) {
        // Qt delivers a scroll area's mouse and wheel events to its viewport, so they are sent
        // there and not to the list.
        QWidget* rows = page->list()->viewport();
        if (type == QEvent::Wheel) {
            QWheelEvent wheel(QPointF(at), QPointF(rows->mapToGlobal(at)), QPoint(), delta, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(rows, &wheel);
            return;
        }
        // Follows Qt's convention: a move has no button of its own but lists the left one as held,
        // and a release names the left button with none held any more.
        QMouseEvent mouse(type, QPointF(at), QPointF(rows->mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(rows, &mouse);
    };
    const auto loaded = [](TestScrollPage* page, qsizetype count) {
        waitFor(10000, [&] { return page->items().size() >= count; });
        // The wait ends at count or more, but only the exact number passes: a gesture that had
        // loaded twice by then would give 25 instead of 15 and fail.
        return page->items().size() == count;
    };
    const QPoint at(200, 20);

    TestScrollPage* page = open();
    ASSERT_NE(page, nullptr);
    // Without a range the bar cannot move, so the loads below can only come from the gestures.
    ASSERT_EQ(page->list()->verticalScrollBar()->maximum(), 0) << "five rows fill no 1280 x 720 window";
    sendOnRows(page, QEvent::MouseButtonPress, at);
    // The pointer goes from y = 20 to -10, -40 and -70, past the top of the list as in a real drag
    // that is still held. The whole drag has to count as one load.
    for (int step = 1; step <= 3; ++step) {
        sendOnRows(page, QEvent::MouseMove, at - QPoint(0, 30 * step));
    }
    sendOnRows(page, QEvent::MouseButtonRelease, at - QPoint(0, 90));
    EXPECT_TRUE(loaded(page, 15)) << "an upward drag loads";

    page = open();
    ASSERT_NE(page, nullptr);
    // Back to five rows: proof that this is a new page and not the former one with its fifteen.
    ASSERT_EQ(page->items().size(), 5);
    // A negative angle is a turn down, and 120 is one notch of a common wheel.
    sendOnRows(page, QEvent::Wheel, at, QPoint(0, -120));
    ASSERT_TRUE(loaded(page, 15)) << "a wheel turn down loads";
    QScrollBar* bar = page->list()->verticalScrollBar();
    // Seven more loads, from 25 up to 85, make eight with the one from the wheel.
    for (qsizetype count = 25; count <= 85; count += TestScrollPage::kLoadCount) {
        // Setting a bar without range to its maximum changes nothing and would start no load.
        ASSERT_GT(bar->maximum(), 0);
        bar->setValue(bar->maximum());
        ASSERT_TRUE(loaded(page, count)) << count;
    }
    const int found = int(page->items().indexOf(QStringLiteral("列表项测试数据77")));
    ASSERT_GE(found, 0);
    page->tapBadge();
    EXPECT_EQ(page->items().at(found + 1), QStringLiteral("新消息"));
    EXPECT_FALSE(page->badge()->isVisible());
}

TEST_F(DeveloperPagesTest, Looks) {
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("local_test_page"), [&](Look& look) {
        // The root gets the catalogue of the look's language before it is rebuilt, so the new
        // widgets find their texts in it.
        S::provide(root, S::load(QLocale(LocaleMessages::currentCode())));
        root->rebuild();
        backToToolbox();
        waitFor(300);
        look.grab(&window);
        look.showsTexts({QStringLiteral("Local Test Page"), S::current()->devSpeechRow(), S::current()->devDateRow()});
        look.nothingClipped();
    });
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("local_test_page_end"), [&](Look& look) {
        root->rebuild();
        backToToolbox();
        waitFor(200);
        // findChild() searches only below the body and never returns the body itself, so a body
        // that is the scroll area needs the second branch.
        if (auto* scroll = toolbox()->body()->findChild<QScrollArea*>()) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        } else if (auto* area = qobject_cast<QScrollArea*>(toolbox()->body())) {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        }
        waitFor(100);
        look.grab(&window);
        look.showsTexts({S::current()->devWeatherRow(), QStringLiteral("PrivacyScreen")});
        look.nothingClipped();
    });
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("privacy_screen_page"), [&](Look& look) {
        root->rebuild();
        backToToolbox();
        toolbox()->button(QStringLiteral("PrivacyScreen"), QStringLiteral("goto"))->click();
        waitFor(200);
        look.grab(&window);
        // Plain literals and not catalogue texts: the page has to show them unchanged in whichever
        // language the look uses.
        look.showsTexts(
            {QStringLiteral("Plugin example app"), QStringLiteral("Lock"), QStringLiteral("Resume Auto Lock")});
        look.nothingClipped();
    });
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("make_screen_shots"), [&](Look& look) {
        root->rebuild();
        backToToolbox();
        toolbox()->button(QString(), QStringLiteral("make Screen shots"))->click();
        waitFor(300);
        look.grab(&window);
        look.shows<MakeScreenShots>();
        look.nothingClipped();
    });
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("push_test_page"), [&](Look& look) {
        root->rebuild();
        backToToolbox();
        toolbox()->button(QStringLiteral("友盟推送"), QStringLiteral("弹出"))->click();
        waitFor(200);
        look.grab(&window);
        look.showsTexts({QStringLiteral("PushSample"), QStringLiteral("PermissionCheck")});
        look.nothingClipped();
    });
    for (const char* name : {"test_scroll_page", "frag_test_page", "pellam_test_page"}) {
        LookGrabs::everyLook(QStringLiteral("developer"), QString::fromLatin1(name), [&](Look& look) {
            root->rebuild();
            // The name serves twice, as the end of the route and as the name of the pictures, so a
            // new entry in the list has to match its route.
            RouteMapBase::instance()->offAllNamed(QStringLiteral("/setting/") + QString::fromLatin1(name));
            waitFor(200);
            look.grab(&window);
            if (QString::fromLatin1(name) == QLatin1String("test_scroll_page")) {
                look.showsTexts({S::current()->devScrollTest(), TestScrollPage::itemText(1)});
                // The bottom bar speaks the language of the page.
                look.showsText(look.chinese() ? QStringLiteral("提交") : QStringLiteral("Submit"));
            } else if (QString::fromLatin1(name) == QLatin1String("pellam_test_page")) {
                look.showsTexts({QStringLiteral("TestPage"), QStringLiteral("Test Button A")});
            } else {
                look.showsText(QStringLiteral("FragTestPage"));
            }
            look.nothingClipped();
        });
    }
}

TEST(HelloShimmerTest, FadesAndSlidesInEachTurnAndRunsOnlyWhileShown) {
    QWidget holder;
    // Created before the holder is shown, so it appears and disappears with the holder; the loop
    // has to follow that and not the construction.
    auto* hello = new HelloShimmer(QStringLiteral("Hello World"), &holder);
    EXPECT_EQ(hello->loop()->periodMs(), 1200);
    EXPECT_FALSE(hello->loop()->isRunning());
    holder.show();
    EXPECT_TRUE(hello->loop()->isRunning());
    // A turn starts invisible and below its place and ends in place, fully shown.
    EXPECT_DOUBLE_EQ(hello->opacityAt(0), 0);
    // A positive offset lies below the resting place, as y grows downwards.
    EXPECT_GT(hello->offsetAt(0), 0);
    // Just before the end of the turn, 1198.8 of 1200 ms. The tolerances leave room for the small
    // rest that is still to go there.
    EXPECT_NEAR(hello->opacityAt(0.999), 1, 1e-3);
    EXPECT_NEAR(hello->offsetAt(0.999), 0, 0.1);
    holder.hide();
    // A hidden greeting must not keep its loop going, which would cause work that nobody sees.
    EXPECT_FALSE(hello->loop()->isRunning());
}
