#pragma once

#include "app/core/network_api/family/family_member_enums.h"
#include "common/ui/dialog/dialog_route.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

// The content of the member-type sheet: one row per type (family, then friend) with its name and a
// check box ticked for the current type. A tap on a row closes the sheet with that type's position.
// On Android and iOS an empty strip of 80 pixels ends it.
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

private:
    DialogCloser _closer;
};
