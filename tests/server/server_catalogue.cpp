/*
 * Turns one table of big and small categories into a flat category tree, and derives the
 * templates, the icon kinds and the icon pictures from that tree. The tree is built on first use
 * and never changes afterwards, so pointers into it stay valid and the functions share no changing
 * state. The JSON builders put the caller's root in front of picture paths, and staticPicture
 * answers those same paths by drawing SVG text from the number in them. Rates and weather are
 * computed on each call, with the time passed in by the caller.
 */
#include "tests/server/server_catalogue.h"

#include "tests/server/zone_time.h"

#include <cmath>
#include <cstdio>

namespace qbtest {

namespace {

// The word ends the category's key and is also stored as its keywords; the name is the text a
// client receives.
struct Small {
    const char* word;
    const char* name;
};

struct Big {
    int type;
    const char* word;
    const char* name;
    std::vector<Small> smalls;
};

// Row order matters: ids are handed out by walking this table, so a row inserted in the middle
// renumbers the later categories together with their icon ids and picture paths. Append at the end
// to keep existing ids.
const std::vector<Big>& bigCategories() {
    static const std::vector<Big> all = {
        {2,
         "food",
         "餐饮",
         {{"breakfast", "早餐"}, {"lunch", "午餐"}, {"dinner", "晚餐"}, {"snacks", "零食"}, {"drinks", "饮料"}}},
        {2, "transport", "交通", {{"bus", "公交"}, {"taxi", "打车"}, {"fuel", "加油"}, {"parking", "停车"}}},
        {2, "shopping", "购物", {{"clothes", "服装"}, {"daily", "日用"}, {"digital", "数码"}}},
        {2, "housing", "居住", {{"rent", "房租"}, {"utilities", "水电"}, {"property", "物业"}}},
        {2, "fun", "娱乐", {{"movie", "电影"}, {"travel", "旅游"}, {"sports", "运动"}}},
        {2, "medical", "医疗", {{"medicine", "药品"}, {"clinic", "门诊"}}},
        {2, "education", "教育", {{"books", "书籍"}, {"tuition", "学费"}}},
        {2, "social", "人情", {{"gift", "礼物"}, {"redpacket", "红包"}}},
        {1, "salary", "工资", {{"wage", "月薪"}, {"overtime", "加班"}}},
        {1, "bonus", "奖金", {{"annual", "年终奖"}, {"award", "奖励"}}},
        {1, "investment", "理财", {{"interest", "利息"}, {"dividend", "分红"}}},
        {1, "other", "其他", {{"refund", "退款"}, {"giftmoney", "礼金"}}},
    };
    return all;
}

// The result starts each big and small category's key, and templateCategoryIds matches on those
// prefixes, so a change here must be made there too.
const char* kindWord(int type) {
    return type == 1 ? "income" : "expense";
}

// Colours of the generated pictures, picked by id.
const char* const kPalette[] = {"#F2994A", "#2D9CDB", "#27AE60", "#9B51E0", "#EB5757", "#56CCF2",
                                "#219653", "#F2C94C", "#BB6BD9", "#6FCF97", "#2F80ED", "#E2B93B"};

// Takes the first tree node with this icon id; an id that no node has is drawn as "?".
std::string iconSvg(qint64 iconId) {
    const CategoryRecord* category = nullptr;
    for (const auto& c : ServerCatalogue::systemCategories()) {
        if (c.iconId == iconId) {
            category = &c;
            break;
        }
    }
    // substr counts bytes, and a CJK character takes three in UTF-8, so "早餐" gives "早". A name
    // beginning with ASCII letters would give up to three of them.
    const std::string label = category ? category->name.substr(0, 3) : "?";  // one CJK character
    // The remainder keeps the index inside the twelve colours: icon 11 takes the last one and icon
    // 12 starts again at the first.
    const char* colour = kPalette[static_cast<std::size_t>(iconId) % std::size(kPalette)];
    // A glyph on a transparent ground, as the application's own category icons are: the client draws
    // the round ground itself and tints the glyph white on a selected cell and on a charge card, so a
    // picture with a filled ground would show as a plain disc there.
    return std::string(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"96\" height=\"96\" viewBox=\"0 0 96 96\">"
               "<text x=\"48\" y=\"64\" font-size=\"46\" font-weight=\"bold\" text-anchor=\"middle\" "
               "font-family=\"Noto Sans CJK SC, sans-serif\" fill=\"") +
           colour + "\">" + label + "</text></svg>";
}

// The two gradient stops lie five palette places apart, so they never coincide. Cover 1 runs from
// index 2 to index 7, and cover 4 from index 8 to 13 % 12 = 1.
std::string coverSvg(int number) {
    const char* from = kPalette[static_cast<std::size_t>(number * 2) % std::size(kPalette)];
    const char* to = kPalette[static_cast<std::size_t>(number * 2 + 5) % std::size(kPalette)];
    return std::string(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"750\" height=\"400\" viewBox=\"0 0 750 400\">"
               "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"><stop offset=\"0\" "
               "stop-color=\"") +
           from + "\"/><stop offset=\"1\" stop-color=\"" + to +
           "\"/></linearGradient></defs><rect width=\"750\" height=\"400\" fill=\"url(#g)\"/>"
           "<circle cx=\"620\" cy=\"90\" r=\"140\" fill=\"#FFFFFF\" fill-opacity=\"0.12\"/>"
           "<circle cx=\"120\" cy=\"360\" r=\"180\" fill=\"#FFFFFF\" fill-opacity=\"0.10\"/></svg>";
}

// Sizes the name list in settingResources and bounds the paths staticPicture answers. Raising it
// without adding a name leaves a null pointer in that list, and templates uses covers 1 and 2 as
// backgrounds.
constexpr int kCoverCount = 4;

// The pendants on offer: a small badge each (a round face in one of the palette's colours).
constexpr int kPendantCount = 3;

// Steps through the palette by three, so pendants 1, 2 and 3 take indexes 3, 6 and 9 and differ in
// colour.
std::string pendantSvg(int number) {
    const char* fill = kPalette[static_cast<std::size_t>(number * 3) % std::size(kPalette)];
    return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"120\" viewBox=\"0 0 120 120\">"
                       "<circle cx=\"60\" cy=\"60\" r=\"52\" fill=\"") +
           fill +
           "\"/><circle cx=\"42\" cy=\"50\" r=\"7\" fill=\"#FFFFFF\"/><circle cx=\"78\" cy=\"50\" r=\"7\" "
           "fill=\"#FFFFFF\"/><path d=\"M38 74 Q60 96 82 74\" stroke=\"#FFFFFF\" stroke-width=\"7\" fill=\"none\" "
           "stroke-linecap=\"round\"/></svg>";
}

}  // namespace

// The lambda fills the list once, on the first call. Ids run on from 10 through each big category
// and then its small ones: food is 10, breakfast 11, drinks 15, and transport follows with 16. An
// icon id equals its category's id, while both roots carry icon id 0, meaning no icon.
const std::vector<CategoryRecord>& ServerCatalogue::systemCategories() {
    static const std::vector<CategoryRecord> all = [] {
        std::vector<CategoryRecord> out;
        out.push_back({1, 0, 2, "支出", "", "expense", 0, "", 0});
        out.push_back({2, 0, 1, "收入", "", "income", 0, "", 1});
        qint64 nextId = 10;
        // Sort positions are counted per charge kind, indexed by type, so food gets 0 among the
        // expenses and salary gets 0 among the incomes. Slot 0 is only there because types start
        // at 1.
        int bigSort[3] = {0, 0, 0};
        for (const Big& big : bigCategories()) {
            const qint64 bigId = nextId++;
            const std::string bigKey = std::string(kindWord(big.type)) + "_" + big.word;
            // Root ids and types run crosswise: type 2 (expense) hangs below root 1, and type 1
            // (income) below root 2.
            out.push_back(
                {bigId, big.type == 2 ? 1 : 2, big.type, big.name, "", bigKey, bigId, big.word, bigSort[big.type]++});
            int smallSort = 0;
            for (const Small& small : big.smalls) {
                const qint64 id = nextId++;
                out.push_back(
                    {id, bigId, big.type, small.name, "", bigKey + "_" + small.word, id, small.word, smallSort++});
            }
        }
        return out;
    }();
    return all;
}

// Returns null for an unknown id; the pointer otherwise refers to the static tree and is not the
// caller's to free.
const CategoryRecord* ServerCatalogue::systemCategory(qint64 categoryId) {
    for (const auto& c : systemCategories()) {
        if (c.categoryId == categoryId) {
            return &c;
        }
    }
    return nullptr;
}

// Template 1 takes the whole tree except the roots, template 2 the travel subset, and another id
// gives an empty list. Ids come out in tree order, so a parent precedes its children.
std::vector<qint64> ServerCatalogue::templateCategoryIds(qint64 templateId) {
    std::vector<qint64> ids;
    for (const auto& c : systemCategories()) {
        if (c.parentId == 0) {
            continue;
        }
        // The travel template keeps food, transport, fun and the income side's "other".
        const bool travel = c.key.rfind("expense_food", 0) == 0 || c.key.rfind("expense_transport", 0) == 0 ||
                            c.key.rfind("expense_fun", 0) == 0 || c.key.rfind("income_other", 0) == 0;
        if (templateId == 1 || (templateId == 2 && travel)) {
            ids.push_back(c.categoryId);
        }
    }
    return ids;
}

Json ServerCatalogue::templates(const std::string& root) {
    Json out = Json::array();
    const std::pair<qint64, const char*> names[] = {{1, "日常生活"}, {2, "旅行出游"}};
    // Counts on across both templates, so an atcId is unique in the whole answer and not just
    // within its template.
    qint64 entryId = 1;
    for (const auto& [atId, atName] : names) {
        Json list = Json::array();
        for (qint64 id : templateCategoryIds(atId)) {
            // Cannot be null here, because the ids were read from the same tree.
            const CategoryRecord* c = systemCategory(id);
            Json entry{{"atcId", entryId++},      {"atId", atId},
                       {"categoryKey", c->key},   {"categoryId", c->categoryId},
                       {"categoryName", c->name}, {"parentId", c->parentId},
                       {"sort", c->sort},         {"iconId", c->iconId},
                       {"type", c->type},         {"iconUrl", root + iconPath(c->iconId)}};
            list.push_back(std::move(entry));
        }
        out.push_back(Json{{"atId", atId},
                           {"atName", atName},
                           {"atDesc", atId == 1 ? "家庭日常收支" : "出行路上的花费"},
                           {"bgImage", root + "/static/covers/" + std::to_string(atId) + ".svg"},
                           {"categoryList", std::move(list)}});
    }
    return out;
}

Json ServerCatalogue::iconKinds(const std::string& root) {
    Json out = Json::array();
    for (const auto& big : systemCategories()) {
        // Keeps only the big categories. The root test must come first: a root's parent id 0 finds
        // no node, and the second test would then dereference null. A small category drops out
        // because its parent has a parent itself.
        if (big.parentId == 0 || systemCategory(big.parentId)->parentId != 0) {
            continue;
        }
        Json icons = Json::array();
        for (const auto& c : systemCategories()) {
            // The big category's own icon is part of its kind and comes first, since it precedes
            // its small ones in the tree.
            if (c.categoryId == big.categoryId || c.parentId == big.categoryId) {
                icons.push_back(Json{{"iconId", c.iconId}, {"iconUrl", root + iconPath(c.iconId)}, {"desc", c.name}});
            }
        }
        out.push_back(Json{{"kindName", big.name}, {"iconDetailVOList", std::move(icons)}});
    }
    return out;
}

std::string ServerCatalogue::iconPath(qint64 iconId) {
    return "/static/icons/" + std::to_string(iconId) + ".svg";
}

bool ServerCatalogue::hasIcon(qint64 iconId) {
    for (const auto& c : systemCategories()) {
        // Without the check for a positive id, 0 would match the roots, which have no picture.
        if (c.iconId == iconId && iconId > 0) {
            return true;
        }
    }
    return false;
}

// The rates are constants; only "date" varies. It is the calendar day at the server's offset,
// which near midnight can differ from the UTC day.
Json ServerCatalogue::exchangeRates(const QDateTime& nowUtc) {
    return Json{{"CNY", 1.0},
                {"USD", 7.1},
                {"EUR", 7.75},
                {"JPY", 0.0485},
                {"GBP", 9.05},
                {"HKD", 0.91},
                {"KRW", 0.00525},
                {"AUD", 4.68},
                {"CAD", 5.2},
                {"SGD", 5.3},
                {"CHF", 8.1},
                {"THB", 0.2},
                {"TWD", 0.222},
                {"MOP", 0.88},
                {"date", zone_time::dayText(zone_time::dayAt(nowUtc, zone_time::kServerOffsetMinutes))}};
}

Json ServerCatalogue::settingResources(const std::string& root) {
    Json covers = Json::array();
    const char* names[kCoverCount] = {"晨光", "海风", "森林", "暮色"};
    for (int i = 1; i <= kCoverCount; ++i) {
        const std::string path = "/static/covers/" + std::to_string(i) + ".svg";
        // Paths count from 1 but the names array from 0. The entry holds both the bare path and
        // the address with the root, and the small picture is the same file as the full one.
        covers.push_back(
            Json{{"name", names[i - 1]}, {"path", path}, {"url", root + path}, {"smallPicUrl", root + path}});
    }
    Json pendants = Json::array();
    const char* pendantNames[kPendantCount] = {"笑脸", "橙子", "薄荷"};
    for (int i = 1; i <= kPendantCount; ++i) {
        const std::string path = "/static/pendants/" + std::to_string(i) + ".svg";
        pendants.push_back(Json{{"name", pendantNames[i - 1]}, {"path", path}, {"url", root + path}});
    }
    // One entry is not a colour: clients skip it.
    return Json{{"coverImgList", std::move(covers)},
                {"bgColorList", Json::array({"0xFFF6F7F9", "0xFFE8F5E9", "0xFFE3F2FD", "0xFFFFF3E0", "0xFFFCE4EC",
                                             "0xFFEDE7F6", "4294198070", "#12345"})},
                {"animationList", std::move(pendants)}};
}

// One seed from 0 to 4 selects the text and icon and scales the other readings, so they agree with
// each other. For latitude 39.9 and longitude 116.4 the sum is 628.5, the seed 628 % 5 = 3: light
// rain, 1.2 mm, humidity 70 and cloud 60.
Json ServerCatalogue::weather(double latitude, double longitude, const QDateTime& nowUtc) {
    // fabs keeps the remainder from going negative for southern or western positions, which would
    // index before the arrays.
    const int seed = static_cast<int>(std::fabs(latitude * 7 + longitude * 3)) % 5;
    const char* texts[] = {"晴", "多云", "阴", "小雨", "晴"};
    const char* icons[] = {"100", "101", "104", "305", "100"};
    // Stays between 12 and 26 degrees; latitude 39.9 gives 12 + 39 % 15 = 21.
    const int temperature = 12 + static_cast<int>(std::fabs(latitude)) % 15;
    auto fixed = [](double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2f", v);
        return std::string(buffer);
    };
    return Json{{"updateTime", zone_time::zone8Text(nowUtc)},
                {"country", "中国"},
                {"location", fixed(latitude) + "," + fixed(longitude)},
                {"text", texts[seed]},
                {"icon", icons[seed]},
                {"temperature", std::to_string(temperature)},
                {"windDegree", std::to_string(seed * 70)},
                {"windDirection", seed % 2 == 0 ? "东南风" : "北风"},
                {"windScale", std::to_string(1 + seed % 3)},
                {"windSpeed", std::to_string(6 + seed * 3)},
                {"windGust", std::to_string(10 + seed * 3)},
                {"rainH1MM", seed == 3 ? "1.2" : "0.0"},
                {"pressure", "1012"},
                {"humidity", std::to_string(40 + seed * 10)},
                {"dew", std::to_string(temperature - 6)},
                {"cloud", std::to_string(seed * 20)}};
}

// Tries icons, covers and pendants in turn. The helper reads the number between a prefix and
// ".svg", so "/static/covers/2.svg" gives 2, and it returns -1 for other shapes, which the range
// checks below turn away.
std::string ServerCatalogue::staticPicture(const std::string& path) {
    auto numberBetween = [&](const std::string& prefix) -> long long {
        // The length test requires at least one character between prefix and suffix, so the substr
        // length below cannot wrap around.
        if (path.rfind(prefix, 0) != 0 || path.size() <= prefix.size() + 4 ||
            path.compare(path.size() - 4, 4, ".svg") != 0) {
            return -1;
        }
        const std::string digits = path.substr(prefix.size(), path.size() - prefix.size() - 4);
        // At most nine digits keeps stoll from throwing and lets the result fit an int for the
        // casts below. Signs, slashes and letters are refused here as well.
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
            return -1;
        }
        return std::stoll(digits);
    };
    if (const long long icon = numberBetween("/static/icons/"); icon > 0 && hasIcon(icon)) {
        return iconSvg(icon);
    }
    if (const long long cover = numberBetween("/static/covers/"); cover >= 1 && cover <= kCoverCount) {
        return coverSvg(static_cast<int>(cover));
    }
    if (const long long pendant = numberBetween("/static/pendants/"); pendant >= 1 && pendant <= kPendantCount) {
        return pendantSvg(static_cast<int>(pendant));
    }
    return {};
}

}  // namespace qbtest
