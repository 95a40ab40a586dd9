// The charge detail's member chips at the window's width: how they wrap and how far a name may reach.

#include "app/page/widgets/fitted_name_label.h"
#include "tests/app/page/charge/detail_page_fixture.h"
#include "tests/support/registry_context.h"

namespace {

using namespace detail_page_test;

// The member chips follow their label and wrap onto further lines where the value column ends, as
// many on a line as fit; a name is held to a third of the window and what the column leaves, and
// follows the window as it is resized.
TEST_F(DetailPageTest, MemberChipsWrapAfterTheirLabelAndFollowTheWindowsWidth) {
    auto room = addRoom();
    Json json = Json::parse(R"({"familyId":12,"familyName":"Home","currency":"CNY",
        "addTime":"2024/01/01 08:00:00","updateTime":"2024/01/01 08:00:00","members":[
        {"memId":7,"familyId":12,"userId":1001,"name":"Alice","status":1},
        {"memId":8,"familyId":12,"userId":1002,"name":"Bob","status":1},
        {"memId":10,"familyId":12,"name":"Cy","status":1},
        {"memId":11,"familyId":12,"name":"Di","status":1},
        {"memId":12,"familyId":12,"name":"Maximiliane Alexandra Montgomery-Lothringen","status":1}]})");
    room->detail = FamilyResponseDetail::fromMap(json);
    DetailValues values;
    values.dbId.clear();
    values.members = {7, 8, 10, 11, 12};
    ChargeDetailsPage page(registryContext().chat, registryContext().user, detailMessage(values), true, shownRoom());
    const auto row = std::find_if(page.rows().begin(), page.rows().end(),
                                  [](const auto& r) { return r.label == QStringLiteral("成员"); });
    ASSERT_NE(row, page.rows().end());
    const auto names = [&] { return row->value->findChildren<FittedNameLabel*>(); };
    ASSERT_EQ(names().size(), 5);
    // The chips' tops, in order: one per line they stand on.
    const auto lines = [&] {
        QList<int> tops;
        for (const FittedNameLabel* name : names()) {
            const int top = name->mapTo(&page, QPoint()).y();
            if (!tops.contains(top)) {
                tops << top;
            }
        }
        return tops.size();
    };
    const auto longest = [&] {
        for (FittedNameLabel* name : names()) {
            if (name->name().startsWith(QStringLiteral("Maximiliane"))) {
                return name;
            }
        }
        return static_cast<FittedNameLabel*>(nullptr);
    };
    page.resize(1280, 900);
    page.show();
    settle();
    // A wide window: every chip on the label's line, the long name whole.
    EXPECT_EQ(lines(), 1);
    ASSERT_NE(longest(), nullptr);
    EXPECT_EQ(longest()->text(), longest()->name());
    EXPECT_NEAR(names().front()->mapTo(&page, QPoint()).y(), row->value->mapTo(&page, QPoint()).y(), 6);

    for (const int width : {420, 360}) {
        SCOPED_TRACE(width);
        page.resize(width, 900);
        settle();
        // A narrow one: the chips wrap inside the value column, the long name within a third of it.
        EXPECT_GE(lines(), 2);
        EXPECT_LE(longest()->width(), width / 3);
        for (const FittedNameLabel* name : names()) {
            EXPECT_LE(name->mapTo(&page, QPoint(name->width(), 0)).x(), width - 12) << name->name().toStdString();
            EXPECT_GE(name->mapTo(&page, QPoint()).x(), ChargeDetailsPage::kLabelWidth) << name->name().toStdString();
        }
    }
    // And wide again: the name takes its room back.
    page.resize(1280, 900);
    settle();
    EXPECT_EQ(longest()->text(), longest()->name());
    EXPECT_EQ(lines(), 1);
}

}  // namespace
