#pragma once

#include "app/core/network_api/family/family_member_enums.h"
#include "common/ui/dialog/dialog_route.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

class ArrowKeys;

// The content of the member-type sheet: one row per type (family, then friend) with its name and a
// check box ticked for the current type. A tap on a row closes the sheet with that type's position.
// On Android and iOS an empty strip of 80 pixels ends it. By the keys the rows are one stop, as a
// list is: the keys start on the ticked row and Up and Down move among them.
class FamilyMemberTypeSheet : public QWidget {
    Q_OBJECT
public:
    FamilyMemberTypeSheet(FamilyMemberType current, DialogCloser closer, QWidget* parent = nullptr);

    // Shows the sheet over the current page: the chosen type, or `current` when it was dismissed.
    static QCoro::Task<FamilyMemberType> show(FamilyMemberType current);

    static const QList<FamilyMemberType>& types();
    // What a tap on the row of `type` does.
    void choose(FamilyMemberType type);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    DialogCloser _closer;
    ArrowKeys* _rowKeys = nullptr;
};
