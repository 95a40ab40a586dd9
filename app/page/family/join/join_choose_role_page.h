#pragma once

#include "common/ui/form/text_controller.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

class FamilyController;
class QLabel;
class UserText;

// Choosing the member to become in the ledger being joined ("/family/chooseRole", opened by the join
// page with its arguments): one chip per free member slot and "其它" for a name of one's own, the
// slots already taken, and "提交", which applies to join. Opened without the join page's arguments
// it says so and goes back.
class JoinChooseRolePage : public QWidget {
    Q_OBJECT
public:
    explicit JoinChooseRolePage(FamilyController* families, QWidget* parent = nullptr);

    // A list of names from its JSON text; empty for "null" and for anything that is no list.
    static QStringList decodeNames(const QVariant& json);

    bool hasArguments() const { return _hasArguments; }
    int selected() const { return _selected.value(); }
    void select(int index);
    const QStringList& freeNames() const { return _notUsedNames; }
    const QStringList& usedNames() const { return _usedNames; }
    TextController& name() { return _name; }
    UserText* nameField() const { return _nameField; }
    bool nameFieldShown() const;
    // The role applied for: the selected free name, else the typed one (as typed).
    QString roleName() const;

    // "提交"; awaitable for tests.
    QCoro::Task<void> submit();

protected:
    void showEvent(QShowEvent* event) override;

private:
    FamilyController* _families;
    void _refresh();

    bool _hasArguments = false;
    QString _phone;
    QString _code;
    QString _familyName;
    QStringList _usedNames;
    QStringList _notUsedNames;
    Rx<int> _selected{-1};
    TextController _name;
    UserText* _nameField = nullptr;
    QList<QWidget*> _chips;
    bool _leaving = false;
    Rx<bool> _buttonLook{true};
    Lifetime _life;
};
