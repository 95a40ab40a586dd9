#pragma once

#include <QtGlobal>

class ChargeCategoryController;
class FamilyController;
class QWidget;

// What the category screens work with, handed in by whoever opens them: the ledgers (their trees and
// roles) and the category catalogue.
struct CategoryServices {
    FamilyController* families = nullptr;
    ChargeCategoryController* categories = nullptr;
};

// Who may change a ledger's categories: its managers, and the other members unless the ledger
// forbids members to edit its settings. Nobody while the ledger or its detail is unknown. The pages
// check it when they open and again before each request (they can be reached by route); the server
// stays the judge.
bool canEditCategories(const FamilyController* families, qint64 familyId);

// The check of a category page: true when allowed; else the toast "需要账本管理员才能进行操作。" and,
// with `leave`, the page is left once the current event is done.
bool checkCategoryAccess(const FamilyController* families, qint64 familyId, QWidget* page, bool leave);

// After a change the server took, the page starts one more load of the ledger's tree of its own (the
// controller has started one too); nobody awaits it, a failure is logged.
void startCategoriesReload(ChargeCategoryController* categories, qint64 familyId);
