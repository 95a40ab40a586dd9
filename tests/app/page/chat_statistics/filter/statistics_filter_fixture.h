/*
 * Builds the statistics filter page against the demo world and drives it through real clicks, so
 * tests see the same chips and rebuilds a user would. The page tests construct the page
 * themselves. The sheet tests start the dialog task in a window and look the page up there once
 * events have run. Both rely on settle between a click and the next lookup.
 */
#pragma once

// The statistics filter form on the demo ledger: the page alone, and the sheet as the statistics
// header opens it.

#include "app/page/chat_statistics/filter/statistics_filter_page.h"

#include "app/core/room/chat_room.h"
#include "app/page/ledger/pickers/currency_exchange_rates_page.h"
#include "app/page/widgets/charge_kind_colors.h"
#include "common/ui/views/tap_area.h"
#include "tests/app/page/chat_statistics/screen/screen_world.h"
#include "tests/support/stack_window.h"
#include "tests/support/started_task.h"
#include "tests/support/tap_probe.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QTest>

#include <string>

namespace screen_test {

inline std::string serverMap(const std::optional<StatisticsFilterData>& filter) {
    return filter ? StatisticsFilterDataExtension::toServerMap(*filter).dump() : std::string("none");
}

struct FilterPageTest : ScreenWorld {
    // Categories are fetched before a test body runs, so the kind chips have something to show.
    FilterPageTest() { EXPECT_TRUE(runTask(families->getFamilyCategories(world.home, room(), true))); }
    std::shared_ptr<ChatRoom> room() { return families->roomDirectory().find(world.home); }
    static void settle() {
        // Handling one event can post another, so a single pass may leave a rebuild pending. The
        // five rounds bound the wait.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    // The chip of `kind` as the form shows it.
    static ChargeKindItem* kindChip(StatisticsFilterPage& page, ChargeKind kind) {
        for (ChargeKindItem* chip : page.findChildren<ChargeKindItem*>()) {
            // Hidden chips of the same kind are passed over, since a click needs one that is on
            // screen.
            if (chip->kind() == kind && chip->isVisible()) {
                return chip;
            }
        }
        return nullptr;
    }
    // A click where `chip` is drawn, once the form is scrolled to it.
    static void pressShown(StatisticsFilterPage& page, QWidget* chip) {
        ASSERT_NE(chip, nullptr);
        page.body()->ensureWidgetVisible(chip);
        settle();
        tap_probe::clickAsUser(chip);
        settle();
    }
    static void pressKindChip(StatisticsFilterPage& page, ChargeKind kind) { pressShown(page, kindChip(page, kind)); }
    static void pressChip(StatisticsFilterPage& page, const QString& section, const QString& key) {
        pressShown(page, page.chip(section, key));
    }
};

// The form opened as the header opens it, in a wide window.
struct FilterSheetTest : FilterPageTest {
    StackWindow window{QSize(1280, 900)};
    // Declared after window, so the window exists when the dialog starts and outlives the task on
    // destruction.
    StartedTask<std::optional<OperationValue<StatisticsFilterData>>> sheet =
        StartedTask<std::optional<OperationValue<StatisticsFilterData>>>::start(
            showStatisticsFilterDialog(room(), std::nullopt));

    StatisticsFilterPage* page() { return window.shown<StatisticsFilterPage>(); }
    CurrencyExchangeRatesPage* openPicker() {
        settle();
        // Null here tells the caller that the form or its currency button never appeared.
        if (page() == nullptr || page()->addButton(QStringLiteral("currency")) == nullptr) {
            return nullptr;
        }
        QTest::mouseClick(page()->addButton(QStringLiteral("currency")), Qt::LeftButton);
        settle();
        return window.shown<CurrencyExchangeRatesPage>();
    }
    static void tapRow(QWidget* row) {
        ASSERT_NE(row, nullptr);
        // The row holds its click target as a descendant, so the click goes to that and not to the
        // row.
        auto* tap = row->findChild<TapArea*>();
        ASSERT_NE(tap, nullptr);
        QTest::mouseClick(tap, Qt::LeftButton);
        settle();
    }
};

}  // namespace screen_test
