#pragma once

#include "app/core/model/statistics_filter_data.h"
#include "app/core/network_api/charge/charge_response_category_list.h"
#include "app/utils/location/result/location_result.h"
#include "app/core/network_api/family/family_response_member.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ChatRoom;

// The choices of the statistics filter form and the rules of its chips, without widgets: the form
// starts from the filter the screen holds, every tap changes one choice, and `build` gives the
// filter the form hands back (none when no condition is left).
class StatisticsFilterForm {
public:
    // What the form offers, read from the ledger once when it opens.
    struct Offer {
        QStringList shops;
        QStringList projects;
        // The ledger's currency first.
        QStringList currencies;
        QString roomCurrency;
        QList<FamilyResponseMember> members;
        std::optional<ChargeResponseCategoryList> categories;
    };

    static Offer offerOf(const ChatRoom& room);

    StatisticsFilterForm(Offer offer, std::optional<StatisticsFilterData> inFilter);

    const Offer& offer() const { return _offer; }
    const std::optional<StatisticsFilterData>& inFilter() const { return _inFilter; }

    // The typed texts.
    QString minMoneyText;
    QString maxMoneyText;
    QString descText;

    // ---- members, payer or receiver, creator ----
    const QList<qint64>& members() const { return _members; }
    std::optional<qint64> cashierId() const { return _cashierId; }
    std::optional<qint64> creatorId() const { return _creatorId; }
    void tapMember(qint64 id);
    void tapCashier(qint64 id);
    void tapCreator(qint64 id);

    // ---- shop and project: the stored texts, then the opening filter's text when not among them ----
    QStringList shopChips() const;
    QStringList projectChips() const;
    std::optional<QString> shop() const { return _shop; }
    std::optional<QString> project() const { return _project; }
    void tapShop(const QString& text);
    void tapProject(const QString& text);
    // A text from the editor: joins this form's list and is chosen.
    void addShop(const QString& text);
    void addProject(const QString& text);

    // ---- currency: the empty text stands for the ledger's own currency ----
    QStringList currencyChips() const;
    bool currencySelected(const QString& code) const;
    std::optional<QString> currency() const { return _currency; }
    void tapCurrency(const QString& code);
    // A code from the picker: joins this form's list and is chosen as itself.
    void addCurrency(const QString& code);

    // ---- location: the opening filter's address parts, the chosen ones always the leading ones ----
    // Absent when the opening filter has no location (the section is not shown).
    const std::optional<LocationResultExtension::Entries>& address() const { return _address; }
    int addressSelectedCount() const { return _addressSelectedCount; }
    bool addressSelected(int index) const { return index < _addressSelectedCount; }
    void tapAddress(int index);

    // ---- kind and categories ----
    std::optional<ChargeKind> chargeKind() const { return _chargeKind; }
    const std::optional<ChargeResponseCategoryItem>& categoryBig() const { return _categoryBig; }
    const std::optional<ChargeResponseCategoryItem>& category() const { return _category; }
    // The big categories of the chosen kind; none without a kind or a tree.
    QList<ChargeResponseCategoryItem> bigCategories() const;
    void tapKind(ChargeKind kind);
    void tapCategoryBig(const ChargeResponseCategoryItem& big);
    void tapCategory(const ChargeResponseCategoryItem& small, const ChargeResponseCategoryItem& parent);

    // The filter of the current choices; none when it sets no request parameter.
    std::optional<StatisticsFilterData> build() const;

    // An amount as the input shows it: 12.5, 30.0.
    static QString moneyText(const std::optional<Money>& money);

private:
    static void _toggleText(std::optional<QString>& chosen, const QString& text);
    static bool _sameCategory(const std::optional<ChargeResponseCategoryItem>& a, const ChargeResponseCategoryItem& b);

    Offer _offer;
    std::optional<StatisticsFilterData> _inFilter;
    QList<qint64> _members;
    std::optional<qint64> _cashierId;
    std::optional<qint64> _creatorId;
    std::optional<QString> _shop;
    std::optional<QString> _project;
    std::optional<QString> _currency;
    std::optional<LocationResultExtension::Entries> _address;
    int _addressSelectedCount = -1;
    std::optional<ChargeResponseCategoryItem> _categoryBig;
    std::optional<ChargeResponseCategoryItem> _category;
    std::optional<ChargeKind> _chargeKind;
};
