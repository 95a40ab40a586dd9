#pragma once

// The fixed data every server holds: the system category tree and the templates made from it, the
// icon catalogue, exchange rates, the covers offered for ledgers, a weather report, and the small
// pictures served for icons and covers. Addresses are paths; the server puts its own root in front.

#include <nlohmann/json.hpp>

#include <QDateTime>

#include <string>
#include <vector>

namespace qbtest {

using Json = nlohmann::ordered_json;

// One node of a category tree: a root per charge kind (parent 0), a big category below a root, or a
// small one below a big one.
struct CategoryRecord {
    qint64 categoryId = 0;
    qint64 parentId = 0;
    int type = 2;  // charge kind: 1 income, 2 expense
    std::string name;
    std::string shortName;
    std::string key;
    qint64 iconId = 0;
    std::string keywords;
    int sort = 0;
};

class ServerCatalogue {
public:
    // The system tree, roots first, then each root's big categories each followed by its small ones.
    static const std::vector<CategoryRecord>& systemCategories();
    static const CategoryRecord* systemCategory(qint64 categoryId);
    // The system category ids a template gives a new ledger.
    static std::vector<qint64> templateCategoryIds(qint64 templateId);
    static Json templates(const std::string& root);
    // The icon catalogue: one kind per big category of the system tree.
    static Json iconKinds(const std::string& root);
    static std::string iconPath(qint64 iconId);
    static bool hasIcon(qint64 iconId);
    // Rates in the yuan: what one unit of the currency is worth in CNY, and the "date" of the table.
    static Json exchangeRates(const QDateTime& nowUtc);
    static Json settingResources(const std::string& root);
    // A plausible report that depends only on the position.
    static Json weather(double latitude, double longitude, const QDateTime& nowUtc);
    // The picture of a "/static/..." path (SVG text), empty for an unknown path.
    static std::string staticPicture(const std::string& path);
};

}  // namespace qbtest
