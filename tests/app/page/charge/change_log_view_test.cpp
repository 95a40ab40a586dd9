#include "app/page/charge/change_log/charge_change_log_view.h"
#include "tests/app/core/network_api/family_fixture.h"
#include "tests/support/look_grabs.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ViewJson = nlohmann::ordered_json;

ChangeLogEntry viewEntry(std::optional<qint64> msgId, qint64 memId, ViewJson item, int day) {
    ChangeLogEntry entry;
    entry.msgId = msgId;
    entry.memId = memId;
    entry.localTime = QDateTime(QDate(2024, 1, day), QTime(9, 3, 7));
    entry.item = std::move(item);
    return entry;
}

// Three versions, newest first: the amount went 12.5 -> 13 and the memo and payer changed.
QList<ChangeLogEntry> threeVersions() {
    return {
        viewEntry(33, 7, {{"type", 2}, {"money", 13}, {"desc", "早餐和咖啡"}, {"cashierId", 8}, {"imageKeyList", ViewJson::array()}}, 7),
        viewEntry(32, 8, {{"type", 2}, {"money", 12.5}, {"desc", "早餐"}, {"cashierId", 7}, {"imageKeyList", ViewJson::array()}}, 6),
        viewEntry(31, 7, {{"type", 2}, {"money", 12.5}, {"desc", "早餐"}, {"imageKeyList", ViewJson::array()}, {"weather", "晴"}}, 5),
    };
}

QStringList viewTexts(const QWidget* root) {
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts;
}

class ChangeLogViewTest : public FamilyFixture {
protected:
    void SetUp() override {
        FamilyFixture::SetUp();
        LookGrabs::setUp();
    }
    void TearDown() override {
        LookGrabs::tearDown();
        FamilyFixture::TearDown();
    }

    // Members as plain names, as the detail page's chips show them.
    static QWidget* chip(qint64 memId, int, int, const QColor&) {
        return new QLabel(memId == 7 ? QStringLiteral("Alice") : QStringLiteral("Bob"));
    }
};

TEST_F(ChangeLogViewTest, OneEntryHasATitleButNothingToExpand) {
    ChargeChangeLogView view(chip);
    view.setEntries({threeVersions().first()}, ChargeKind::expense);
    EXPECT_EQ(view.titleCount(), 1);
    view.toggle(0);
    EXPECT_TRUE(view.blocks().isEmpty());
    EXPECT_TRUE(viewTexts(&view).contains(QStringLiteral("2024/01/07 09:03:07")));

    view.setEntries({}, ChargeKind::expense);
    EXPECT_TRUE(view.isHidden());
    EXPECT_EQ(view.titleCount(), 0);
}

TEST_F(ChangeLogViewTest, ExpandingAllShowsEveryDifferenceAndTheToggleCollapsesThem) {
    ChargeChangeLogView view(chip);
    view.setEntries(threeVersions(), ChargeKind::expense);
    EXPECT_FALSE(view.allExpanded());
    view.toggleAll();
    EXPECT_TRUE(view.allExpanded());
    ASSERT_EQ(view.blocks().size(), 2);
    // The newest block: money 13.00 <- 12.50, memo and payer; the category parts never show.
    const QStringList first = viewTexts(view.blocks()[0]);
    EXPECT_TRUE(first.contains(QStringLiteral("金额:")));
    EXPECT_TRUE(first.contains(QStringLiteral("13.00")));
    EXPECT_TRUE(first.contains(QStringLiteral("12.50")));
    EXPECT_TRUE(first.contains(QStringLiteral("付款人:")));
    EXPECT_TRUE(first.contains(QStringLiteral("Bob")));
    // The older block: the payer was set, and the weather was dropped.
    const QStringList second = viewTexts(view.blocks()[1]);
    EXPECT_TRUE(second.contains(QStringLiteral("weather:")));
    EXPECT_TRUE(second.contains(QStringLiteral("晴")));
    EXPECT_FALSE(second.contains(QStringLiteral("金额:")));

    view.toggleAll();
    EXPECT_TRUE(view.blocks().isEmpty());
    EXPECT_TRUE(view.expandedIds().isEmpty());
}

// Only the header's icon, at its right end, toggles every entry; a tap on its title does nothing.
TEST_F(ChangeLogViewTest, OnlyTheHeadersIconTogglesEveryEntry) {
    ChargeChangeLogView view(chip);
    view.setEntries(threeVersions(), ChargeKind::expense);
    view.resize(420, view.sizeHint().height());
    view.show();
    QCoreApplication::processEvents();
    const auto tapHeader = [&](bool onTheIcon) {
        QWidget* header = view.header();
        ASSERT_NE(header, nullptr);
        // What lies under the pointer there takes the click, and hands it up as widgets do.
        const QPoint at(onTheIcon ? header->width() - 10 : 20, header->height() / 2);
        QWidget* under = header->childAt(at) != nullptr ? header->childAt(at) : header;
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(header, at));
        QCoreApplication::processEvents();
    };
    tapHeader(false);
    EXPECT_TRUE(view.blocks().isEmpty());
    EXPECT_FALSE(view.allExpanded());
    tapHeader(true);
    EXPECT_EQ(view.blocks().size(), 2);
    EXPECT_TRUE(view.allExpanded());
}

TEST_F(ChangeLogViewTest, OneTitleExpandsItsOwnBlockAndAReloadKeepsIt) {
    ChargeChangeLogView view(chip);
    view.setEntries(threeVersions(), ChargeKind::expense);
    view.toggle(1);
    ASSERT_EQ(view.blocks().size(), 1);
    // A reload brings a newer version: the expanded one stays expanded.
    QList<ChangeLogEntry> reloaded = threeVersions();
    reloaded.prepend(viewEntry(34, 8, {{"type", 2}, {"money", 14}}, 8));
    view.setEntries(reloaded, ChargeKind::expense);
    EXPECT_EQ(view.titleCount(), 4);
    EXPECT_EQ(view.blocks().size(), 1);

    // An entry without an id does not expand by itself.
    QList<ChangeLogEntry> anonymous = threeVersions();
    anonymous[0].msgId.reset();
    ChargeChangeLogView other(chip);
    other.setEntries(anonymous, ChargeKind::expense);
    other.toggle(0);
    EXPECT_TRUE(other.blocks().isEmpty());
}

TEST_F(ChangeLogViewTest, Pictures) {
    LookGrabs::everyLook(QStringLiteral("charge_detail"), QStringLiteral("change_log"), [](Look& look) {
        // The catalogue follows the language of the look.
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        ChargeChangeLogView view(chip);
        view.setEntries(threeVersions(), ChargeKind::expense);
        view.toggleAll();
        // Children added to a shown view show on the next turn of the event loop.
        QCoreApplication::processEvents();
        view.resize(420, view.sizeHint().height());
        look.grab(&view);
        look.showsTexts({S::current()->chargeChangeLogs(), QStringLiteral("早餐和咖啡")});
        look.nothingClipped();
    });
}

}  // namespace
