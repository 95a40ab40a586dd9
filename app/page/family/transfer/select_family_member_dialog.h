#pragma once

#include "app/core/model/selected_family_and_member.h"
#include "app/core/network_api/family/family_response_detail.h"
#include "common/ui/dialog/dialog_route.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QScrollArea;

// The bottom sheet that picks one member of one of several ledgers: a block per ledger with its
// name and a row per member (picture, name, check mark; the current choice highlighted). A tap on
// a row closes it with that ledger and member; the cross closes it without a choice. The block of
// the current choice is scrolled into view when the sheet opens.
class SelectFamilyMemberDialog : public QWidget {
    Q_OBJECT
public:
    SelectFamilyMemberDialog(QList<FamilyResponseDetail> families, QList<SelectedFamilyAndMember> selected,
                             DialogCloser closer, QWidget* parent = nullptr);

    static bool isSelected(const QList<SelectedFamilyAndMember>& selected, const SelectedFamilyAndMember& pair);
    void choose(const SelectedFamilyAndMember& pair);
    void closeWithoutChoice();
    QScrollArea* scrollArea() const { return _scroll; }
    // The block of the current choice's ledger; null when not shown.
    QWidget* selectedBlock() const { return _selectedBlock; }

private:
    DialogCloser _closer;
    QScrollArea* _scroll = nullptr;
    QWidget* _selectedBlock = nullptr;
};
