#pragma once

// The statistics filter form on the demo ledger: the page alone, and the sheet as the statistics
// header opens it.

#include "app/page/chat_statistics/filter/statistics_filter_page.h"

#include "app/core/room/chat_room.h"
#include "app/page/ledger/pickers/currency_exchange_rates_page.h"
#include "common/ui/views/tap_area.h"
#include "tests/app/page/chat_statistics/screen/screen_world.h"
#include "tests/support/stack_window.h"
#include "tests/support/started_task.h"

#include <QCoreApplication>
#include <QTest>

#include <string>

namespace screen_test {

inline std::string serverMap(const std::optional<StatisticsFilterData>& filter) {
    return filter ? StatisticsFilterDataExtension::toServerMap(*filter).dump() : std::string("none");
}

struct FilterPageTest : ScreenWorld {
    FilterPageTest() { EXPECT_TRUE(runTask(families->getFamilyCategories(world.home, room(), true))); }
    std::shared_ptr<ChatRoom> room() { return families->roomDirectory().find(world.home); }
    static void settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
};

// The form opened as the header opens it, in a wide window.
struct FilterSheetTest : FilterPageTest {
    StackWindow window{QSize(1280, 900)};
    StartedTask<std::optional<OperationValue<StatisticsFilterData>>> sheet =
        StartedTask<std::optional<OperationValue<StatisticsFilterData>>>::start(
            showStatisticsFilterDialog(room(), std::nullopt));

    StatisticsFilterPage* page() { return window.shown<StatisticsFilterPage>(); }
    CurrencyExchangeRatesPage* openPicker() {
        settle();
        if (page() == nullptr || page()->addButton(QStringLiteral("currency")) == nullptr) {
            return nullptr;
        }
        QTest::mouseClick(page()->addButton(QStringLiteral("currency")), Qt::LeftButton);
        settle();
        return window.shown<CurrencyExchangeRatesPage>();
    }
    static void tapRow(QWidget* row) {
        ASSERT_NE(row, nullptr);
        auto* tap = row->findChild<TapArea*>();
        ASSERT_NE(tap, nullptr);
        QTest::mouseClick(tap, Qt::LeftButton);
        settle();
    }
};

}  // namespace screen_test
