#pragma once

#include "app/page/category_settings/category_access.h"
#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/operation/operation_enum.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QVBoxLayout;

// One entry of a category's menu: its title and its action.
struct CategoryItem {
    QString title;
    OperationEnum action = OperationEnum::none;
};

// A ledger's two-level categories, one charge kind at a time, and where every change to them
// starts: adding a big category, and editing, deleting and sorting big and small ones (the menu of a
// category opens from its edit icon or its tile). Deleting happens here; the other changes open
// their pages, and this page shows the tree the room holds whenever it changes.
class ClassificationSettingsPage : public QWidget {
    Q_OBJECT
public:
    // From the route's `familyId`.
    explicit ClassificationSettingsPage(CategoryServices services, QWidget* parent = nullptr);
    ClassificationSettingsPage(CategoryServices services, qint64 familyId, QWidget* parent);
    ~ClassificationSettingsPage() override;

    qint64 familyId() const { return _familyId; }
    ChargeKind kind() const { return _kind; }
    void setKind(ChargeKind kind);
    const QList<CategoryItem>& menuItems() const { return _menu; }
    // The big categories shown now, from the room.
    QList<ChargeResponseCategoryItem> bigCategories() const;

    // A menu action on a big category (`parentIndex` -1) or on a small one under the big category at
    // `parentIndex` of the current kind.
    void onBigCategoryAction(const ChargeResponseCategoryItem& big, OperationEnum action);
    void onSmallCategoryAction(const ChargeResponseCategoryItem& small, int parentIndex, OperationEnum action);
    // The add tile under a big category.
    void addSmallCategory(const ChargeResponseCategoryItem& big);
    // The button "新增大类".
    void addBigCategory();

    // Loads the tree (from the room unless forced or older than `timeOutMinutes`) and redraws.
    QCoro::Task<void> load(bool forced = false, int timeOutMinutes = 60);
    void rebuild();

private:
    QCoro::Task<void> _confirmDelete(ChargeResponseCategoryItem category, bool big);
    void _open(const QString& route, const QList<std::pair<QString, QVariant>>& parameters);
    void _showMenu(QWidget* anchor, std::function<void(OperationEnum)> onPick);
    QWidget* _buildBlock(const ChargeResponseCategoryItem& big, int index);

    CategoryServices _services;
    qint64 _familyId = 0;
    ChargeKind _kind = ChargeKind::expense;
    QList<CategoryItem> _menu;
    bool _allowed = false;
    QWidget* _tabs = nullptr;
    QVBoxLayout* _blocks = nullptr;
    EventSubscription _categoryEvent;
};
