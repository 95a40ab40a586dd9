#pragma once

#include "app/core/network_api/charge/charge_response_category_template_list.h"
#include "app/utils/currency/currency.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/runtime/lifetime.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class ChargeCategoryController;
class AppMainTabStatus;
class FamilyController;
class KeyPlace;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class UserController;

// Creates a ledger of the user's own: its name, currency and time zone, and where its categories come
// from (a template of the server's or the user's own choice of system categories). Once the server
// made it, the ledger list is reloaded and the new ledger's room takes this page's place.
class AddLedgerPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxNameLength = 18;

    AddLedgerPage(FamilyController* families, UserController* user, ChargeCategoryController* categories,
                  AppMainTabStatus* tabs, QWidget* parent = nullptr);
    ~AddLedgerPage() override;

    QCoro::Task<void> loadTemplates();
    void chooseTemplate(qint64 atId);
    // Chooses the user's own categories and opens their selection.
    void chooseCustomized();
    QCoro::Task<void> chooseCurrency();
    QCoro::Task<void> chooseTimeZone();
    // The confirm button.
    QCoro::Task<void> submit();

    QLineEdit* nameField() const { return _name; }
    QLabel* counter() const { return _counter; }
    const Currency& currency() const { return _currency; }
    int timeZone() const { return _timeZone; }
    qint64 chosenTemplate() const { return _chosenTemplate; }
    bool isCustomized() const { return _customized; }
    const QList<qint64>& categoryIds() const { return _categoryIds; }
    const std::optional<QString>& categoryNames() const { return _categoryNames; }
    // The note shown while the chosen zone is not the device's; empty otherwise.
    QString timeZoneWarning() const;

private:
    FamilyController* _families;
    AppMainTabStatus* _tabs;
    UserController* _user;
    ChargeCategoryController* _categories;
    void _rebuild();
    void _rebuild(const KeyPlace& keys);
    void _takeCategoryChoice();
    QWidget* _heading(const QString& text);
    QWidget* _templateCard(const ChargeResponseCategoryTemplateList& entry);

    QLineEdit* _name = nullptr;
    QLabel* _counter = nullptr;
    QVBoxLayout* _sections = nullptr;
    Currency _currency;
    int _timeZone;
    QList<ChargeResponseCategoryTemplateList> _templates;
    qint64 _chosenTemplate = -1;
    bool _customized = false;
    QList<qint64> _categoryIds;
    std::optional<QString> _categoryNames;
    EventSubscription _addLedger;
    Lifetime _life;
};
