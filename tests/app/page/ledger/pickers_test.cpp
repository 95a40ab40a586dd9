// The time-zone and currency pickers and the text editor entry, acted on as a user would.

#include "app/core/controller/common_controller.h"
#include "app/generated/l10n.h"
#include "app/page/ledger/pickers/currency_exchange_rates_page.h"
#include "app/page/ledger/pickers/currency_list_view.h"
#include "app/page/ledger/pickers/dialog_util.h"
#include "app/page/ledger/pickers/time_zone_select_page.h"
#include "app/utils/currency/currency_service.h"
#include "app/utils/time_zone/time_zone_util.h"
#include "app/core/theme/app_theme_extension.h"
#include "common/ui/views/outlined_field.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/storage/storage_util.h"
#include "tests/app/core/controller/acting_dialogs.h"
#include "tests/support/fake_clock.h"
#include "tests/support/language_scope.h"
#include "tests/support/look_grabs.h"
#include "tests/support/recording_toast.h"
#include "tests/support/task_runner.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Clicks the centre of the widget, or of the first TapArea found among its descendants. A widget
// that is itself a TapArea without another inside is clicked as it is. The events run afterwards
// deliver what the click queued, so callers can check the result at once. The ASSERT needs a void
// function and leaves just this helper, not the calling test.
void pickersClick(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    // A row takes taps on its tappable area.
    if (auto* tap = widget->findChild<TapArea*>()) {
        widget = tap;
    }
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QApplication::processEvents();
}

// Keeps the order and the duplicates of the zones, so a comparison with the result also checks the
// sequence. Several zones can share one offset; a caller that wants distinct texts removes the
// repeats itself.
QStringList zoneOffsets(const QList<TimeZoneItem>& zones) {
    QStringList texts;
    for (const TimeZoneItem& zone : zones) {
        texts << zone.timeZoneText();
    }
    return texts;
}

QStringList currencyCodes(const QList<Currency>& currencies) {
    QStringList codes;
    for (const Currency& currency : currencies) {
        codes << currency.code();
    }
    return codes;
}

// Gives one entry per row, in row order. A row without a label of that object name yields "-",
// which keeps the positions aligned and tells a missing label from an empty one.
QStringList rowTexts(const QList<QWidget*>& rows, const char* name) {
    QStringList texts;
    for (QWidget* row : rows) {
        const auto* label = row->findChild<QLabel*>(QString::fromLatin1(name));
        texts << (label != nullptr ? label->text() : QStringLiteral("-"));
    }
    return texts;
}

// Alice's device in Berlin in winter (UTC+01:00), Chinese texts, the common controller on a store of
// its own holding the rates of each test.
class PickersTest : public ::testing::Test {
protected:
    // The members below are already constructed when this body runs, so the clock, the language
    // and the directory are in place before storage opens. EXPECT is used because the fatal ASSERT
    // macros cannot return from a constructor.
    PickersTest() {
        S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt});
        EXPECT_TRUE(dir.isValid());
        runTask(StorageUtil::initAsync(dir.path()));
        runTask(StorageUtil::openListAsync({}));
        common = std::make_shared<CommonController>();
        commonScope.emplace(common);
    }
    // Undoes the constructor backwards: the registration goes first, then the fixture's own
    // reference to the controller, and storage last. The temporary directory outlives the
    // shutdown, since members are destroyed after this body.
    ~PickersTest() override {
        commonScope.reset();
        common.reset();
        StorageUtil::shutdown();
    }
    // The table must be one that parse accepts, because its result is dereferenced straight away.
    void storeRates(const nlohmann::ordered_json& table) {
        common->setExchangeRates(*ExchangeRateTable::parse(table));
    }

    // Noon on 1 March falls before the European change to summer time, which is what makes the
    // expected device offset 60 minutes and not 120.
    FakeClock clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0))};
    LanguageScope language{QStringLiteral("zh")};
    QTemporaryDir dir;
    std::shared_ptr<CommonController> common;
    // Optional because the controller it registers is made in the constructor's body, after
    // storage is open; it also lets the destructor end the registration before storage shuts down.
    std::optional<ScopedService<CommonController>> commonScope;
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
    // A test sets `hand` before it opens a dialog; the function receives the built content and
    // acts on it while the dialog call is still running.
    ActingDialogs dialogs;
    ScopedRecordingToast toasts;
};

TEST_F(PickersTest, TimeZoneFavouritesAreTheDeviceZoneThenTheChosenOne) {
    // The drawn part below marks the 60-minute row as the device's own, so the test stops here if
    // the device offset is anything else.
    ASSERT_EQ(TimeZoneSelectPage::deviceOffset(), 60);
    const QList<TimeZoneItem> zones = TimeZoneUtil::getAllTimeZoneList();
    // Offsets are minutes from UTC: 480 / 60 gives "+08:00" and -660 / 60 gives "-11:00". A
    // current offset equal to the device's yields one row, not two, and no current offset leaves
    // the device's row alone.
    struct Row {
        int device;
        std::optional<int> current;
        QStringList shown;
    } rows[] = {
        {60, std::nullopt, {"+01:00"}},
        {60, 60, {"+01:00"}},
        {60, 480, {"+01:00", "+08:00"}},
        {60, -660, {"+01:00", "-11:00"}},
        // A daylight-saving offset that no zone has gives no row.
        {-150, 480, {"+08:00"}},
    };
    for (const Row& row : rows) {
        // Two steps are checked together: the offsets are chosen and put in order from the two
        // inputs, then matched to zones of the full list. An offset of -150 is UTC-02:30, which no
        // listed zone has, so just the chosen zone remains.
        const auto offsets = TimeZoneSelectPage::favouriteOffsets(row.device, row.current);
        EXPECT_EQ(zoneOffsets(TimeZoneSelectPage::favouritesOf(zones, offsets)), row.shown)
            << row.device << " " << row.current.value_or(-1);
    }

    // Drawn: the device's zone bold in the highlight colour, the other plain.
    TimeZoneSelectPage page({}, TimeZoneSelectPage::favouriteOffsets(60, 480));
    // Fatal, because the two at() calls below need both rows to exist.
    ASSERT_EQ(page.favouriteRows().size(), 2);
    const auto* device = qobject_cast<TimeZoneRow*>(page.favouriteRows().at(0));
    const auto* chosen = qobject_cast<TimeZoneRow*>(page.favouriteRows().at(1));
    ASSERT_TRUE(device && chosen);
    EXPECT_TRUE(device->isDeviceZone());
    EXPECT_FALSE(chosen->isDeviceZone());
    EXPECT_TRUE(device->findChild<QLabel*>(QStringLiteral("timeZoneOffset"))->font().bold());
    EXPECT_FALSE(chosen->findChild<QLabel*>(QStringLiteral("timeZoneOffset"))->font().bold());
    // The favourites are not taken out of the main list: it still holds one row for each zone, the
    // two favourite ones included.
    EXPECT_EQ(page.listRows().size(), zones.size());
}

TEST_F(PickersTest, TimeZoneSearchMatchesPlacesOffsetAndNames) {
    const QList<TimeZoneItem> zones = TimeZoneUtil::getAllTimeZoneList();
    // Typed text goes through queryOf before filter, the way raw input has to be prepared. That is
    // why " China " with its spaces still matches and a text of spaces alone counts as no query.
    const auto kept = [&](const char* text) {
        return TimeZoneSelectPage::filter(zones, SearchListPage::queryOf(QString::fromUtf8(text)));
    };
    // "+05" matches as part of the offset text, so half-hour and quarter-hour zones are found as
    // well. Zones sharing an offset are reduced to the first of each, which leaves the ascending
    // order to compare.
    QStringList five = zoneOffsets(kept("+05"));
    five.removeDuplicates();
    EXPECT_EQ(five, (QStringList{"+05:00", "+05:30", "+05:45"}));
    const auto china = kept(" China ");
    ASSERT_FALSE(china.isEmpty());
    for (const TimeZoneItem& zone : china) {
        // A zone without an English name becomes an empty string here and fails the check, so a
        // match through some other field would be noticed.
        EXPECT_TRUE(zone.nameEn.value_or(QString()).contains(QStringLiteral("China"))) << zone.name.toStdString();
    }
    const auto beijing = kept("北京");
    // Exactly one zone may match, and the fatal check also guards the front() below. Its offset of
    // 480 minutes is 8 hours.
    ASSERT_EQ(beijing.size(), 1);
    EXPECT_EQ(beijing.front().offset, 480);
    // The added UTC-11:00 item is found by its offset text only.
    EXPECT_TRUE(kept("utc").isEmpty());
    EXPECT_EQ(kept("   ").size(), zones.size());

    // The page filters the list but never the favourites; search off shows everything again.
    TimeZoneSelectPage page({}, {60, 480});
    pickersClick(page.searchButton());
    ASSERT_TRUE(page.isSearchShown());
    // No events are run between setting the text and counting the rows, so the page has to filter
    // within the text change itself.
    page.searchField()->setText(QStringLiteral("北京"));
    EXPECT_EQ(page.listRows().size(), 1);
    EXPECT_EQ(page.favouriteRows().size(), 2);
    // The same button closes the search. Closing also clears the text, without which the list
    // would stay narrowed with no field on screen to explain it.
    pickersClick(page.searchButton());
    EXPECT_FALSE(page.isSearchShown());
    EXPECT_TRUE(page.searchField()->text().isEmpty());
    EXPECT_EQ(page.listRows().size(), zones.size());
}

// The search field is outlined, with the search icon before the text and the label "搜索" raised into
// the outline's top while the field has the focus, in the focus colour; the hint shows inside.
TEST_F(PickersTest, TheSearchFieldHasItsIconAndLabel) {
    // The page is shown and made the active window before the click because visibility, geometry
    // and keyboard focus are all checked below, and a widget has the focus only in an active
    // window.
    TimeZoneSelectPage page({}, {60, 480});
    page.resize(390, 640);
    page.show();
    QApplication::setActiveWindow(&page);
    pickersClick(page.searchButton());
    QApplication::processEvents();
    ASSERT_TRUE(page.isSearchShown());
    auto* box = page.findChild<OutlinedField*>(QStringLiteral("pickerSearchBox"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->lineEdit(), page.searchField());
    EXPECT_EQ(box->label(), QStringLiteral("搜索"));
    ASSERT_NE(box->leadingIcon(), nullptr);
    EXPECT_TRUE(box->leadingIcon()->isVisible());
    EXPECT_FALSE(box->leadingIcon()->pixmap().isNull());
    // Geometry is relative to the parent widget, so this comparison holds as long as the icon and
    // the field share one parent.
    EXPECT_LT(box->leadingIcon()->geometry().right(), page.searchField()->geometry().left()) << "the icon leads";
    EXPECT_TRUE(page.searchField()->hasFocus());
    EXPECT_TRUE(box->isLabelRaised());
    EXPECT_EQ(page.searchField()->placeholderText(), QStringLiteral("搜索"));
    // The raised label is drawn in the focus colour in its gap of the outline.
    const QImage picture = box->grab().toImage();
    const QColor focus = getAppThemeExt(&page).blueStandard;
    bool labelDrawn = false;
    // Clipped to the picture so that no pixel outside it is read. If nothing is left, the loops do
    // not run and the check below fails.
    const QRect label = box->labelRect().intersected(picture.rect());
    for (int y = label.top(); y <= label.bottom() && !labelDrawn; ++y) {
        for (int x = label.left(); x <= label.right() && !labelDrawn; ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Smoothed glyph edges blend with the background, so a pixel counts when each channel
            // is less than 40 away from the focus colour. One such pixel is enough and ends both
            // loops.
            labelDrawn = std::abs(c.red() - focus.red()) < 40 && std::abs(c.green() - focus.green()) < 40 &&
                         std::abs(c.blue() - focus.blue()) < 40;
        }
    }
    EXPECT_TRUE(labelDrawn);
    // The same field in the currency picker.
    CurrencyExchangeRatesPage currencies({}, {.base = "CNY", .favourites = {"CNY"}, .leaveOut = {"CNY"}, .searchShown = true});
    // This page is never shown, so the check covers that the box and its icon are built, not that
    // they are visible.
    auto* currencyBox = currencies.findChild<OutlinedField*>(QStringLiteral("pickerSearchBox"));
    ASSERT_NE(currencyBox, nullptr);
    EXPECT_NE(currencyBox->leadingIcon(), nullptr);
}

// By the keys: the picker opens with the keys on its first row; the arrows go down the favourites into
// the list and back; with the search, Down leaves the field for the first row found and Up goes back.
TEST_F(PickersTest, ThePickersRowsAreReachedByTheArrows) {
    TimeZoneSelectPage page({}, {60, 480});
    page.resize(390, 640);
    page.show();
    QApplication::setActiveWindow(&page);
    // On the row's own Tab stop (the tap area it holds), where the ring is drawn.
    const auto keysOn = [](const QWidget* widget) {
        // The focus may sit on the row or on something inside it, and isAncestorOf does not count
        // the widget itself, hence both comparisons. The Tab policy is required as well, so focus
        // on an inner part that Tab cannot reach does not pass.
        const QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && (focus == widget || widget->isAncestorOf(focus)) &&
               (focus->focusPolicy() & Qt::TabFocus) != 0;
    };
    ASSERT_EQ(page.favouriteRows().size(), 2);
    ASSERT_GT(page.listRows().size(), 2);
    // The window becomes active in its own time (a loaded machine, a sanitizer build): each step waits
    // for where the keys should be.
    // Keys go to the widget that has them (the page while nobody has: a failed step must not crash).
    const auto keysTarget = [&]() -> QWidget* {
        // Looked up anew for each key, since the key before it has moved the focus.
        return QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : static_cast<QWidget*>(&page);
    };
    // Runs the event loop until the focus arrives or 5 seconds pass, and returns whether it
    // arrived.
    const auto waitForKeysOn = [&](const QWidget* widget) { return QTest::qWaitFor([&] { return keysOn(widget); }, 5000); };
    EXPECT_TRUE(waitForKeysOn(page.favouriteRows().at(0)));
    // Each step starts where the one before it ended, so their order matters. With two favourites,
    // the first Down reaches the second favourite, the next crosses into the list and Up crosses
    // back; End and Home then jump to the two ends of both groups taken together.
    const struct {
        Qt::Key key;
        const QWidget* to;
    } steps[] = {
        {Qt::Key_Down, page.favouriteRows().at(1)}, {Qt::Key_Down, page.listRows().at(0)},
        {Qt::Key_Up, page.favouriteRows().at(1)},   {Qt::Key_End, page.listRows().back()},
        {Qt::Key_Home, page.favouriteRows().at(0)},
    };
    for (const auto& step : steps) {
        QTest::keyClick(keysTarget(), step.key);
        EXPECT_TRUE(waitForKeysOn(step.to)) << "after key " << step.key;
    }
    pickersClick(page.searchButton());
    ASSERT_TRUE(waitForKeysOn(page.searchField()));
    // Typed as key events and not set with setText, so the text arrives only if the field really
    // handles the keyboard.
    QTest::keyClicks(page.searchField(), QStringLiteral("Tokyo"));
    QApplication::processEvents();
    ASSERT_FALSE(page.listRows().isEmpty());
    QWidget* firstShown = nullptr;
    // The favourites come before the list, as on the page. Taking the first visible row avoids
    // assuming whether favourites stay on screen during a search; isVisible is meaningful here
    // because the page has been shown.
    for (QWidget* row : page.favouriteRows() + page.listRows()) {
        if (firstShown == nullptr && row->isVisible()) {
            firstShown = row;
        }
    }
    QTest::keyClick(page.searchField(), Qt::Key_Down);
    EXPECT_TRUE(waitForKeysOn(firstShown));
    // Sent to the row that Down has just reached, not to the field, because the way back has to
    // work from the row.
    QTest::keyClick(keysTarget(), Qt::Key_Up);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == page.searchField(); }, 5000));
}

TEST_F(PickersTest, TimeZoneDialogAnswersTheTappedOffsetOrNothing) {
    // Runs inside the dialog call below. The current offset of 480 joins the device's 60 as the
    // second favourite, and tapping that row is the answer.
    dialogs.hand = [](QWidget* content) {
        auto* page = qobject_cast<TimeZoneSelectPage*>(content);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(rowTexts(page->favouriteRows(), "timeZoneOffset"), (QStringList{"+01:00", "+08:00"}));
        pickersClick(page->favouriteRows().at(1));
    };
    const auto chosen = runTask(showTimeZoneSelectDialog(480));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->operation, OperationEnum::submit);
    EXPECT_EQ(chosen->value, 480);
    // Checked before the second dialog opens, so one name means one dialog so far.
    EXPECT_EQ(dialogs.contentNames, QStringList{QStringLiteral("TimeZoneSelectDialog")});

    // The close button gives an empty optional, which a caller can tell from a submit that repeats
    // the current offset.
    dialogs.hand = [](QWidget* content) { pickersClick(content->findChild<QToolButton*>("pickerClose")); };
    EXPECT_FALSE(runTask(showTimeZoneSelectDialog(480)).has_value());
}

TEST_F(PickersTest, CurrencyListsFavouritesOnceAndFiltersTheRest) {
    // The count depends on the currency catalogue: adding or removing a currency there changes the
    // 113, here and in the empty search below.
    const auto main = CurrencyExchangeRatesPage::mainListWithout({"CNY", "USD"});
    EXPECT_EQ(main.size(), 113);
    EXPECT_EQ(main.front().code(), QStringLiteral("EUR"));
    // Left-out codes are compared upper-cased.
    EXPECT_FALSE(currencyCodes(CurrencyExchangeRatesPage::mainListWithout({"cny"})).contains(QStringLiteral("CNY")));

    // Searches the list already without CNY and USD, so those two cannot appear whatever the text
    // is.
    const auto kept = [&](const char* text) {
        return currencyCodes(CurrencyExchangeRatesPage::filter(main, SearchListPage::queryOf(QString::fromUtf8(text))));
    };
    const QStringList dollars = kept("dollar");
    EXPECT_TRUE(dollars.contains(QStringLiteral("HKD")));
    EXPECT_FALSE(dollars.contains(QStringLiteral("USD")));  // a favourite, not in the main list
    EXPECT_FALSE(dollars.contains(QStringLiteral("EUR")));
    // Searches the whole catalogue with a finished query, without queryOf. Part of a Chinese name
    // is enough to find a currency here, unlike in the developer list tested further down.
    EXPECT_TRUE(currencyCodes(CurrencyExchangeRatesPage::filter(CurrencyService::instance().getAll(),
                                                                QStringLiteral("美")))
                    .contains(QStringLiteral("USD")));
    // A lower-case query finds the upper-case code.
    EXPECT_EQ(currencyCodes(CurrencyExchangeRatesPage::filter(CurrencyService::instance().getAll(),
                                                              QStringLiteral("usd"))),
              QStringList{QStringLiteral("USD")});
    EXPECT_EQ(kept("").size(), 113);
}

TEST_F(PickersTest, CurrencyRowsShowRatesAgainstTheBaseAndTheTableDate) {
    // Without a table: no rate and no date.
    EXPECT_EQ(CurrencyExchangeRow::formatExchangeRate(common.get(), QStringLiteral("CNY"), QStringLiteral("USD")),
              QString());
    // The label stays in the text when there is no date to put after it; the dialog decides
    // separately whether the footer is visible.
    EXPECT_EQ(CurrencyExchangeRatesPage::footerText(common.get()), QStringLiteral("更新时间: "));

    // Rates are units per US dollar, and a row shows what 100 units of the base are worth. 100 CNY
    // are 100 / 7.1 × 1.0 = 14.0845..., shown as "14.085". EUR is not in this table, so its text
    // is empty. The date is the number 20240516, shown in the footer as 2024/05/16.
    storeRates({{"CNY", 7.1}, {"USD", 1.0}, {"date", 20240516}});
    EXPECT_EQ(CurrencyExchangeRow::formatExchangeRate(common.get(), QStringLiteral("CNY"), QStringLiteral("USD")),
              QStringLiteral("14.085"));
    EXPECT_EQ(CurrencyExchangeRow::formatExchangeRate(common.get(), QStringLiteral("CNY"), QStringLiteral("CNY")),
              QStringLiteral("100.000"));
    EXPECT_EQ(CurrencyExchangeRow::formatExchangeRate(common.get(), QStringLiteral("CNY"), QStringLiteral("EUR")),
              QString());

    // The footer is read before the search button is clicked because opening the search hides it.
    // HKD has no rate in the stored table and can still be chosen.
    dialogs.hand = [](QWidget* content) {
        auto* page = qobject_cast<CurrencyExchangeRatesPage*>(content);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(rowTexts(page->favouriteRows(), "currencyTitle"), (QStringList{"元 CNY", "美元 USD"}));
        EXPECT_EQ(rowTexts(page->favouriteRows(), "currencyRate"), (QStringList{"100.000", "14.085"}));
        EXPECT_EQ(page->footerLabel()->text(), QStringLiteral("更新时间: 2024/05/16"));
        EXPECT_FALSE(page->footerLabel()->isHidden());
        pickersClick(page->searchButton());
        EXPECT_TRUE(page->footerLabel()->isHidden());
        page->searchField()->setText(QStringLiteral("HKD"));
        ASSERT_EQ(page->listRows().size(), 1);
        pickersClick(page->listRows().front());
    };
    const auto chosen = runTask(showCurrencyExchangeRatesDialog(QStringLiteral("CNY"), QStringLiteral("USD")));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->operation, OperationEnum::submit);
    EXPECT_EQ(chosen->value, QStringLiteral("HKD"));

    // Without rates: neither the rate line nor the footer; closing answers nothing.
    dialogs.hand = [](QWidget* content) {
        auto* page = qobject_cast<CurrencyExchangeRatesPage*>(content);
        EXPECT_EQ(page->findChildren<QLabel*>(QStringLiteral("currencyRate")).size(), 0);
        EXPECT_TRUE(page->footerLabel()->isHidden());
        EXPECT_EQ(page->favouriteRows().size(), 1);
        pickersClick(page->closeButton());
    };
    EXPECT_FALSE(runTask(showCurrencyExchangeRatesDialog(QStringLiteral("cny"), QStringLiteral("cny"), false))
                     .has_value());
}

TEST_F(PickersTest, CurrencyTitleLineFollowsTheLanguage) {
    // Both codes must be in the catalogue, since the lookups are dereferenced unchecked.
    const Currency cny = *CurrencyService::instance().findByCode(QStringLiteral("CNY"));
    const Currency azn = *CurrencyService::instance().findByCode(QStringLiteral("AZN"));
    // The flag decides the order: name before code when true, code before name when false. AZN has
    // no name to show in this line, so its title is the bare code without a stray space.
    EXPECT_EQ(CurrencyExchangeRow::titleText(cny, true), QStringLiteral("元 CNY"));
    EXPECT_EQ(CurrencyExchangeRow::titleText(cny, false), QStringLiteral("CNY 元"));
    EXPECT_EQ(CurrencyExchangeRow::titleText(azn, true), QStringLiteral("AZN"));
    EXPECT_EQ(CurrencyExchangeRow::subtitleText(cny), QStringLiteral("China Yuan Renminbi 人民币"));
}

TEST_F(PickersTest, DeveloperCurrencyListKeepsFavouritesAndFiltersByNameOrCode) {
    const QList<Currency> all = CurrencyService::instance().getAll();
    // The text is passed without queryOf, so this filter has to treat a blank by itself as no
    // query.
    EXPECT_EQ(CurrencyListView::filter(all, QStringLiteral(" ")).size(), all.size());
    EXPECT_EQ(currencyCodes(CurrencyListView::filter(all, QStringLiteral("usd"))), QStringList{QStringLiteral("USD")});
    // Chinese names are not searched here.
    EXPECT_TRUE(CurrencyListView::filter(all, QStringLiteral("美元")).isEmpty());

    // Filled by the callback given to the sheet, as the sheet returns no answer. It stays empty if
    // no row is picked, which the comparison below would show.
    std::optional<QString> chosen;
    dialogs.hand = [](QWidget* content) {
        auto* view = qobject_cast<CurrencyListView*>(content);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->favouriteRows().size(), 1);
        view->searchField()->setText(QStringLiteral("yen"));
        // Favourites stay in the list too.
        ASSERT_EQ(view->listRows().size(), 1);
        pickersClick(view->listRows().front());
    };
    showCurrencyListBottomSheet({QStringLiteral("JPY")}, [&chosen](const Currency& currency) { chosen = currency.code(); });
    // The sheet is not awaited, so the events are run before the choice is read.
    QApplication::processEvents();
    EXPECT_EQ(chosen, QStringLiteral("JPY"));
    EXPECT_EQ(dialogs.contentNames, QStringList{QStringLiteral("CurrencyListBottomSheet")});
}

TEST_F(PickersTest, TextEditorPageAnswersWhatTheSaveAccepted) {
    int saves = 0;
    // The scripted editor submits this text with no widget to act on, so `hand` is not used in
    // this test.
    dialogs.answerEditor(ScriptedDialogs::Kind::editorPage, QStringLiteral("新名字"));
    const auto saved = runTask(DialogUtil::singleTextEditorPage(
        18,
        [&saves](QString text) -> QCoro::Task<bool> {
            // Counts the calls and accepts just the scripted text. A true result together with a
            // count of one shows that the entered text, not the old name, reached the save, and
            // reached it once.
            ++saves;
            co_return text == QStringLiteral("新名字");
        },
        QStringLiteral("修改账本名称"), QStringLiteral("旧名字"), {.minLength = 1}));
    EXPECT_EQ(saved, std::optional<bool>(true));
    EXPECT_EQ(saves, 1);
    const auto calls = dialogs.callsOf(ScriptedDialogs::Kind::editorPage);
    // Fatal, because front() below needs a recorded call. That call shows the title and the old
    // name the editor was opened with.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front().title, QStringLiteral("修改账本名称"));
    EXPECT_EQ(calls.front().text, QStringLiteral("旧名字"));
}

// ---- pictures ----

TEST_F(PickersTest, Pictures) {
    LookGrabs::setUp();
    // EUR and JPY have rates because the currency picker below leaves CNY and USD out of its list
    // and looks for these two there. By the same sum as above, 100 CNY are 100 / 7.1 × 0.92 =
    // 12.958 EUR.
    storeRates({{"CNY", 7.1}, {"USD", 1.0}, {"EUR", 0.92}, {"JPY", 151.2}, {"date", 20240516}});
    // The picker `make` builds, grabbed into `look` with `texts` on it, whole.
    const auto grab = [](Look& look, const std::function<QWidget*()>& make, const QStringList& texts) {
        // The language code is read at each call and the texts are loaded before the page is
        // built, so its labels are made in the language of the current look.
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        QWidget* page = make();
        // The pages are built without a parent, so nothing else would delete them. The owner does
        // so when this look is finished.
        std::unique_ptr<QWidget> owner(page);
        page->resize(390, 640);
        page->show();
        QApplication::processEvents();
        look.grab(page);
        look.showsTexts(texts);
        look.nothingClipped();
    };
    LookGrabs::everyLook(QStringLiteral("ledger"), QStringLiteral("time_zone_picker"), [&](Look& look) {
        grab(look, [] { return new TimeZoneSelectPage({}, {60, 480}); }, {S::current()->accountTimeZone()});
    });
    // Searching: the outlined field with its icon and raised label, phone-wide and desktop-wide.
    for (const int width : {420, 1280}) {
        // The width is part of the picture name, which keeps the phone and desktop pictures apart.
        LookGrabs::everyLook(QStringLiteral("ledger"), QStringLiteral("time_zone_search_%1").arg(width), [&](Look& look) {
            S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
            // Built here and not through `grab`, because the search has to be opened and filled
            // after the page is shown and active; the raised label in the focus colour depends on
            // the focus.
            TimeZoneSelectPage page({}, {60, 480});
            page.resize(width, 640);
            page.show();
            QApplication::setActiveWindow(&page);
            pickersClick(page.searchButton());
            page.searchField()->setText(QStringLiteral("+08"));
            QApplication::processEvents();
            look.grab(&page);
            // "+08" is the text typed into the field and "+08:00" comes from the rows it found, so
            // both the field and the result must be in the picture.
            look.showsTexts({S::current()->accountTimeZone(), QStringLiteral("+08"), QStringLiteral("+08:00")});
            look.hasColourIn(page.findChild<OutlinedField*>(QStringLiteral("pickerSearchBox")),
                             getAppThemeExt(&page).blueStandard, 40);
            look.nothingClipped();
        });
    }
    LookGrabs::everyLook(QStringLiteral("ledger"), QStringLiteral("currency_picker"), [&](Look& look) {
        grab(look,
             [] {
                 return new CurrencyExchangeRatesPage({}, {.base = "CNY",
                                                           .favourites = {"CNY", "USD"},
                                                           .leaveOut = {"CNY", "USD"},
                                                           .showExchangeRate = true});
             },
             {QStringLiteral("EUR"), QStringLiteral("JPY"), S::current()->currencyUpdatedAt()});
    });
    LookGrabs::everyLook(QStringLiteral("ledger"), QStringLiteral("currency_picker_search"), [&](Look& look) {
        grab(look,
             [] {
                 // The search is open from the start, so the text can be set before the page is
                 // shown. Only CNY is left out here, which is why "dollar" finds USD, unlike in
                 // the list without both.
                 auto* page = new CurrencyExchangeRatesPage(
                     {}, {.base = "CNY", .favourites = {"CNY"}, .leaveOut = {"CNY"}, .searchShown = true});
                 page->searchField()->setText(QStringLiteral("dollar"));
                 return page;
             },
             {QStringLiteral("dollar"), QStringLiteral("USD")});
    });
    LookGrabs::everyLook(QStringLiteral("ledger"), QStringLiteral("currency_list_sheet"), [&](Look& look) {
        grab(look,
             [] {
                 // The callback is empty because no row is tapped; the sheet is only drawn.
                 return new CurrencyListView({QStringLiteral("CNY"), QStringLiteral("USD")}, {});
             },
             {QStringLiteral("CNY"), QStringLiteral("USD")});
    });
    // Closes what setUp began, so new pictures belong above this line.
    LookGrabs::tearDown();
}

}  // namespace
