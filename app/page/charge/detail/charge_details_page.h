#pragma once

#include "app/core/controller/chat_results.h"
#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/chat_server/chat_response_send.h"
#include "app/core/model/statistics_filter_data.h"
#include "common/utils/http/api_response.h"
#include "common/utils/paged_loading/refresh_result.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class UserController;
class ChatController;
class ChargeChangeLogView;
class ChatRoomInfo;
class KeyPlace;
class PullToRefresh;
class QVBoxLayout;
class UrlImage;

// The charge editor sheet as the detail page opens it; registered in the ServiceRegistry by the
// editor's owner. Completes with true when the user submitted a change. Without one registered the
// page offers no Edit.
struct ChargeEditorLauncher {
    std::function<QCoro::Task<bool>(ChatMessageItem)> open;
};

// Everything about one charge: its labelled rows, its change history, and Edit and Delete. As the
// route page it reads the message from the route's arguments and the ledger, the server id
// ("dbId", else "id") and "canGoFilter" from the route. Made with a message it reads nothing from
// the route. With `canGoFilter` (the default) its values are filters into the ledger's charge
// list; without it (the sheet form) they are plain text and the app bar closes the sheet.
//
// A charge with a server id that is not known as deleted is reloaded from the server once shown,
// on a pull and after an edit; only the answer of the latest load is applied.
class ChargeDetailsPage : public QWidget {
    Q_OBJECT
public:
    // The charge from the server, or why it did not come (with the call when the server was asked).
    using Loaded = Expected<ChatResponseSend, Failure<ChatLoadError>>;
    using Loader = std::function<QCoro::Task<Loaded>(QString dbId)>;
    using FilteredListOpener = std::function<void(qint64 familyId, const QDateTime& currentDate,
                                                  const StatisticsFilterData& filter)>;

    static constexpr int kLabelWidth = 80;
    static constexpr int kBarHeight = 59;
    static constexpr double kBarBorder = 0.5;
    static constexpr int kMapWidth = 400;
    static constexpr int kMapHeight = 200;
    static constexpr int kThumbSize = 60;
    static constexpr int kThumbGap = 4;

    // `chat` loads a charge the page has only the id of; `user` tells whether the developer's details show.
    // The ledger's room (members, categories, rights) is `room` when the opener has it, else the one
    // the chat's room directory holds for the ledger while it is listed.
    ChargeDetailsPage(ChatController* chat, UserController* user, std::optional<ChatMessageItem> message = std::nullopt,
                      std::optional<bool> canGoFilter = std::nullopt, std::shared_ptr<const ChatRoomInfo> room = nullptr,
                      QWidget* parent = nullptr);
    ~ChargeDetailsPage() override;

    // ---- state
    const std::optional<ChatMessageItem>& message() const { return _message; }
    std::optional<qint64> familyId() const { return _familyId; }
    const QString& dbId() const { return _dbId; }
    bool canGoFilter() const { return _canGoFilter; }
    const std::shared_ptr<const ChatRoomInfo>& chatRoom() const { return _room; }
    Rx<RefreshResult>& status() { return _status; }
    bool isRemoteData() const { return !_dbId.isEmpty(); }
    bool isServerDeleted() const;
    bool isChargeItem() const;

    // ---- actions
    // Reloads the charge; true when an answer was applied. Nothing without a server id or ledger.
    QCoro::Task<bool> loadRemote();
    // In list mode, the ledger's charges that match `filter`; nothing in the sheet form.
    void gotoFilteredList(const StatisticsFilterData& filter);
    // Edit and Delete. While either runs, both do nothing; a charge deleted here closes the page
    // (its route, as a page or a sheet).
    QCoro::Task<void> gotoEdit();
    QCoro::Task<void> gotoDelete();

    // Where loads go (the chat controller's charge detail unless replaced) and where filters open
    // (the ledger's statistics with the filter unless replaced).
    void setLoader(Loader loader) { _loader = std::move(loader); }
    void setFilteredListOpener(FilteredListOpener opener) { _openFilteredList = std::move(opener); }

    // ---- what is shown, for the tests
    struct Row {
        QString label;
        QWidget* value = nullptr;
        std::optional<StatisticsFilterData> filter;
    };
    const QList<Row>& rows() const { return _rows; }
    // The value text of the first row labelled `label` (the header rows have an empty label);
    // none without such a row.
    std::optional<QString> rowText(const QString& label, int occurrence = 0) const;
    QString amountText() const;
    QWidget* actionBar() const { return _actionBar; }
    ChargeChangeLogView* changeLog() const { return _changeLog; }
    UrlImage* mapPicture() const { return _map; }
    PullToRefresh* refresher() const { return _refresh; }

    // The whole content's height, so a dialog that fits its content shows all it can.
    QSize sizeHint() const override;

private:
    void _resolve(std::optional<ChatMessageItem> message, std::optional<bool> canGoFilter,
                  std::shared_ptr<const ChatRoomInfo> room);
    void _rebuild();
    void _buildRows(QVBoxLayout* column);
    QWidget* _buildActionBar();
    QWidget* _valueText(const QString& text, const std::optional<StatisticsFilterData>& filter);
    QWidget* _memberChips(const QList<qint64>& ids, const std::function<StatisticsFilterData(qint64)>& filter);
    QWidget* _memberChip(qint64 memberId, int iconSize, int pointSize, const QColor& colour,
                         std::function<void()> onTap);
    QWidget* _picturesRow(const ChatMessageChargeItem& charge);
    QWidget* _locationValue(const LocationResult& location, ChargeKind kind);
    void _addTextRow(QVBoxLayout* column, const QString& label, const QString& text,
                     const StatisticsFilterData& filter);
    void _addRow(QVBoxLayout* column, const QString& label, QWidget* value,
                 std::optional<StatisticsFilterData> filter = std::nullopt);
    int _deviceOffsetMinutes() const;
    void _setBusy(bool busy);
    QCoro::Task<void> _edit();
    void _keysBack(const KeyPlace& keys);
    void _closeRoute();

    std::optional<ChatMessageItem> _message;
    std::optional<ChatResponseSend> _record;
    std::optional<qint64> _familyId;
    QString _dbId;
    bool _canGoFilter = true;
    bool _sheet = false;
    std::shared_ptr<const ChatRoomInfo> _room;
    Rx<RefreshResult> _status{RefreshResult::unknown};
    // Counts loads; an answer whose count is no longer the latest is dropped.
    quint64 _loadGeneration = 0;
    // An edit or a delete of the page runs.
    bool _busy = false;
    ChatController* _chat;
    UserController* _user;
    Loader _loader;
    FilteredListOpener _openFilteredList;

    PullToRefresh* _refresh = nullptr;
    QWidget* _card = nullptr;
    QWidget* _actionBar = nullptr;
    ChargeChangeLogView* _changeLog = nullptr;
    UrlImage* _map = nullptr;
    QList<Row> _rows;
    Lifetime _life;
};
