/*
 * Drives the list editor page for a ledger's charge fields through a real window, signed in as one
 * user, and checks what it shows against what the room stores. Two plain tests cover the static
 * rules for reading a field and moving an entry; the fixture tests write a list into the room,
 * open the page by its route, act on it by tap, drag or key, let it settle and then compare rows,
 * store, selection and dialogs. Dialog answers are scripted and must be set before the tap that
 * opens the dialog. The room is the shared state: the page reads it when it opens and writes
 * changes back to it.
 */
#include "app/page/ledger_looks/text_list_editor_page.h"

#include "common/ui/dialog/dialog_route.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/reorderable_list/reorderable_list.h"
#include "common/ui/style/focus_ring.h"
#include "tests/app/page/ledger/ledger_world.h"
#include "tests/support/look_grabs.h"
#include "common/utils/runtime/service_registry.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace ledger_test {
namespace {

using Option = ChargePanelAboveOption;

// A position counts whether it arrives as text or as an integer: "1" gives member and "5" gives
// project. A position outside the range ("9", "-1"), a near miss of a name ("shops") and an
// invalid QVariant do not fail but give shop.
TEST(TextListEditorRules, FieldComesByNameOrPositionAndFallsBackToShops) {
    const struct {
        QVariant raw;
        Option field;
    } cases[] = {
        {QStringLiteral("shop"), Option::shop},
        {QStringLiteral("project"), Option::project},
        {QStringLiteral("5"), Option::project},
        {4, Option::shop},
        {QStringLiteral("1"), Option::member},
        {QStringLiteral("9"), Option::shop},
        {QStringLiteral("-1"), Option::shop},
        {QStringLiteral("shops"), Option::shop},
        {QVariant(), Option::shop},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChargeTextListEditorPage::fieldOf(c.raw), c.field) << c.raw.toString().toStdString();
    }
}

// The target is a gap between entries of the list as it stood before the entry was taken out. From
// 0 to 3 puts A behind C (BCA), while 0 to 2 puts it between B and C (BAC), one index lower than
// the gap number once A is gone. Gaps 0 and 1 both touch A itself, so 0 to 1 changes nothing. A
// source of -1 or 3, or a gap of 4, leaves the three entries untouched.
TEST(TextListEditorRules, ADropLandsInTheGapCountedBeforeTheMove) {
    const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const struct {
        int from;
        int to;
        const char* order;
    } cases[] = {
        {0, 3, "BCA"}, {0, 2, "BAC"}, {2, 0, "CAB"}, {1, 0, "BAC"},
        {0, 1, "ABC"}, {1, 1, "ABC"}, {3, 0, "ABC"}, {0, 4, "ABC"}, {-1, 0, "ABC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChargeTextListEditorPage::moved(abc, c.from, c.to).join(QString()), QString::fromLatin1(c.order))
            << c.from << " -> " << c.to;
    }
}

// Each test gets a fresh instance with the user signed in and the window open, so a test body
// starts directly with storing a list. The helpers read the page through its list widget and
// through object names, which ties them to the names the rows give their children.
class TextListEditorTest : public LedgerWorld {
public:
    TextListEditorTest() {
        signIn(world.alice, world.aliceToken);
        openWindow();
    }
    // Looked up anew at each call instead of being kept. The store helpers use the result without
    // a null check, so world.home has to be a room the manager holds.
    std::shared_ptr<ChatRoom> room() const { return ServiceRegistry::instance().find<ChatRoomDataManager>()->find(world.home); }
    void store(const QString& field, const QStringList& values) { room()->setListValues(field, values); }
    QStringList stored(const QString& field = QStringLiteral("shop")) const { return room()->getListValues(field); }

    ChargeTextListEditorPage* openList(RouteParameters more = {}, const QString& route = QStringLiteral("/family/text_list_editor")) {
        RouteParameters parameters{{QStringLiteral("familyId"), world.home}};
        parameters.append(more);
        // Back to the first page before opening, so that tests which open the editor once per case
        // do not stack one editor on another.
        window->stack()->popUntilFirst();
        flushEvents();
        open(route, parameters);
        auto* page = shown<ChargeTextListEditorPage>();
        EXPECT_NE(page, nullptr);
        return page;
    }
    static QStringList shownValues(ChargeTextListEditorPage* page) { return page->list()->keys(); }
    // A row counts as checked when a child named textListChecked exists in it; findChild ignores
    // visibility, so a hidden mark would count too. Rows and keys are paired by index, which needs
    // both to be in the same order.
    static QStringList checkedValues(ChargeTextListEditorPage* page) {
        QStringList checked;
        for (int i = 0; i < page->list()->count(); ++i) {
            if (page->list()->rowAt(i)->findChild<QWidget*>(QStringLiteral("textListChecked")) != nullptr) {
                checked << page->list()->keys().at(i);
            }
        }
        return checked;
    }
    static QWidget* control(ChargeTextListEditorPage* page, int row, const char* name) {
        // On failure the message carries the values actually shown; the early return then keeps
        // rowAt from being asked for a row past the end.
        EXPECT_LT(row, page->list()->count()) << page->list()->keys().join(QLatin1Char(',')).toStdString();
        if (row >= page->list()->count()) {
            return nullptr;
        }
        return page->list()->rowAt(row)->findChild<QWidget*>(QString::fromLatin1(name));
    }
    QString title() const {
        auto* label = window->shown<QWidget>()->findChild<QLabel*>(QStringLiteral("appBarTitle"));
        return label != nullptr ? label->text() : QString();
    }
};

// Without forSelect the page only edits: a selected value passed along is kept and can be read
// back, but no row shows a circle, checked or unchecked, and there is no Confirm button.
TEST_F(TextListEditorTest, EditingModeShowsTheStoredListWithoutChecksOrConfirm) {
    store(QStringLiteral("project"), {QStringLiteral("Trip"), QStringLiteral("Rent")});
    auto* page = openList({{QStringLiteral("field"), QStringLiteral("project")}, {QStringLiteral("selected"), QStringLiteral("Trip")}});
    EXPECT_EQ(title(), QStringLiteral("项目设置"));
    EXPECT_EQ(shownValues(page), (QStringList{QStringLiteral("Trip"), QStringLiteral("Rent")}));
    EXPECT_EQ(page->confirmButton(), nullptr);
    EXPECT_TRUE(page->findChildren<QWidget*>(QStringLiteral("textListChecked")).isEmpty());
    EXPECT_TRUE(page->findChildren<QWidget*>(QStringLiteral("textListUnchecked")).isEmpty());
    // A tap on a row does nothing.
    QApplication::processEvents();
    QTest::mouseClick(page->list()->rowAt(1)->findChild<QLabel*>(QStringLiteral("textListValue")), Qt::LeftButton);
    // The tap should change nothing, so there is no state to wait for and the condition holds from
    // the start. The same form is used below wherever the expected result is that nothing happens.
    settle([] { return true; });
    EXPECT_EQ(page->selected(), QStringLiteral("Trip"));
    EXPECT_TRUE(page->findChildren<QWidget*>(QStringLiteral("textListChecked")).isEmpty());
    EXPECT_TRUE(dialogs.calls().empty());
}

// A new text goes to the front: C before A, B gives C, A, B. A text already in the list moves
// there instead of appearing twice, so B gives B, A.
TEST_F(TextListEditorTest, AddPutsTheTextFirstOnceAndSelectsIt) {
    const struct {
        const char* typed;
        QStringList after;
    } cases[] = {
        {"C", {QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}},
        {"B", {QStringLiteral("B"), QStringLiteral("A")}},
    };
    for (const auto& c : cases) {
        store(QStringLiteral("shop"), {QStringLiteral("A"), QStringLiteral("B")});
        // The flag is passed as 1 here and as true or the text "1" in other tests, so the page has
        // to accept all three forms.
        auto* page = openList({{QStringLiteral("forSelect"), 1}});
        dialogs.answerEditor(ScriptedDialogs::Kind::editorSheet, QString::fromLatin1(c.typed));
        tapOn(page->addButton());
        // In the second case the count is 2 both before and after, so the selection is the part of
        // the condition that shows the edit has arrived.
        settle([&] { return page->list()->count() == c.after.size() && page->selected() == QLatin1String(c.typed); });
        // Calls pile up over the cases of the loop, so the last one belongs to this case.
        EXPECT_EQ(dialogs.callsOf(ScriptedDialogs::Kind::editorSheet).back().title, QStringLiteral("商家设置"));
        EXPECT_EQ(stored(), c.after) << c.typed;
        EXPECT_EQ(shownValues(page), c.after);
        EXPECT_EQ(page->selected(), QString::fromLatin1(c.typed));
        EXPECT_EQ(checkedValues(page), QStringList{QString::fromLatin1(c.typed)});
        EXPECT_TRUE(page->confirmButton()->isActiveLook());
    }
}

// The new text takes the index of the old one and another entry with the same text is dropped:
// renaming A to B in A, B leaves a single B. Renaming a value to itself keeps the list as it was.
TEST_F(TextListEditorTest, RenameTakesTheOldPlaceWithoutDuplicates) {
    const struct {
        int row;
        const char* typed;
        QStringList after;
    } cases[] = {
        {0, "B", {QStringLiteral("B")}},
        {1, "Z", {QStringLiteral("A"), QStringLiteral("Z")}},
        {0, "A", {QStringLiteral("A"), QStringLiteral("B")}},
    };
    for (const auto& c : cases) {
        store(QStringLiteral("shop"), {QStringLiteral("A"), QStringLiteral("B")});
        auto* page = openList({{QStringLiteral("forSelect"), true}, {QStringLiteral("selected"), QStringLiteral("A")}});
        dialogs.answerEditor(ScriptedDialogs::Kind::editorSheet, QString::fromLatin1(c.typed));
        tapOn(control(page, c.row, "textListEdit"));
        settle([&] { return shownValues(page) == c.after; });
        // Must stop the test here, because back() on an empty container is undefined.
        ASSERT_FALSE(dialogs.callsOf(ScriptedDialogs::Kind::editorSheet).empty());
        // The sheet opens with the row's present value filled in: A for row 0, B for row 1.
        EXPECT_EQ(dialogs.callsOf(ScriptedDialogs::Kind::editorSheet).back().text, c.row == 0 ? QStringLiteral("A") : QStringLiteral("B"));
        EXPECT_EQ(stored(), c.after) << c.typed;
        EXPECT_EQ(shownValues(page), c.after);
        // The selection stays as it was, even when its value left the list.
        EXPECT_EQ(page->selected(), QStringLiteral("A"));
    }
}

// The limit of thirty works in two places: a stored list of 35 is shown only up to v29, and the
// add button answers with a toast without opening the editor.
TEST_F(TextListEditorTest, ThirtyValuesRefuseAnotherAndALongerStoredListIsCut) {
    QStringList many;
    for (int i = 0; i < 35; ++i) {
        many << QStringLiteral("v%1").arg(i);
    }
    store(QStringLiteral("shop"), many);
    auto* page = openList();
    EXPECT_EQ(page->list()->count(), 30);
    tapOn(page->addButton());
    settle([&] { return !toasts().empty(); });
    EXPECT_TRUE(toasted(QStringLiteral("最大数量为30个。")));
    EXPECT_TRUE(dialogs.callsOf(ScriptedDialogs::Kind::editorSheet).empty());
    // A change stores only the thirty shown.
    page->list()->moveRow(0, 2);
    settle([] { return true; });
    const QStringList after = room()->getListValues(QStringLiteral("shop"), 0);
    ASSERT_EQ(after.size(), 30);
    // The target 2 is the gap before v2 in the old order, so v0 lands between v1 and v2. Counted
    // after the removal it would have ended up behind v2.
    EXPECT_EQ(after.mid(0, 3), (QStringList{QStringLiteral("v1"), QStringLiteral("v0"), QStringLiteral("v2")}));
    EXPECT_EQ(after.back(), QStringLiteral("v29"));
}

// The selection is a value, not a row. Deleting the checked row leaves selected() at B, but
// Confirm also needs that value to be in the list, so it loses its active look and a tap only
// brings the toast.
TEST_F(TextListEditorTest, DeleteAsksFirstAndKeepsTheSelection) {
    store(QStringLiteral("shop"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    auto* page = openList({{QStringLiteral("forSelect"), QStringLiteral("1")}, {QStringLiteral("selected"), QStringLiteral("B")}});
    EXPECT_EQ(checkedValues(page), QStringList{QStringLiteral("B")});
    // Cancelled: nothing changes.
    dialogs.confirmCustom = false;
    tapOn(control(page, 1, "textListDelete"));
    settle([] { return true; });
    ASSERT_EQ(dialogs.customTexts.size(), 1);
    EXPECT_EQ(dialogs.customTexts.back(), QStringLiteral("确定删除该商家？"));
    EXPECT_EQ(stored().size(), 3);
    // Confirmed: the checked row goes, no check is left and Confirm answers with the toast.
    dialogs.confirmCustom = true;
    tapOn(control(page, 1, "textListDelete"));
    settle([&] { return page->list()->count() == 2; });
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_TRUE(checkedValues(page).isEmpty());
    EXPECT_EQ(page->selected(), QStringLiteral("B"));
    EXPECT_FALSE(page->confirmButton()->isActiveLook());
    tapOn(page->confirmButton());
    settle([&] { return !toasts().empty(); });
    EXPECT_TRUE(toasted(QStringLiteral("请先选中一项条目")));
    // The refused Confirm must not close the page: the same page object is still on top.
    EXPECT_EQ(shown<ChargeTextListEditorPage>(), page);
}

// Only the field's name inside the question follows the language; the words around it are fixed.
// With the English catalogue "Shop" therefore stands between Chinese characters, while the title
// is fully English.
TEST_F(TextListEditorTest, TheDeleteQuestionKeepsItsChineseFrameInEnglish) {
    LanguageScope english(QStringLiteral("en"));
    // Loaded before the page is opened, so that the page takes its title from the English
    // catalogue.
    S::load(CatalogueLocale{QStringLiteral("en"), std::nullopt, std::nullopt});
    store(QStringLiteral("shop"), {QStringLiteral("A")});
    auto* page = openList();
    EXPECT_EQ(title(), QStringLiteral("Shop Settings"));
    tapOn(control(page, 0, "textListDelete"));
    settle([] { return true; });
    ASSERT_EQ(dialogs.customTexts.size(), 1);
    EXPECT_EQ(dialogs.customTexts.back(), QStringLiteral("确定删除该Shop？"));
}

TEST_F(TextListEditorTest, ADraggedRowIsStoredInItsNewPlaceAndTheLastLosesItsDivider) {
    store(QStringLiteral("shop"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    auto* page = openList();
    // Moves the last row into the gap before the first, so A, B, C becomes C, A, B and another row
    // becomes the last one.
    page->list()->moveRow(2, 0);
    settle([] { return true; });
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(shownValues(page), stored());
    // Every row but the last draws its line: the last one's bottom pixel is the row colour.
    for (int i = 0; i < page->list()->count(); ++i) {
        QWidget* row = page->list()->rowAt(i);
        const QImage picture = row->grab().toImage();
        // Both samples come from the same column, so they differ only by height. The coordinates
        // are those of the image, so height() - 1 is its bottom line even when the grab is scaled.
        const QColor top = picture.pixelColor(picture.width() - 2, 2);
        const QColor bottom = picture.pixelColor(picture.width() - 2, picture.height() - 1);
        // With three rows the two colours must differ for rows 0 and 1 and be equal for row 2.
        // This runs after the move, so it also shows that the dividers followed the new order.
        EXPECT_EQ(top == bottom, i + 1 == page->list()->count()) << i;
    }
}

TEST_F(TextListEditorTest, ATapChoosesARowAndConfirmHandsItBack) {
    store(QStringLiteral("project"), {QStringLiteral("Trip"), QStringLiteral("Rent")});
    std::optional<QVariant> answer;
    // The lambda captures nothing and takes what it needs as parameters, because parameters are
    // copied into the coroutine's frame while captures stay in the lambda object. The answer is
    // written through a pointer, so the variable has to outlive the wait.
    auto wait = [](RouteMap* routes, qint64 home, std::optional<QVariant>* out) -> QCoro::Task<void> {
        ToNamedOptions options;
        options.parameters = {{QStringLiteral("familyId"), home},
                              {QStringLiteral("field"), QStringLiteral("project")},
                              {QStringLiteral("forSelect"), 1},
                              {QStringLiteral("selected"), QStringLiteral("Gone")}};
        *out = co_await routes->toNamed(QStringLiteral("/family/text_list_editor"), std::move(options));
    };
    // Started without waiting for its end: toNamed gives its result when the page hands one back,
    // which happens only after the taps below.
    startGuarded(wait(routes.get(), world.home, &answer), QStringLiteral("wait"));
    flushEvents();
    auto* page = shown<ChargeTextListEditorPage>();
    ASSERT_NE(page, nullptr);
    // The value "Gone" is not in the list, so no row is checked, both show the empty circle and
    // Confirm is inactive although a selection was passed in.
    EXPECT_TRUE(checkedValues(page).isEmpty());
    EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("textListUnchecked")).size(), 2);
    EXPECT_FALSE(page->confirmButton()->isActiveLook());
    QApplication::processEvents();
    QTest::mouseClick(page->list()->rowAt(1)->findChild<QLabel*>(QStringLiteral("textListValue")), Qt::LeftButton);
    settle([&] { return !checkedValues(page).isEmpty(); });
    EXPECT_EQ(checkedValues(page), QStringList{QStringLiteral("Rent")});
    EXPECT_TRUE(page->confirmButton()->isActiveLook());
    tapOn(page->confirmButton());
    settle([&] { return answer.has_value(); });
    ASSERT_TRUE(answer.has_value());
    const auto value = operationValueOf<QString>(*answer);
    ASSERT_TRUE(value.has_value());
    // The page answers with an operation and a value together, so the opener can tell a submitted
    // choice from other outcomes.
    EXPECT_EQ(value->operation, OperationEnum::submit);
    EXPECT_EQ(value->value, QStringLiteral("Rent"));
}

// By the keys: each row's circle is a stop with the ring, Space on it chooses the row and the keys stay
// on that circle as the rows are made anew; Enter on "Confirm" hands the row back, and the keys go back
// to the control that opened the list.
TEST_F(TextListEditorTest, TheKeysChooseARowByItsCircleAndGoBackToTheOpener) {
    FocusRing::install();
    store(QStringLiteral("shop"), {QStringLiteral("Market"), QStringLiteral("Bakery"), QStringLiteral("Cafe")});
    QWidget* below = window->stack()->currentPage()->widget();
    // Owned by the page underneath, which stays on the stack while the editor is open, so the
    // button is still there to take the focus back.
    auto* opener = new QPushButton(QStringLiteral("shop"), below);
    opener->setFocusPolicy(Qt::TabFocus);
    opener->show();
    // A widget gets the keyboard focus only in the active window; without this focusWidget() would
    // not follow the key presses.
    QApplication::setActiveWindow(&window->window());
    opener->setFocus(Qt::TabFocusReason);
    QTest::keyClick(opener, Qt::Key_Tab);  // the keyboard moves the keys: the ring shows
    // The Tab before this moved the focus off the button; it has to be back there when the route
    // opens, since that is the control the keys should return to.
    opener->setFocus(Qt::TabFocusReason);
    flushEvents();
    std::optional<QVariant> answer;
    auto wait = [](RouteMap* routes, qint64 home, std::optional<QVariant>* out) -> QCoro::Task<void> {
        ToNamedOptions options;
        options.parameters = {{QStringLiteral("familyId"), home}, {QStringLiteral("forSelect"), 1}};
        *out = co_await routes->toNamed(QStringLiteral("/family/text_list_editor"), std::move(options));
    };
    startGuarded(wait(routes.get(), world.home, &answer), QStringLiteral("wait"));
    flushEvents();
    auto* page = shown<ChargeTextListEditorPage>();
    ASSERT_NE(page, nullptr);
    // The key goes to whatever has the focus at that moment, or to the window when nothing has it,
    // as a real key press would.
    const auto press = [&](Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &window->window(), key);
        settle([] { return true; });
    };
    // The target is a function asked again at each step, because the rows may be made anew and an
    // old pointer would dangle. Thirty presses are the bound, so a control that cannot be reached
    // fails the test instead of looping for ever.
    const auto tabTo = [&](const std::function<QWidget*()>& target) {
        for (int i = 0; i < 30 && QApplication::focusWidget() != target(); ++i) {
            press(Qt::Key_Tab);
        }
        return QApplication::focusWidget() == target();
    };
    ASSERT_TRUE(tabTo([&] { return control(page, 1, "textListChoose"); }));
    EXPECT_EQ(FocusRing::shownOn(), control(page, 1, "textListChoose"));
    press(Qt::Key_Space);
    EXPECT_EQ(checkedValues(page), QStringList{QStringLiteral("Bakery")});
    // Looked up again after the choice: the circle in this place may be a new widget, and it is
    // this one that must hold the focus and the ring.
    EXPECT_EQ(QApplication::focusWidget(), control(page, 1, "textListChoose"));
    EXPECT_EQ(FocusRing::shownOn(), control(page, 1, "textListChoose"));
    ASSERT_TRUE(tabTo([&]() -> QWidget* { return page->confirmButton(); }));
    press(Qt::Key_Return);
    settle([&] { return answer.has_value(); });
    ASSERT_TRUE(answer.has_value());
    const auto value = operationValueOf<QString>(*answer);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->value, QStringLiteral("Bakery"));
    EXPECT_EQ(QApplication::focusWidget(), opener);
    EXPECT_EQ(FocusRing::shownOn(), opener);
}

TEST_F(TextListEditorTest, AnUnknownLedgerShowsNothingAndStoresNothing) {
    // Opened directly, since openList puts the home ledger into the parameters.
    open(QStringLiteral("/family/text_list_editor"), {{QStringLiteral("familyId"), 987654}, {QStringLiteral("forSelect"), 1}});
    auto* page = shown<ChargeTextListEditorPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->list()->count(), 0);
    // An answer is ready on purpose: if the sheet did open, X could be added and the checks below
    // would notice.
    dialogs.answerEditor(ScriptedDialogs::Kind::editorSheet, QStringLiteral("X"));
    tapOn(page->addButton());
    settle([] { return true; });
    EXPECT_TRUE(dialogs.callsOf(ScriptedDialogs::Kind::editorSheet).empty());
    EXPECT_EQ(page->list()->count(), 0);
    tapOn(page->confirmButton());
    settle([&] { return !toasts().empty(); });
    EXPECT_TRUE(toasted(QStringLiteral("请先选中一项条目")));
}

// This route leads to a subclass of the editor page, so the helpers work on it unchanged. Opened
// without a field it falls back to shop and differs here in its title.
TEST_F(TextListEditorTest, TheTodosRouteEditsTheShopsUnderItsOwnTitle) {
    store(QStringLiteral("shop"), {QStringLiteral("Market")});
    auto* page = openList({}, QStringLiteral("/chatroom/settings/todos"));
    ASSERT_NE(qobject_cast<ChargeTodosPage*>(page), nullptr);
    EXPECT_EQ(title(), QStringLiteral("待办账目"));
    EXPECT_EQ(page->args().field, Option::shop);
    EXPECT_EQ(shownValues(page), QStringList{QStringLiteral("Market")});
}

TEST_F(TextListEditorTest, Pictures) {
    LookGrabs::setUp();
    store(QStringLiteral("shop"), {QStringLiteral("盒马鲜生"), QStringLiteral("Costco"), QStringLiteral("便利店")});
    for (const bool forSelect : {false, true}) {
        // The function runs once per look and opens the page inside, so the page is built under
        // that look, not restyled afterwards.
        LookGrabs::everyLook(QStringLiteral("ledger_looks"),
                             forSelect ? QStringLiteral("text_list_select") : QStringLiteral("text_list_edit"),
                             [&](Look& look) {
                                 // The strings are loaded again for the language of the current
                                 // look, before the page reads them.
                                 S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
                                 openList({{QStringLiteral("forSelect"), forSelect}, {QStringLiteral("selected"), QStringLiteral("Costco")}});
                                 look.grab(&window->window());
                                 look.showsTexts(
                                     {QStringLiteral("盒马鲜生"), QStringLiteral("Costco"), QStringLiteral("便利店")});
                                 // The Confirm text is looked for only when choosing, as the
                                 // editing mode has no such button.
                                 if (forSelect) {
                                     look.showsText(S::current()->textListConfirm());
                                 }
                                 look.nothingClipped();
                             });
    }
    LookGrabs::tearDown();
}

}  // namespace
}  // namespace ledger_test
