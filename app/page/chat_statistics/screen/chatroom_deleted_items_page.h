#pragma once

#include <QWidget>

#include <memory>

class FamilyController;
class ChatController;
class ChargeOverviewController;
class ChatRoomStatisticsList;
class PullToRefresh;

// The deleted charges of a ledger over its whole period, newest first, fifty to a page; a tap
// opens a charge's detail as a sheet, and rows carry no menu.
class ChatroomDeletedItemsPage : public QWidget {
    Q_OBJECT
public:
    // The ledger from the route's parameter.
    ChatroomDeletedItemsPage(FamilyController* families, ChatController* chat, QWidget* parent = nullptr);
    ChatroomDeletedItemsPage(FamilyController* families, ChatController* chat, qint64 familyId, QWidget* parent);
    ~ChatroomDeletedItemsPage() override;

    ChargeOverviewController* controller() const { return _controller.get(); }
    ChatRoomStatisticsList* list() const { return _list; }
    PullToRefresh* refresher() const { return _refresher; }
    // The list reached its end: the next page until there is no more.
    void loadMore();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<ChargeOverviewController> _controller;
    ChatRoomStatisticsList* _list = nullptr;
    PullToRefresh* _refresher = nullptr;
    bool _refreshedOnce = false;
};
