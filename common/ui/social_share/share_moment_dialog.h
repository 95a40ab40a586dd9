#pragma once

#include "common/ui/dialog/dialog_route.h"
#include "common/ui/social_share/social_share_types.h"

#include <QList>
#include <QWidget>

class ShareActionPage;

// The share sheet: a light grey panel (8 pixels from the sides and the top) with the row of targets
// and a 44-pixel "取消" / "cancel" row, above a clear 20-pixel strip. A target closes the sheet with
// submit and ShareUrlAction; "取消", the strip or the clear area above the panel close it without a
// result.
class ShareMomentDialog : public QWidget {
    Q_OBJECT
public:
    ShareMomentDialog(QList<ShareActionItem> items, DialogCloser closer, QWidget* parent = nullptr);

    ShareActionPage* actionPage() const { return _page; }
    QWidget* cancelRow() const { return _cancel; }
    QWidget* bottomStrip() const { return _strip; }
    QWidget* panel() const { return _panel; }

    QSize sizeHint() const override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DialogCloser _closer;
    ShareActionPage* _page = nullptr;
    QWidget* _panel = nullptr;
    QWidget* _cancel = nullptr;
    QWidget* _strip = nullptr;
};
