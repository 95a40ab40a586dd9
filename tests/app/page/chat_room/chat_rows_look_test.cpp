#include "app/core/model/chat_server/chat_response_load_status.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/page/chat_room/view/chat_room_view_config.h"
#include "app/page/chat_room/view/chat_row_images.h"
#include "app/page/chat_room/view/chat_row_layout.h"
#include "app/page/chat_room/view/chat_row_room.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/app/page/chat_room/chat_room_fixture.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Web pictures of the sample rows, drawn from the application's own artwork.
void lookPictures(ChatRowImages& images) {
    const QString root = QStringLiteral(QB_BUNDLE_APP_ASSETS) + QStringLiteral("/assets/");
    images.put(QStringLiteral("https://p.test/a_t.jpg"), QImage(root + QStringLiteral("images/login_bg.png")));
    images.put(QStringLiteral("https://p.test/b.mp4"), QImage(root + QStringLiteral("images/mine_bg.png")));
    images.put(QStringLiteral("https://p.test/c.jpg"), QImage(root + QStringLiteral("images/splash.png")));
    images.put(QStringLiteral("https://p.test/bo.png"), QImage(root + QStringLiteral("images/logo.png")));
}

QList<ChatMessageItem> lookMessages() {
    const QDateTime noon = fixtureNoon();
    QList<ChatMessageItem> list;
    list << fixtureText(QStringLiteral("今晚吃火锅吧，我去买菜 Let's have hot pot tonight"), 8, false, noon.addDays(-1));
    list << fixtureText(QStringLiteral("好的，我下班去"), 7, true, noon.addDays(-1).addSecs(60));
    list << fixtureCharge({.categoryName = QStringLiteral("买菜"), .chargeCashier = 7,
                           .chargeMembers = std::vector<qint64>{7, 8, 9}, .chargeMoney = Money::fromUnits(12850, 2),
                           .chargeShop = QStringLiteral("便利店")},
                          true, noon.addSecs(-3 * 3600));
    list << fixtureCharge({.categoryName = QStringLiteral("工资"), .chargeDesc = QStringLiteral("三月工资"),
                           .chargeKind = ChargeKind::income, .chargeMoney = Money::fromUnits(1200000, 2),
                           .chargeProject = QStringLiteral("装修"), .chargeUTCTime = noon.addSecs(-3 * 3600 - 1800).toUTC()},
                          false, noon.addSecs(-3 * 3600 + 60), 8);
    list << fixtureCharge({.categoryName = QStringLiteral("午餐"),
                           .chargeImages = std::vector<QString>{QStringLiteral("https://p.test/a.jpg"),
                                                                QStringLiteral("https://p.test/b.mp4"),
                                                                QStringLiteral("https://p.test/c.jpg")},
                           .chargeMoney = Money::fromUnits(7200, 2),
                           .chargeThumbImages = std::vector<std::optional<QString>>{QStringLiteral("https://p.test/a_t.jpg"),
                                                                                    std::nullopt, std::nullopt},
                           .foreignCurrency = ChargeCurrency([](auto& b) {
                               b.code() = QStringLiteral("USD");
                               b.money() = Money::fromUnits(1000, 2);
                               b.rate() = Decimal::fromUnits(72, 1);
                           })},
                          false, noon.addSecs(-3 * 3600 + 120), 9);
    // More pictures than the card holds: a strip that scrolls, with its bar.
    std::vector<QString> many;
    std::vector<std::optional<QString>> manyThumbs;
    for (int i = 0; i < 3; ++i) {
        many.insert(many.end(), {QStringLiteral("https://p.test/a.jpg"), QStringLiteral("https://p.test/b.mp4"),
                                 QStringLiteral("https://p.test/c.jpg")});
        manyThumbs.insert(manyThumbs.end(), {QStringLiteral("https://p.test/a_t.jpg"), std::nullopt, std::nullopt});
    }
    list << fixtureCharge({.categoryName = QStringLiteral("旅行"), .chargeImages = many,
                           .chargeMoney = Money::fromUnits(268000, 2), .chargeThumbImages = manyThumbs},
                          true, noon.addSecs(-3 * 3600 + 150));
    list << fixtureText(QStringLiteral("发错了"), 7, true, noon.addSecs(-3 * 3600 + 180), ChatMessageType::statusRecalled);
    list << fixtureText({}, 8, false, noon.addSecs(-3 * 3600 + 200), ChatMessageType::statusMessageDelete);
    list << fixtureText({}, 9, false, noon.addSecs(-3 * 3600 + 240), ChatMessageType::statusUnread);
    list << fixtureText(QStringLiteral("收到"), 7, true, noon.addSecs(-60)).rebuild([](ChatMessageItemBuilder& b) {
        b.sendStatus() = ChatSendStatus::error;
    });
    list << fixtureText(QStringLiteral("在路上"), 7, true, noon).rebuild([](ChatMessageItemBuilder& b) {
        b.sendStatus() = ChatSendStatus::sending;
    });
    return list;
}

QImage paintRows(const ChatRoomViewConfig& config, const ChatRowRoom& room, const QList<ChatMessageItem>& messages,
                 double width) {
    ChatRowImages images;
    lookPictures(images);
    const ChatRowInputs inputs{&config, &room};
    std::vector<ChatRowLayout> rows;
    double height = 0;
    for (int i = 0; i < messages.size(); ++i) {
        rows.push_back(layoutChatRow(inputs, messages[i], i > 0 ? &messages[i - 1] : nullptr, width));
        height += rows.back().height;
    }
    QImage picture(QSize(int(width), int(height)) * 2, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(2);
    picture.fill(config.backgroundColor());
    QPainter painter(&picture);
    double top = 0;
    for (const ChatRowLayout& row : rows) {
        painter.save();
        painter.translate(0, top);
        paintChatRow(painter, row, images);
        painter.restore();
        top += row.height;
    }
    return picture;
}

void saveShot(const QImage& picture, const QString& name) {
    QDir().mkpath(QStringLiteral(QB_SHOTS_DIR));
    ASSERT_TRUE(picture.save(QDir(QStringLiteral(QB_SHOTS_DIR)).filePath(name)));
}

}  // namespace

TEST(MessageRowsLook, PicturesInBothLanguagesAndThemes) {
    ScopedService<AssetsRoot> assets(std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)}));
    const RoomJson icons = {{"members",
                             RoomJson::array({{{"memId", 7}, {"familyId", 12}, {"userId", 7}, {"name", "安"}, {"status", 1}},
                                              {{"memId", 8}, {"familyId", 12}, {"userId", 107}, {"name", "Bo"}, {"status", 1},
                                               {"iconUrl", "https://p.test/bo.png"}},
                                              {{"memId", 9}, {"familyId", 12}, {"userId", 207}, {"name", "Ann Lee"}, {"status", 1}}})}};
    const ChatRowRoom room(12, FixtureRoom(true, icons).familyDetail(), std::nullopt);
    for (const char* language : {"zh", "en"}) {
        RoomLanguage scope(QString::fromLatin1(language));
        for (const bool dark : {false, true}) {
            ChatRoomViewConfig config;
            config.update(dark ? AppThemeExtension::dark() : AppThemeExtension::light(), QSizeF(480, 900), std::nullopt, 1.0);
            const QImage picture = paintRows(config, room, lookMessages(), 480);
            EXPECT_GT(picture.height(), 800);
            saveShot(picture, QStringLiteral("chat_rows_%1_%2.png").arg(QLatin1String(language), dark ? "dark" : "light"));
            if (QLatin1String(language) == QLatin1String("zh")) {
                const QList<ChatMessageItem> all = lookMessages();
                const QImage cards = paintRows(config, room, all.mid(2, 4), 480);
                saveShot(cards, QStringLiteral("charge_cards_%1.png").arg(dark ? "dark" : "light"));
            }
        }
    }
}
