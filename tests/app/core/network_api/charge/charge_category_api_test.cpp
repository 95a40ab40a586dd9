// The category calls as the server receives them, and their answers read back.

#include "app/core/network_api/charge/charge_category_api.h"
#include "tests/app/core/network_api/api_call_fixture.h"

using namespace api_test;

// Each case holds a label, a lambda that runs one call and returns its answer, and a second lambda
// that builds the expected request. Both lambdas take the ids from the ApiWorld they are given, so
// no case fixes an id of its own. Checks on r.data() sit behind r.status(), so a failed answer is
// returned without being dereferenced.
TEST(ChargeCategoryApiTest, EveryCallSendsTheServersFormAndReadsItsAnswer) {
    const ChargeCategoryApi api;
    const std::vector<ApiCase> cases{
        {"getFamilyCategories",
         [&](ApiWorld& w) {
             auto r = runTask(api.getFamilyCategories(w.home));
             if (r.status()) {
                 EXPECT_EQ(r.data()->size(), 2);
                 // Family and system categories come from the same path and differ only in the
                 // query, so the family id on the first entry shows that this answer is the
                 // family's own.
                 EXPECT_EQ(r.data()->at(0).familyId(), w.home);
             }
             return r;
         },
         [](const ApiWorld& w) { return get("/accounting/category/list", "familyId=" + std::to_string(w.home)); }},
        {"getSystemCategories sends no query at all",
         [&](ApiWorld&) {
             auto r = runTask(api.getSystemCategories());
             if (r.status()) {
                 EXPECT_EQ(r.data()->size(), 2);
                 // The first entry has to come with a child list that is not empty; a flat list of
                 // roots fails here.
                 EXPECT_FALSE(r.data()->at(0).children()->isEmpty());
             }
             return r;
         },
         [](const ApiWorld&) { return get("/accounting/category/list"); }},
        {"getAccountTemplateList",
         [&](ApiWorld&) {
             auto r = runTask(api.getAccountTemplateList());
             if (r.status()) {
                 EXPECT_FALSE(r.data()->isEmpty());
             }
             return r;
         },
         [](const ApiWorld&) { return get("/accounting/category/template/list"); }},
        {"addCategory without short name or parent sends both as null",
         [&](ApiWorld& w) {
             // The short name and the parent are both left out, and the kind is given as an enum
             // that the body carries as the number 2.
             auto r = runTask(api.addCategory(QStringLiteral("奶茶"), std::nullopt, w.home, 0, std::nullopt,
                                              ChargeKind::expense));
             if (r.status()) {
                 EXPECT_FALSE(r.data()->parentId().has_value());
                 // The request holds no key, so a key in the answer was added on the way back.
                 EXPECT_FALSE(r.data()->categoryKey().isEmpty());
             }
             return r;
         },
         [](const ApiWorld& w) {
             // The two nullptr entries count: the body names both fields with null instead of
             // dropping them.
             return post("/accounting/category/add", Json{{"categoryName", "奶茶"},
                                                          {"categoryShortName", nullptr},
                                                          {"iconId", 0},
                                                          {"type", 2},
                                                          {"familyId", w.home},
                                                          {"parentId", nullptr}});
         }},
        {"addCategory below a big category",
         [&](ApiWorld& w) {
             // The first id of the pair serves as the parent. The expected body asks
             // homeExpenseCategories again, so both calls must give the same pair.
             const qint64 big = w.homeExpenseCategories().first;
             auto r = runTask(api.addCategory(QStringLiteral("豆浆"), QStringLiteral("浆"), w.home, 0, big,
                                              ChargeKind::expense));
             if (r.status()) {
                 EXPECT_EQ(r.data()->categoryName(), QStringLiteral("豆浆"));
                 EXPECT_EQ(r.data()->parentId(), big);
             }
             return r;
         },
         [](const ApiWorld& w) {
             return post("/accounting/category/add",
                         Json{{"categoryName", "豆浆"},
                              {"categoryShortName", "浆"},
                              {"iconId", 0},
                              {"type", 2},
                              {"familyId", w.home},
                              {"parentId", w.homeExpenseCategories().first}});
         }},
        {"addSystemCategory",
         [&](ApiWorld& w) {
             // One id taken from the end of the system catalogue; the call takes a list even for a
             // single category.
             return runTask(api.addSystemCategory({qbtest::ServerCatalogue::systemCategories().back().categoryId}, w.home));
         },
         [](const ApiWorld& w) {
             // The inner braces make categoryIds a one-element array, not a bare number.
             return post("/accounting/category/addFromSystem",
                         Json{{"familyId", w.home},
                              {"categoryIds", {qbtest::ServerCatalogue::systemCategories().back().categoryId}}});
         }},
        {"updateCategory without short name sends the empty text",
         [&](ApiWorld& w) {
             // The same missing short name that addCategory sends as null goes out as an empty
             // string here, so the two calls cannot share one conversion.
             return runTask(api.updateCategory(w.homeExpenseCategories().second, QStringLiteral("早饭"), std::nullopt,
                                               w.home, 0));
         },
         [](const ApiWorld& w) {
             // An update carries neither type nor parentId, so kind and place in the tree are not
             // part of this request.
             return post("/accounting/category/update",
                         Json{{"categoryId", w.homeExpenseCategories().second},
                              {"categoryName", "早饭"},
                              {"categoryShortName", ""},
                              {"iconId", 0},
                              {"familyId", w.home}});
         }},
        {"deleteCategory",
         [&](ApiWorld& w) { return runTask(api.deleteCategory(w.homeExpenseCategories().second, w.home)); },
         [](const ApiWorld& w) {
             // The family id travels in the body next to the category id, as it does in the
             // update.
             return post("/accounting/category/delete",
                         Json{{"categoryId", w.homeExpenseCategories().second},
                              {"familyId", w.home}});
         }},
        {"sortCategory",
         [&](ApiWorld& w) {
             // The pair comes as big, small and is passed on reversed, so the expected body shows
             // that the ids are sent in the caller's order.
             const auto [big, small] = w.homeExpenseCategories();
             return runTask(api.sortCategory({small, big}, w.home));
         },
         [](const ApiWorld& w) {
             const auto [big, small] = w.homeExpenseCategories();
             return post("/accounting/category/sort", Json{{"familyId", w.home}, {"categoryIds", {small, big}}});
         }},
    };
    // The call lambdas hold api by reference, so the cases have to run before this function
    // returns.
    runApiCases(cases);
}
