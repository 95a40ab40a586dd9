// The statistics filter form as the header opens it: its currency picker, and the form by the keys.

#include "tests/app/page/chat_statistics/filter/statistics_filter_fixture.h"

#include "app/utils/currency/currency_service.h"
#include "common/ui/style/focus_ring.h"
#include "tests/support/keyboard_user.h"

#include <QApplication>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextLayout>

namespace screen_test {
namespace {

// Its currency button opens the currency picker without rates, the ledger's currency on top; picking
// the ledger's own currency chooses it by its code.
TEST_F(FilterSheetTest, TheCurrencyButtonOpensThePickerAndTheLedgersOwnCurrencyIsTaken) {
    const QString own = room()->currency().code().value_or(QString());
    ASSERT_EQ(own, QStringLiteral("CNY"));
    CurrencyExchangeRatesPage* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->favouriteRows().size(), 1);
    auto* top = qobject_cast<CurrencyExchangeRow*>(picker->favouriteRows().first());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->currency().code(), own);
    EXPECT_EQ(picker->listRows().size(), 114) << "every other currency, the ledger's left out";
    EXPECT_EQ(picker->findChild<QWidget*>(QStringLiteral("currencyRate")), nullptr) << "no rates from the filter";
    EXPECT_FALSE(picker->footerLabel()->isVisibleTo(picker));
    // Search: "dollar" keeps the dollars.
    picker->setSearchShown(true);
    picker->searchField()->setText(QStringLiteral("dollar"));
    ASSERT_FALSE(picker->listRows().isEmpty());
    for (QWidget* row : picker->listRows()) {
        EXPECT_TRUE(qobject_cast<CurrencyExchangeRow*>(row)->currency().name().contains(QStringLiteral("Dollar")));
    }
    picker->setSearchShown(false);
    // Every row's symbol is drawn: one that no font has (the dram here) shows the code instead of a box.
    for (QWidget* row : picker->listRows()) {
        const auto* symbol = row->findChild<QLabel*>(QStringLiteral("currencySymbol"));
        ASSERT_NE(symbol, nullptr);
        QTextLayout layout(symbol->text(), symbol->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns()) {
            EXPECT_FALSE(run.glyphIndexes().contains(0u)) << symbol->text().toStdString();
        }
    }

    tapRow(top);
    EXPECT_EQ(window.shown<CurrencyExchangeRatesPage>(), nullptr) << "the picker closed";
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->form().currency(), own);
    EXPECT_TRUE(page()->form().currencySelected(own));

    // Another currency joins the chips, chosen.
    picker = openPicker();
    ASSERT_NE(picker, nullptr);
    QWidget* yen = nullptr;
    for (QWidget* row : picker->listRows()) {
        if (qobject_cast<CurrencyExchangeRow*>(row)->currency().code() == QStringLiteral("JPY")) {
            yen = row;
        }
    }
    tapRow(yen);
    EXPECT_NE(page()->chip(QStringLiteral("currency"), QStringLiteral("JPY")), nullptr);
    EXPECT_EQ(page()->form().currency(), QStringLiteral("JPY"));

    // Picked again, the ledger's currency: the filter sends its code.
    picker = openPicker();
    ASSERT_NE(picker, nullptr);
    tapRow(picker->favouriteRows().first());
    page()->submit();
    settle();
    ASSERT_TRUE(sheet.done());
    ASSERT_TRUE(sheet.value() && sheet.value()->value);
    EXPECT_EQ(serverMap(sheet.value()->value), R"({"currency":"CNY"})");
}

// A tap on the form away from every control takes the focus from the field being typed in.
TEST_F(FilterSheetTest, ATapOnTheFormAwayFromTheControlsClosesTheKeyboard) {
    settle();
    ASSERT_NE(page(), nullptr);
    QLineEdit* memo = page()->descInput();
    memo->setFocus();
    settle();
    ASSERT_TRUE(memo->hasFocus());
    QWidget* body = page()->body()->widget();
    QTest::mouseClick(body, Qt::LeftButton, {}, QPoint(body->width() - 4, 4));
    settle();
    EXPECT_FALSE(memo->hasFocus());
}

// By the keys the sheet is the form alone: the dimmed space above it (a tap there cancels) is no stop,
// so the keys start on the form's close button with the ring, and Enter never cancels from outside
// the form.
TEST_F(FilterPageTest, TheKeysGoRoundTheFormAloneNotTheSpaceAboveIt) {
    FocusRing::install();
    StackWindow window(QSize(420, 800));
    auto sheet = StartedTask<std::optional<OperationValue<StatisticsFilterData>>>::start(
        showStatisticsFilterDialog(room(), std::nullopt));
    settle();
    auto* page = window.shown<StatisticsFilterPage>();
    ASSERT_NE(page, nullptr);
    const QWidget* form = page->findChild<QWidget*>(QStringLiteral("filterSheet"));
    ASSERT_NE(form, nullptr);
    const auto tab = [&] {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &window.window(), Qt::Key_Tab);
        settle();
        return QApplication::focusWidget();
    };
    // The first stop is the form's close button, ringed.
    QWidget* first = tab();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("filterHeader"))->isAncestorOf(first))
        << first->metaObject()->className();
    EXPECT_EQ(FocusRing::shownOn(), first);
    // Round the whole form and back: every stop is the form's.
    QList<QWidget*> stops{first};
    for (QWidget* stop = tab(); stop != first && stops.size() < 80; stop = tab()) {
        ASSERT_NE(stop, nullptr);
        EXPECT_TRUE(form->isAncestorOf(stop)) << stop->metaObject()->className();
        stops << stop;
    }
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_FALSE(sheet.done());
}

// The form read by the keys from the top: after the memo come the member chips, section by section,
// and Reset and Submit last. A chip chosen by Space remakes the sections: the keys stay on the chip in
// its place with the ring, and the form stays where it was scrolled to.
TEST_F(FilterPageTest, TheKeysReadTheFormFromTheTopAndStayOnAChosenChip) {
    FocusRing::install();
    StackWindow window(QSize(420, 800));
    auto sheet = StartedTask<std::optional<OperationValue<StatisticsFilterData>>>::start(
        showStatisticsFilterDialog(room(), std::nullopt));
    settle();
    auto* page = window.shown<StatisticsFilterPage>();
    ASSERT_NE(page, nullptr);
    const auto members = room()->members();
    ASSERT_FALSE(members.isEmpty());
    const QString first = QString::number(members.front().memId());
    KeyboardUser keys(window.window());
    ASSERT_TRUE(keys.tabTo(page->descInput()));
    keys.press(Qt::Key_Tab);
    EXPECT_EQ(keys.focus(), page->chip(QStringLiteral("member"), first));

    // A creator chip, far down the form.
    ASSERT_TRUE(keys.tabTo(page->chip(QStringLiteral("creator"), first)));
    settle();
    const int scrolled = page->body()->verticalScrollBar()->value();
    EXPECT_GT(scrolled, 0);
    const QPointer<QWidget> before = keys.focus();
    keys.press(Qt::Key_Space);
    settle();
    QWidget* chip = page->chip(QStringLiteral("creator"), first);
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->property("selected").toBool());
    EXPECT_TRUE(before.isNull() || before != chip) << "the chips were made anew";
    EXPECT_EQ(keys.focus(), chip);
    EXPECT_EQ(FocusRing::shownOn(), chip);
    EXPECT_EQ(page->body()->verticalScrollBar()->value(), scrolled);
    // Space again unchooses it, in the same place.
    keys.press(Qt::Key_Space);
    settle();
    EXPECT_EQ(keys.focus(), page->chip(QStringLiteral("creator"), first));
    EXPECT_FALSE(keys.focus()->property("selected").toBool());

    // Reset and Submit come after every chip.
    QWidget* reset = page->findChild<QWidget*>(QStringLiteral("filterReset"));
    ASSERT_TRUE(keys.tabTo(reset, true));
    keys.press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_NE(keys.focus(), nullptr);
    EXPECT_NE(keys.focus(), page->descInput());
    EXPECT_FALSE(keys.focus()->objectName().startsWith(QStringLiteral("filter")))
        << keys.focus()->objectName().toStdString() << ": the last chip comes right before Reset";
    EXPECT_FALSE(sheet.done());
}

// The kind chips are buttons: a click where the chip is drawn, or Space or Enter on it, chooses the
// kind and its category tree shows; the same again clears both. By the keys the chip keeps them.
TEST_F(FilterPageTest, AKindChipChoosesByItsOwnClickAndKeys) {
    FocusRing::install();
    struct Press {
        const char* name;
        int key;  // 0: the mouse
    };
    for (const Press press : {Press{"click", 0}, Press{"Space", Qt::Key_Space}, Press{"Enter", Qt::Key_Return}}) {
        SCOPED_TRACE(press.name);
        StackWindow window(QSize(420, 800));
        auto sheet = StartedTask<std::optional<OperationValue<StatisticsFilterData>>>::start(
            showStatisticsFilterDialog(room(), std::nullopt));
        settle();
        auto* page = window.shown<StatisticsFilterPage>();
        ASSERT_NE(page, nullptr);
        KeyboardUser keys(window.window());
        const auto expense = [&] { return kindChip(*page, ChargeKind::expense); };
        const auto pressExpense = [&] {
            if (press.key == 0) {
                pressShown(*page, expense());
                return;
            }
            ASSERT_TRUE(keys.tabTo(expense()));
            keys.press(press.key);
            settle();
            EXPECT_EQ(keys.focus(), expense()) << "the keys stay on the chip";
        };
        ASSERT_NE(expense(), nullptr);
        ASSERT_TRUE(page->form().bigCategories().isEmpty());

        pressExpense();
        EXPECT_EQ(page->form().chargeKind(), ChargeKind::expense);
        ASSERT_NE(expense(), nullptr);
        EXPECT_TRUE(expense()->isSelected());
        const auto bigs = page->form().bigCategories();
        ASSERT_FALSE(bigs.isEmpty());
        QWidget* group = page->chip(QStringLiteral("categoryBig"), bigs.front().categoryKey().value_or(QString()));
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->isVisible()) << "the category tree shows";

        pressExpense();
        EXPECT_FALSE(page->form().chargeKind());
        EXPECT_FALSE(expense()->isSelected());
        EXPECT_EQ(page->chip(QStringLiteral("categoryBig"), bigs.front().categoryKey().value_or(QString())), nullptr);
        page->cancel();
        settle();
    }
}

}  // namespace
}  // namespace screen_test
