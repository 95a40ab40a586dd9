/*
 * Checks the rules that decide how chat rows, charge cards and message menus look, by calling them
 * directly with small inputs. Several tests walk a table of cases and print the case's name or
 * number on failure. Messages and rooms come from shared fixtures in which member 7 is the user,
 * and translated texts are read while a RoomLanguage object is alive. For charge menus two steps
 * are chained: the right to edit a message is worked out first, and the result picks the entries.
 */
#include "app/page/chat_room/view/chat_bubble_clipper.h"
#include "app/page/chat_room/view/chat_row_rules.h"
#include "app/page/chat_room/view/message_actions.h"
#include "tests/app/page/chat_room/chat_room_fixture.h"
#include "tests/support/language_scope.h"

#include <gtest/gtest.h>

TEST(MessageRows, BubbleClipperPartsPerType) {
    struct Case {
        BubbleType type;
        double radius;
        double nip;
        QRectF body;
        std::array<QPointF, 3> corners;
    };
    // The nip takes its size off one side of the 100 x 40 area and the body keeps the rest: 100 -
    // 5 = 95 wide for the right bubble, 40 - 7 = 33 high for the top one. Side nips span y 10 to
    // 20, above the middle, while top and bottom nips are centred on x = 50.
    const Case cases[] = {
        {BubbleType::toRightBubble, 5, 5, QRectF(0, 0, 95, 40), {QPointF(95, 10), QPointF(100, 15), QPointF(95, 20)}},
        {BubbleType::toLeftBubble, 5, 5, QRectF(5, 0, 95, 40), {QPointF(5, 10), QPointF(0, 15), QPointF(5, 20)}},
        {BubbleType::toBottomBubble, 5, 5, QRectF(0, 0, 100, 35), {QPointF(45, 35), QPointF(55, 35), QPointF(50, 40)}},
        {BubbleType::toTopBubble, 4, 7, QRectF(0, 7, 100, 33), {QPointF(43, 7), QPointF(50, 0), QPointF(57, 7)}},
    };
    for (const Case& c : cases) {
        const ChatBubbleClipper4 clipper{c.type, c.radius, c.nip};
        const auto parts = clipper.parts(QSizeF(100, 40));
        EXPECT_EQ(parts.body, c.body) << int(c.type);
        EXPECT_EQ(parts.nip, c.corners) << int(c.type);
        // The outline holds the nip's point and the body's middle, and nothing beyond the nip side.
        const QPainterPath path = clipper.path(QSizeF(100, 40));
        // A point a fifth of the way from the nip's base to its tip: for the right bubble (95, 15)
        // x 0.8 + (100, 15) x 0.2 = (96, 15). It keeps clear of the outline itself, where rounding
        // could tip the answer.
        const QPointF inside = (c.corners[0] + c.corners[2]) / 2 * 0.8 + c.corners[1] * 0.2;
        EXPECT_TRUE(path.contains(inside)) << int(c.type);
        EXPECT_TRUE(path.contains(c.body.center())) << int(c.type);
    }
    // Outside the nip on the nip's side is outside the outline.
    const ChatBubbleClipper4 right{BubbleType::toRightBubble, 5, 5};
    EXPECT_FALSE(right.path(QSizeF(100, 40)).contains(QPointF(98, 30)));
}

TEST(MessageRows, ChargeDecorationArrowsPointToTheSendersSide) {
    // The rect spans x 10 to 210, so 209 is just inside its right edge. The arrow takes its room
    // from the rect rather than sticking out of it, as the bounding rect at the end shows.
    const QPainterPath own = chargeDecorationPath(QRectF(10, 20, 200, 60), true);
    EXPECT_TRUE(own.contains(QPointF(209, 35)));    // the arrow's tip area, right
    EXPECT_FALSE(own.contains(QPointF(208, 50)));   // beside the body below the arrow
    EXPECT_TRUE(own.contains(QPointF(12, 50)));
    const QPainterPath other = chargeDecorationPath(QRectF(10, 20, 200, 60), false);
    EXPECT_TRUE(other.contains(QPointF(11, 35)));
    EXPECT_FALSE(other.contains(QPointF(12, 50)));
    EXPECT_EQ(other.boundingRect(), QRectF(10, 20, 200, 60));
}

TEST(MessageRows, DateRowAfterMoreThanSixtyMinutes) {
    const ChatMessageItem first = fixtureText(QStringLiteral("a"), 8, false);
    const auto later = [](int minutes, ChatMessageType type = ChatMessageType::text) {
        return fixtureText(QStringLiteral("b"), 8, false, fixtureNoon().addSecs(minutes * 60), type);
    };
    EXPECT_TRUE(rowHasDateRow(first, nullptr));
    // The gap must exceed an hour: 60 minutes gives no date row, 61 does. A statusUnread row gets
    // none, either after a long gap or as the first row.
    EXPECT_FALSE(rowHasDateRow(later(60), &first));
    EXPECT_TRUE(rowHasDateRow(later(61), &first));
    EXPECT_FALSE(rowHasDateRow(later(61, ChatMessageType::statusUnread), &first));
    EXPECT_FALSE(rowHasDateRow(later(0, ChatMessageType::statusUnread), nullptr));
}

TEST(MessageRows, MemberActionLinesInSentenceCase) {
    // Everything after the first letter is put in lower case, so the capital of `Lee` is lost; the
    // member line below expects `Ann lee` for the same reason.
    EXPECT_EQ(sentenceCase(QStringLiteral("ann Lee changed")), QStringLiteral("Ann lee changed"));
    EXPECT_EQ(sentenceCase(QString()), QString());
    const FixtureRoom room;
    {
        RoomLanguage english(QStringLiteral("en"));
        EXPECT_EQ(memberActionLine(fixtureText({}, 9, false, fixtureNoon(), ChatMessageType::statusCategoryChanged), &room),
                  QStringLiteral("Ann lee changed charge categories"));
        EXPECT_EQ(memberActionLine(fixtureText({}, 8, false, fixtureNoon(), ChatMessageType::statusMessageDelete), &room),
                  QStringLiteral("Bo deleted a message"));
        EXPECT_EQ(memberActionLine(fixtureText({}, 7, true, fixtureNoon(), ChatMessageType::statusRecalled), &room),
                  QStringLiteral("You recalled a message"));
    }
    RoomLanguage chinese(QStringLiteral("zh"));
    EXPECT_EQ(memberActionLine(fixtureText({}, 8, false, fixtureNoon(), ChatMessageType::statusMessageDelete), &room),
              QStringLiteral("Bo删除了一条消息"));
}

TEST(ChargeCard, DescriptionRowFlags) {
    struct Case {
        const char* name;
        ChatMessageChargeItemValues charge;
        std::optional<QDateTime> server;
        ChargeCardFlags flags;
    };
    const QDateTime noon = fixtureNoon();
    // The margin is 600 seconds in either direction, inclusive; 660 sets timeFarOff. Exactly one
    // day earlier sets otherDay instead, and so does a pending charge, which has no server time to
    // compare with. A charge without a time of its own sets neither and needs a memo, project or
    // foreign currency to get a description; a shop isn't enough.
    const Case cases[] = {
        {"shop only", {.chargeShop = QStringLiteral("便利店")}, noon, {false, false, false}},
        {"10 minutes before", {.chargeUTCTime = noon.addSecs(-600).toUTC()}, noon, {false, false, false}},
        {"11 minutes before", {.chargeUTCTime = noon.addSecs(-660).toUTC()}, noon, {false, true, true}},
        {"11 minutes after", {.chargeUTCTime = noon.addSecs(660).toUTC()}, noon, {false, true, true}},
        {"yesterday", {.chargeUTCTime = noon.addDays(-1).toUTC()}, noon, {true, false, true}},
        {"pending", {.chargeUTCTime = noon.toUTC()}, std::nullopt, {true, false, true}},
        {"memo", {.chargeDesc = QStringLiteral("m")}, noon, {false, false, true}},
        {"project", {.chargeProject = QStringLiteral("p")}, noon, {false, false, true}},
        {"foreign", {.foreignCurrency = ChargeCurrency([](auto& b) { b.code() = QStringLiteral("USD"); })}, noon,
         {false, false, true}},
    };
    for (const Case& c : cases) {
        const ChargeCardFlags flags = chargeCardFlags(fixtureCharge(c.charge, true, c.server));
        EXPECT_EQ(flags.otherDay, c.flags.otherDay) << c.name;
        EXPECT_EQ(flags.timeFarOff, c.flags.timeFarOff) << c.name;
        EXPECT_EQ(flags.hasDescription, c.flags.hasDescription) << c.name;
    }
}

TEST(ChargeCard, PlaceAndWeatherOnlyWhileTheRowHoldsFewerThanFiveElements) {
    RoomLanguage chinese(QStringLiteral("zh"));
    const LocationResult place([](auto& b) {
        b.latitude() = 39.9;
        b.longitude() = 116.4;
        b.city() = QStringLiteral("北京市");
        b.district() = QStringLiteral("东城区");
        b.street() = QStringLiteral("东长安街");
    });
    const CommonResponseWeather weather([](auto& b) {
        b.text() = QStringLiteral("晴");
        b.temperature() = QStringLiteral("20");
    });
    // An item with a separator counts as two elements, one without as one. In the first case below
    // the place is tried at 3 and raises the count to 5, which shuts out the weather.
    const auto kinds = [&](bool date, bool time) {
        const ChatMessageItem message = fixtureCharge({.chargeDesc = QStringLiteral("午饭"),
                                                       .chargeLocation = place,
                                                       .chargeProject = QStringLiteral("装修"),
                                                       .chargeWeather = weather});
        QList<ChargeDescKind> result;
        for (const ChargeDescItem& item : chargeDescItems(message, nullptr, date, time)) {
            result << item.kind;
        }
        return result;
    };
    // project (1) + memo (2) = 3 elements: the place joins, the weather (behind 5) does not.
    EXPECT_EQ(kinds(false, false),
              (QList<ChargeDescKind>{ChargeDescKind::project, ChargeDescKind::memo, ChargeDescKind::place}));
    // date, time, project, memo = 1 + 1 + 2 + 2 = 6: neither.
    EXPECT_EQ(kinds(true, true), (QList<ChargeDescKind>{ChargeDescKind::date, ChargeDescKind::time,
                                                        ChargeDescKind::project, ChargeDescKind::memo}));
    // The time is stored in UTC, yet the text has to show the fixture's own clock: noon less 3600
    // seconds is 11:00. The first item of a row has no separator, the next one does.
    const auto items = chargeDescItems(fixtureCharge({.chargeProject = QStringLiteral("装修"),
                                                      .chargeUTCTime = fixtureNoon().addSecs(-3600).toUTC()}),
                                       nullptr, false, true);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].text, QStringLiteral("11:00"));
    EXPECT_FALSE(items[0].separated);
    EXPECT_TRUE(items[1].separated);
}

TEST(ChargeCard, ForeignAmountInTheLedgerCurrencyJoinsTheDescription) {
    RoomLanguage english(QStringLiteral("en"));
    const FixtureRoom room;
    // 1000 units with 2 decimals are 10.00 USD, and 72 with 1 decimal is a rate of 7.2, so 10.00 x
    // 7.2 = 72.00, equal to chargeMoney. The main amount shows the 10.00, the description the
    // 72.00.
    const ChatMessageItem message = fixtureCharge(
        {.chargeMoney = Money::fromUnits(7200, 2),
         .foreignCurrency = ChargeCurrency([](auto& b) {
             b.code() = QStringLiteral("USD");
             b.money() = Money::fromUnits(1000, 2);
             b.rate() = Decimal::fromUnits(72, 1);
         })});
    const auto items = chargeDescItems(message, &room, false, false);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].kind, ChargeDescKind::foreign);
    EXPECT_TRUE(items[0].text.contains(QStringLiteral("72.00"))) << items[0].text.toStdString();
    EXPECT_TRUE(ChatMessageChargeItemExtension::getChargeMoneyText(*message.chargeItem(), &room)
                    .contains(QStringLiteral("10.00")));
}

TEST(ChargeCard, MemberIconsCrowdAndThumbnailRowsScroll) {
    // 6 members with a payer at scale 1: (14 + 2) x 7 = 112 against 500 - 74 - 60 - 40 - 50 = 276.
    EXPECT_FALSE(chargeMembersCrowded(6, true, 1.0, 500, 60, 40));
    // The same 112 now meets only 300 - 74 - 60 - 40 - 50 = 76.
    EXPECT_TRUE(chargeMembersCrowded(6, true, 1.0, 300, 60, 40));
    // No members means not crowded, even though the space left is negative: 100 - 224 = -124.
    EXPECT_FALSE(chargeMembersCrowded(0, true, 1.0, 100, 60, 40));
    // Without a payer there is no seventh icon and no 50 to subtract: 330 - 74 - 60 - 40 = 156.
    EXPECT_TRUE(chargeMembersCrowded(6, false, 2.0, 330, 60, 40));  // 30 x 6 = 180 >= 156

    EXPECT_FALSE(chargeImagesScroll(3, 1280.0));
    EXPECT_TRUE(chargeImagesScroll(20, 1280.0));
    // With no width known the count alone decides, and the limit lies between 2 and 3 images.
    EXPECT_TRUE(chargeImagesScroll(3, std::nullopt));
    EXPECT_FALSE(chargeImagesScroll(2, std::nullopt));
    EXPECT_TRUE(chargeImagesScroll(3, 345.0));  // 271 < 272

    // The suffix counts in either letter case, and a query after it is ignored.
    for (const char* video : {"https://h/v/a.MP4", "https://h/v/a.webm?sig=1", "b.mov"}) {
        EXPECT_TRUE(isVideoAddress(QString::fromLatin1(video))) << video;
    }
    // `.mp4` has no name before the dot and `mp4` has no dot, so neither counts as a video suffix;
    // an empty address isn't a video either.
    for (const char* picture : {"https://h/p/a.jpg", "https://h/p/.mp4", "https://h/mp4", ""}) {
        EXPECT_FALSE(isVideoAddress(QString::fromLatin1(picture))) << picture;
    }
}

TEST(MessageMenu, PanelSizeByItemCount) {
    struct Case {
        int items;
        double width;
        double height;
    };
    // Items are laid five to a row, each 55 wide and 50 high, with 10 added on both axes: 2 x 55 +
    // 10 = 120, and 11 items need 3 rows, 3 x 50 + 10 = 160. Further rows keep the full width of
    // 285.
    for (const Case c : {Case{1, 65, 60}, Case{2, 120, 60}, Case{5, 285, 60}, Case{6, 285, 110}, Case{11, 285, 160}}) {
        const MenuPanelSize size = menuPanelSize(c.items);
        EXPECT_DOUBLE_EQ(size.width, c.width) << c.items;
        EXPECT_DOUBLE_EQ(size.height, c.height) << c.items;
    }
}

TEST(MessageMenu, PanelPlacement) {
    const QSizeF screen(400, 720);
    const QSizeF panel(120, 60);
    struct Case {
        const char* name;
        QPointF pointer;
        std::optional<QRectF> box;
        ShowMenuPosition position;
        QPointF topLeft;
    };
    // Above or below a message the panel is centred on the box, not the pointer: 200 - 60 = 140 in
    // the first case. It is then kept on screen: a centre of 30 gives -30, which becomes 0, and
    // 370 gives 310, which becomes 400 - 120 = 280. In the middle position it extends from the
    // pointer towards the screen's centre, so (300, 500) less (120, 60) gives (180, 440).
    const Case cases[] = {
        {"below a message near the top", {150, 120}, QRectF(100, 100, 200, 60), ShowMenuPosition::bottom,
         {140, 160 + 7.0 / 3}},
        {"above a message lower down", {150, 320}, QRectF(100, 300, 200, 60), ShowMenuPosition::top,
         {140, 300 - 60 - 7 - 7.0 / 3}},
        {"left edge clamps to 0", {10, 320}, QRectF(0, 300, 60, 40), ShowMenuPosition::top, {0, 300 - 60 - 7 - 7.0 / 3}},
        {"right edge clamps", {390, 320}, QRectF(340, 300, 60, 40), ShowMenuPosition::top, {280, 300 - 60 - 7 - 7.0 / 3}},
        {"a tall message high up stays at the pointer", {300, 500}, QRectF(10, 100, 380, 600), ShowMenuPosition::middle,
         {180, 440}},
        {"no box: towards the middle", {50, 50}, std::nullopt, ShowMenuPosition::middle, {50, 50}},
    };
    for (const Case& c : cases) {
        const MenuPlacement placement = placeMenuPanel(screen, c.pointer, c.box, panel);
        EXPECT_EQ(placement.position, c.position) << c.name;
        // Thirds such as 7.0 / 3 have no exact binary form, hence the tolerance.
        EXPECT_NEAR(placement.topLeft.x(), c.topLeft.x(), 1e-9) << c.name;
        EXPECT_NEAR(placement.topLeft.y(), c.topLeft.y(), 1e-9) << c.name;
    }
}

TEST(MessageMenu, ItemsByRightsAndLanguage) {
    const auto operations = [](const QList<PopupMenuItemModel>& items) {
        QList<OperationEnum> result;
        for (const auto& item : items) {
            result << item.operation;
        }
        return result;
    };
    RoomLanguage english(QStringLiteral("en"));
    // The charge entries stay Chinese in English.
    const auto charge = getChargeMenuItems(true);
    ASSERT_EQ(charge.size(), 3);
    EXPECT_EQ(charge[0].text, QStringLiteral("复制"));
    EXPECT_EQ(charge[1].text, QStringLiteral("编辑"));
    EXPECT_EQ(charge[2].text, QStringLiteral("删除"));
    EXPECT_EQ(operations(getChargeMenuItems(false)), (QList<OperationEnum>{OperationEnum::copy}));

    // copy and textToCharge appear for each combination tried. The second flag adds delete_, the
    // first together with it adds recall, and the third adds both on its own.
    EXPECT_EQ(operations(textMenuItems(false, false, false)),
              (QList<OperationEnum>{OperationEnum::copy, OperationEnum::textToCharge}));
    EXPECT_EQ(textMenuItems(false, false, false)[0].text, QStringLiteral("Copy"));
    EXPECT_EQ(operations(textMenuItems(false, true, false)),
              (QList<OperationEnum>{OperationEnum::copy, OperationEnum::delete_, OperationEnum::textToCharge}));
    EXPECT_EQ(operations(textMenuItems(true, true, false)),
              (QList<OperationEnum>{OperationEnum::copy, OperationEnum::delete_, OperationEnum::recall,
                                    OperationEnum::textToCharge}));
    EXPECT_EQ(operations(textMenuItems(false, false, true)),
              (QList<OperationEnum>{OperationEnum::copy, OperationEnum::delete_, OperationEnum::recall,
                                    OperationEnum::textToCharge}));
    RoomLanguage chinese(QStringLiteral("zh"));
    EXPECT_EQ(textMenuItems(true, true, false)[2].text, QStringLiteral("撤回"));
}

TEST(MessageMenu, OtherMembersItemsFailClosedWhileTheLedgerIsUnknown) {
    struct Case {
        const char* name;
        bool withDetail;
        RoomJson extra;
        bool isSender;
        bool editable;
    };
    // The user's own message stays editable in each case. For another member's, the ledger detail
    // has to be present and must not set forbidMemberEdite; without the detail the answer is no.
    const Case cases[] = {
        {"own, detail unknown", false, RoomJson::object(), true, true},
        {"other's, detail unknown", false, RoomJson::object(), false, false},
        {"other's, allowed", true, RoomJson::object(), false, true},
        {"other's, forbidden", true, RoomJson{{"forbidMemberEdite", 1}}, false, false},
        {"own, forbidden", true, RoomJson{{"forbidMemberEdite", 1}}, true, true},
    };
    for (const Case& c : cases) {
        const FixtureRoom room(c.withDetail, c.extra);
        const ChatMessageItem message = fixtureCharge({}, c.isSender, fixtureNoon(), c.isSender ? 7 : 8);
        const bool allowed = ChatMessageItemExtension::canEditOrDeleteCharge(message, &room);
        EXPECT_EQ(allowed, c.editable) << c.name;
        EXPECT_EQ(getChargeMenuItems(allowed).size(), c.editable ? 3 : 1) << c.name;
        const ChatMessageItem text = fixtureText(QStringLiteral("t"), c.isSender ? 7 : 8, c.isSender);
        // The rule looks past the message type: a plain text gets the same answer as a charge from
        // the same member.
        EXPECT_EQ(ChatMessageItemExtension::canEditOrDeleteCharge(text, &room), c.editable) << c.name;
    }
}
