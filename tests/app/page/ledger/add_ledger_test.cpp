// Creating a ledger: the add-ledger page and the category selection against the loopback server.

#include "common/ui/views/elided_label.h"
#include "tests/support/registry_context.h"
#include "app/page/chat_room/input/chat_charge_category.h"
#include "app/page/chat_room/input/chat_charge_panel.h"
#include "app/page/chat_room/input/chat_input_bar.h"
#include "app/page/chat_room/input/chat_speech_input_button.h"
#include "app/page/ledger/add/add_ledger_page.h"
#include "app/page/ledger/add/ledger_choice_card.h"
#include "app/page/ledger/add/select_ledger_classification_page.h"
#include "app/page/ledger/pickers/currency_exchange_rates_page.h"
#include "app/page/ledger/pickers/time_zone_select_page.h"
#include "app/utils/time_zone/time_zone_util.h"
#include "app/core/theme/app_theme_extension.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/style/focus_ring.h"
#include "tests/app/page/ledger/ledger_world.h"
#include "tests/support/keyboard_user.h"
#include "tests/support/look_grabs.h"
#include "tests/support/own_click.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

namespace ledger_test {
namespace {

class AddLedgerTest : public LedgerWorld {
protected:
    AddLedgerPage* openAddLedger(QSize size = QSize(400, 780)) {
        openWindow(size);
        open(QStringLiteral("/ledger/add_ledger"));
        AddLedgerPage* page = shown<AddLedgerPage>();
        EXPECT_NE(page, nullptr);
        return page;
    }
    // The page named `name`, once its templates are there, with the user's own categories chosen: the
    // selection page is open above it.
    AddLedgerPage* openCustomized(const QString& name) {
        AddLedgerPage* page = openAddLedger();
        settle([&] { return page->chosenTemplate() != -1; });
        page->nameField()->setText(name);
        page->chooseCustomized();
        flushEvents();
        return page;
    }
    // Picks the currency `code` and the zone `offset` through the pickers as the user would.
    void pick(AddLedgerPage* page, const QString& code, int offset) {
        dialogs.hand = [code](QWidget* content) {
            auto* picker = qobject_cast<CurrencyExchangeRatesPage*>(content);
            ASSERT_NE(picker, nullptr);
            tapOn(picker->searchButton());
            picker->searchField()->setText(code);
            ASSERT_FALSE(picker->listRows().isEmpty());
            tapOn(picker->listRows().front());
        };
        runTask(page->chooseCurrency());
        dialogs.hand = [offset](QWidget* content) { pickZone(content, TimeZoneUtil::toText(offset)); };
        runTask(page->chooseTimeZone());
        dialogs.hand = {};
    }
    // The texts of the page's labels, the cut ones whole.
    static QStringList labelTexts(const QWidget* page) {
        QStringList texts;
        for (const QLabel* label : page->findChildren<QLabel*>()) {
            texts << label->text();
        }
        for (const ElidedLabel* label : page->findChildren<ElidedLabel*>()) {
            texts << label->text();
        }
        return texts;
    }
    QStringList ledgerNames() const {
        QStringList names;
        for (const auto& room : families->families()) {
            names << room->familyName();
        }
        return names;
    }
};

TEST_F(AddLedgerTest, NewUserCreatesALedgerFromTheFirstTemplateAndLandsInItsRoom) {
    signInNewUser();
    ASSERT_TRUE(ledgerNames().isEmpty());
    AddLedgerPage* page = openAddLedger();
    settle([&] { return page->chosenTemplate() != -1; });
    // The first template of the server's list is chosen at once.
    ASSERT_EQ(requests("/accounting/category/template/list").size(), 1u);
    const qint64 firstTemplate = page->chosenTemplate();
    ASSERT_NE(firstTemplate, -1);
    EXPECT_EQ(page->findChildren<LedgerChoiceCard*>(QStringLiteral("ledgerChoiceChecked_template")).size(), 1);

    QTest::keyClicks(page->nameField(), QStringLiteral("Test ledger"));
    EXPECT_EQ(page->counter()->text(), QStringLiteral("11/18"));
    pick(page, QStringLiteral("JPY"), 540);
    EXPECT_EQ(page->currency().code(), QStringLiteral("JPY"));
    EXPECT_EQ(page->timeZone(), 540);
    forget();
    runTask(page->submit());

    const Json body = lastBody("/family/create");
    EXPECT_EQ(body["familyName"], "Test ledger");
    EXPECT_EQ(body["currency"], "JPY");
    EXPECT_EQ(body["timeZone"], 540);
    EXPECT_EQ(body["name"], "");
    EXPECT_EQ(body["atId"], firstTemplate);
    EXPECT_TRUE(body["categoryIds"].is_null());
    EXPECT_TRUE(toasted(QStringLiteral("创建账本成功！")));
    // On the home list, and its room has taken this page's place above the opener.
    EXPECT_TRUE(ledgerNames().contains(QStringLiteral("Test ledger")));
    settle([&] { return window->stack()->routes().size() == 2 && window->stack()->top()->name() != "/ledger/add_ledger"; });
    const auto created = families->families();
    const auto ledger = std::find_if(created.begin(), created.end(),
                                     [](const auto& room) { return room->familyName() == QStringLiteral("Test ledger"); });
    ASSERT_NE(ledger, created.end());
    EXPECT_EQ((*ledger)->familyDetail()->currency(), QStringLiteral("JPY"));
    EXPECT_EQ((*ledger)->timeZone(), 540);
    ASSERT_EQ(window->stack()->routes().size(), 2);
    EXPECT_EQ(window->stack()->routes().front()->name(), QStringLiteral("/home"));
    EXPECT_EQ(RouteMapBase::currentRouteText(),
              QStringLiteral("/chatroom?familyId=%1&from=group").arg((*ledger)->familyId()));
}

// On a wide window rooms open beside the ledger list: the page goes, nothing takes its place on the
// stack, and the new ledger is the one chosen in the list.
TEST_F(AddLedgerTest, OnAWideWindowTheNewLedgerOpensBesideTheList) {
    signInNewUser();
    openWindow(QSize(1280, 800));
    open(QStringLiteral("/ledger/add_ledger"));
    AddLedgerPage* page = shown<AddLedgerPage>();
    ASSERT_NE(page, nullptr);
    settle([&] { return page->chosenTemplate() != -1; });
    page->nameField()->setText(QStringLiteral("Wide"));
    runTask(page->submit());
    settle([&] { return window->stack()->routes().size() == 1; });
    ASSERT_EQ(window->stack()->routes().size(), 1);
    EXPECT_EQ(window->stack()->top()->name(), QStringLiteral("/home"));
    const auto rooms = families->families();
    const auto ledger = std::find_if(rooms.begin(), rooms.end(),
                                     [](const auto& room) { return room->familyName() == QStringLiteral("Wide"); });
    ASSERT_NE(ledger, rooms.end());
    EXPECT_EQ(families->activeFamilyId().value_or(0), (*ledger)->familyId());
}

TEST_F(AddLedgerTest, ConfirmIsRefusedWithoutANameOrAKind) {
    signInNewUser();
    // Made without an event loop: the templates never arrive.
    AddLedgerPage page(registryContext().families, registryContext().user, registryContext().categories,
                       registryContext().tabs);
    EXPECT_EQ(page.chosenTemplate(), -1);
    struct Row {
        const char* name;
        const char* toast;
    } rows[] = {
        {"", "请输入账本名称"},
        {"家", "请选择一个类型"},
    };
    for (const Row& row : rows) {
        forget();
        page.nameField()->setText(QString::fromUtf8(row.name));
        runTask(page.submit());
        EXPECT_EQ(toasts(), std::vector<QString>{QString::fromUtf8(row.toast)}) << row.toast;
        EXPECT_TRUE(requests("/family/create").empty()) << row.toast;
    }
    // The field holds 18 UTF-16 units at most; blanks are a name as they are.
    page.nameField()->setText(QString(20, QLatin1Char(' ')));
    EXPECT_EQ(page.nameField()->text().size(), 18);
    EXPECT_EQ(page.counter()->text(), QStringLiteral("18/18"));
}

TEST_F(AddLedgerTest, CustomizedCategoriesComeBackFromTheSelectionPage) {
    signInNewUser();
    AddLedgerPage* page = openCustomized(QStringLiteral("Own"));
    auto* select = shown<SelectLedgerClassificationPage>();
    ASSERT_NE(select, nullptr);
    settle([&] { return !select->expenses().isEmpty(); });
    ASSERT_GE(select->expenses().size(), 2);
    ASSERT_GE(select->incomes().size(), 1);
    const auto e0 = select->expenses().at(0);
    const auto e1 = select->expenses().at(1);
    const auto i0 = select->incomes().at(0);

    // Two expenses only: refused.
    select->toggle(ChargeKind::expense, e1);
    select->toggle(ChargeKind::expense, e0);
    forget();
    select->save();
    EXPECT_EQ(toasts(), std::vector<QString>{QStringLiteral("支出和收入都需至少选一项")});
    EXPECT_TRUE(categories->newLedgerCategoryIds().isEmpty());
    // A tap on a chosen card unchooses it; choosing again appends.
    select->toggle(ChargeKind::expense, e1);
    EXPECT_EQ(select->chosenIds(), QList<qint64>{*e0.categoryId()});
    select->toggle(ChargeKind::expense, e1);
    // The income tab: its click rebuilds the tabs while it is still being handled.
    QPointer<QPushButton> incomeTab = select->findChild<QPushButton*>(QStringLiteral("classificationTab_income"));
    ASSERT_FALSE(incomeTab.isNull());
    EXPECT_FALSE(destroyedByItsOwnClick(incomeTab));
    EXPECT_TRUE(incomeTab.isNull());
    EXPECT_EQ(select->kind(), ChargeKind::income);
    // The expense cards are gone; the income cards are shown.
    const auto cards = select->findChildren<LedgerChoiceCard*>();
    ASSERT_EQ(cards.size(), select->incomes().size());
    tapOn(cards.front());
    const QList<qint64> order{*e0.categoryId(), *e1.categoryId(), *i0.categoryId()};
    EXPECT_EQ(select->chosenIds(), order);
    select->save();
    settle([&] { return shown<AddLedgerPage>() == page; });

    EXPECT_EQ(categories->newLedgerCategoryIds(), order);
    EXPECT_EQ(page->categoryIds(), order);
    EXPECT_EQ(page->categoryNames(), QStringList({*e0.categoryName(), *e1.categoryName(), *i0.categoryName()})
                                         .join(QStringLiteral(", ")));
    EXPECT_TRUE(page->isCustomized());
    EXPECT_EQ(page->chosenTemplate(), -1);

    forget();
    runTask(page->submit());
    const Json body = lastBody("/family/create");
    EXPECT_TRUE(body["atId"].is_null());
    EXPECT_EQ(body["categoryIds"], Json::array({order[0], order[1], order[2]}));
}

// A ledger made of chosen big categories starts with the small ones each card showed under its name,
// so the charge panel of its room, where it lands, offers them to book a charge on.
TEST_F(AddLedgerTest, ALedgerOfChosenCategoriesHasTheirSmallCategoriesInItsChargePanel) {
    signInNewUser();
    AddLedgerPage* page = openCustomized(QStringLiteral("Own"));
    auto* select = shown<SelectLedgerClassificationPage>();
    ASSERT_NE(select, nullptr);
    settle([&] { return !select->expenses().isEmpty(); });
    const auto smallNames = [](const ChargeResponseCategoryItem& big) {
        QStringList names;
        if (const auto& smalls = big.children()) {
            for (const auto& small : *smalls) {
                names << small.categoryName().value_or(QString());
            }
        }
        return names;
    };
    const ChargeResponseCategoryItem expense = select->expenses().at(0);
    const ChargeResponseCategoryItem income = select->incomes().at(0);
    ASSERT_FALSE(smallNames(expense).isEmpty());
    ASSERT_FALSE(smallNames(income).isEmpty());
    const auto card = [&] {
        const auto cards = select->findChildren<LedgerChoiceCard*>();
        return cards.isEmpty() ? nullptr : cards.front();
    };
    tapOn(card());
    tapOn(select->findChild<QPushButton*>(QStringLiteral("classificationTab_income")));
    tapOn(card());
    ASSERT_EQ(select->chosenIds(), QList<qint64>({*expense.categoryId(), *income.categoryId()}));
    tapOn(select->findChild<QWidget*>(QStringLiteral("classificationSave")));
    settle([&] { return shown<AddLedgerPage>() == page; });
    ASSERT_EQ(page->categoryIds().size(), 2);
    tapOn(page->findChild<QWidget*>(QStringLiteral("addLedgerConfirm")));
    ChatInputBar* bar = nullptr;
    settle([&] {
        bar = window->window().findChild<ChatInputBar*>();
        return bar != nullptr && bar->isVisible();
    });
    ASSERT_NE(bar, nullptr);

    // Stored with their small categories, in the order the cards listed them.
    const qint64 familyId = families->activeFamilyId().value_or(0);
    const auto stored = world.server.edit([familyId](qbtest::ServerState& s) {
        QStringList names;
        for (const auto& category : s.ledgers.at(familyId).categories) {
            names << QString::fromStdString(category.name);
        }
        return names;
    });
    for (const QString& name : smallNames(expense) + smallNames(income)) {
        EXPECT_TRUE(stored.contains(name)) << name.toStdString();
    }

    // The charge panel's grid offers the expense side's small categories.
    tapOn(bar->chargeButton());
    QStringList grid;
    settle([&] {
        grid.clear();
        for (CategoryCell* cell : bar->panel()->categoryGrid()->cells()) {
            grid << cell->category().categoryName().value_or(QString());
        }
        return !grid.isEmpty();
    });
    EXPECT_EQ(grid, smallNames(expense));
}

// Customized with nothing chosen on the selection page: the empty list is sent, and the ledger starts
// with its two roots only, its categories to be added later.
TEST_F(AddLedgerTest, CustomizedWithNothingChosenCreatesALedgerWithoutCategories) {
    signInNewUser();
    AddLedgerPage* page = openCustomized(QStringLiteral("Bare"));
    ASSERT_NE(shown<SelectLedgerClassificationPage>(), nullptr);
    // Back without saving: the choice stays empty.
    startGuarded(routes->back(), QStringLiteral("back"));
    settle([&] { return shown<AddLedgerPage>() == page; });
    ASSERT_TRUE(page->isCustomized());
    ASSERT_TRUE(page->categoryIds().isEmpty());
    forget();
    runTask(page->submit());

    EXPECT_EQ(toasts(), std::vector<QString>{QStringLiteral("创建账本成功！")});
    const Json body = lastBody("/family/create");
    EXPECT_TRUE(body["atId"].is_null());
    EXPECT_EQ(body["categoryIds"], Json::array());
    const auto rooms = families->families();
    const auto ledger = std::find_if(rooms.begin(), rooms.end(),
                                     [](const auto& room) { return room->familyName() == QStringLiteral("Bare"); });
    ASSERT_NE(ledger, rooms.end());
    const qint64 familyId = (*ledger)->familyId();
    const auto stored = world.server.edit([familyId](qbtest::ServerState& s) {
        std::vector<qint64> parents;
        for (const auto& category : s.ledgers.at(familyId).categories) {
            parents.push_back(category.parentId);
        }
        return parents;
    });
    EXPECT_EQ(stored, (std::vector<qint64>{0, 0}));
}

TEST_F(AddLedgerTest, UnchoosingOneOfTwoEqualNamesDropsTheFirstName) {
    SelectLedgerClassificationPage page(registryContext().categories);
    const auto item = [](qint64 id) {
        return ChargeResponseCategoryItem([id](ChargeResponseCategoryItemBuilder& b) {
            b.categoryId() = id;
            b.categoryName() = QStringLiteral("餐饮");
        });
    };
    page.toggle(ChargeKind::expense, item(1));
    page.toggle(ChargeKind::expense, item(2));
    page.toggle(ChargeKind::expense, item(1));
    EXPECT_EQ(page.chosenIds(), QList<qint64>{2});
    EXPECT_EQ(page.chosenNames(), QStringList{QStringLiteral("餐饮")});
}

// By the keys alone: each choice makes the rows anew and the keys stay on the row that made it (they
// fell to the top bar, where Space left the page with the typed name), Enter works the pickers' search
// icon and the page's "Confirm".
TEST_F(AddLedgerTest, ALedgerByTheKeysAloneKeepsTheKeysOnEachChoiceAndEnterConfirms) {
    signInNewUser();
    AddLedgerPage* page = openAddLedger();
    settle([&] { return page->chosenTemplate() != -1; });
    const auto templateCards = [&] {
        return page->findChildren<LedgerChoiceCard*>(QRegularExpression(QStringLiteral("_template$")));
    };
    ASSERT_GE(templateCards().size(), 2);
    KeyboardUser keys(window->window());
    const auto ringed = [&] {
        // The pickers open as windows of their own here, not over the page: the page's window is the
        // active one again, as it stays in the application.
        QApplication::setActiveWindow(&window->window());
        flushEvents();
        return keys.focus() != nullptr && FocusRing::shownOn() == keys.focus();
    };
    // The picker's search by Enter on its icon, then Enter on the first row it finds.
    const auto searchByKeys = [](QWidget* content, const QString& query) {
        auto* picker = dynamic_cast<SearchListPage*>(content);
        ASSERT_NE(picker, nullptr);
        picker->searchButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(picker->searchButton(), Qt::Key_Return);
        ASSERT_TRUE(picker->searchField()->isVisibleTo(picker));
        QTest::keyClicks(picker->searchField(), query);
        ASSERT_FALSE(picker->listRows().isEmpty());
        QWidget* row = picker->listRows().front();
        auto* tap = qobject_cast<TapArea*>(row) != nullptr ? row : row->findChild<TapArea*>();
        ASSERT_NE(tap, nullptr);
        tap->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tap, Qt::Key_Return);
    };

    ASSERT_TRUE(keys.tabTo(page->nameField()));
    keys.type(QStringLiteral("Keys"));

    dialogs.hand = [&](QWidget* content) { searchByKeys(content, QStringLiteral("JPY")); };
    ASSERT_TRUE(keys.tabInto(page->findChild<QWidget*>(QStringLiteral("addLedgerCurrency"))));
    keys.press(Qt::Key_Return);
    EXPECT_EQ(page->currency().code(), QStringLiteral("JPY"));
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("addLedgerCurrency"))->isAncestorOf(keys.focus()));
    EXPECT_TRUE(ringed());
    // Space there opens the picker again (closed unchosen), and the page stays with its name.
    dialogs.hand = {};
    keys.press(Qt::Key_Space);
    EXPECT_EQ(dialogs.contentNames.size(), 2);
    EXPECT_EQ(shown<AddLedgerPage>(), page);
    EXPECT_EQ(page->nameField()->text(), QStringLiteral("Keys"));

    dialogs.hand = [&](QWidget* content) { searchByKeys(content, TimeZoneUtil::toText(540)); };
    ASSERT_TRUE(keys.tabTo(page->findChild<QWidget*>(QStringLiteral("addLedgerTimeZone"))));
    keys.press(Qt::Key_Return);
    dialogs.hand = {};
    EXPECT_EQ(page->timeZone(), 540);
    EXPECT_EQ(keys.focus(), page->findChild<QWidget*>(QStringLiteral("addLedgerTimeZone")));
    EXPECT_TRUE(ringed());

    // The second template: the keys stay on its card, made anew.
    ASSERT_TRUE(keys.tabInto(templateCards().at(1)));
    keys.press(Qt::Key_Return);
    const qint64 second = page->chosenTemplate();
    EXPECT_EQ(templateCards().at(1)->objectName(), QStringLiteral("ledgerChoiceChecked_template"));
    EXPECT_TRUE(templateCards().at(1)->isAncestorOf(keys.focus()));
    EXPECT_TRUE(ringed());

    forget();
    ASSERT_TRUE(keys.tabTo(page->findChild<QWidget*>(QStringLiteral("addLedgerConfirm")), true));
    EXPECT_TRUE(ringed());
    keys.press(Qt::Key_Return);
    settle([&] { return !requests("/family/create").empty(); });
    ASSERT_FALSE(requests("/family/create").empty());
    const Json body = lastBody("/family/create");
    EXPECT_EQ(body["familyName"], "Keys");
    EXPECT_EQ(body["currency"], "JPY");
    EXPECT_EQ(body["timeZone"], 540);
    EXPECT_EQ(body["atId"], second);
}

// The page opens with the keys in its name field, so the first letters typed are the name; the keys
// read it from the start (back, then Confirm, then the name). The customized categories chosen by the
// keys keep the keys on each card and tab as the selection page makes them anew, until Save.
TEST_F(AddLedgerTest, ANameTypedFirstAndCustomizedCategoriesByTheKeys) {
    signInNewUser();
    // Wide and low: the customized card is below the fold.
    AddLedgerPage* page = openAddLedger(QSize(1280, 560));
    settle([&] { return page->chosenTemplate() != -1; });
    KeyboardUser keys(window->window());
    const auto ringed = [&] { return keys.focus() != nullptr && FocusRing::shownOn() == keys.focus(); };
    keys.type(QStringLiteral("Own"));
    EXPECT_EQ(page->nameField()->text(), QStringLiteral("Own"));
    keys.press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_NE(keys.focus(), nullptr);
    EXPECT_EQ(keys.focus()->objectName(), QStringLiteral("addLedgerConfirm"));
    keys.press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_NE(keys.focus(), nullptr);
    EXPECT_EQ(keys.focus()->objectName(), QString::fromLatin1(PageStack::kBackButtonName));
    keys.press(Qt::Key_Tab);
    keys.press(Qt::Key_Tab);
    EXPECT_EQ(keys.focus(), page->nameField());

    const auto customized = [&] {
        const auto found = page->findChildren<LedgerChoiceCard*>(QRegularExpression(QStringLiteral("_customized$")));
        return found.isEmpty() ? nullptr : found.front();
    };
    ASSERT_TRUE(keys.tabInto(customized()));
    keys.press(Qt::Key_Return);
    SelectLedgerClassificationPage* select = nullptr;
    settle([&] {
        select = shown<SelectLedgerClassificationPage>();
        return select != nullptr && !select->expenses().isEmpty();
    });
    ASSERT_NE(select, nullptr);
    ASSERT_GE(select->expenses().size(), 2);
    const auto cards = [&] { return select->findChildren<LedgerChoiceCard*>(); };
    const auto onCard = [&](int index) {
        const QList<LedgerChoiceCard*> now = cards();
        return index < now.size() && (keys.focus() == now.at(index) || now.at(index)->isAncestorOf(keys.focus()));
    };
    // The second card by Tab, chosen by Space: the keys stay on it, ringed.
    ASSERT_TRUE(keys.tabInto(cards().at(1)));
    keys.press(Qt::Key_Space);
    EXPECT_EQ(select->chosenIds(), QList<qint64>{*select->expenses().at(1).categoryId()});
    EXPECT_TRUE(onCard(1));
    EXPECT_TRUE(ringed());
    // The next Tab and Space choose the third card, not the top bar's Save or back.
    if (cards().size() > 2) {
        keys.press(Qt::Key_Tab);
        keys.press(Qt::Key_Space);
        EXPECT_EQ(shown<SelectLedgerClassificationPage>(), select);
        EXPECT_EQ(select->chosenIds().size(), 2);
        EXPECT_TRUE(onCard(2));
    }
    // The income tab by Enter keeps the keys on the tab, then its first card.
    const auto incomeTab = [&] { return select->findChild<QPushButton*>(QStringLiteral("classificationTab_income")); };
    ASSERT_TRUE(keys.tabTo(incomeTab(), true));
    keys.press(Qt::Key_Return);
    EXPECT_EQ(select->kind(), ChargeKind::income);
    EXPECT_EQ(keys.focus(), incomeTab());
    EXPECT_TRUE(ringed());
    ASSERT_TRUE(keys.tabInto(cards().at(0)));
    keys.press(Qt::Key_Space);
    EXPECT_TRUE(onCard(0));
    const QList<qint64> chosen = select->chosenIds();
    ASSERT_TRUE(keys.tabTo(select->findChild<QWidget*>(QStringLiteral("classificationSave")), true));
    keys.press(Qt::Key_Return);
    settle([&] { return shown<AddLedgerPage>() == page; });
    ASSERT_EQ(shown<AddLedgerPage>(), page);
    EXPECT_EQ(page->categoryIds(), chosen);
    EXPECT_EQ(page->nameField()->text(), QStringLiteral("Own"));
    // Back on the form, the card made anew has the keys, in sight below the templates.
    flushEvents();
    ASSERT_NE(customized(), nullptr);
    EXPECT_TRUE(customized()->isAncestorOf(keys.focus()) || keys.focus() == customized());
    EXPECT_TRUE(keys.focusInSight());
    EXPECT_TRUE(ringed());
}

TEST_F(AddLedgerTest, AZoneOtherThanTheDevicesShowsTheWarning) {
    signInNewUser();
    AddLedgerPage page(registryContext().families, registryContext().user, registryContext().categories,
                       registryContext().tabs);
    EXPECT_EQ(page.timeZone(), 60);
    EXPECT_TRUE(page.timeZoneWarning().isEmpty());
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("addLedgerZoneWarning")), nullptr);
    dialogs.hand = [](QWidget* content) { pickZone(content, QStringLiteral("+08:00")); };
    runTask(page.chooseTimeZone());
    flushEvents();
    EXPECT_EQ(dialogs.contentNames, QStringList{QStringLiteral("TimeZoneSelectDialog")});
    EXPECT_EQ(page.timeZone(), 480);
    EXPECT_EQ(page.timeZoneWarning(),
              QStringLiteral("账本时区UTC+08:00与设备时区UTC+01:00不一致，这可能导致您在理解某条记账该属于哪一天出现问题。"));
    EXPECT_NE(page.findChild<QWidget*>(QStringLiteral("addLedgerZoneDifferent")), nullptr);
    // A picker closed without a choice keeps the zone.
    dialogs.hand = {};
    runTask(page.chooseTimeZone());
    EXPECT_EQ(page.timeZone(), 480);
}

TEST_F(AddLedgerTest, Pictures) {
    LookGrabs::setUp();
    signInNewUser();
    openWindow();
    LookGrabs::everyLook(QStringLiteral("ledger"), QStringLiteral("add_ledger"), [&](Look& look) {
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        routes->offAllNamed(QStringLiteral("/ledger/add_ledger"));
        flushEvents();
        AddLedgerPage* page = shown<AddLedgerPage>();
        settle([&] { return page->chosenTemplate() != -1; });
        page->nameField()->setText(QStringLiteral("Test ledger"));
        dialogs.hand = [](QWidget* content) { pickZone(content, QStringLiteral("+08:00")); };
        runTask(page->chooseTimeZone());
        dialogs.hand = {};
        // The sections the chosen zone rebuilt show from the next turn of the event loop.
        flushEvents();
        look.grab(&window->window());
        look.showsTexts({S::current()->addFamily(), S::current()->addLedgerConfirm(), QStringLiteral("Test ledger")});
        look.nothingClipped();
        // The templates (further down) name the system categories in the interface language.
        const QStringList names = labelTexts(page);
        EXPECT_TRUE(names.contains(look.chinese() ? QStringLiteral("早餐") : QStringLiteral("breakfast")))
            << look.file().toStdString();
        EXPECT_EQ(names.contains(QStringLiteral("早餐")), look.chinese()) << look.file().toStdString();
        // Each template category: its icon in white on a circle of the kind's colour (the server's
        // icons arrive as web pictures).
        const QList<QWidget*> icons = page->findChildren<QWidget*>(QStringLiteral("templateCategoryIcon"));
        ASSERT_FALSE(icons.isEmpty());
        const auto drawsWhite = [&] {
            const QImage icon = icons.front()->grab().toImage();
            for (int y = 0; y < icon.height(); ++y) {
                for (int x = 0; x < icon.width(); ++x) {
                    if (icon.pixelColor(x, y) == QColor(Qt::white)) {
                        return true;
                    }
                }
            }
            return false;
        };
        settle(drawsWhite);
        EXPECT_TRUE(drawsWhite()) << look.file().toStdString();
        int income = 0;
        for (QWidget* icon : icons) {
            // Just inside the circle's left edge, beside the picture's glyph.
            const QColor edge = icon->grab().toImage().pixelColor(3, icon->height() / 2);
            // The theme's primary colour, as the template's check mark has it.
            const QColor primary = getAppThemeExt(icon).green;
            const QColor amber = getAppThemeExt(icon).incomeYellow;
            EXPECT_TRUE(edge == primary || edge == amber) << edge.name().toStdString();
            income += edge == amber ? 1 : 0;
        }
        EXPECT_GT(income, 0) << "the templates hold income categories";
    });
    LookGrabs::everyLook(QStringLiteral("ledger"), QStringLiteral("select_ledger_categories"), [&](Look& look) {
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        routes->offAllNamed(QStringLiteral("/ledger/select_ledger_classification"));
        flushEvents();
        auto* page = shown<SelectLedgerClassificationPage>();
        settle([&] { return !page->expenses().isEmpty(); });
        page->toggle(ChargeKind::expense, page->expenses().at(0));
        page->toggle(ChargeKind::expense, page->expenses().at(2));
        look.grab(&window->window());
        look.showsTexts({S::current()->classificationTitle(), S::current()->classificationSave()});
        look.nothingClipped();
        EXPECT_TRUE(labelTexts(page).contains(look.chinese() ? QStringLiteral("餐饮") : QStringLiteral("food")))
            << look.file().toStdString();
    });
    LookGrabs::tearDown();
}

}  // namespace
}  // namespace ledger_test
