/*
 * Answers the category requests of the test server: listing the tree, listing templates, and
 * adding, importing, changing, deleting and sorting a ledger's categories. Categories lie in one
 * flat list and refer to their parent by id; the nested tree is built anew for each listing.
 * Requests that change something first obtain a ledger the caller may edit, then check the input,
 * and touch the ledger only after the checks have passed. A change ends with a notice that is
 * stored in the ledger and pushed to its members.
 */
#include "tests/server/category_endpoints.h"

#include "tests/server/server_catalogue.h"
#include "tests/server/zone_time.h"

#include <algorithm>
#include <variant>

namespace qbtest {

namespace {

using Access = ServerContext::Access;

// Builds one node and, by calling itself, those below it. Optional fields are left out rather than
// sent empty: no short name, keywords or icon, and no familyId when it is 0, as for the system
// categories.
Json nodeJson(const Call& call, const std::vector<CategoryRecord>& all, const CategoryRecord& node, qint64 familyId,
              int depth) {
    Json out{{"categoryId", node.categoryId}, {"categoryName", node.name}};
    if (!node.shortName.empty()) {
        out["categoryShortName"] = node.shortName;
    }
    out["categoryKey"] = node.key;
    if (node.iconId > 0) {
        out["iconId"] = node.iconId;
    }
    if (familyId > 0) {
        out["familyId"] = familyId;
    }
    out["type"] = node.type;
    if (!node.keywords.empty()) {
        out["keywords"] = node.keywords;
    }
    if (node.iconId > 0) {
        out["iconUrl"] = call.root + ServerCatalogue::iconPath(node.iconId);
    }
    std::vector<const CategoryRecord*> children;
    for (const auto& c : all) {
        // Roots have depth 0, big categories 1 and small ones 2, so nodes at depth 2 get an empty
        // children list whatever the data holds. This also bounds the recursion.
        if (c.parentId == node.categoryId && depth < 2) {
            children.push_back(&c);
        }
    }
    // The stable sort keeps categories with equal sort numbers in the order of the flat list, so
    // the answer does not vary between calls.
    std::stable_sort(children.begin(), children.end(),
                     [](const CategoryRecord* a, const CategoryRecord* b) { return a->sort < b->sort; });
    Json list = Json::array();
    for (const CategoryRecord* child : children) {
        list.push_back(nodeJson(call, all, *child, familyId, depth + 1));
    }
    out["children"] = std::move(list);
    return out;
}

// Roots in kind order (expense, then income), each with its big and small categories.
Json treeJson(const Call& call, const std::vector<CategoryRecord>& all, qint64 familyId) {
    Json roots = Json::array();
    // Type 2 is expense and 1 is income. The first root found for a type is used, and a type
    // without a root is left out.
    for (int type : {2, 1}) {
        for (const auto& c : all) {
            if (c.parentId == 0 && c.type == type) {
                roots.push_back(nodeJson(call, all, c, familyId, 0));
                break;
            }
        }
    }
    return roots;
}

// Admins may edit in any case; other members may do so unless forbidMemberSetting is above 0.
bool canEditCategories(const LedgerRecord& ledger, qint64 userId) {
    return ledger.isAdmin(userId) || ledger.forbidMemberSetting <= 0;
}

// The message is first appended to the state and then pushed, because the push needs the stored
// record. Call this after the ledger has been changed, not for a refused request.
void announce(ServerContext& context, Call& call, LedgerRecord& ledger) {
    MessageRecord& notice = call.state.appendCategoryChanged(ledger, call.now, call.userId);
    context.pushMessage(call.state, ledger, notice, "FAMILY_MESSAGE_STATUS_TEXT");
    call.changed = true;
}

// The caller's ledger, when they may change its categories.
std::variant<LedgerRecord*, Reply> editableLedger(Call& call) {
    // The null check has to come first, since the permission check dereferences the ledger.
    // Callers test the result for a Reply before they take out the pointer.
    LedgerRecord* ledger = call.myLedger();
    if (ledger == nullptr) {
        return Refusal::ledger();
    }
    if (!canEditCategories(*ledger, call.userId)) {
        return Refusal::forbidden("需要账本管理员才能进行操作。");
    }
    return ledger;
}

std::optional<Reply> checkName(const std::optional<std::string>& name) {
    // The limit counts bytes, not characters: 60 bytes hold 60 ASCII letters, but 20 Chinese
    // characters of three UTF-8 bytes each. A missing name is refused like an empty one.
    if (!name || name->empty() || name->size() > 60) {
        return Refusal::badRequest("分类名称不正确");
    }
    return std::nullopt;
}

}  // namespace

// The changing handlers capture the context by reference, so it must outlive them.
void installCategoryEndpoints(ServerContext& context) {
    context.api("GET", "/accounting/category/list", Access::signedIn, [](Call& call) {
        // Without a familyId the caller gets the system categories, and no ledger is needed.
        if (!call.params.has("familyId")) {
            return Reply::ok(treeJson(call, ServerCatalogue::systemCategories(), 0));
        }
        LedgerRecord* ledger = call.myLedger();
        return ledger != nullptr ? Reply::ok(treeJson(call, ledger->categories, ledger->familyId)) : Refusal::ledger();
    });

    context.api("GET", "/accounting/category/template/list", Access::open,
                [](Call& call) { return Reply::ok(ServerCatalogue::templates(call.root)); });

    context.api("POST", "/accounting/category/add", Access::signedIn, [&context](Call& call) {
        auto found = editableLedger(call);
        if (auto* refused = std::get_if<Reply>(&found)) {
            return *refused;
        }
        LedgerRecord& ledger = *std::get<LedgerRecord*>(found);
        const auto name = call.params.text("categoryName");
        if (auto refused = checkName(name)) {
            return *refused;
        }
        const qint64 type = call.params.integer("type").value_or(0);
        if (type != 1 && type != 2) {
            return Refusal::badRequest("收支类型不正确");
        }
        // Without a parentId the category goes directly below the ledger's root of its type. A
        // given parent must have the same type, so an expense category cannot end up below income.
        const CategoryRecord* parent = nullptr;
        if (call.params.hasValue("parentId")) {
            parent = ledger.category(call.params.integer("parentId").value_or(0));
            // Only big categories take children: two levels below a root.
            if (parent == nullptr || parent->parentId == 0 || ledger.category(parent->parentId)->parentId != 0 ||
                parent->type != type) {
                return Refusal::notFound("上级分类不存在");
            }
        } else {
            parent = ledger.root(static_cast<int>(type));
        }
        // An absent icon counts as 0, which means no icon and skips the catalogue check.
        const qint64 iconId = call.params.integer("iconId").value_or(0);
        if (iconId != 0 && !ServerCatalogue::hasIcon(iconId)) {
            return Refusal::badRequest("图标不存在");
        }
        const qint64 parentId = parent != nullptr ? parent->categoryId : 0;
        // Names must differ among siblings only; the same name may appear below another parent.
        for (const auto& c : ledger.categories) {
            if (c.parentId == parentId && c.name == *name) {
                return Refusal::badRequest("分类已存在");
            }
        }
        CategoryRecord category;
        category.categoryId = call.state.nextCategoryId++;
        category.parentId = parentId;
        category.type = static_cast<int>(type);
        category.name = *name;
        category.shortName = call.params.text("categoryShortName").value_or("");
        // The key extends the parent's key with the new id: below a parent with key \"expense\",
        // id 57 gives \"expense_c57\", and a child of that with id 58 gives \"expense_c57_c58\".
        // The id keeps keys apart even when names repeat.
        category.key = (parent != nullptr ? parent->key : std::string(type == 1 ? "income" : "expense")) + "_c" +
                       std::to_string(category.categoryId);
        category.iconId = iconId;
        // Sort numbers start at 0, so a category with three siblings gets 3. The count runs before
        // the insertion and so does not include the category itself.
        category.sort =
            static_cast<int>(std::count_if(ledger.categories.begin(), ledger.categories.end(),
                                           [&](const CategoryRecord& c) { return c.parentId == parentId; }));
        ledger.categories.push_back(category);
        announce(context, call, ledger);
        const std::string now = zone_time::zone8Text(call.now);
        Json reply{{"categoryKey", category.key},
                   {"categoryId", category.categoryId},
                   {"categoryName", category.name},
                   {"categoryShortName", category.shortName}};
        if (parentId > 0 && parent->parentId != 0) {
            reply["parentId"] = parentId;
        }
        reply["sort"] = category.sort;
        reply["iconId"] = category.iconId;
        reply["type"] = category.type;
        reply["familyId"] = ledger.familyId;
        reply["addTime"] = now;
        reply["updateTime"] = now;
        reply["status"] = 1;
        return Reply::ok(std::move(reply));
    });

    context.api("POST", "/accounting/category/addFromSystem", Access::signedIn, [&context](Call& call) {
        auto found = editableLedger(call);
        if (auto* refused = std::get_if<Reply>(&found)) {
            return *refused;
        }
        const auto ids = call.params.integers("categoryIds");
        if (!ids || ids->empty()) {
            return Refusal::badRequest();
        }
        // The ids are checked in full before the first is added, so one unknown id refuses the
        // request and leaves the ledger as it was.
        for (qint64 id : *ids) {
            if (ServerCatalogue::systemCategory(id) == nullptr) {
                return Refusal::notFound("分类不存在");
            }
        }
        LedgerRecord& ledger = *std::get<LedgerRecord*>(found);
        // A result of 0 means there is nothing to tell the members, so no notice is sent; the
        // request still succeeds.
        if (call.state.addSystemCategories(ledger, *ids) > 0) {
            announce(context, call, ledger);
        }
        return Reply::ok();
    });

    context.api("POST", "/accounting/category/update", Access::signedIn, [&context](Call& call) {
        auto found = editableLedger(call);
        if (auto* refused = std::get_if<Reply>(&found)) {
            return *refused;
        }
        LedgerRecord& ledger = *std::get<LedgerRecord*>(found);
        // Roots are left out of the search, so trying to change one is answered as not found.
        auto it = std::find_if(ledger.categories.begin(), ledger.categories.end(), [&](const CategoryRecord& c) {
            return c.categoryId == call.params.integer("categoryId").value_or(0) && c.parentId != 0;
        });
        if (it == ledger.categories.end()) {
            return Refusal::notFound("分类不存在");
        }
        const auto name = call.params.text("categoryName");
        if (auto refused = checkName(name)) {
            return *refused;
        }
        // Without an iconId the category keeps its icon, and 0 removes it. The short name works
        // differently: leaving it out clears it.
        const qint64 iconId = call.params.integer("iconId").value_or(it->iconId);
        if (iconId != 0 && !ServerCatalogue::hasIcon(iconId)) {
            return Refusal::badRequest("图标不存在");
        }
        it->name = *name;
        it->shortName = call.params.text("categoryShortName").value_or("");
        it->iconId = iconId;
        announce(context, call, ledger);
        return Reply::ok();
    });

    context.api("POST", "/accounting/category/delete", Access::signedIn, [&context](Call& call) {
        auto found = editableLedger(call);
        if (auto* refused = std::get_if<Reply>(&found)) {
            return *refused;
        }
        LedgerRecord& ledger = *std::get<LedgerRecord*>(found);
        const CategoryRecord* category = ledger.category(call.params.integer("categoryId").value_or(0));
        // Roots cannot be deleted, since new categories without a given parent are placed below
        // them.
        if (category == nullptr || category->parentId == 0) {
            return Refusal::notFound("分类不存在");
        }
        // Charges keep their key and name; only the tree loses the category and its children.
        const qint64 id = category->categoryId;
        // The id was copied beforehand because remove_if moves records within the list, after
        // which the category pointer may refer to another one. For a big category this takes its
        // small ones along; for a small one, just itself.
        ledger.categories.erase(
            std::remove_if(ledger.categories.begin(), ledger.categories.end(),
                           [id](const CategoryRecord& c) { return c.categoryId == id || c.parentId == id; }),
            ledger.categories.end());
        announce(context, call, ledger);
        return Reply::ok();
    });

    context.api("POST", "/accounting/category/sort", Access::signedIn, [&context](Call& call) {
        auto found = editableLedger(call);
        if (auto* refused = std::get_if<Reply>(&found)) {
            return *refused;
        }
        LedgerRecord& ledger = *std::get<LedgerRecord*>(found);
        const auto ids = call.params.integers("categoryIds");
        if (!ids || ids->empty()) {
            return Refusal::badRequest();
        }
        // Unknown ids are refused before the first position is written, so a failed request cannot
        // leave a half-sorted list.
        for (qint64 id : *ids) {
            if (ledger.category(id) == nullptr) {
                return Refusal::notFound("分类不存在");
            }
        }
        int position = 0;
        // The order of the ids becomes the sort number: 7, 5, 9 get 0, 1 and 2. Categories not
        // named keep their old number. Ids from several parents may share one run, because the
        // tree compares the numbers only among siblings.
        for (qint64 id : *ids) {
            for (auto& c : ledger.categories) {
                if (c.categoryId == id) {
                    c.sort = position++;
                }
            }
        }
        announce(context, call, ledger);
        return Reply::ok();
    });
}

}  // namespace qbtest
