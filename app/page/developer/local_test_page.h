#pragma once

#include "app/core/init/app_context.h"
#include "app/generated/l10n.h"
#include "app/page/mine/mine_page_frame.h"
#include "common/utils/runtime/rx.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTime>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class BaiduSpeechAsr;
class QLabel;
class QPushButton;

// The developer toolbox ("/setting/local_test_page", develop and test builds only): one row per piece
// of the application to try by hand. Its texts are fixed; it keeps nothing of its own, what it
// changes lies in the services it calls. Speech credentials come from the settings and are never
// shown.
class LocalTestPage : public MinePageFrame {
    Q_OBJECT
public:
    explicit LocalTestPage(const AppContext& context, QWidget* parent = nullptr);
    ~LocalTestPage() override;

    // The button labelled `text` on the row labelled `row` (rows without a label: "").
    QPushButton* button(const QString& row, const QString& text) const;

    std::optional<int> timeZone() const { return _timeZone; }
    const std::optional<QDateTime>& date() const { return _date; }
    const QList<std::optional<QDateTime>>& dateRange() const { return _range; }
    bool keepsSpeechClient() const { return _speech != nullptr; }

    // The currency dialog's answer: a submitted code replaces the current one, an empty or missing
    // answer keeps it.
    static QString nextCurrency(const QString& current, const std::optional<QString>& submitted);

protected:
    QString title() const override;
    void buildBody(QVBoxLayout* column) override;

private:
    const AppContext _context;

    struct Action {
        QString text;
        std::function<void()> onTap;
        // Press and hold: `onTap` runs on press, this on release.
        std::function<void()> onRelease = nullptr;
    };
    void addRow(QVBoxLayout* column, const QString& label, const QList<Action>& actions, QWidget* live = nullptr);
    QLabel* liveLabel(const std::function<QString()>& text);
    void refreshLive();

    void run(const QString& where, std::function<QCoro::Task<void>()> task);
    QCoro::Task<void> recogniseFile();
    void startRecording();
    void stopRecording();
    QCoro::Task<void> pickDate(QCoro::Task<std::optional<QDateTime>> picker);
    // Starts location, waits for a position and asks the weather there (kept by the common controller).
    static QCoro::Task<void> fetchWeatherHere(CommonController* common);
    // The invitations waiting for the user and the exchange rates, fetched on request; a failure is told.
    static QCoro::Task<void> answerInvitations(FamilyController* family);
    static QCoro::Task<void> fetchRates(CommonController* common);
    // The weather line of the last weather and its text form, following it.
    QWidget* weatherView();

    QString _currency = QStringLiteral("CNY");
    std::optional<int> _timeZone;
    QTime _time = QTime(QTime::currentTime().hour(), QTime::currentTime().minute());
    std::optional<QDateTime> _date = QDateTime::currentDateTime();
    QList<std::optional<QDateTime>> _range{std::nullopt, std::nullopt};
    Rx<QString> _recognised;
    Rx<QString> _holdText{S::current()->devHoldText()};
    std::shared_ptr<BaiduSpeechAsr> _speech;
    QList<std::pair<QLabel*, std::function<QString()>>> _live;
    QList<std::pair<QString, QPushButton*>> _buttons;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
