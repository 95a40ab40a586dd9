/*
 * Drives dialogs the way a user would and checks the answer that comes back and the space they
 * take. A test starts a dialog coroutine with StartedTask, looks up the widget on the page stack
 * of a StackWindow, clicks it, sends keys or taps beside it, lets the queued events run, and then
 * reads the result. That order matters: the widget exists once the task has started, and the
 * answer is read after the flush. DialogTest shares the window and the Chinese texts, while
 * ThemeModeTest shares a dark theme over temporary preferences. The picker and controller tests
 * open no window, since ScriptedDialogs gives the answers and records the questions.
 */
#include "common/ui/device_preview/device_preview_util.h"
#include "common/ui/dialog/bottom_dialog.h"
#include "common/ui/dialog/comfirm_util.h"
#include "common/ui/dialog/custom_dialog.h"
#include "common/ui/dialog/icon_dialog.h"
#include "common/ui/dialog/message_dialog_util.h"
#include "common/ui/dialog/select_sheet.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/dialog/widget_dialogs.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/router/page_stack.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/theme/app_theme.h"
#include "tests/support/fake_clock.h"
#include "tests/support/language_scope.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/stack_window.h"
#include "tests/support/started_task.h"
#include "tests/support/task_runner.h"

#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives each test a new window on its own page stack. The stack holds one route at rest, so a
// route count of 1 after an answer shows that the dialog has gone, and 2 shows that one is still
// open.
class DialogTest : public ::testing::Test {
protected:
    // Call it before opening a dialog: the tests rely on the window's shape at opening to choose
    // between a sheet at the bottom and a centred dialog.
    void showWindow(QSize size) { screen.reshape(size); }
    template <typename W>
    W* shown() const {
        return screen.shown<W>();
    }
    void tapOutside() const { screen.tapOutside(); }

    // The common chooser of three rows, 0 to 2. Its row builder ignores the index and the selected
    // flag, so the labels look the same whichever row is chosen. The selected index decides which
    // row the sheet opens on and what it answers when closed without a tap.
    static QCoro::Task<std::optional<int>> chooseFruit(std::optional<int> selected) {
        return ShowDialog::showSelectDialog<QString>(
            [](int, const QString& text, bool) { return new QLabel(text); },
            {QStringLiteral("apple"), QStringLiteral("pear"), QStringLiteral("plum")}, selected, QStringLiteral("Fruit"));
    }

    // Wide by default, which gives centred dialogs. Tests that need a sheet at the bottom reshape
    // it to a tall window first.
    StackWindow screen{QSize(1280, 800)};
    // Fixes the language, because several tests compare literal Chinese texts such as the
    // countdown and the default title.
    LanguageScope language{QStringLiteral("zh")};
};

TEST_F(DialogTest, SelectAnswersTheTappedRowElseTheIndexItOpenedWith) {
    enum class Close { cross, row2, outside };
    struct Case {
        const char* name;
        std::optional<int> initial;
        Close close;
        std::optional<int> expected;
    };
    // All but the last case open on row 1 (pear). The cross and the tap outside give 1 back, while
    // a tap on row 2 (plum) answers 2. With nothing selected there is no index to fall back on, so
    // the answer stays empty.
    const Case cases[] = {
        {"close cross", 1, Close::cross, 1},
        {"row tap", 1, Close::row2, 2},
        {"tap outside", 1, Close::outside, 1},
        {"tap outside, nothing selected", std::nullopt, Close::outside, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto chosen = StartedTask<std::optional<int>>::start(chooseFruit(c.initial));
        SelectSheet* sheet = shown<SelectSheet>();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->title(), QStringLiteral("Fruit"));
        EXPECT_EQ(sheet->row(0)->height(), SelectSheet::kRowHeight);
        switch (c.close) {
        case Close::cross:
            QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
            break;
        case Close::row2:
            QTest::mouseClick(sheet->row(2), Qt::LeftButton);
            break;
        case Close::outside:
            tapOutside();
            break;
        }
        flushEvents();
        // Fatal, because the value may be read only from a finished task.
        ASSERT_TRUE(chosen.done());
        EXPECT_EQ(chosen.value(), c.expected);
        EXPECT_EQ(screen.stack()->routes().size(), 1);
    }
}

// By the keys: the sheet opens with the keys on the row chosen before; the arrows move among the rows,
// ringed, and stop at the ends; Enter takes the ringed row.
TEST_F(DialogTest, SelectSheetOpensOnTheChosenRowAndTheArrowsMoveAmongTheRows) {
    // Installed before the sheet opens, so that the ring follows the focus from the first key on.
    FocusRing::install();
    showWindow(QSize(600, 700));
    auto chosen = StartedTask<std::optional<int>>::start(chooseFruit(1));
    SelectSheet* sheet = shown<SelectSheet>();
    ASSERT_NE(sheet, nullptr);
    flushEvents();
    // Worked out anew for each key, because the focus moves from row to row. The sheet stands in
    // while no widget has the focus, as a key cannot be sent to a null widget.
    const auto keysTarget = [&]() -> QWidget* {
        return QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : static_cast<QWidget*>(sheet);
    };
    // Both must agree: the focus decides which row Enter takes, the ring shows it to the user.
    const auto keysOn = [&](int row) {
        return QApplication::focusWidget() == sheet->row(row) && FocusRing::shownOn() == sheet->row(row);
    };
    // Opened with the mouse: the keys wait on the chosen row, with no ring until the keyboard is used.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == sheet->row(1); }, 5000));
    EXPECT_EQ(FocusRing::shownOn(), nullptr);
    // The walk starts on row 1. The second Down on row 2 and the Up on row 0 are the steps that
    // must not move or wrap round, and Home and End jump over the middle row. The last Up leaves
    // the keys on row 1, so Return below answers 1.
    const struct {
        Qt::Key key;
        int row;
    } steps[] = {{Qt::Key_Up, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 2}, {Qt::Key_Home, 0}, {Qt::Key_Up, 0}, {Qt::Key_End, 2}, {Qt::Key_Up, 1}};
    for (const auto& step : steps) {
        QTest::keyClick(keysTarget(), step.key);
        // Waits for focus and ring together instead of reading them at once, so a change that
        // comes through the event loop still counts.
        EXPECT_TRUE(QTest::qWaitFor([&] { return keysOn(step.row); }, 5000)) << "after key " << step.key;
    }
    QTest::keyClick(keysTarget(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.done(); }, 5000));
    EXPECT_EQ(chosen.value(), std::optional<int>(1));
}

TEST_F(DialogTest, SelectSheetIsHeaderAndRowsAndSitsAtTheBottomOfATallWindow) {
    showWindow(QSize(600, 700));
    auto chosen = StartedTask<std::optional<int>>::start(chooseFruit(std::nullopt));
    SelectSheet* sheet = shown<SelectSheet>();
    ASSERT_NE(sheet, nullptr);
    // 3 rows ask for 194 pixels (above a quarter of 700); where a phone's sheet would be dragged up to
    // show the last row, this one is as high as header, rows and bottom margin: 50 + 150 + 20.
    const QWidget* frame = screen.stack()->top()->widget();
    EXPECT_EQ(frame->geometry(), QRect(0, 700 - 220, 600, 220));
    // The row's position counts from below the header, hence the 50 added for it. QRect::bottom()
    // is the last pixel inside, so the 1 turns it into a height: 149 + 1 + 20 + 50 = 220.
    EXPECT_EQ(sheet->row(2)->geometry().bottom() + 1 + 20 + 50, 220);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("selectTitle"))->text(), QStringLiteral("Fruit"));
    tapOutside();
    flushEvents();
    EXPECT_TRUE(chosen.done());
}

TEST_F(DialogTest, IconTextRowsShowIconsWhereGivenAndTheCheckOnTheChosenRow) {
    // Two icons for three texts: row 2 has no icon of its own but keeps the icon column, because
    // the column depends on icons being given for the chooser as a whole.
    auto chosen = StartedTask<std::optional<int>>::start(ShowDialog::showIconTextSelectDialog(
        {.texts = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
         .icons = QList<SelectIcon>{KitGlyph::camera_alt, KitGlyph::wb_sunny},
         .selectedIndex = 1}));
    const QList<IconTextRow*> rows = shown<SelectSheet>()->findChildren<IconTextRow*>();
    // Fatal, since the rows are indexed below.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[2]->hasIconColumn());
    EXPECT_TRUE(rows[1]->hasIcon());
    EXPECT_FALSE(rows[2]->hasIcon());
    EXPECT_TRUE(rows[1]->isSelected());
    EXPECT_EQ(rows[1]->color(), KitStyle::color(PaletteColor::c_blue1));
    EXPECT_EQ(rows[0]->color(), KitStyle::color(PaletteColor::c_black80));
    QTest::mouseClick(shown<SelectSheet>()->closeButton(), Qt::LeftButton);
    flushEvents();
    // Closing by the cross keeps the index the chooser opened with.
    EXPECT_EQ(chosen.value(), 1);

    // With neither icons nor a selected index, no row has an icon column or a check, and a tap
    // outside has no index to answer.
    auto plain = StartedTask<std::optional<int>>::start(
        ShowDialog::showIconTextSelectDialog({.texts = {QStringLiteral("a"), QStringLiteral("b")}}));
    for (IconTextRow* row : shown<SelectSheet>()->findChildren<IconTextRow*>()) {
        EXPECT_FALSE(row->hasIconColumn());
        EXPECT_FALSE(row->isSelected());
    }
    // The default title of a chooser without one.
    EXPECT_EQ(shown<SelectSheet>()->title(), QStringLiteral("选择图片"));
    tapOutside();
    flushEvents();
    EXPECT_EQ(plain.value(), std::nullopt);
}

TEST_F(DialogTest, WarningAndConfirmAnswerByButtonAndTapOutside) {
    enum class Press { left, right, outside };
    struct Case {
        Press press;
        bool warning;
        std::optional<OperationEnum> confirm;
    };
    // One press is expected to mean the same to both dialogs: the right button gives true and
    // submit, while the left button and a tap outside give false and an empty answer. The empty
    // answer is not an operation of its own, so callers compare with submit.
    const Case cases[] = {
        {Press::left, false, std::nullopt},
        {Press::right, true, OperationEnum::submit},
        {Press::outside, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.press));
        // Looks the dialog up at each call, so the same lambda serves the warning and the confirm
        // dialog opened after it. A failed ASSERT in here leaves only the lambda; the check that
        // the task is done then stops the test.
        const auto press = [&] {
            CustomDialog* dialog = shown<CustomDialog>();
            ASSERT_NE(dialog, nullptr);
            switch (c.press) {
            case Press::left:
                QTest::mouseClick(dialog->leftButton(), Qt::LeftButton);
                break;
            case Press::right:
                QTest::mouseClick(dialog->rightButton(), Qt::LeftButton);
                break;
            case Press::outside:
                tapOutside();
                break;
            }
            flushEvents();
        };
        auto warning = StartedTask<bool>::start(ShowDialog::showWarningDialog());
        EXPECT_EQ(shown<CustomDialog>()->mainLabel()->text(), WidgetDialogs::warningText());
        press();
        ASSERT_TRUE(warning.done());
        EXPECT_EQ(warning.value(), c.warning);

        auto confirm = StartedTask<std::optional<OperationEnum>>::start(
            ComfirmUtil::showComfirmDialog(QStringLiteral("解绑成员？"), QStringLiteral("确定")));
        press();
        ASSERT_TRUE(confirm.done());
        EXPECT_EQ(confirm.value(), c.confirm);
        EXPECT_EQ(screen.stack()->routes().size(), 1);
    }
}

TEST_F(DialogTest, SuccessDialogCountsFiveTicksThenCloses) {
    // Made before the dialog, so that the countdown runs on this clock and no real seconds pass.
    FakeClock clock;
    auto closed = StartedTask<void>::start(MessageDialogUtil::showSuccessDialog(QStringLiteral("已成功注销账号")));
    IconDialog* dialog = shown<IconDialog>();
    ASSERT_NE(dialog, nullptr);
    // Side margins of 77.
    EXPECT_EQ(screen.stack()->top()->widget()->geometry().left(), 77);
    // The first label is read before any tick and the other four after one second each, which
    // gives five labels from 5 down to 1. The dialog is still open at 4000 ms; the fifth tick, at
    // 5000 ms, closes it.
    QStringList labels{dialog->closeText()};
    for (int tick = 1; tick <= 4; ++tick) {
        clock.advance(1000);
        labels << dialog->closeText();
    }
    EXPECT_EQ(labels, (QStringList{"5秒后关闭", "4秒后关闭", "3秒后关闭", "2秒后关闭", "1秒后关闭"}));
    EXPECT_FALSE(closed.done());
    clock.advance(1000);
    flushEvents();
    EXPECT_TRUE(closed.done());
    EXPECT_EQ(screen.stack()->routes().size(), 1);
    // The countdown must leave no timer behind once it has closed the dialog.
    EXPECT_EQ(clock.activeTimers(), 0);
}

// The success picture is a picture of the image view: 64 x 64, darkened to 0.8 in the dark theme.
TEST_F(DialogTest, SuccessPictureIsDarkenedInTheDarkTheme) {
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        // Registered for one pass only. The registration is declared after the theme and so ends
        // before it, which keeps the registry from pointing at a destroyed theme.
        AppTheme theme{materialColors().front(), mode};
        ScopedService<AppTheme> registered{&theme};
        auto closed = StartedTask<void>::start(MessageDialogUtil::showSuccessDialog(QStringLiteral("done")));
        auto* picture = shown<IconDialog>()->findChild<UrlImage*>(QStringLiteral("iconDialogPicture"));
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->state(), UrlImage::State::image);
        EXPECT_EQ(picture->size(), QSize(64, 64));
        const QImage loaded = picture->image();
        // The same relative point is read in both pictures: half the width and three quarters of
        // the height, which is (32, 48) in the 64 x 64 widget.
        const QColor source = loaded.pixelColor(loaded.width() / 2, loaded.height() * 3 / 4);
        // The point must be opaque, or the background would mix into the grabbed colour and the
        // factor could not be compared.
        ASSERT_EQ(source.alpha(), 255);
        const QColor seen = picture->grab().toImage().pixelColor(32, 48);
        // A source red of 200 is expected as 160 in the dark theme and 200 in the light one. The
        // tolerance of 3 leaves room for scaling and rounding.
        const double k = mode == ThemeMode::dark ? 0.8 : 1.0;
        EXPECT_NEAR(seen.red(), source.red() * k, 3);
        EXPECT_NEAR(seen.green(), source.green() * k, 3);
        EXPECT_NEAR(seen.blue(), source.blue() * k, 3);
        QTest::mouseClick(shown<IconDialog>()->closeButton(), Qt::LeftButton);
        flushEvents();
        EXPECT_TRUE(closed.done());
    }
}

TEST_F(DialogTest, SuccessDialogClosedEarlyStopsItsTimerAndClosesNothingLater) {
    FakeClock clock;
    auto closed = StartedTask<void>::start(MessageDialogUtil::showSuccessDialog(QStringLiteral("done")));
    // Two of the five seconds have gone, so a timer that outlived the close would still have ticks
    // to come.
    clock.advance(2000);
    QTest::mouseClick(shown<IconDialog>()->closeButton(), Qt::LeftButton);
    flushEvents();
    EXPECT_TRUE(closed.done());
    EXPECT_EQ(clock.activeTimers(), 0);

    // A second dialog now lies where the first one was. A countdown still running would close
    // whatever is on top, and the 10 seconds below are more than enough for it to fire.
    auto other = StartedTask<QVariant>::start(
        showCenterDialog([](const DialogContext&) { return new QLabel(QStringLiteral("other")); }));
    clock.advance(10000);
    flushEvents();
    EXPECT_FALSE(other.done());
    // The base page and the second dialog.
    EXPECT_EQ(screen.stack()->routes().size(), 2);
    tapOutside();
    flushEvents();
}

TEST_F(DialogTest, BottomDialogIsASheetInATallWindowAndACentredDialogInAWideOne) {
    struct Case {
        QSize window;
        bool centred;
        double height;
        QRect frame;
    };
    // The tall window puts a sheet of 900 x 0.5 = 450 at the bottom, so its top is at 450. The
    // wide one centres a height of 400, which leaves (800 - 400) / 2 = 200 above it.
    const Case cases[] = {
        {{600, 900}, false, 450, QRect(0, 450, 600, 450)},
        // 1280 wide: side margins of 1280 / 6; the expanding content takes all of 800 x 0.5.
        {{1280, 800}, true, 400, QRect(213, 200, 1280 - 2 * 213, 400)},
    };
    for (const Case& c : cases) {
        showWindow(c.window);
        // Lives outside the builder, because the closer in the context is needed after the builder
        // has returned.
        DialogContext given;
        auto result = StartedTask<QVariant>::start(showBottomDialog(
            [&given](const DialogContext& context) {
                given = context;
                auto* content = new QLabel(QStringLiteral("content"));
                // Without an expanding policy the label could keep its own small height, and the
                // frame would not show the full height on offer.
                content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
                return content;
            },
            {.initialRateSize = 0.5}));
        EXPECT_EQ(given.centred, c.centred);
        EXPECT_DOUBLE_EQ(given.height, c.height);
        const QRect frame = screen.stack()->top()->widget()->geometry();
        // 1280 / 6 is 213.33, so the left edge may round by one pixel and the width by one at
        // either side.
        EXPECT_NEAR(frame.left(), c.frame.left(), 1);
        EXPECT_NEAR(frame.width(), c.frame.width(), 2);
        EXPECT_EQ(frame.top(), c.frame.top());
        EXPECT_EQ(frame.height(), c.frame.height());
        given.closer.submit<QString>(QStringLiteral("x"));
        flushEvents();
        ASSERT_TRUE(result.done());
        // The QVariant carries the operation together with the value, and asking for the type that
        // was submitted unpacks both.
        const auto value = operationValueOf<QString>(result.value());
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->operation, OperationEnum::submit);
        EXPECT_EQ(value->value, QStringLiteral("x"));
    }
}

// While the developer preview's tool bar lies over the bottom of a small window (the host shown, its
// preview switched off), a bottom sheet keeps that room free below its content, and the select sheet
// adds it to its bottom margin.
TEST_F(DialogTest, SheetsKeepTheBottomPanelOffsetFree) {
    // Registered before the host is made and, being declared first, kept until after the host has
    // gone.
    ScopedService<DevicePreviewUtil::BuildDefine> define(
        std::make_shared<DevicePreviewUtil::BuildDefine>(DevicePreviewUtil::BuildDefine{true}));
    // The host keeps its screenshot folder in the preferences.
    QTemporaryDir preferences;
    runTask(SharedPreferenceUtils::init({.folder = preferences.path(), .develop = false}));
    std::unique_ptr<QWidget> host(DevicePreviewUtil::wrapDevicePreview(new QWidget));
    ASSERT_NE(DevicePreviewUtil::host(), nullptr);
    struct Case {
        int hostWidth;
        int offset;
    };
    // The offset follows the width of the preview host, not that of the dialog's window, which
    // stays 600 x 700 in both passes. Any difference between the passes therefore comes from the
    // offset alone.
    for (const Case c : {Case{600, 52}, Case{1200, 0}}) {
        SCOPED_TRACE(c.hostWidth);
        host->resize(c.hostWidth, 900);
        ASSERT_EQ(DevicePreviewUtil::bottomPanelOffset(), c.offset);
        showWindow(QSize(600, 700));
        DialogContext given;
        // Becomes null if the frame deletes the label, so the check below catches that before the
        // label is used.
        QPointer<QLabel> content;
        auto result = StartedTask<QVariant>::start(showBottomDialog(
            [&](const DialogContext& context) {
                given = context;
                content = new QLabel(QStringLiteral("content"));
                content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
                return content.data();
            },
            {.initialRateSize = 0.5}));
        // A height given as a rate includes the offset: the frame stays at 700 x 0.5 = 350 and the
        // content gets 350 - 52 = 298. The select sheet below asks for pixels instead and grows by
        // the offset, 220 + 52 = 272.
        EXPECT_DOUBLE_EQ(given.height, 350 - c.offset);
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(screen.stack()->top()->widget()->height(), 350);
        EXPECT_EQ(content->geometry(), QRect(0, 0, 600, 350 - c.offset));
        given.closer.close();
        flushEvents();
        ASSERT_TRUE(result.done());

        auto chosen = StartedTask<std::optional<int>>::start(chooseFruit(std::nullopt));
        SelectSheet* sheet = shown<SelectSheet>();
        ASSERT_NE(sheet, nullptr);
        // As high as header, rows and bottom margin: 50 + 150 + 20 and the offset.
        EXPECT_EQ(screen.stack()->top()->widget()->height(), 220 + c.offset);
        // The offset is added below the rows, so the last row still ends 150 below the header.
        EXPECT_EQ(sheet->row(2)->geometry().bottom() + 1 + 20 + c.offset + 50, 220 + c.offset);
        tapOutside();
        flushEvents();
        EXPECT_TRUE(chosen.done());
    }
    // The host goes before the preferences are closed, the reverse of the setup, because it keeps
    // its folder there.
    host.reset();
    SharedPreferenceUtils::close();
}

// The content is built below the page stack (the application's catalogue lies above it) and never
// leaves it: moved into its frame it restyles and reads its texts there, as a sheet or centred.
TEST_F(DialogTest, BottomDialogContentNeverLeavesThePageStack) {
    // Notes each move of the content whose new place is not below the stack.
    class Watch : public QObject {
    public:
        explicit Watch(const QWidget* stack) : _stack(stack) {}
        int outside = 0;
        int moves = 0;

    protected:
        // Qt sends ParentChange after the move, so the ancestor test sees the new place.
        // isAncestorOf also needs both widgets in one window, so a label that became a window of
        // its own counts as outside. Returning false lets the label handle the event as usual.
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::ParentChange) {
                ++moves;
                if (!_stack->isAncestorOf(static_cast<QWidget*>(watched))) {
                    ++outside;
                }
            }
            return false;
        }

    private:
        const QWidget* _stack;
    };
    for (const QSize window : {QSize(600, 900), QSize(1280, 800)}) {
        showWindow(window);
        Watch watch(screen.stack());
        DialogCloser closer;
        QPointer<QLabel> content;
        auto result = StartedTask<QVariant>::start(showBottomDialog(
            [&](const DialogContext& context) {
                closer = context.closer;
                // Built with the parent from the context, so it is below the stack from the start.
                // The filter goes on afterwards, and only later moves are counted.
                content = new QLabel(QStringLiteral("content"), context.parent);
                content->installEventFilter(&watch);
                return content.data();
            },
            {.initialRateSize = 0.5}));
        flushEvents();
        ASSERT_FALSE(content.isNull());
        EXPECT_TRUE(screen.stack()->isAncestorOf(content));
        // Without a single move the check for none outside would pass without having tested
        // anything.
        EXPECT_GT(watch.moves, 0) << "the content is moved into its frame";
        EXPECT_EQ(watch.outside, 0) << window.width() << "x" << window.height();
        content->removeEventFilter(&watch);
        closer.close();
        flushEvents();
        EXPECT_TRUE(result.done());
    }
}

}  // namespace

namespace {

// Preferences in a folder of the test's own, so the theme can store the mode it is switched to.
class ThemeModeTest : public ::testing::Test {
protected:
    // Runs after the members are built, so the theme exists before the preferences open; nothing
    // may switch its mode until then. TearDown closes the preferences while the folder still
    // exists.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        PreferenceOptions options;
        options.folder = folder.path();
        options.develop = false;
        runTask(SharedPreferenceUtils::init(options));
    }
    void TearDown() override { SharedPreferenceUtils::close(); }

    QTemporaryDir folder;
    // Starts dark, so the picker opens on index 2 and a switch to the system mode is a real
    // change.
    AppTheme theme{materialColors().front(), ThemeMode::dark};
    ScopedService<AppTheme> registered{&theme};
    LanguageScope language{QStringLiteral("en")};
};

TEST_F(ThemeModeTest, BrightnessPickerOffersTheThreeModesAndAppliesTheChoice) {
    ScriptedDialogs dialogs;
    int notified = 0;
    theme.addListener([&] { ++notified; });

    // Index 0 is the System row. One answer is scripted for two pickers, so the second one runs as
    // if closed without a choice.
    dialogs.answerIconTextSelect(0);
    runTask(WidgetDialogs().showBrightnessPicker());
    ASSERT_EQ(dialogs.calls().size(), 1u);
    const ScriptedDialogs::Call& chooser = dialogs.calls().front();
    EXPECT_EQ(chooser.title, QStringLiteral("Brightness"));
    EXPECT_EQ(chooser.items, (QStringList{"System", "Light Mode", "Dark Mode"}));
    // Opened in dark mode: the dark row is the chosen one.
    EXPECT_EQ(chooser.selectedIndex, 2);
    EXPECT_EQ(theme.themeMode(), ThemeMode::system);
    EXPECT_EQ(notified, 1);

    // Closed without a choice: the current mode is applied again.
    runTask(WidgetDialogs().showBrightnessPicker());
    EXPECT_EQ(theme.themeMode(), ThemeMode::system);
    // Applying the same mode again still tells the listeners, hence 2 although the mode did not
    // change.
    EXPECT_EQ(notified, 2);
}

// What a controller does with the confirm dialog: goes on only when confirmed.
QCoro::Task<bool> unbindMember(QStringList* members, QString name) {
    // The name is taken by value, so the coroutine keeps its own copy while it waits. The list is
    // only pointed to and must outlive the task.
    QCoro::Task<std::optional<OperationEnum>> asking = ComfirmUtil::showComfirmDialog(
        QStringLiteral("确定要解除") + name + QStringLiteral("的绑定吗？"), QStringLiteral("确定"));
    const std::optional<OperationEnum> answer = co_await std::move(asking);
    // An empty optional never equals submit, so a dialog closed without an answer takes this path
    // too and leaves the list as it was.
    if (answer != OperationEnum::submit) {
        co_return false;
    }
    members->removeAll(name);
    co_return true;
}

TEST(ScriptedDialogsSeam, AControllerAsksWithoutAWindowAndSeesTheScriptedAnswers) {
    ScriptedDialogs dialogs;
    QStringList members{QStringLiteral("Alice"), QStringLiteral("Bob")};
    // Declined first, then confirmed: Bob stays after the first run and is removed by the second,
    // which leaves only Alice. Both questions are recorded.
    dialogs.answerConfirm(false);
    EXPECT_FALSE(runTask(unbindMember(&members, QStringLiteral("Bob"))));
    dialogs.answerConfirm(true);
    EXPECT_TRUE(runTask(unbindMember(&members, QStringLiteral("Bob"))));
    EXPECT_EQ(members, QStringList{QStringLiteral("Alice")});
    const auto asked = dialogs.callsOf(ScriptedDialogs::Kind::confirm);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, QStringLiteral("确定要解除Bob的绑定吗？"));
    EXPECT_EQ(asked[0].title, QStringLiteral("确定"));
}

}  // namespace
