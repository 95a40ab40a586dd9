/*
 * Tests three small value types: a ledger-and-member selection, running totals in one currency,
 * and popup menu entries. The selection holds ids and looks names up in the ledger detail passed
 * with each call, so the test varies that detail. Its label for all members follows the current
 * language, which is why the Chinese checks come before the switch to English.
 */
#include "app/core/model/currency_statistics.h"
#include "app/core/model/popup_menu_item_model.h"
#include "app/core/model/selected_family_and_member.h"
#include "tests/app/core/model/model_fixture.h"

#include <QSet>

namespace {

class SmallModelsTest : public ModelTest {};

TEST_F(SmallModelsTest, SelectedLedgerAndMember) {
    const SelectedFamilyAndMember all(12);
    // Member 0 and no member at all both mean the whole ledger, so they must be equal and hash
    // alike.
    const SelectedFamilyAndMember zero(12, 0);
    EXPECT_EQ(all, zero);
    EXPECT_EQ(all.hashCode(), zero.hashCode());
    // 12 * 1000 + 7 = 12007.
    EXPECT_EQ(SelectedFamilyAndMember(12, 7).hashCode(), 12007);
    EXPECT_FALSE(SelectedFamilyAndMember(12, 7) == SelectedFamilyAndMember(13, 7));
    // The first two entries collapse into one because they are equal with equal hashes; member 7
    // is the second.
    EXPECT_EQ(QSet<SelectedFamilyAndMember>({all, zero, SelectedFamilyAndMember(12, 7)}).size(), 2);

    // Without the ledger's detail, or with another ledger's.
    const FamilyResponseDetail home = sampleDetail();
    const FamilyResponseDetail other = home.rebuild([](FamilyResponseDetailBuilder& b) { b.familyId() = 13; });
    // The cast gives the braced list a single element type; a bare nullptr next to &other would
    // not compile.
    for (const FamilyResponseDetail* detail : {static_cast<const FamilyResponseDetail*>(nullptr), &other}) {
        EXPECT_EQ(SelectedFamilyAndMember(12, 7).familyName(detail), QString());
        EXPECT_EQ(SelectedFamilyAndMember(12, 7).memberName(detail), QString());
        // The label for all members needs no detail, unlike the two names above, which come back
        // empty.
        EXPECT_EQ(all.memberName(detail), QStringLiteral("所有人"));
    }

    EXPECT_EQ(SelectedFamilyAndMember(12, 7).familyName(&home), QStringLiteral("Home"));
    EXPECT_EQ(SelectedFamilyAndMember(12, 7).memberName(&home), QStringLiteral("Alice"));
    // An id that is not in the ledger gives an empty name, not the label for all members.
    EXPECT_EQ(SelectedFamilyAndMember(12, 42).memberName(&home), QString());
    useLanguage("en");
    EXPECT_EQ(all.memberName(&home), QStringLiteral("All"));
    EXPECT_EQ(all.toString(&home), QStringLiteral("(Home[12], All[null])"));
    EXPECT_EQ(SelectedFamilyAndMember(12, 8).toString(&home), QStringLiteral("(Home[12], Bob[8])"));
}

TEST_F(SmallModelsTest, CurrencyTotalsAddExactly) {
    CurrencyStatistics totals(QStringLiteral("$"));
    // Before any amount is added a total shows as a dash, not as 0.00.
    EXPECT_EQ(totals.formatIncomeTotal(), QStringLiteral(" —— "));
    EXPECT_EQ(totals.formatOutTotal(), QStringLiteral(" —— "));
    // A thousand additions of 0.1 would drift away from 100 in binary floating point, so the exact
    // comparison below depends on decimal arithmetic.
    for (int i = 0; i < 1000; ++i) {
        totals.addIncome(money("0.1"));
    }
    totals.addOut(money("1234.5"));
    EXPECT_EQ(totals.incomeTotal(), Money(100));
    EXPECT_EQ(totals.formatIncomeTotal(), QStringLiteral("$ 100.00"));
    EXPECT_EQ(totals.formatOutTotal(), QStringLiteral("$ 1,234.50"));

    // Without a currency symbol the text has no leading space either, and a negative total keeps
    // its sign.
    CurrencyStatistics bare{QString()};
    bare.addOut(money("-3"));
    EXPECT_EQ(bare.formatOutTotal(), QStringLiteral("-3.00"));
}

TEST_F(SmallModelsTest, MenuEntriesDescribeTheirIcons) {
    const PopupMenuItemModel glyph{QStringLiteral("删除"), PopupMenuGlyph{0xe872}, OperationEnum::delete_};
    const PopupMenuItemModel asset{QStringLiteral("编辑"), QStringLiteral("assets/icons/edit.png"), OperationEnum::edit};
    EXPECT_TRUE(std::holds_alternative<PopupMenuGlyph>(*glyph.icon));
    EXPECT_EQ(std::get<QString>(*asset.icon), QStringLiteral("assets/icons/edit.png"));
    EXPECT_FALSE(glyph == asset);
    EXPECT_EQ(PopupMenuItemModel::kIconSize, 20);

    // A ready-made control travels as its maker: copies of an entry are equal, another maker is not.
    const PopupMenuWidget maker([](QWidget*) { return nullptr; });
    const PopupMenuItemModel control{QStringLiteral("导出"), maker, OperationEnum::export_};
    const PopupMenuItemModel copy = control;
    EXPECT_TRUE(copy == control);
    // Title, action and the null result are the same on both sides, so only the maker's identity
    // can tell them apart. The inner parentheses keep the macro from splitting the argument at its
    // commas.
    EXPECT_FALSE(control == (PopupMenuItemModel{QStringLiteral("导出"), PopupMenuWidget([](QWidget*) { return nullptr; }),
                                                OperationEnum::export_}));
    // An entry without a maker gives null instead of calling an empty function.
    EXPECT_EQ(PopupMenuWidget().make(nullptr), nullptr);
}

}  // namespace
