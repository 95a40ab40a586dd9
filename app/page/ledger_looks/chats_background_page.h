#pragma once

#include "common/utils/runtime/lifetime.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class FamilyController;
class ChatRoom;
class UrlImage;

// A picture of the user's own behind one ledger's conversation, kept on this device only: a preview
// of the one now set, with "清空" / "clear" and "选择图片" / "Choose an image" over its corner.
class ChatsBackgroundPage : public QWidget {
    Q_OBJECT
public:
    explicit ChatsBackgroundPage(FamilyController* families, QWidget* parent = nullptr);
    ChatsBackgroundPage(FamilyController* families, qint64 familyId, QWidget* parent = nullptr);

    qint64 familyId() const { return _familyId; }
    // The address the preview shows; empty when there is none.
    QString previewUrl() const;
    QWidget* clearButton() const { return _clear; }
    QWidget* chooseButton() const { return _choose; }

    QCoro::Task<void> clear();
    QCoro::Task<void> choose();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _rebuild();

    FamilyController* _families;
    qint64 _familyId;
    // The ledger's room; none for a ledger that is not listed.
    const std::shared_ptr<ChatRoom> _room;
    QWidget* _body = nullptr;
    UrlImage* _preview = nullptr;
    QWidget* _clear = nullptr;
    QWidget* _choose = nullptr;
    Lifetime _life;
};
