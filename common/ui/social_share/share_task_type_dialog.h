#pragma once

#include "common/ui/dialog/dialog_route.h"
#include "common/ui/social_share/social_share_types.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

// The share-type sheet: the items as 49-pixel rows on a white panel (a line under every row but the
// last) and, 6 pixels below, a 50-pixel "取消" / "cancel" panel 20 pixels above the bottom. A row
// closes the sheet with submit and its type; "取消" closes it without a result. On a phone the clear
// area above closes it too.
class ShareTaskTypeDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 49;
    static constexpr int kCancelHeight = 50;

    ShareTaskTypeDialog(QList<ShareTypeItem> items, DialogCloser closer, QWidget* parent = nullptr);

    const QList<QWidget*>& rows() const { return _rows; }
    QWidget* cancelButton() const { return _cancel; }

    QSize sizeHint() const override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DialogCloser _closer;
    QList<QWidget*> _rows;
    QWidget* _panel = nullptr;
    QWidget* _cancel = nullptr;
};

// The share-type sheet at the full window height (route `name`): the chosen type, or none when
// closed without a choice.
QCoro::Task<std::optional<ShareTypeEnum>> showShareTaskTypeDialog(QList<ShareTypeItem> items,
                                                                  QString name = QStringLiteral("ShareTaskTypeDialog"));
