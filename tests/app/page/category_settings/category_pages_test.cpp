/*
 * Runs the category settings pages of a ledger against a test server and checks what they show,
 * open and send. A test builds a page from services() and world.home, lets the event loop settle,
 * and drives the page by method calls, clicks or keys. It then reads back the route text, the
 * recorded toasts or the request bodies that reached the server. A test that changes the server's
 * categories reloads them through getFamilyCategories before it builds the page that has to see
 * the change. The second fixture reuses the first one's world to grab pictures of the pages in
 * several looks and to check their texts.
 */
#include "app/generated/l10n.h"
#include "app/page/category_settings/add_system_category_page.h"
#include "app/page/category_settings/category_editor_pages.h"
#include "app/page/category_settings/classification_settings_page.h"
#include "common/ui/router/route_map_base.h"
#include "tests/app/page/category_settings/category_world.h"
#include "app/page/category_settings/category_sort_page.h"
#include "app/page/widgets/charge_kind_colors.h"
#include "common/utils/config/package_info_util.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/views/empty_view.h"
#include "common/utils/config/app_global_vars_base.h"
#include "tests/support/keyboard_user.h"
#include "tests/support/look_grabs.h"
#include "tests/support/own_click.h"
#include "tests/support/pictures_arrived.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/stack_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

using Json = nlohmann::ordered_json;
using category_test::CategoryWorld;

// The routes the category pages open, each an empty page, so that the route text can be read back.
class CategoryRoutes : public RouteMapBase {
public:
    // Registers itself so that the static RouteMapBase calls in the tests, such as
    // currentRouteText(), have a map to work on. Of the five names handed to the base, pages()
    // gives a page to "/home" alone.
    CategoryRoutes()
        : RouteMapBase(pages(), RouteNames{QStringLiteral("/splash"), QStringLiteral("/home"), QStringLiteral("/login"),
                                           QStringLiteral("/web"), QStringLiteral("/setting/local_test_page")}) {
        registerInstance(this);
    }

private:
    // Static because it runs while the base class is still being built, before this object exists.
    // A page that opens a route outside this list needs its name added here.
    static QList<RoutePage> pages() {
        QList<RoutePage> list;
        for (const char* name : {"/home", "/chatroom/settings/new_category", "/chatroom/settings/edit_category",
                                 "/chatroom/settings/category_sort", "/ledger/add_ledger_classification"}) {
            list.append({QString::fromLatin1(name), [](QWidget* parent) { return new QWidget(parent); }});
        }
        return list;
    }
};

// Turns an absent value into an empty string, so an expected route or an editor argument treats
// "no name" and "empty name" alike.
QString text(const std::optional<QString>& value) {
    return value.value_or(QString());
}

class CategoryPagesTest : public CategoryWorld {
protected:
    // The tests compare toasts, titles and dialog texts with Chinese literals, so the Chinese
    // strings have to be loaded before a page is built.
    CategoryPagesTest() { S::load(QLocale(QStringLiteral("zh"))); }

    // The route the last navigation opened, then back to where it started.
    QString openedThenBack() {
        // The first settle gives the navigation time to finish. The text has to be read before
        // back(), since afterwards it would name the starting route again.
        settle(50);
        const QString opened = RouteMapBase::currentRouteText();
        runTask(routes.back());
        settle(50);
        return opened;
    }

    // The ledger's small category `index` of the first expense big category, with a short name and
    // an icon set on the server, as the room holds it after a reload.
    ChargeResponseCategoryItem smallWithShortName() {
        // Needs at least one expense big category with at least one child. The item is read a
        // second time after the forced reload, because the copy taken before the edit still lacks
        // the short name.
        const ChargeCategoryInfo split = info();
        const auto& big = split.expenseList.at(0);
        const ChargeResponseCategoryItem small = *big.children()->begin();
        world.server.edit([&](qbtest::ServerState& s) {
            for (auto& c : s.ledger(world.home)->categories) {
                if (c.categoryId == small.categoryId().value_or(0)) {
                    c.shortName = "短";
                }
            }
        });
        runTask(families->getFamilyCategories(world.home, true));
        return *info().expenseList.at(0).children()->begin();
    }

    // Members are destroyed in reverse order: the window goes first, with pages still on its
    // stack, while the routes and the toast recorder still exist. Keep the window last.
    ScopedRecordingToast toasts;
    CategoryRoutes routes;
    StackWindow window{QSize(420, 800)};
};

// Pairs each menu action with the full route text it must open. The expected parameters are read
// from the same items the actions receive, so the table does not depend on particular names or
// ids.
TEST_F(CategoryPagesTest, MenuActionsOpenTheirRoutesWithTheirParameters) {
    ClassificationSettingsPage page(services(), world.home, nullptr);
    settle();
    // With the income kind set, the routes in the table are expected to carry "type" as "income".
    page.setKind(ChargeKind::income);
    const QList<ChargeResponseCategoryItem> bigs = page.bigCategories();
    ASSERT_GE(bigs.size(), 1);
    // Takes the third big category, or the last one if there are fewer: 5 categories give min(2,
    // 4) = 2, and 2 give min(2, 1) = 1. An index above 0 shows that parentIndex really reaches the
    // sort route.
    const int parentIndex = std::min<int>(2, static_cast<int>(bigs.size()) - 1);
    // A reference into the local list, not into the page, so it stays valid for the lambdas below
    // even if the page rebuilds its own tree.
    const ChargeResponseCategoryItem& parent = bigs.at(parentIndex);
    ASSERT_TRUE(parent.children() && !parent.children()->isEmpty());
    const ChargeResponseCategoryItem small = *parent.children()->begin();
    const QString home = QString::number(world.home);
    const auto route = [](const char* name, const RouteParameters& parameters) {
        return RouteMapBase::targetText(QString::fromLatin1(name), parameters);
    };

    struct Case {
        std::function<void()> act;
        QString expected;
    };
    const Case cases[] = {
        {[&] { page.onBigCategoryAction(parent, OperationEnum::edit); },
         route("/chatroom/settings/new_category",
               {{"familyId", home}, {"categoryId", QString::number(*parent.categoryId())}, {"categoryName", text(parent.categoryName())},
                {"categoryShortName", text(parent.categoryShortName())}, {"iconId", QString::number(parent.iconId().value_or(0))},
                {"type", "income"}})},
        {[&] { page.onBigCategoryAction(parent, OperationEnum::sort); },
         route("/chatroom/settings/category_sort", {{"familyId", home}, {"type", "income"}})},
        {[&] { page.onSmallCategoryAction(small, parentIndex, OperationEnum::sort); },
         route("/chatroom/settings/category_sort", {{"familyId", home}, {"parentName", text(parent.categoryName())},
                                                    {"parentIndex", QString::number(parentIndex)}, {"type", "income"}})},
        {[&] { page.onSmallCategoryAction(small, parentIndex, OperationEnum::edit); },
         route("/chatroom/settings/edit_category",
               {{"familyId", home}, {"categoryId", QString::number(*small.categoryId())}, {"categoryName", text(small.categoryName())},
                {"iconId", QString::number(small.iconId().value_or(0))}, {"parentId", QString::number(*parent.categoryId())},
                {"parentName", text(parent.categoryName())}, {"parentIconUrl", text(parent.iconUrl())}, {"type", "income"}})},
        {[&] { page.addSmallCategory(parent); },
         route("/chatroom/settings/edit_category",
               {{"familyId", home}, {"parentId", QString::number(*parent.categoryId())}, {"parentName", text(parent.categoryName())},
                {"parentIconUrl", text(parent.iconUrl())}, {"type", "income"}})},
        {[&] { page.addBigCategory(); }, route("/ledger/add_ledger_classification", {{"familyId", home}, {"type", "income"}})},
    };
    // openedThenBack() returns to the starting route after each action, so the next one starts
    // from the same place and its text cannot be mistaken for that of the case before.
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(openedThenBack(), c.expected);
    }
}

TEST_F(CategoryPagesTest, SwitchingKindsShowsTheRoomsTreeWithoutAskingTheServer) {
    ClassificationSettingsPage page(services(), world.home, nullptr);
    settle();
    // Counted after the page has settled, so the requests made by opening it are already in the
    // number. A request caused by switching kinds would raise it.
    const std::size_t asked = sent("/family/categories").size() + sent("/accounting/category/family").size();
    const QList<ChargeResponseCategoryItem> expense = page.bigCategories();
    page.setKind(ChargeKind::income);
    page.setKind(ChargeKind::expense);
    EXPECT_EQ(page.bigCategories().size(), expense.size());
    EXPECT_EQ(sent("/family/categories").size() + sent("/accounting/category/family").size(), asked);
    // One add tile for each expense big category. Tiles left over from the income tree or from the
    // first expense tree would make the count too high.
    EXPECT_EQ(page.findChildren<QWidget*>(QStringLiteral("addSmallCategory")).size(), expense.size());
}

// The page fetches the tree as it opens; a refused fetch is told once and the ledger's cached tree
// stays on the page.
TEST_F(CategoryPagesTest, ARefusedFetchIsToldAndTheCachedTreeStays) {
    // Taken before the page exists, so it is the size of the tree the ledger held before the
    // refused fetch.
    const std::size_t cached = info().expenseList.size();
    ASSERT_GT(cached, 0u);
    world.server.failWithEnvelope("/accounting/category/list", 40006, "忙", 1);
    // Cleared before the page is built, because the fetch starts with the page and clearing later
    // could drop the very toast the test waits for.
    toasts->shown.clear();
    ClassificationSettingsPage page(services(), world.home, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !toasts->texts().empty(); }, 10000));
    // The wait above ends at the first toast. This settle gives a second one time to turn up, so
    // that the count of one below means something.
    settle();
    const std::vector<QString> shown = toasts->texts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown.front().contains(QStringLiteral("忙"))) << shown.front().toStdString();
    EXPECT_EQ(std::size_t(page.bigCategories().size()), cached);
}

// A kind tab's tap rebuilds the row of tabs while the tapped tab is still handling its click: the old
// tabs go only once the event loop has them back.
TEST_F(CategoryPagesTest, AKindTabOutlivesItsOwnTap) {
    // Two pages share the same kind tabs, so the same steps run on both; the trace names the page
    // class when a check fails.
    ClassificationSettingsPage settings(services(), world.home, nullptr);
    AddLedgerClassificationPage adding(services(), world.home, ChargeKind::expense, nullptr);
    settle();
    for (QWidget* page : {static_cast<QWidget*>(&settings), static_cast<QWidget*>(&adding)}) {
        SCOPED_TRACE(page->metaObject()->className());
        // Searches afresh on each call, because a tap replaces the tabs and a pointer kept from
        // before would lead to a deleted one.
        const auto tab = [page](ChargeKind kind) -> ChargeKindItem* {
            for (ChargeKindItem* item : page->findChildren<ChargeKindItem*>()) {
                if (item->kind() == kind) {
                    return item;
                }
            }
            return nullptr;
        };
        // A QPointer turns null when its tab is destroyed, which is what lets the checks below
        // tell a living tab from a deleted one.
        QPointer<ChargeKindItem> income = tab(ChargeKind::income);
        ASSERT_FALSE(income.isNull());
        ASSERT_FALSE(income->isSelected());
        // Together with the next check this pins down the moment of deletion: the tab is not
        // destroyed inside its own click, yet it is gone by the time the helper has returned.
        EXPECT_FALSE(destroyedByItsOwnClick(income));
        EXPECT_TRUE(income.isNull());
        ASSERT_NE(tab(ChargeKind::income), nullptr);
        EXPECT_TRUE(tab(ChargeKind::income)->isSelected());
        EXPECT_FALSE(tab(ChargeKind::expense)->isSelected());
    }
}

TEST_F(CategoryPagesTest, DeletingAsksFirstAndReloadsAfterTheServerAgrees) {
    ScriptedDialogs dialogs;
    ClassificationSettingsPage page(services(), world.home, nullptr);
    settle();
    // A copy, so its id can still be looked up after the page has reloaded and dropped the
    // category.
    const ChargeResponseCategoryItem big = page.bigCategories().at(0);
    const auto shows = [&page](const ChargeResponseCategoryItem& category) {
        for (const auto& shown : page.bigCategories()) {
            if (shown.categoryId() == category.categoryId()) {
                return true;
            }
        }
        return false;
    };
    // Cancelled: nothing is sent (the confirmed delete below is the only one the server sees).
    page.onBigCategoryAction(big, OperationEnum::delete_);
    // The dialog appears after the action has returned, so the test waits for the call to be
    // recorded before it reads the dialog's text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.calls().size() == 1U; }, 10000));
    EXPECT_EQ(dialogs.calls().front().text, QStringLiteral("确定删除该大类！"));
    // Confirmed: deleted, reported and gone from the page once the page has reloaded.
    dialogs.answer(ScriptedDialogs::Kind::custom, true);
    page.onBigCategoryAction(big, OperationEnum::delete_);
    // Waits for both signs, since the toast and the reloaded tree need not arrive in the same turn
    // of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !toasts->texts().empty() && !shows(big); }, 10000));
    const auto bodies = sent("/accounting/category/delete");
    ASSERT_EQ(bodies.size(), 1U);
    EXPECT_EQ(bodies[0].at("categoryId").get<qint64>(), *big.categoryId());
    // Compares the whole list, so a toast raised by the cancelled attempt would fail here as well.
    EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("删除大类成功")});
    EXPECT_FALSE(shows(big));
}

TEST_F(CategoryPagesTest, ConfirmsSendWhatEachEditorMayChange) {
    const ChargeCategoryInfo split = info();
    const ChargeResponseCategoryItem expenseBig = split.expenseList.at(0);
    // Edits the server and reloads the tree, so it runs before any editor opens. The update check
    // near the end relies on the short name it sets.
    const ChargeResponseCategoryItem stored = smallWithShortName();
    // An id that differs from the stored icon: a stored 7 gives 8, no icon gives 1. The checks on
    // the added bodies do not read it; it serves to get past the demand for an icon.
    const qint64 someIcon = stored.iconId().value_or(0) + 1;

    // A new income big category: short name "" when empty, no parent.
    {
        // The arguments are ledger, category id, icon id, name, short name, parent id, parent
        // name, parent icon URL and kind. A category id of -1 opens the editor for a new category
        // and an icon id of -1 means none is chosen; a parent id of 0 stands for no parent.
        NewCategoryPage page(services(), {world.home, -1, -1, {}, {}, 0, {}, {}, ChargeKind::income}, nullptr);
        settle();
        EXPECT_EQ(page.title(), QStringLiteral("新增类别"));
        QTest::keyClicks(page.nameField(), QStringLiteral("Pets"));
        // Refused for want of an icon, so it must send nothing. The count of two added bodies
        // further down would show it if it did.
        runTask(page.confirm());
        EXPECT_EQ(toasts->texts().back(), QStringLiteral("请选择一个图标"));
        page.icons()->setChosen(someIcon);
        runTask(page.confirm());
    }
    // A small category under an expense big one: the parent, no short name.
    {
        EditCategoryPage page(services(), {world.home, -1, -1, {}, {}, *expenseBig.categoryId(), text(expenseBig.categoryName()),
                               text(expenseBig.iconUrl()), ChargeKind::expense},
                              nullptr);
        settle();
        EXPECT_EQ(page.title(), QStringLiteral("添加子类"));
        // Name and icon are both missing here and the toast asks for the name, so the name is
        // checked before the icon.
        runTask(page.confirm());
        EXPECT_EQ(toasts->texts().back(), QStringLiteral("请输入子类名称"));
        QTest::keyClicks(page.nameField(), QStringLiteral("  "));  // blanks only are accepted
        page.icons()->setChosen(someIcon);
        runTask(page.confirm());
    }
    // The bodies stand in the order they were sent: first the income big category, then the
    // expense small one. In "type", 1 is income and 2 is expense.
    const auto added = sent("/accounting/category/add");
    ASSERT_EQ(added.size(), 2U);
    EXPECT_EQ(added[0].at("categoryName"), "Pets");
    EXPECT_EQ(added[0].at("categoryShortName"), "");
    EXPECT_EQ(added[0].at("type"), 1);
    // A missing field and a null one are both accepted as "no parent"; the short name of the small
    // category is treated the same way below.
    EXPECT_TRUE(!added[0].contains("parentId") || added[0].at("parentId").is_null());
    EXPECT_EQ(added[1].at("categoryName"), "  ");
    EXPECT_EQ(added[1].at("type"), 2);
    EXPECT_EQ(added[1].at("parentId").get<qint64>(), *expenseBig.categoryId());
    EXPECT_TRUE(!added[1].contains("categoryShortName") || added[1].at("categoryShortName").is_null());

    // Editing a small category opened without an icon keeps its stored icon and short name.
    {
        // A real category id makes this an edit. The icon is passed as -1 and the short name is
        // left empty, although the stored category has a short name, so the values checked in the
        // update must come from the stored category.
        EditCategoryPage page(services(), {world.home, *stored.categoryId(), -1, text(stored.categoryName()), {},
                               *expenseBig.categoryId(), text(expenseBig.categoryName()), text(expenseBig.iconUrl()),
                               ChargeKind::expense},
                              nullptr);
        settle();
        EXPECT_EQ(page.title(), QStringLiteral("编辑子类"));
        EXPECT_EQ(page.nameField()->text(), text(stored.categoryName()));
        // Selects the old name so that the typed text replaces it instead of being added to it.
        page.nameField()->selectAll();
        QTest::keyClicks(page.nameField(), QStringLiteral("Renamed"));
        runTask(page.confirm());
    }
    const auto updated = sent("/accounting/category/update");
    ASSERT_EQ(updated.size(), 1U);
    EXPECT_EQ(updated[0].at("categoryName"), "Renamed");
    EXPECT_EQ(updated[0].at("categoryShortName"), "短");
    // The fallback is -2 and not -1 on purpose of the comparison: if the stored category had no
    // icon, a sent -1, the mark for "no icon", would not pass as a kept one.
    EXPECT_EQ(updated[0].at("iconId").get<qint64>(), stored.iconId().value_or(-2));
    EXPECT_EQ(toasts->texts().back(), QStringLiteral("修改子类成功"));
}

TEST_F(CategoryPagesTest, FieldsStopAtTheirLimitsAndCountWhatIsTyped) {
    NewCategoryPage page(services(), {world.home, -1, -1, {}, {}, 0, {}, {}, ChargeKind::expense}, nullptr);
    page.show();
    settle();
    // Ten letters go in and eight stay, then six go in and four stay. Keys past the limit are
    // dropped and the start of the text is kept, so the counters read "8/8" and "4/4".
    QTest::keyClicks(page.nameField(), QStringLiteral("abcdefghij"));
    QTest::keyClicks(page.shortNameField(), QStringLiteral("abcdef"));
    EXPECT_EQ(page.nameField()->text(), QStringLiteral("abcdefgh"));
    EXPECT_EQ(page.shortNameField()->text(), QStringLiteral("abcd"));
    QStringList counters;
    for (const QLabel* counter : page.findChildren<QLabel*>(QStringLiteral("counter"))) {
        counters.append(counter->text());
    }
    EXPECT_EQ(counters, (QStringList{QStringLiteral("8/8"), QStringLiteral("4/4")}));
}

// The sub-category editor opens with its name field focused: typing goes in at once. The big
// category's editor leaves its name unfocused (the keys wait on the page), and Tab reaches it.
TEST_F(CategoryPagesTest, OnlyTheSubCategoryEditorTakesTheKeyboardAsItOpens) {
    // Qt gives keyboard focus to a widget in the active window, so without this focusWidget()
    // could not show which field the editor focused.
    QApplication::setActiveWindow(&window.window());
    const CategoryEditorPage::Args args{world.home, -1, -1, {}, {}, 0, {}, {}, ChargeKind::expense};
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big" : "small");
        CategoryEditorPage* page = nullptr;
        // The page is built inside the route's builder, which also hands the pointer out through
        // the captured variable. The stack owns the page from then on, so the pointer must not be
        // used after the pop below.
        window.stack()->push(new PageRoute(RouteKind::page, QStringLiteral("/editor"), {}, [&]() -> QWidget* {
            return page = big ? static_cast<CategoryEditorPage*>(new NewCategoryPage(services(), args, nullptr))
                              : static_cast<CategoryEditorPage*>(new EditCategoryPage(services(), args, nullptr));
        }, false));
        settle();
        ASSERT_NE(page, nullptr);
        KeyboardUser keys(window.window());
        // The same keys go to both editors: in the small one they land in the name field, in the
        // big one the field must stay empty.
        keys.type(QStringLiteral("Cat"));
        if (big) {
            EXPECT_NE(QApplication::focusWidget(), page->nameField());
            EXPECT_TRUE(page->nameField()->text().isEmpty());
            // Stops as soon as the field has the focus and gives up after five presses, so a
            // broken Tab order ends in a failed assertion and not in an endless loop.
            for (int i = 0; i < 5 && QApplication::focusWidget() != page->nameField(); ++i) {
                keys.press(Qt::Key_Tab);
            }
            ASSERT_EQ(QApplication::focusWidget(), page->nameField());
            keys.type(QStringLiteral("Pet"));
            EXPECT_EQ(page->nameField()->text(), QStringLiteral("Pet"));
        } else {
            EXPECT_EQ(QApplication::focusWidget(), page->nameField());
            EXPECT_EQ(page->nameField()->text(), QStringLiteral("Cat"));
        }
        window.stack()->pop();
        settle();
    }
}

// The icons by keys: one Tab stop, the ring round the icon the keys are on, the arrows move it, Enter
// chooses it, and Enter on "Confirm" adds the category with it.
TEST_F(CategoryPagesTest, TheEditorsIconsAreChosenByTheKeys) {
    const ChargeResponseCategoryItem big = info().expenseList.at(0);
    EditCategoryPage* page = nullptr;
    window.stack()->push(new PageRoute(RouteKind::page, QStringLiteral("/editor"), {}, [&]() -> QWidget* {
        return page = new EditCategoryPage(services(), {world.home, -1, -1, {}, {}, *big.categoryId(),
                                                        text(big.categoryName()), text(big.iconUrl()), ChargeKind::expense},
                                           nullptr);
    }, false));
    ASSERT_NE(page, nullptr);
    // The icon catalogue arrives after the page opens, and the grid has nothing for the keys to
    // stand on until then. The loop is bounded, so a catalogue that stays away shows up as a
    // failure further down.
    for (int i = 0; i < 200 && page->icons()->kinds().isEmpty(); ++i) {
        settle(20);
    }
    KeyboardUser keys(window.window());
    keys.type(QStringLiteral("Cat"));
    CategoryIconGrid* icons = page->icons();
    ASSERT_TRUE(keys.tabTo(icons));
    EXPECT_EQ(FocusRing::shownOn(), icons);
    const qint64 first = icons->keyIcon();
    ASSERT_NE(first, -1);
    keys.press(Qt::Key_Right);
    keys.press(Qt::Key_Down);
    const qint64 moved = icons->keyIcon();
    ASSERT_NE(moved, first);
    // One step right and one step down must leave the icon both lower and further right than the
    // first, which proves that each arrow moved along its own axis.
    EXPECT_GT(icons->iconRect(moved).top(), icons->iconRect(first).top());
    EXPECT_GT(icons->iconRect(moved).left(), icons->iconRect(first).left());
    // The ring lies round that icon, not round the one the keys left.
    const QImage picture = icons->grab().toImage();
    const QColor ring = icons->palette().color(QPalette::Highlight);
    const auto ringedAt = [&](qint64 icon) {
        const QRect box = icons->iconRect(icon);
        // Reads one pixel in the middle of the ring's upper edge. With a box top at 100 and an
        // outset of 4, that is row 97. Differences of 30, 20 and 10 in the three channels add up
        // to 60, which is under 90 and still counts as the ring's colour, so blended edges pass.
        const QColor top = picture.pixelColor(box.center().x(), box.top() - CategoryIconGrid::kRingOutset + 1);
        return std::abs(top.red() - ring.red()) + std::abs(top.green() - ring.green()) + std::abs(top.blue() - ring.blue()) < 90;
    };
    EXPECT_TRUE(ringedAt(moved));
    EXPECT_FALSE(ringedAt(first));
    // Moving with the arrows chooses nothing; the choice is made by the key press that follows and
    // falls on the icon the keys are on.
    EXPECT_EQ(icons->chosen(), -1);
    keys.press(Qt::Key_Space);
    EXPECT_EQ(icons->chosen(), moved);

    ASSERT_TRUE(keys.tabTo(page->confirmButton(), true));
    keys.press(Qt::Key_Return);
    // The key press starts the request and returns, so the test keeps the event loop running until
    // the server has received it.
    for (int i = 0; i < 200 && sent("/accounting/category/add").empty(); ++i) {
        settle(20);
    }
    const auto added = sent("/accounting/category/add");
    ASSERT_EQ(added.size(), 1U);
    EXPECT_EQ(added[0].at("categoryName"), "Cat");
    EXPECT_EQ(added[0].at("iconId").get<qint64>(), moved);
}

// Opened while the server cannot be reached, an editor says that the icons could not load and offers
// to load them again; Confirm names that failure rather than asking for an icon. The icons come with
// the reload, or by themselves once the network is back.
TEST_F(CategoryPagesTest, IconsThatCouldNotLoadAreToldAndComeOnceTheNetworkIsBack) {
    const ChargeResponseCategoryItem big = info().expenseList.at(0);
    // Remembered before the server stops, because it has to come back on the same port for the
    // pages' requests to reach it.
    const int port = world.server.port();
    // Becomes null when the editor is deleted, which is how the test later sees that the page
    // closed itself after adding.
    QPointer<EditCategoryPage> page;
    // Runs the event loop until the condition holds or ten seconds have passed. It asks once more
    // at the end, so a timeout comes back as false and the ASSERT around it fails.
    const auto until = [](const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return done();
    };
    // Clears the pointer first; otherwise an editor from an earlier opening could satisfy the wait
    // before the new page is built.
    const auto openEditor = [&] {
        page = nullptr;
        window.stack()->push(new PageRoute(RouteKind::page, QStringLiteral("/editor"), {}, [&]() -> QWidget* {
            return page = new EditCategoryPage(services(), {world.home, -1, -1, {}, {}, *big.categoryId(),
                                                            text(big.categoryName()), text(big.iconUrl()), ChargeKind::expense},
                                               nullptr);
        }, false));
        return until([&] { return !page.isNull(); });
    };
    const auto failure = [](EditCategoryPage* page) {
        return page->findChild<EmptyView*>(QStringLiteral("categoryIconsFailure"));
    };
    // Checks visibility as well as existence, since the failure view may still be a child of the
    // page while hidden.
    const auto failureShown = [&](EditCategoryPage* page) { return failure(page) != nullptr && failure(page)->isVisible(); };

    world.server.stop();
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::failed);
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(until([&] { return failureShown(page); }));
    EXPECT_EQ(failure(page)->text(), QStringLiteral("网络异常，请点击重新加载或检查网络"));
    EXPECT_TRUE(page->icons()->kinds().isEmpty());
    // A missing name is reported before a missing icon, so a name is typed to let Confirm get as
    // far as the icons and name their failure.
    QTest::keyClicks(page->nameField(), QStringLiteral("Cat"));
    toasts->shown.clear();
    QTest::mouseClick(page->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return !toasts->texts().empty(); }));
    EXPECT_NE(toasts->texts().back(), QStringLiteral("请选择一个图标"));
    EXPECT_TRUE(toasts->texts().back().contains(QStringLiteral("网络"))) << toasts->texts().back().toStdString();

    // The reload, with the server back: the icons come, and one of them makes the new category.
    ASSERT_TRUE(world.server.start(port));
    // The network status has not been set back to ready at this point, so it is the click on the
    // reload button that brings the icons.
    QTest::mouseClick(failure(page)->reloadButton(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return !page->icons()->kinds().isEmpty(); }));
    EXPECT_FALSE(failureShown(page));
    // Takes the first icon of the first kind. The click goes to the centre of its rectangle in the
    // grid, so this also checks that iconRect() and the grid's hit testing agree.
    const qint64 icon = (*page->icons()->kinds().front().iconDetailVOList().begin()).iconId().value_or(-1);
    QTest::mouseClick(page->icons(), Qt::LeftButton, {}, page->icons()->iconRect(icon).center());
    ASSERT_EQ(page->icons()->chosen(), icon);
    QTest::mouseClick(page->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return !sent("/accounting/category/add").empty(); }));
    EXPECT_EQ(sent("/accounting/category/add").front().at("iconId").get<qint64>(), icon);
    // Added: the editor goes back.
    ASSERT_TRUE(until([&] { return page.isNull(); }));

    // Opened during another cut: the icons come by themselves once the network is back.
    world.server.stop();
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(until([&] { return failureShown(page); }));
    // The server starts before the status turns ready, because the change of status sets off the
    // reload and that request needs a server to answer it.
    ASSERT_TRUE(world.server.start(port));
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::ready);
    EXPECT_TRUE(until([&] { return !page->icons()->kinds().isEmpty(); }));
    EXPECT_FALSE(failureShown(page));
}

TEST_F(CategoryPagesTest, AddableKindsFollowNamesThatOccurOnce) {
    struct Case {
        QStringList system;
        QStringList ledger;
        bool addable;
    };
    // A kind is addable when a system name occurs once in both lists taken together. With system
    // A, B and ledger A, A occurs twice but B once, so the answer is true; A listed twice in the
    // system gives false. A name found just in the ledger, as in the fourth case, does not count.
    const Case cases[] = {
        {{"A", "B"}, {"A"}, true},
        {{"A", "A"}, {}, false},
        {{"A"}, {"A"}, false},
        {{}, {"A"}, false},
        {{"A", "B"}, {}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AddLedgerClassificationPage::hasAddable(c.system, c.ledger), c.addable)
            << c.system.join(',').toStdString() << " / " << c.ledger.join(',').toStdString();
    }
}

TEST_F(CategoryPagesTest, OneChoiceAcrossBothTabsIsAdded) {
    // The ledger lacks its first expense big category.
    const ChargeResponseCategoryItem missing = info().expenseList.at(0);
    world.server.edit([&](qbtest::ServerState& s) {
        auto& all = s.ledger(world.home)->categories;
        const qint64 id = *missing.categoryId();
        // Removes the big category together with the small ones under it, so that no child is left
        // pointing to a parent that is gone.
        all.erase(std::remove_if(all.begin(), all.end(), [id](const auto& c) { return c.categoryId == id || c.parentId == id; }),
                  all.end());
    });
    runTask(families->getFamilyCategories(world.home, true));

    AddLedgerClassificationPage page(services(), world.home, ChargeKind::expense, nullptr);
    // Before the loads: both kinds count as addable and nothing is chosen.
    runTask(page.save());
    // save() runs before the page has settled, so the toast must ask for a choice and not claim
    // that there is nothing left to add.
    EXPECT_EQ(toasts->texts().back(), QStringLiteral("请选择任意一项"));
    settle();
    // Holds because the removed category is still a system category but no longer one of the
    // ledger's.
    ASSERT_TRUE(page.addable(ChargeKind::expense));
    ASSERT_FALSE(page.offered().isEmpty());
    const qint64 chosen = page.offered().at(0);
    page.choose(chosen);
    // The choice was made on the expense tab. It has to survive the switch to income, and the
    // saved body must then hold that one id and nothing from the other tab.
    page.setKind(ChargeKind::income);
    EXPECT_EQ(page.chosen(), chosen);
    runTask(page.save());
    const auto bodies = sent("/accounting/category/addFromSystem");
    ASSERT_EQ(bodies.size(), 1U);
    EXPECT_EQ(bodies[0].at("categoryIds"), Json::array({chosen}));
    EXPECT_EQ(toasts->texts().back(), QStringLiteral("新增分类成功"));
}

}  // namespace

namespace {

class CategoryPicturesTest : public CategoryPagesTest {
protected:
    // Runs after the base fixture is complete, and the matching tearDown() runs before the base's
    // window, routes and toasts are destroyed.
    CategoryPicturesTest() { LookGrabs::setUp(); }
    ~CategoryPicturesTest() override { LookGrabs::tearDown(); }

    // The page `make` builds in a phone-sized window (which holds the catalogue), once it has what
    // it loads (`loaded`) and its pictures, grabbed into `look`; `check` looks at it before the
    // window goes.
    static void shot(Look& look, const std::function<QWidget*(QWidget* parent)>& make,
                     const std::function<bool(QWidget* page)>& loaded, const std::function<void()>& check) {
        // The frame lives on the stack and owns the page, so the page is gone when this function
        // returns. An ASSERT that fails in here leaves this function alone; the caller goes on
        // with the next look.
        QWidget frame;
        // Has to come before make(), so that the page finds the strings of the current look on its
        // parent while it is being built.
        S::provide(&frame, S::current());
        frame.resize(390, 760);
        auto* layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget* page = make(&frame);
        layout->addWidget(page);
        frame.show();
        QElapsedTimer waited;
        waited.start();
        while (!loaded(page) && waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        ASSERT_TRUE(loaded(page)) << look.file().toStdString();
        // loaded() may hold as soon as the image widgets exist. This waits for their pictures too,
        // so that the grab does not catch empty places.
        ASSERT_TRUE(picturesArrived(&frame)) << look.file().toStdString();
        look.grab(&frame);
        check();
    }
    // What each page loads: the ledger's blocks, the icon catalogue, rows with their icons, the
    // system categories left to add (or none).
    static bool showsBlocks(QWidget* page) { return !page->findChildren<QWidget*>(QStringLiteral("categoryBlock")).isEmpty(); }
    // Gives false for a page that is not a category editor, in which case shot() would wait out
    // its ten seconds and fail.
    static bool showsCatalogue(QWidget* page) {
        auto* editor = qobject_cast<CategoryEditorPage*>(page);
        return editor != nullptr && !editor->icons()->kinds().isEmpty();
    }
    static bool showsPictures(QWidget* page) { return !page->findChildren<UrlImage*>().isEmpty(); }
    static bool showsSystemCategories(QWidget* page) {
        return page->findChild<EmptyView*>() != nullptr ||
               !page->findChildren<QWidget*>(QStringLiteral("systemCategoryCard")).isEmpty();
    }

    // The server's Chinese name in Chinese, the English word of the system category's key in English.
    static QString shownName(const Look& look, const ChargeResponseCategoryItem& category) {
        const auto word = parseCategoryKeyName(category.categoryKey());
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value. Without
        // a known key the English name falls back to an empty string.
        EXPECT_TRUE(word.has_value()) << "not a system category";
        return look.chinese() ? category.categoryName().value_or(QString()) : word.value_or(QString());
    }

    // Points the pages at the bundled assets for as long as the fixture lives. It sits in this
    // fixture because the grabs need real pictures.
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
};

TEST_F(CategoryPicturesTest, Pictures) {
    const ChargeCategoryInfo split = info();
    const auto big = split.expenseList.at(0);
    // Asks for the current strings on each call. The language changes from look to look, so a
    // value stored here would keep the texts of the first one.
    const auto s = [] { return S::current(); };
    LookGrabs::everyLook(QStringLiteral("category_pages"), QStringLiteral("settings"), [&](Look& look) {
        shot(
            look, [&](QWidget* parent) { return new ClassificationSettingsPage(services(), world.home, parent); },
            showsBlocks,
            [&] {
                look.showsTexts({s()->chargeCategories(), s()->categoryAddBig()});
                // A system category in the interface language, as the room names it.
                look.showsText(shownName(look, big));
                // In the looks that are not Chinese, the server's own name must not show through
                // beside or instead of the translated word.
                if (!look.chinese()) {
                    look.lacksText(text(big.categoryName()));
                }
                look.nothingClipped();
                // The first big category's add tile ends its sideways row, after the last of its
                // tiles, and scrolls with them.
                const auto adds = look.root()->findChildren<QWidget*>(QStringLiteral("addSmallCategory"));
                ASSERT_EQ(adds.size(), qsizetype(split.expenseList.size()));
                ASSERT_GE(big.children() ? big.children()->size() : 0, 5u);
                QWidget* add = adds.first();
                // Restricted to direct children, so the tiles found share a parent with the add
                // tile and their x positions can be compared.
                const auto smalls = add->parentWidget()->findChildren<QWidget*>(QStringLiteral("smallCategory"),
                                                                                Qt::FindDirectChildrenOnly);
                ASSERT_EQ(smalls.size(), qsizetype(big.children()->size()));
                EXPECT_GT(add->x(), smalls.last()->x()) << look.file().toStdString();
            });
    });
    LookGrabs::everyLook(QStringLiteral("category_pages"), QStringLiteral("new_big"), [&](Look& look) {
        shot(
            look,
            [&](QWidget* parent) {
                // A real category id opens the editor for changing a big category, hence the edit
                // title below. The name is checked as the server's text in every look, since the
                // editor shows the name it was given and does not translate it.
                return new NewCategoryPage(services(), {world.home,
                                            *big.categoryId(),
                                            big.iconId().value_or(-1),
                                            text(big.categoryName()),
                                            QStringLiteral("餐"),
                                            0,
                                            {},
                                            {},
                                            ChargeKind::expense},
                                           parent);
            },
            showsCatalogue,
            [&] {
                look.showsTexts({s()->categoryEditBigTitle(), s()->categoryConfirm(), text(big.categoryName())});
                look.nothingClipped();
            });
    });
    LookGrabs::everyLook(QStringLiteral("category_pages"), QStringLiteral("add_small"), [&](Look& look) {
        shot(
            look,
            [&](QWidget* parent) {
                // No category id but a parent id: the editor for a new small category, which is
                // why the title for a new one is expected.
                return new EditCategoryPage(services(), {world.home,
                                             -1,
                                             -1,
                                             {},
                                             {},
                                             *big.categoryId(),
                                             text(big.categoryName()),
                                             text(big.iconUrl()),
                                             ChargeKind::expense},
                                            parent);
            },
            showsCatalogue,
            [&] {
                look.showsTexts({s()->categoryNewSmallTitle(), s()->categoryConfirm()});
                look.nothingClipped();
            });
    });
    LookGrabs::everyLook(QStringLiteral("category_pages"), QStringLiteral("sort"), [&](Look& look) {
        shot(
            look,
            [&](QWidget* parent) {
                // No parent name is given, as in the big category's sort route, so the page lists
                // the big categories and the first expense one is looked for by its shown name.
                return new CategorySortPage(services(), {world.home, ChargeKind::expense, {}, 0}, parent);
            },
            showsPictures,
            [&] {
                look.showsTexts({s()->categorySortTitle(), shownName(look, big)});
                look.nothingClipped();
            });
    });
    // The income kind may have nothing left to add. The loaded check accepts the empty view as
    // well as cards, and the texts checked here are ones expected in both cases.
    LookGrabs::everyLook(QStringLiteral("category_pages"), QStringLiteral("add_system"), [&](Look& look) {
        shot(
            look,
            [&](QWidget* parent) { return new AddLedgerClassificationPage(services(), world.home, ChargeKind::income, parent); },
            showsSystemCategories,
            [&] {
                look.showsTexts({s()->categoryAddSystemTitle(), s()->sortSave(), s()->categoryAddCustom()});
                look.nothingClipped();
            });
    });
}

}  // namespace
