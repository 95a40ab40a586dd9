#pragma once

#include "common/ui/dialog/dialog_route.h"
#include "common/ui/social_share/social_share_types.h"

#include <QList>
#include <QWidget>

// The sheet that hands an invitation link on: the member offered, why there is a link (the person
// could not be reached in the application, or the link was asked for), and the row of share
// targets; a tap on a target closes it with that method.
class InviteRoleToPlatfromDialog : public QWidget {
    Q_OBJECT
public:
    InviteRoleToPlatfromDialog(QList<ShareActionItem> actions, QString memberName, bool shared, DialogCloser closer,
                               QWidget* parent = nullptr);

    void choose(ShareMethodEnum method);

private:
    DialogCloser _closer;
};
