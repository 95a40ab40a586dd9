#include "app/core/model/chat_server/chat_response_load_status.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/page/chat_room/view/chat_room_view_config.h"
#include "app/page/chat_room/view/chat_row_images.h"
#include "app/page/chat_room/view/chat_row_layout.h"
#include "app/page/chat_room/view/chat_row_room.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/app/page/chat_room/chat_room_fixture.h"
#include "tests/app/page/chat_room/row_looks.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QString lookAsset(const QString& name) {
    return QStringLiteral(QB_BUNDLE_APP_ASSETS) + QStringLiteral("/assets/images/") + name;
}

// Web pictures of the sample rows, drawn from the application's own artwork.
void lookPictures(ChatRowImages& images) {
    images.put(QStringLiteral("https://p.test/a_t.jpg"), QImage(lookAsset(QStringLiteral("mine_bg.png"))));
    images.put(QStringLiteral("https://p.test/b.mp4"), QImage(lookAsset(QStringLiteral("logo.png"))));
    images.put(QStringLiteral("https://p.test/c.jpg"), QImage(lookAsset(QStringLiteral("adult_icon.png"))));
    images.put(QStringLiteral("https://p.test/bo.png"), QImage(lookAsset(QStringLiteral("logo.png"))));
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

// The rows of `messages` laid out `width` px wide and painted one below the other at twice the size.
struct PaintedRows {
    static constexpr double kScale = 2;
    QImage picture;
    std::vector<ChatRowLayout> rows;
    std::vector<double> tops;
};

PaintedRows paintRows(const ChatRoomViewConfig& config, const ChatRowRoom& room, const QList<ChatMessageItem>& messages,
                      double width) {
    ChatRowImages images;
    lookPictures(images);
    const ChatRowInputs inputs{&config, &room};
    PaintedRows painted;
    double height = 0;
    for (int i = 0; i < messages.size(); ++i) {
        painted.rows.push_back(layoutChatRow(inputs, messages[i], i > 0 ? &messages[i - 1] : nullptr, width));
        painted.tops.push_back(height);
        height += painted.rows.back().height;
    }
    QImage picture(QSize(int(width), int(height)) * PaintedRows::kScale, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(PaintedRows::kScale);
    picture.fill(config.backgroundColor());
    QPainter painter(&picture);
    for (std::size_t i = 0; i < painted.rows.size(); ++i) {
        painter.save();
        painter.translate(0, painted.tops[i]);
        paintChatRow(painter, painted.rows[i], images);
        painter.restore();
    }
    painter.end();
    painted.picture = picture;
    return painted;
}

// The look of the rows, with every row placed where it was painted.
RowLook rowLook(Look& look, const PaintedRows& painted) {
    look.take(painted.picture);
    RowLook rows(look, PaintedRows::kScale);
    for (std::size_t i = 0; i < painted.rows.size(); ++i) {
        rows.add(painted.rows[i], QPointF(0, painted.tops[i]));
    }
    return rows;
}

// The colour a picture shows at `at` of a `side` x `side` tile that it covers, centred (with its
// transparency).
QColor coveredAt(const QString& picture, double side, QPointF at) {
    const QImage source(lookAsset(picture));
    const int pixels = int(side * PaintedRows::kScale);
    const QImage covered = source.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QPointF offset((covered.width() - pixels) / 2.0, (covered.height() - pixels) / 2.0);
    const QPointF point = at * PaintedRows::kScale + offset;
    return covered.pixelColor(int(point.x()), int(point.y()));
}

// A picture's colour as the dark theme shows it: darkened to 0.8.
QColor dimmed(const QColor& colour) {
    return QColor(qRound(colour.red() * 0.8), qRound(colour.green() * 0.8), qRound(colour.blue() * 0.8));
}

// `top` laid over `bottom` by its transparency.
QColor over(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    return QColor(int(top.red() * a + bottom.red() * (1 - a)), int(top.green() * a + bottom.green() * (1 - a)),
                  int(top.blue() * a + bottom.blue() * (1 - a)));
}

// The room's colours, light and dark.
const QColor kBackground[] = {QColor(0xEDEDED), QColor(0x111111)};
const QColor kOwnBubble[] = {QColor(0x95EC6A), QColor(0x3EB575)};
const QColor kOtherBubble[] = {QColor(0xFFFFFF), QColor(0x292929)};
const QColor kCardFill[] = {QColor(0xFFFFFF), QColor(0x292929)};
const QColor kBlack06[] = {QColor(0x061C00), QColor(0xD5D5D5)};
const QColor kGray5A[] = {QColor(0x5A5A5A), QColor(0x888888)};
const QColor kGray99[] = {QColor(0x999999), QColor(0x666666)};
const QColor kBlue[] = {QColor(0x6A7595), QColor(0x8194A2)};
const QColor kRed[] = {QColor(0xF62323), QColor(0xFC534F)};
const QColor kIncomeMoney[] = {QColor(0xF6AC20), QColor(0xFDBD3E)};
const QColor kExpenseBorder(0x1BD689);
const QColor kIncomeBorder(0xFFC352);

RoomJson lookMembers() {
    return {{"members",
             RoomJson::array({{{"memId", 7}, {"familyId", 12}, {"userId", 7}, {"name", "安"}, {"status", 1}},
                              {{"memId", 8}, {"familyId", 12}, {"userId", 107}, {"name", "Bo"}, {"status", 1},
                               {"iconUrl", "https://p.test/bo.png"}},
                              {{"memId", 9}, {"familyId", 12}, {"userId", 207}, {"name", "Ann Lee"}, {"status", 1}}})}};
}

ChatRoomViewConfig lookConfig(bool dark, double width) {
    ChatRoomViewConfig config;
    config.update(dark ? AppThemeExtension::dark() : AppThemeExtension::light(), QSizeF(width, 900), std::nullopt, 1.0);
    return config;
}

// The artwork, the theme and the ledger with its three members, one with a picture.
class MessageRowsLook : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LookGrabs::setUp(); }
    static void TearDownTestSuite() { LookGrabs::tearDown(); }

    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
    const ChatRowRoom room{12, FixtureRoom(true, lookMembers()).familyDetail(), std::nullopt};
};

}  // namespace

// Every kind of row of the room, 480 px wide: the bubbles and cards on their sides in their colours
// with their texts, the notices, the date rows, the send marks and the thumbnails.
TEST_F(MessageRowsLook, EveryKindOfRowInBothLanguagesAndThemes) {
    LookGrabs::everyLook(QStringLiteral("chat_room"), QStringLiteral("chat_rows"), [&](Look& look) {
        const int theme = look.dark() ? 1 : 0;
        const ChatRoomViewConfig config = lookConfig(look.dark(), 480);
        const QList<ChatMessageItem> messages = lookMessages();
        const PaintedRows painted = paintRows(config, room, messages, 480);
        RowLook rows = rowLook(look, painted);
        ASSERT_EQ(rows.rowCount(), 11);

        // The room's ground beside every row.
        for (int i = 0; i < rows.rowCount(); ++i) {
            rows.hasColourAt(i, QPointF(3, rows.row(i).height / 2), kBackground[0], kBackground[1]);
        }
        // Date rows above the oldest message and after more than an hour.
        for (const int i : {0, 2, 9}) {
            EXPECT_TRUE(rows.row(i).hasDateRow) << look.file().toStdString() << " row " << i;
            rows.showsText(DateTimeUtil::toRelativeDesc(ChatMessageItemExtension::localDate(messages[i]).value()),
                           kBlack06[theme]);
        }
        EXPECT_FALSE(rows.row(1).hasDateRow);

        // Another member's text: name above a white bubble whose nip points left; own text: a green
        // bubble whose nip points right, the dark text in both themes.
        rows.showsText(QStringLiteral("Bo"), kGray5A[theme]);
        rows.showsText(QStringLiteral("今晚吃火锅吧，我去买菜 Let's have hot pot tonight"), kBlack06[theme]);
        const QRectF other = rows.row(0).content;
        rows.hasColourAt(0, QPointF(other.left() + 14, other.center().y()), kOtherBubble[0], kOtherBubble[1]);
        rows.hasColourAt(0, QPointF(other.left() + 8.5, other.top() + 15), kOtherBubble[0], kOtherBubble[1]);
        rows.hasColourAt(0, QPointF(other.left() + 8.5, other.top() + 4), kBackground[0], kBackground[1]);
        rows.showsText(QStringLiteral("好的，我下班去"), QColor(0x061C00));
        const QRectF own = rows.row(1).content;
        EXPECT_NEAR(own.right(), 480 - 12 - 38, 0.5) << look.file().toStdString();
        rows.hasColourAt(1, QPointF(own.right() - 14, own.center().y()), kOwnBubble[0], kOwnBubble[1]);
        rows.hasColourAt(1, QPointF(own.right() - 8.5, own.top() + 15), kOwnBubble[0], kOwnBubble[1]);
        rows.hasColourAt(1, QPointF(own.right() - 8.5, own.top() + 4), kBackground[0], kBackground[1]);

        // Own expense: green outline, arrow on the right, shop after the category, no description.
        const QRectF expense = rows.row(2).content;
        rows.hasColourAt(2, QPointF(expense.left() + 0.5, expense.center().y()), kExpenseBorder, kExpenseBorder);
        rows.hasColourAt(2, QPointF(expense.left() + 4, expense.center().y()), kCardFill[0], kCardFill[1]);
        rows.hasColourAt(2, QPointF(expense.right() - 9.5, expense.top() + 15), kCardFill[0], kCardFill[1]);
        rows.hasColourAt(2, QPointF(expense.right() - 9.5, expense.top() + 4), kBackground[0], kBackground[1]);
        rows.showsText(QStringLiteral("买菜"), kBlack06[theme]);
        rows.showsText(zhEn(QStringLiteral("，"), QStringLiteral(", ")), kGray99[theme]);
        rows.showsText(QStringLiteral("便利店"), kBlack06[theme]);
        rows.showsText(QStringLiteral("-128.50"), kBlack06[theme]);

        // Another member's income: amber outline, arrow on the left, amount in orange, the time (far
        // off its message), project and memo in the description.
        const QRectF income = rows.row(3).content;
        rows.hasColourAt(3, QPointF(income.right() - 0.5, income.center().y()), kIncomeBorder, kIncomeBorder);
        rows.hasColourAt(3, QPointF(income.left() + 9.5, income.top() + 15), kCardFill[0], kCardFill[1]);
        rows.hasColourAt(3, QPointF(income.left() + 9.5, income.top() + 4), kBackground[0], kBackground[1]);
        rows.showsText(QStringLiteral("工资"), kBlack06[theme]);
        rows.showsText(QStringLiteral("+12,000.00"), kIncomeMoney[theme]);
        rows.showsText(QStringLiteral("08:30"), kGray99[theme]);
        rows.showsText(QStringLiteral("装修"), kGray99[theme]);
        rows.showsText(QStringLiteral("三月工资"), kGray99[theme]);

        // A charge in dollars: the dollars in the title, the ledger's amount in the description, and
        // its pictures: the thumbnail where there is one, the video's mark, the picture itself.
        rows.showsText(QStringLiteral("$ -10.00"), kBlack06[theme]);
        rows.showsText(QStringLiteral("¥ -72.00"), kGray99[theme]);
        std::vector<QRectF> tiles;
        for (const RowPiece& piece : rows.row(4).pieces) {
            if (piece.kind == RowPiece::Kind::image && piece.rect.size() == QSizeF(60, 60)) {
                tiles.push_back(piece.rect);
            }
        }
        ASSERT_EQ(tiles.size(), 3u) << look.file().toStdString();
        EXPECT_TRUE(rows.row(4).strips.empty()) << look.file().toStdString();
        const QPointF side(5, 30);
        const QColor thumb = coveredAt(QStringLiteral("mine_bg.png"), 60, side);
        // The pictures are the image view's: darkened in the dark theme.
        rows.hasColourAt(4, tiles[0].topLeft() + side, thumb, dimmed(thumb), 20);
        const QColor video = coveredAt(QStringLiteral("logo.png"), 60, side);
        rows.hasColourAt(4, tiles[1].topLeft() + side, video, dimmed(video), 20);
        const QColor mark = over(coveredAt(QStringLiteral("video_icon.png"), 30, QPointF(15, 15)),
                                 coveredAt(QStringLiteral("logo.png"), 60, QPointF(30, 30)));
        rows.hasColourAt(4, tiles[1].center(), mark, dimmed(mark), 20);
        const QColor plain = coveredAt(QStringLiteral("adult_icon.png"), 60, QPointF(30, 30));
        rows.hasColourAt(4, tiles[2].center(), plain, dimmed(plain), 20);

        // Nine pictures scroll in a strip inside the card: those beyond it are cut at its edge, and a
        // bar along its bottom tells the place.
        ASSERT_EQ(rows.row(5).strips.size(), 1u) << look.file().toStdString();
        const RowStrip& strip = rows.row(5).strips.front();
        const QRectF many = rows.row(5).content;
        EXPECT_LT(strip.view.right(), many.right() - 5) << look.file().toStdString();
        rows.hasColourAt(5, QPointF(strip.view.right() + 2, strip.view.center().y()), kCardFill[0], kCardFill[1]);
        // Between the first two pictures the bar lies on the card.
        const QColor bar = over(QColor(128, 128, 128, 170), kCardFill[theme]);
        rows.hasColourAt(5, QPointF(strip.view.left() + 62, strip.barThumb(0).center().y()), bar, bar);

        // The notices: own recall with its link, a member's deletion, the unread marker.
        rows.showsText(zhEn(QStringLiteral("你撤回了一条消息"), QStringLiteral("You recalled a message")),
                       kGray5A[theme]);
        rows.showsText(QStringLiteral(" 重新编辑"), kBlue[theme]);
        rows.showsText(zhEn(QStringLiteral("Bo删除了一条消息"), QStringLiteral("Bo deleted a message")),
                       kGray5A[theme]);
        rows.showsText(zhEn(QStringLiteral("以下为新消息"), QStringLiteral("below are new messages")),
                       kBlack06[theme]);

        // Send marks left of own messages: the red error mark, the blue ring while sending.
        const auto markOf = [&](int i) {
            for (const RowPiece& piece : rows.row(i).pieces) {
                if (piece.kind == RowPiece::Kind::errorMark || piece.kind == RowPiece::Kind::spinner) {
                    return piece.rect;
                }
            }
            ADD_FAILURE() << look.file().toStdString() << ": row " << i << " has no send mark";
            return QRectF();
        };
        const QRectF error = markOf(9);
        EXPECT_LT(error.right(), rows.row(9).content.left()) << look.file().toStdString();
        rows.hasColourAt(9, QPointF(error.left() + 4, error.center().y()), kRed[0], kRed[1]);
        // The ring turns: somewhere in its box, whatever its phase.
        const QRectF sending = markOf(10);
        look.hasColourIn(rows.toPicture(10, sending), QColor(0x2196F3));
    });
}

// The cards on a wide screen: at most 600 px wide, and three or nine pictures in a plain row.
TEST_F(MessageRowsLook, CardsOnAWideScreenInBothLanguagesAndThemes) {
    LookGrabs::everyLook(QStringLiteral("chat_room"), QStringLiteral("charge_cards"), [&](Look& look) {
        const int theme = look.dark() ? 1 : 0;
        const ChatRoomViewConfig config = lookConfig(look.dark(), 1280);
        const PaintedRows painted = paintRows(config, room, lookMessages().mid(2, 4), 1280);
        RowLook rows = rowLook(look, painted);
        ASSERT_EQ(rows.rowCount(), 4);
        for (int i = 0; i < rows.rowCount(); ++i) {
            // 600 px of card and the 5 px margin on the sender's side.
            EXPECT_NEAR(rows.row(i).content.width(), 605, 0.5) << look.file().toStdString() << " row " << i;
            EXPECT_TRUE(rows.row(i).strips.empty()) << look.file().toStdString() << " row " << i;
        }
        rows.showsText(QStringLiteral("便利店"), kBlack06[theme]);
        rows.showsText(QStringLiteral("三月工资"), kGray99[theme]);
        // All nine pictures of the last card stand whole inside it.
        int tiles = 0;
        const QRectF card = rows.row(3).content;
        for (const RowPiece& piece : rows.row(3).pieces) {
            if (piece.kind == RowPiece::Kind::image && piece.rect.size() == QSizeF(60, 60)) {
                ++tiles;
                EXPECT_TRUE(card.contains(piece.rect)) << look.file().toStdString();
            }
        }
        EXPECT_EQ(tiles, 9) << look.file().toStdString();
        rows.hasColourAt(3, QPointF(card.left() + 0.5, card.center().y()), kExpenseBorder, kExpenseBorder);
    });
}
