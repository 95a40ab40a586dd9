#pragma once

#include "app/core/init/app_context.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/runtime/lifetime.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class MineTile;
class PullToRefresh;

// The second tab of home: the header with the cover, avatar, nickname and summary (a tap opens the
// account settings), then the settings tiles (charge preferences, the privacy lock where the device
// can authenticate, the no-alert time, brightness, language, font size) and the others (the test
// page for developers, download and contact). Everything shown is read from the user's profile, the
// ledger list, the theme and the locale; the tab is built only while it is the current one and
// rebuilds when any of those change.
class TabMinePage : public QWidget {
    Q_OBJECT
public:
    explicit TabMinePage(const AppContext& context, QWidget* parent = nullptr);
    ~TabMinePage() override;

    // The tiles of each group in order; empty while another tab is current.
    QList<MineTile*> firstGroup() const { return _first; }
    QWidget* header() const { return _header; }
    MineTile* tile(const QString& title) const;
    // Builds again from what the services hold now.
    void rebuild();

    // The no-alert tile's action, awaitable for tests.
    QCoro::Task<void> editNoAlertTime();
    // The pull-down refresh: the ledger list from the server.
    QCoro::Task<void> refresh();

    // The developer tile: for the switch or a super administrator, never where the run environment
    // hides debug entries.
    static bool showsTestPage(bool showTestPage, qint64 userType, bool hideDebugConfig);
    // "账本3 已记账120天" / "Account book 3, day 120".
    static QString summaryText(int ledgers, const QString& days);
    // "阅读字体1.0倍" / "Font Scaling 1.0 times".
    static QString fontScaleText(const QString& factor);
    // A picker's answer that is a choice: two "HH:mm" texts. A closed picker answers two empty texts.
    static bool isNoAlertChoice(const QStringList& answer);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _build();
    QWidget* _buildHeader(int width);
    // What Tab stops at, in order: the header row, then the rows of both groups.
    void _scheduleRebuild();

    QWidget* _content = nullptr;
    PullToRefresh* _refresh = nullptr;
    QWidget* _header = nullptr;
    QList<MineTile*> _first;
    QList<MineTile*> _second;
    std::optional<bool> _deviceSupported;
    bool _rebuildPending = false;
    int _builtWidth = -1;
    EventSubscription _profileChanged;
    const AppContext _context;
    Lifetime _life;
};
