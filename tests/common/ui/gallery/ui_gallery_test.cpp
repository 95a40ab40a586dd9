// Pictures of every widget of the kit, in Chinese and English, light and dark, under
// build/test-output/ui_gallery for a person to look at.
#include "common/ui/dialog/brightness_picker_util.h"
#include "common/ui/dialog/comfirm_util.h"
#include "common/ui/dialog/message_dialog_util.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/form/text_controller.h"
#include "common/ui/form/user_form_password_text.h"
#include "common/ui/form/user_form_phone_code_text.h"
#include "common/ui/form/user_form_phone_number_text.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/form/user_phone.h"
#include "common/ui/form/user_phone_code_text.h"
#include "common/ui/form/user_text.h"
#include "common/ui/form/user_text_with_suffix_icon.h"
#include "common/ui/overlay_dialog/overlay_dialog.h"
#include "common/ui/overlays/main_window_overlays.h"
#include "common/ui/picker_file/file_dialog_util.h"
#include "common/ui/style/kit_pictures.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/tablet/padding_widget.h"
#include "common/ui/text_editor/text_editor_presenter.h"
#include "common/ui/toast/toast_overlay.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/async_widget.h"
#include "common/ui/views/button_radio.h"
#include "common/ui/views/checked_circle_label.h"
#include "common/ui/views/common_widget.h"
#include "common/ui/views/empty_view.h"
#include "common/ui/views/icon_button_checked_circle.h"
#include "common/ui/views/image_close.h"
#include "common/ui/router/page_stack.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/theme/app_theme.h"
#include "tests/support/fake_clock.h"
#include "tests/support/language_scope.h"
#include "common/utils/locale/kit_texts.h"
#include "tests/support/look_grabs.h"
#include "tests/support/os_scope.h"
#include "tests/support/stack_window.h"
#include "tests/support/started_task.h"
#include "tests/support/task_runner.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The label starts without a parent. The layout it joins in Board::add() makes it a child of the
// board, which then deletes it.
QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    WidgetStyle::setTextStyle(label, TextStyleName::f_10_black40);
    return label;
}

// A column of labelled samples on the page background.
class Board : public QWidget {
public:
    // The width is fixed and the height left open, so that grabBoard() can fit the height to the
    // samples. A board of 420 px less its two side margins of 16 px leaves 388 px for a sample. A
    // QWidget subclass draws a style-sheet background only with WA_StyledBackground set.
    explicit Board(int width, PaletteColor background = PaletteColor::c_background) {
        setAttribute(Qt::WA_StyledBackground);
        WidgetStyle::setBackground(this, background);
        setFixedWidth(width);
        _column = new QVBoxLayout(this);
        _column->setContentsMargins(16, 12, 16, 16);
        _column->setSpacing(6);
    }
    // Takes over `sample`, as the layout makes the board its parent. Samples stack downwards in
    // the order of the calls, each under its own caption.
    void add(const QString& title, QWidget* sample) {
        _column->addWidget(caption(title));
        _column->addWidget(sample);
    }
    // Lays the samples side by side in a holder widget and passes that to add() as a single
    // sample. The stretch after the last one takes up the spare width; without it the layout could
    // spread that width over the samples, and the picture would not show them packed to the left
    // at their own size.
    void row(const QString& title, std::initializer_list<QWidget*> samples) {
        auto* line = new QWidget;
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        for (QWidget* sample : samples) {
            layout->addWidget(sample);
        }
        layout->addStretch(1);
        add(title, line);
    }

private:
    QVBoxLayout* _column;
};

// The light and dark, Chinese and English runs of one picture.
class GalleryTest : public ::testing::Test {
protected:
    // Googletest calls this once before the first test of the fixture, not before each one, so
    // what LookGrabs sets up is shared by the tests below.
    static void SetUpTestSuite() { LookGrabs::setUp(); }
    static void TearDownTestSuite() { LookGrabs::tearDown(); }
    // AppTheme is reached through one shared instance, so a dark look could carry over into the
    // next test. This also runs after a failed assertion, which is why the way back to light is
    // here and not at the end of each test.
    void TearDown() override { AppTheme::instance()->changeThemeMode(ThemeMode::light); }

    // Runs `shoot` for every language and brightness; it grabs its picture and checks it.
    static void everyLook(const QString& name, const std::function<void(Look&)>& shoot) {
        // `shoot` has to build its widgets and texts afresh on each call. A string that zhEn() has
        // already returned does not change when the next look switches the language.
        LookGrabs::everyLook(QStringLiteral("ui_gallery"), name, shoot);
    }
};

// The board grabbed into `look`, which finds `texts` on it, whole, and nothing cut off.
void grabBoard(Look& look, QWidget* board, FakeClock& clock, const QStringList& texts) {
    // Takes ownership of `board`, so the caller must not touch it afterwards. The size is settled
    // before the board is shown; with the width fixed, only the height follows the number of
    // samples.
    board->adjustSize();
    board->show();
    // Past every entrance movement (badges slide in).
    clock.advance(400);
    // Layout requests and repaints reach widgets as posted events. What the clock step has queued
    // must be delivered before the grab, or the picture could lag behind.
    flushEvents();
    look.grab(board);
    look.showsTexts(texts);
    look.nothingClipped();
    // The board has no parent that would free it. Deleting it here takes its samples along while
    // the caller's clock, a local of the look, is still alive.
    delete board;
}

// Sets the states of the small views side by side: a radio chip in two variants, a button on and
// off, a label checked and unchecked, an async text pending, ready and failed. The callbacks are
// empty because the test clicks nothing.
TEST_F(GalleryTest, SmallViews) {
    everyLook(QStringLiteral("views"), [](Look& look) {
        FakeClock clock;
        // Static, so that one pair serves every look and outlives the widgets that receive it.
        // Nothing here writes to the values; a sample that flipped one would change the pictures
        // of the looks that follow.
        static Rx<bool> on(true);
        static Rx<bool> off(false);
        auto* board = new Board(420);
        board->add(QStringLiteral("AppBarNormal"),
                   new AppBarNormal(zhEn(QStringLiteral("账本设置"), QStringLiteral("Ledger settings")),
                                    {.actions = {new QLabel(QStringLiteral("   "))}}));
        board->add(QStringLiteral("AppBarNormal showLeading: false"),
                   new AppBarNormal(zhEn(QStringLiteral("我的"), QStringLiteral("Profile")), {.showLeading = false}));
        board->add(QStringLiteral("EmptyView.empty"), EmptyView::empty());
        board->add(QStringLiteral("EmptyView.network"), EmptyView::network([] {}));
        board->row(QStringLiteral("emptySmall · emptyText · loading"),
                   {EmptyView::emptySmall(), EmptyView::emptyText(), EmptyView::loading()});
        board->add(QStringLiteral("EmptyView.loadingLine"), EmptyView::loadingLine());
        // Laid out by hand because Board::row() puts the same gap between all its samples. Here an
        // extra 12 px sets the two radio chips apart from the two padded buttons.
        auto* chips = new QWidget;
        auto* chipRow = new QHBoxLayout(chips);
        chipRow->setContentsMargins(0, 0, 0, 0);
        chipRow->addWidget(new ButtonRadio(on, zhEn(QStringLiteral("同意"), QStringLiteral("Agree")), [] {}));
        chipRow->addWidget(new ButtonRadio(on, zhEn(QStringLiteral("拒绝"), QStringLiteral("Refuse")), [] {}, true));
        chipRow->addSpacing(12);
        // The two padded buttons differ in their text and in the flag they get, `on` here and
        // `off` below, so one picture holds both states.
        chipRow->addWidget(new ButtonWithPadding(KitStyle::color(PaletteColor::c_yellow), on,
                                                 zhEn(QStringLiteral("选择图片"), QStringLiteral("Choose an image")), [] {},
                                                 TextStyleName::f_14_black80));
        chipRow->addWidget(new ButtonWithPadding(KitStyle::color(PaletteColor::c_yellow), off,
                                                 zhEn(QStringLiteral("清空"), QStringLiteral("clear")), [] {},
                                                 TextStyleName::f_14_black80));
        chipRow->addStretch(1);
        board->add(QStringLiteral("ButtonRadio · ButtonWithPadding"), chips);
        board->row(QStringLiteral("CheckedCircleLabel · IconButtonCheckedCircle · ImageClose"),
                   {new CheckedCircleLabel(KitStyle::color(PaletteColor::c_blue1), true, [] {},
                                           TextStyleName::f_14_black80, zhEn(QStringLiteral("全部成员"), QStringLiteral("All members"))),
                    new CheckedCircleLabel(KitStyle::color(PaletteColor::c_blue1), false, [] {},
                                           TextStyleName::f_14_black80, zhEn(QStringLiteral("仅自己"), QStringLiteral("Only me"))),
                    new IconButtonCheckedCircle(KitStyle::color(PaletteColor::c_blue1), on, [] {},
                                                KitStyle::color(PaletteColor::c_grayCC)),
                    new IconButtonCheckedCircle(KitStyle::color(PaletteColor::c_blue1), off, [] {},
                                                KitStyle::color(PaletteColor::c_grayCC)),
                    new ImageClose});
        // The badge wrappers take a finished widget, so both labels are styled first. `message`
        // gets the count "12" and `mine` a dot without a number.
        auto* message = new QLabel(zhEn(QStringLiteral("消息"), QStringLiteral("Messages")));
        WidgetStyle::setTextStyle(message, TextStyleName::f_15_black80);
        auto* mine = new QLabel(zhEn(QStringLiteral("我的"), QStringLiteral("Mine")));
        WidgetStyle::setTextStyle(mine, TextStyleName::f_15_black80);
        board->row(QStringLiteral("wrapBadge · wrapWidgetRedDot"),
                   {wrapBadge(message, true, QStringLiteral("12")), wrapWidgetRedDot(mine, true)});
        // Nothing completes this result, so the first async text below stays pending for as long
        // as the board lives. It is static for two reasons: the suspended coroutine still refers
        // to it after this lambda has returned, and the coroutine lambda can use it without a
        // capture. A capture would live in the lambda object, which is gone at the end of the
        // statement.
        static RouteResult never;
        auto* asyncRow = new QWidget;
        auto* asyncLayout = new QHBoxLayout(asyncRow);
        asyncLayout->setContentsMargins(0, 0, 0, 0);
        asyncLayout->addWidget(new AsyncText([]() -> QCoro::Task<QVariant> { co_return co_await never; }(),
                                             TextStyleName::f_14_black80));
        asyncLayout->addWidget(new AsyncText([]() -> QCoro::Task<QVariant> { co_return QStringLiteral("¥ 1,280.50"); }(),
                                             TextStyleName::f_b_15_black80));
        // The co_return after the throw is never reached, yet it is what makes this lambda a
        // coroutine. The exception is therefore kept in the task and met by whoever awaits it.
        // Without that line the lambda would be a plain function, and the throw would leave it
        // here, before the AsyncText is even constructed.
        asyncLayout->addWidget(new AsyncText([]() -> QCoro::Task<QVariant> {
            throw std::runtime_error("x");
            co_return QVariant();
        }(), TextStyleName::f_14_black80));
        asyncLayout->addStretch(1);
        board->add(QStringLiteral("AsyncText: pending · value · failed"), asyncRow);
        // The list is put together inside the look, so its texts are in the same language as the
        // board. The failed task is looked for by the kit's loadFailed text, not by the "x" of its
        // exception.
        grabBoard(look, board, clock,
                  {zhEn(QStringLiteral("全部成员"), QStringLiteral("All members")),
                   zhEn(QStringLiteral("消息"), QStringLiteral("Messages")), QStringLiteral("¥ 1,280.50"),
                   KitText::reload.text(), KitText::loading.text(), KitText::loadFailed.text()});
    });
}

// Shows the form fields filled, empty and after a failed check on one board. The values come from
// the controllers, not from typed keys, so the result does not depend on focus or an input method.
TEST_F(GalleryTest, FormFields) {
    everyLook(QStringLiteral("form"), [](Look& look) {
        FakeClock clock;
        // The controllers and flags are static, so they outlive the fields that hold their
        // addresses and keep their text from one look to the next. Three fields share `empty`, and
        // `phone` serves its own field as well as both code fields. Text written to one of them
        // during a look would show in the others and in later pictures.
        static TextController name(QStringLiteral("Alice 王"));
        static TextController empty;
        static TextController phone(QStringLiteral("13800000001"));
        static TextController code(QStringLiteral("12"));
        static TextController currency(QStringLiteral("CNY 人民币"));
        static TextController password(QStringLiteral("secret"));
        static TextController shortPassword;
        static Rx<bool> open(false);
        static Rx<bool> hidden(false);
        static Rx<bool> shown(true);
        static Rx<bool> active(true);
        static Rx<bool> inactive(false);
        // Forms sit on white pages.
        auto* board = new Board(420, PaletteColor::c_bg_white);
        board->add(QStringLiteral("UserText"), new UserText(&name, zhEn(QStringLiteral("请输入昵称"), QStringLiteral("Nickname"))));
        board->add(QStringLiteral("UserText (hint)"), new UserText(&empty, zhEn(QStringLiteral("请输入账本名称"), QStringLiteral("Ledger name"))));
        board->add(QStringLiteral("UserPhone"), new UserPhone(&phone, zhEn(QStringLiteral("请输入手机号码"), QStringLiteral("Input phone number"))));
        board->add(QStringLiteral("UserPhoneCodeText"),
                   new UserPhoneCodeText(&code, zhEn(QStringLiteral("验证码"), QStringLiteral("Code")), &phone, VerifyCodeUsage::login));
        board->add(QStringLiteral("UserTextWithSuffixIcon"),
                   new UserTextWithSuffixIcon(&currency, zhEn(QStringLiteral("币种"), QStringLiteral("Currency")), open, [] {}));
        board->add(QStringLiteral("UserFormPhoneNumberText"), new UserFormPhoneNumberText(&empty));
        board->add(QStringLiteral("UserFormPhoneCodeText"),
                   new UserFormPhoneCodeText(TextStyleName::f_15_blue1, &empty, &phone, VerifyCodeUsage::login));
        board->add(QStringLiteral("UserFormPasswordText (shown)"), new UserFormPasswordText(&password, shown));
        // `shortPassword` has no text, so the check fails on an empty password. It is run by hand
        // because no one submits the form here, and before the grab so that the message is already
        // part of the layout when the board gets its height.
        auto* failing = new UserFormPasswordText(&shortPassword, hidden);
        failing->checkValidator();
        board->add(QStringLiteral("UserFormPasswordText (failed check)"), failing);
        board->add(QStringLiteral("UserFormSubmitButton active"),
                   new UserFormSubmitButton(active, zhEn(QStringLiteral("登录"), QStringLiteral("Login")), [] {}));
        board->add(QStringLiteral("UserFormSubmitButton inactive"),
                   new UserFormSubmitButton(inactive, zhEn(QStringLiteral("登录"), QStringLiteral("Login")), [] {}));
        // The ledger name is the hint of a field without text, so finding it proves that hints are
        // drawn. The password length message is there only if the failed check above has left its
        // mark.
        grabBoard(
            look, board, clock,
            {QStringLiteral("Alice 王"), QStringLiteral("13800000001"), QStringLiteral("CNY 人民币"),
             zhEn(QStringLiteral("请输入账本名称"), QStringLiteral("Ledger name")), KitText::passwordLength.text()});
    });
}

// The page the dialogs open over: an app bar and an empty view in the centred column.
QWidget* homePage() {
    // The body is returned without a parent and belongs to whoever asked for the page. The stretch
    // of 1 gives the empty view all the height that the app bar leaves over.
    auto* body = new QWidget;
    body->setAttribute(Qt::WA_StyledBackground);
    WidgetStyle::setBackground(body, PaletteColor::c_background);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AppBarNormal(zhEn(QStringLiteral("我们家"), QStringLiteral("Our home"))));
    column->addWidget(EmptyView::empty(), 1);
    return wrapTabletPadding(body);
}

// A window with the page stack over the home page.
class Screen : public StackWindow {
public:
    // Hands homePage on as a function, not as a ready widget, so the page is built for this window
    // and in the language of the current look.
    explicit Screen(QSize size) : StackWindow(size, homePage) {}

    // The window grabbed into `look`, which finds `texts` on it, whole, and nothing cut off.
    void shot(Look& look, const QStringList& texts) {
        // Grabs the whole window and not just the dialog, so the picture also shows where the
        // dialog sits and the page behind it.
        flushEvents();
        look.grab(&window());
        look.showsTexts(texts);
        look.nothingClipped();
    }
    // Pops one route at most, and never the home page. With a dialog open there are two routes and
    // the dialog goes; if it never opened there is one, and only the pending events are handled.
    void closeTop() {
        if (stack()->routes().size() > 1) {
            stack()->pop();
        }
        flushEvents();
    }
};

// One size wider than high and one higher than wide. The brightness picker is taken in both, the
// other dialogs in one of them.
const QSize kWide(1024, 680);
const QSize kTall(420, 760);

// Runs a table of dialogs through the same steps: build the window, open, grab, close. To add a
// dialog, add a row with a name of its own, as the name is what tells the pictures apart.
TEST_F(GalleryTest, ChoosersAndMessageDialogs) {
    // `open` and `texts` are functions because the table is filled once, before the first look.
    // Plain strings would be fixed in the language of that moment and be wrong for the looks in
    // the other one.
    struct Shot {
        QString name;
        QSize size;
        std::function<void()> open;
        // What the dialog shows, in the language of the look.
        std::function<QStringList()> texts;
    };
    const std::vector<Shot> shots = {
        {QStringLiteral("select_sheet_tall"), kTall,
         [] {
             // The task is started and not waited for, so `open` returns with the dialog still up
             // and the picture can be taken. Waiting for the choice here would hold the test,
             // since nobody makes one. The other rows follow the same pattern.
             startGuarded(ShowDialog::showSelectDialog<QString>(
                 std::function<QWidget*(int, const QString&, bool)>([](int, const QString& text, bool selected) -> QWidget* {
                     // Builds the label for one choice. The selected one is blue and the rest are
                     // black, which makes the selection visible in the picture.
                     auto* label = new QLabel(text);
                     WidgetStyle::setTextStyle(label, selected ? TextStyleName::f_15_blue1 : TextStyleName::f_15_black80);
                     return label;
                 }),
                 QList<QString>{QStringLiteral("人民币 CNY"), QStringLiteral("美元 USD"), QStringLiteral("欧元 EUR"),
                                QStringLiteral("日元 JPY")},
                 1, zhEn(QStringLiteral("选择币种"), QStringLiteral("Choose a currency"))));
         },
         [] {
             return QStringList{zhEn(QStringLiteral("选择币种"), QStringLiteral("Choose a currency")),
                                QStringLiteral("美元 USD")};
         }},
        {QStringLiteral("brightness_picker_wide"), kWide,
         [] { startGuarded(BrightnessPickerUtil::showBrightnessPicker()); },
         [] {
             return QStringList{KitText::brightness.text(), KitText::close.text()};
         }},
        {QStringLiteral("brightness_picker_tall"), kTall,
         [] { startGuarded(BrightnessPickerUtil::showBrightnessPicker()); },
         [] {
             return QStringList{KitText::brightness.text(), KitText::close.text()};
         }},
        {QStringLiteral("media_source_phone"), kTall,
         [] {
             // The android scope covers the opening call alone and is gone before the grab. What
             // the dialog takes from the platform must thus be settled by the time startGuarded()
             // returns; anything asked later gets the answer of the real platform.
             static OsScope* android = nullptr;
             android = new OsScope(QStringLiteral("android"));
             startGuarded(FileDialogUtil::getImageSourceDialog(true));
             delete android;
         },
         [] {
             return QStringList{KitText::chooseImage.text(), KitText::close.text()};
         }},
        {QStringLiteral("confirm_dialog"), kWide,
         [] {
             startGuarded(ComfirmUtil::showComfirmDialog(
                 zhEn(QStringLiteral("确定要解除该成员与账本的绑定吗？"), QStringLiteral("Unbind this member from the ledger?")),
                 zhEn(QStringLiteral("确定"), QStringLiteral("Confirm"))));
         },
         [] {
             return QStringList{zhEn(QStringLiteral("确定要解除该成员与账本的绑定吗？"),
                                     QStringLiteral("Unbind this member from the ledger?"))};
         }},
        {QStringLiteral("warning_dialog"), kTall, [] { startGuarded(ShowDialog::showWarningDialog()); },
         [] { return QStringList{QStringLiteral("是否继续？")}; }},
        {QStringLiteral("success_dialog"), kTall,
         [] {
             startGuarded(MessageDialogUtil::showSuccessDialog(
                 zhEn(QStringLiteral("已成功注销账号"), QStringLiteral("Revoke account success."))));
         },
         [] { return QStringList{zhEn(QStringLiteral("已成功注销账号"), QStringLiteral("Revoke account success."))}; }},
        {QStringLiteral("center_dialog"), kWide,
         [] {
             // The content writes the height it was offered into its own text, so the effect of
             // maxHeight can be read off the picture. The number is left out of the expected
             // texts, which name only the first line.
             startGuarded(showCenterDialog(
                 [](const DialogContext& context) {
                     auto* label = new QLabel(zhEn(QStringLiteral("居中对话框的内容区域"), QStringLiteral("Centre dialog content")) +
                                              QStringLiteral("\n") + QString::number(int(context.height)) + QStringLiteral(" px"));
                     label->setAlignment(Qt::AlignCenter);
                     label->setAttribute(Qt::WA_StyledBackground);
                     WidgetStyle::setBackground(label, PaletteColor::c_white);
                     WidgetStyle::setTextStyle(label, TextStyleName::f_15_black80);
                     // Two lines of text alone would make a very low box. The minimum of 220 stays
                     // under the maxHeight of 300 and still gives the dialog a body.
                     label->setMinimumHeight(220);
                     return label;
                 },
                 {.maxHeight = 300}));
         },
         [] {
             return QStringList{zhEn(QStringLiteral("居中对话框的内容区域"), QStringLiteral("Centre dialog content"))};
         }},
    };
    for (const Shot& shot : shots) {
        // The clock is declared first, so it outlives the window and any animation in it. The
        // screen must stand before open() is called: the rows pass no window to the dialog
        // functions, so these have to find the page stack themselves.
        everyLook(shot.name, [&](Look& look) {
            FakeClock clock;
            Screen screen(shot.size);
            shot.open();
            screen.shot(look, shot.texts());
            // Takes the dialog down while the stack still exists, so the task behind it can end in
            // the usual way before the window goes.
            screen.closeTop();
        });
    }
}

// Three forms of the text editor: a sheet on the tall window, a sheet on the wide one with a
// longer value, and a full page. There is no fake clock in this test, so anything timed runs in
// real time.
TEST_F(GalleryTest, TextEditor) {
    // Accepts any text at once. It captures nothing, so the coroutine depends on no variable of
    // the test. The editors are closed by popping their route, not by pressing save.
    const auto save = [](QString) -> QCoro::Task<bool> { co_return true; };
    everyLook(QStringLiteral("editor_sheet_tall"), [&](Look& look) {
        Screen screen(kTall);
        startGuarded(SingleTextEditorUtil::showSingleTextEditorSheet(
            zhEn(QStringLiteral("修改账本名称"), QStringLiteral("Ledger name")), QStringLiteral("我们家 Home"), save));
        screen.shot(
            look, {zhEn(QStringLiteral("修改账本名称"), QStringLiteral("Ledger name")), QStringLiteral("我们家 Home")});
        screen.closeTop();
    });
    everyLook(QStringLiteral("editor_sheet_wide_too_long"), [&](Look& look) {
        Screen screen(kWide);
        // The old value has 21 characters in Chinese and 22 in English, against 8 in the sheet
        // before. Only the title is expected as text; the field itself is left to the eye.
        startGuarded(SingleTextEditorUtil::showSingleTextEditorSheet(
            zhEn(QStringLiteral("修改昵称"), QStringLiteral("Nickname")), zhEn(QStringLiteral("我们家二零二四年的日常开销与自驾游旅行账本"), QStringLiteral("Our family budget 2024")), save));
        screen.shot(look, {zhEn(QStringLiteral("修改昵称"), QStringLiteral("Nickname"))});
        screen.closeTop();
    });
    everyLook(QStringLiteral("editor_page"), [&](Look& look) {
        Screen screen(kWide);
        // The old value, 25 characters in English, is well within the limit of 100. Since it fills
        // the field, the expected texts name the value and not the hint.
        startGuarded(SingleTextEditorUtil::showSingleTextEditorPage(
            {.title = zhEn(QStringLiteral("个人简介"), QStringLiteral("Synopsis")),
             .oldValue = zhEn(QStringLiteral("记录我们家的每一笔收支。"), QStringLiteral("Every charge of our home.")),
             .onSave = save,
             .maxLines = 4,
             .hint = zhEn(QStringLiteral("介绍一下自己"), QStringLiteral("Say something about you")),
             .maxLength = 100}));
        screen.shot(look,
                    {zhEn(QStringLiteral("个人简介"), QStringLiteral("Synopsis")),
                     zhEn(QStringLiteral("记录我们家的每一笔收支。"), QStringLiteral("Every charge of our home."))});
        screen.closeTop();
    });
}

// Toasts come first, in a table like that of the dialogs, then two overlay dialogs. The toasts run
// on real time and the overlays on a fake clock, which each overlay look moves on by hand.
TEST_F(GalleryTest, ToastsAndOverlayDialogs) {
    // `text` repeats what `show` passes on, so that the text found on the bubble can be compared
    // in the language of the look.
    struct Toast {
        QString name;
        std::function<void()> show;
        std::function<QString()> text;
    };
    const std::vector<Toast> toasts = {
        {QStringLiteral("toast_plain"),
         [] { ToastUtils::toast(zhEn(QStringLiteral("已复制到剪贴板"), QStringLiteral("Copied"))); },
         [] { return zhEn(QStringLiteral("已复制到剪贴板"), QStringLiteral("Copied")); }},
        {QStringLiteral("toast_warning"),
         [] { ToastUtils::waring(zhEn(QStringLiteral("请输入手机号码"), QStringLiteral("Input phone number"))); },
         [] { return zhEn(QStringLiteral("请输入手机号码"), QStringLiteral("Input phone number")); }},
        {QStringLiteral("toast_success"),
         [] { ToastUtils::success(zhEn(QStringLiteral("保存成功"), QStringLiteral("Saved"))); },
         [] { return zhEn(QStringLiteral("保存成功"), QStringLiteral("Saved")); }},
        {QStringLiteral("toast_error"),
         [] {
             ToastUtils::error(zhEn(QStringLiteral("网络错误：服务数据异常"),
                                    QStringLiteral("Network Error: remote data exception")));
         },
         [] {
             return zhEn(QStringLiteral("网络错误：服务数据异常"),
                         QStringLiteral("Network Error: remote data exception"));
         }},
    };
    for (const Toast& toast : toasts) {
        everyLook(toast.name, [&](Look& look) {
            Screen screen(kTall);
            // ToastUtils is given no window, so the presenter has to be registered before the
            // toast is shown. Declared after the screen, the registration ends before the window
            // it points to is destroyed.
            ScopedService<ToastPresenter> presenter(std::make_shared<ToastOverlay>(&screen.window()));
            toast.show();
            auto* bubble = screen.window().findChild<ToastBubble*>();
            // Stays null if there is no bubble or if it has no opacity effect. The wait is then
            // skipped, and the lookup after the grab is what deals with a missing bubble.
            auto* fade = bubble != nullptr ? qobject_cast<QGraphicsOpacityEffect*>(bubble->graphicsEffect()) : nullptr;
            if (fade != nullptr) {
                // A bubble caught halfway through its fade would mix with the page behind it, and
                // the colour checks below would compare the wrong shades. The wait ends as soon as
                // the opacity is full and gives up after two seconds.
                EXPECT_TRUE(QTest::qWaitFor([&] { return fade->opacity() >= 1.0; }, 2000));
            }
            screen.shot(look, {});
            // The bubble paints its text itself: its colours on the picture, its text the toast's.
            if (auto* shown = look.shows<ToastBubble>()) {
                EXPECT_EQ(shown->text(), toast.text());
                look.hasBackground(shown, shown->background());
                look.hasColourIn(shown, shown->foreground(), 60);
            }
        });
    }
    everyLook(QStringLiteral("overlay_chat_bar"), [](Look& look) {
        FakeClock clock;
        Screen screen(kTall);
        // The dialog is a local object and the manager gets only its address. It must therefore be
        // hidden again before this scope ends.
        OverlayDialog dialog(
            OverlayDialogAnimation::bottomCenterTop, 300, 1000,
            [](AppTheme*, OverlayDialog*) {
                // Stands in for the ledger's own animation picture.
                auto* mark = new QLabel;
                // Centred in the window of 420 by 760, the 120 px mark spans 150 to 270 across and
                // 320 to 440 down. The 40 px square checked after the grab starts at 190, 360 and
                // so lies wholly inside it.
                mark->setPixmap(KitPictures::pixmap(KitPicture::success, QSize(120, 120)));
                mark->setAlignment(Qt::AlignCenter);
                return QList<QWidget*>{mark};
            },
            150, 150, {.alignment = Qt::AlignCenter, .barrierPageClickable = true});
        OverlayDialogManager::show(&dialog, &screen.window());
        clock.advance(500);
        // No texts are expected, as this dialog holds nothing but a picture; the colour check that
        // follows takes their place.
        screen.shot(look, {});
        // The success mark stands in the middle of the window.
        look.hasColourIn(QRect(kTall.width() / 2 - 20, kTall.height() / 2 - 20, 40, 40), QColor(0x3a, 0xc0, 0x62), 60);
        // Hides first and then moves the clock, so that a closing animation can run out while
        // `dialog` and the window are both still there.
        OverlayDialogManager::hideAll();
        clock.advance(300);
    });
    everyLook(QStringLiteral("overlay_voice_panel"), [](Look& look) {
        FakeClock clock;
        Screen screen(kTall);
        // This one has autoClose off, so it is the hideAll() below that ends it. Its width is
        // worked out from the window, which is why the screen has to be built first.
        OverlayDialog dialog(
            OverlayDialogAnimation::fadeInOut, 200, 1400,
            [](AppTheme*, OverlayDialog*) {
                // A fixed Chinese text that does not go through zhEn(), so the English looks show
                // it too and the expected text is the same literal for every look.
                auto* title = new QLabel(QStringLiteral("正在听，请继续说"));
                title->setAlignment(Qt::AlignCenter);
                title->setContentsMargins(0, 20, 0, 0);
                WidgetStyle::setTextStyle(title, TextStyleName::f_b_15_black80);
                return QList<QWidget*>{title};
            },
            110, dialogWidth(&screen.window()), {.autoClose = false, .backgroundColor = KitStyle::color(PaletteColor::c_black20)});
        OverlayDialogManager::show(&dialog, &screen.window());
        clock.advance(400);
        screen.shot(look, {QStringLiteral("正在听，请继续说")});
        OverlayDialogManager::hideAll();
        clock.advance(200);
    });
}

}  // namespace
