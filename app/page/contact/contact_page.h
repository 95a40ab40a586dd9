#pragma once

#include "app/page/mine/mine_page_frame.h"
#include "common/utils/runtime/lifetime.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <optional>

class QVariantAnimation;
class UserController;

// The logo with the application's name and version, growing from 60 to its final height in 800 ms.
class LogoWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStartHeight = 60;
    static constexpr int kGrowMs = 800;

    static constexpr int kLogoGap = 16;
    // The least room the row keeps from the page's sides.
    static constexpr int kLogoSideMargin = 16;

    LogoWidget(QString title, QString version, int finalHeight, bool animate, QWidget* parent = nullptr);
    int finalHeight() const { return _finalHeight; }

    // Where the logo, the title and the version are drawn at the block's current height and width.
    struct Row {
        QRectF logo;
        QRectF title;
        QRectF version;
        QFont titleFont;
        QFont versionFont;
    };
    Row row() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _title;
    QString _version;
    int _finalHeight;
    double _height;
    QImage _logo;
};

// "/setting/contact": the application's name and version, the contact address and chat group with
// copy controls, the build time, the agreement link and the copyright footer (whose eleven quick
// taps reveal the developer page). A super administrator also sees the server's statistics with
// the daily new users, asked once per opening.
class ContactPage : public MinePageFrame {
    Q_OBJECT
public:
    static const QString kChatGroup;
    static const QString kSiteRegistration;

    explicit ContactPage(UserController* user, QWidget* parent = nullptr);

    // How often this page asked for the administration statistics.
    int adminRequests() const { return _adminRequests; }
    QWidget* footer() const { return _footer; }
    QWidget* adminBlock() const { return _adminBlock; }
    LogoWidget* logo() const { return _logo; }
    static QString versionText(const QString& version, const QString& buildNumber);

protected:
    QString title() const override;
    void buildBody(QVBoxLayout* column) override;
    void paintEvent(QPaintEvent* event) override;

private:
    UserController* _user;
    QCoro::Task<void> _loadPackage();
    QCoro::Task<void> _loadAdminStats();
    QWidget* buildAmdinStats();
    bool _isSuperAdministrator() const;

    Lifetime _life;
    QString _version;
    std::optional<QString> _appName;
    QString _buildTime;
    QString _title;
    bool _superAdministrator = false;
    bool _logoGrown = false;
    int _adminRequests = 0;
    std::optional<nlohmann::ordered_json> _adminStats;
    QWidget* _footer = nullptr;
    QWidget* _adminBlock = nullptr;
    LogoWidget* _logo = nullptr;
};
