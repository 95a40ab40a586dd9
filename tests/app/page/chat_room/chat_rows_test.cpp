/*
 * Checks the geometry and content of chat rows without comparing pixels: messages built by the
 * fixtures go through layoutChatRow, and the tests read the returned layout's text and image
 * pieces, hit areas, strips, content box and height. Most layouts are 420 px wide and use the
 * shared config and room, while tests of card width or crowded titles build their own. A message
 * passed as the previous one keeps the date row out, so that a row can be compared with its
 * neighbour. Scrolling is checked by giving offsets to hit tests or by subtracting the offset from
 * unscrolled positions.
 */
#include "app/core/theme/app_theme_extension.h"
#include "app/page/chat_room/view/chat_charge_card_layout.h"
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

// Holds what a layout needs for as long as a test runs. The inputs carry bare pointers to the
// config and the room, so both have to outlive every call that uses them.
class MessageRowsTest : public ::testing::Test {
protected:
    // The room must exist before the inputs are filled, because they take its raw pointer.
    // Replacing the room later without refilling the inputs would leave them pointing at a
    // destroyed object.
    void SetUp() override {
        config.update(AppThemeExtension::light(), QSizeF(420, 800), std::nullopt, 1.0);
        room = std::make_shared<ChatRowRoom>(12, FixtureRoom().familyDetail(), std::nullopt);
        inputs = ChatRowInputs{&config, room.get()};
    }
    // The width matches the 420 px given to the config in SetUp; changing one without the other
    // would break the expected edges. Without a previous message the row is laid out as the oldest
    // one, which puts a date row above it.
    ChatRowLayout layout(const ChatMessageItem& message, const ChatMessageItem* previous = nullptr) {
        return layoutChatRow(inputs, message, previous, 420);
    }

    // Declared first, so the assets root is registered before the other members are built and goes
    // away after them.
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
    ChatRoomViewConfig config;
    std::shared_ptr<ChatRowRoom> room;
    ChatRowInputs inputs;
};

// Rebuilding yields a changed message, so the fixture's result can be passed straight in and the
// caller's own message stays as it was.
ChatMessageItem withStatus(ChatMessageItem message, ChatSendStatus status) {
    return message.rebuild([&](ChatMessageItemBuilder& b) { b.sendStatus() = status; });
}

// Gives a message an id; the recall test uses this to turn a local notice into one that must lose
// its link.
ChatMessageItem withMsgId(ChatMessageItem message, qint64 msgId) {
    return message.rebuild([&](ChatMessageItemBuilder& b) { b.msgId() = msgId; });
}

}  // namespace

TEST_F(MessageRowsTest, TypesWithoutARowTakeNoSpaceAndMediaShowPlaceholders) {
    // These types must give a row of height 0, not an empty bubble, so they leave no gap between
    // their neighbours.
    for (const ChatMessageType type : {ChatMessageType::none, ChatMessageType::statusStatistics}) {
        EXPECT_EQ(layout(fixtureText(QStringLiteral("x"), 8, false, fixtureNoon(), type)).height, 0) << int(type);
    }
    const ChatMessageItem first = fixtureText(QStringLiteral("a"), 8, false);
    // Only the first entry spells out std::pair: the list's element type is deduced from it, and
    // the other braces convert to that type.
    for (const auto& [type, text] : {std::pair{ChatMessageType::audio, "[audio]"}, {ChatMessageType::image, "[image]"},
                                     {ChatMessageType::video, "[video]"}}) {
        const ChatRowLayout row = layout(fixtureText(QStringLiteral("x"), 8, false, fixtureNoon(), type), &first);
        EXPECT_NE(row.findText(QString::fromLatin1(text)), nullptr) << text;
        EXPECT_GT(row.height, 0);
    }
}

TEST_F(MessageRowsTest, OwnMessagesStandRightWithTheirSendMarkLeftOfTheContent) {
    const ChatMessageItem first = fixtureText(QStringLiteral("a"), 8, false);
    const ChatRowLayout sent = layout(fixtureText(QStringLiteral("你好"), 7, true), &first);
    EXPECT_FALSE(sent.hasDateRow);
    // Own content ends at 420 - 50 = 370, the mirror image of another member's content, which
    // starts at 50.
    EXPECT_NEAR(sent.content.right(), 420 - 12 - 38, 0.01);
    EXPECT_EQ(sent.findText(QStringLiteral("安")), nullptr);  // own rows show no name

    const ChatRowLayout failed = layout(withStatus(fixtureText(QStringLiteral("你好"), 7, true), ChatSendStatus::error), &first);
    const auto mark = std::find_if(failed.hits.begin(), failed.hits.end(), [](const RowHitArea& h) { return h.kind == RowHit::retry; });
    ASSERT_NE(mark, failed.hits.end());
    EXPECT_LT(mark->rect.right(), failed.content.left());
    // Both centres are tested so that the retry area and the content area cannot swallow each
    // other's clicks.
    EXPECT_EQ(failed.hitAt(mark->rect.center())->kind, RowHit::retry);
    EXPECT_EQ(failed.hitAt(failed.content.center())->kind, RowHit::content);

    // While sending, the mark is only drawn: a spinner piece is there but no retry area, so a
    // message on its way cannot be sent again from its mark.
    const ChatRowLayout sending = layout(withStatus(fixtureText(QStringLiteral("你好"), 7, true), ChatSendStatus::sending), &first);
    EXPECT_TRUE(std::none_of(sending.hits.begin(), sending.hits.end(), [](const RowHitArea& h) { return h.kind == RowHit::retry; }));
    EXPECT_TRUE(std::any_of(sending.pieces.begin(), sending.pieces.end(),
                            [](const RowPiece& p) { return p.kind == RowPiece::Kind::spinner; }));

    // Another member's failed message never shows a mark; its name stands above the content.
    const ChatRowLayout other = layout(withStatus(fixtureText(QStringLiteral("hi"), 8, false), ChatSendStatus::error), &first);
    // The status is the same error as in the failed row above; only the ownership differs, so
    // ownership alone must suppress the retry area.
    EXPECT_TRUE(std::none_of(other.hits.begin(), other.hits.end(), [](const RowHitArea& h) { return h.kind == RowHit::retry; }));
    ASSERT_NE(other.findText(QStringLiteral("Bo")), nullptr);
    EXPECT_LT(other.findText(QStringLiteral("Bo"))->rect.bottom(), other.content.top());
    EXPECT_NEAR(other.content.left(), 12 + 38, 0.01);
}

TEST_F(MessageRowsTest, LongTextsWrapWithinTheCardWidth) {
    const ChatMessageItem first = fixtureText(QStringLiteral("a"), 8, false);
    const ChatRowLayout one = layout(fixtureText(QStringLiteral("短"), 8, false), &first);
    // The 200 characters have no spaces, so the text can only wrap by breaking between characters.
    const ChatRowLayout many = layout(fixtureText(QString(200, QChar(0x8BB0)), 8, false), &first);
    EXPECT_LE(many.content.width(), config.chargeCardMaxWidth + 10);
    // The width limit alone would also pass if the text were cut off; the height shows that it
    // really continues on further lines.
    EXPECT_GT(many.height, one.height * 3);
}

TEST_F(MessageRowsTest, ReEditLinkOnlyOnTheOwnLocalRecallNotice) {
    // The language is set before any layout is made, since the notice's words are put into the
    // pieces during layout.
    RoomLanguage chinese(QStringLiteral("zh"));
    const ChatMessageItem first = fixtureText(QStringLiteral("a"), 8, false);
    const ChatMessageItem local = fixtureText(QStringLiteral("说错了"), 7, true, fixtureNoon(), ChatMessageType::statusRecalled);
    const ChatRowLayout own = layout(local, &first);
    ASSERT_NE(own.findText(QStringLiteral(" 重新编辑")), nullptr);
    EXPECT_EQ(own.hitAt(own.findText(QStringLiteral(" 重新编辑"))->rect.center())->kind, RowHit::recallLink);
    EXPECT_NE(own.findText(QStringLiteral("你撤回了一条消息")), nullptr);

    // The link needs both conditions: the same own notice loses it once it has the id 55, and
    // another member's recall never gets it.
    EXPECT_EQ(layout(withMsgId(local, 55), &first).findText(QStringLiteral(" 重新编辑")), nullptr);
    EXPECT_EQ(layout(fixtureText(QStringLiteral("x"), 8, false, fixtureNoon(), ChatMessageType::statusRecalled), &first)
                  .findText(QStringLiteral(" 重新编辑")),
              nullptr);
}

TEST_F(MessageRowsTest, UpdateNoticeReactsOnlyWithAChangedCharge) {
    RoomLanguage english(QStringLiteral("en"));
    const ChatMessageItem first = fixtureText(QStringLiteral("a"), 8, false);
    const ChatRowLayout bare = layout(fixtureText({}, 8, false, fixtureNoon(), ChatMessageType::statusMessageUpdate), &first);
    EXPECT_NE(bare.findText(QStringLiteral("Bo updated a charge")), nullptr);
    // Without a charge attached the notice is plain text: not even a content area may react to a
    // click.
    EXPECT_TRUE(bare.hits.empty());
}

TEST_F(MessageRowsTest, ChargeCardTitleShowsShopMembersAmountAndKnownPayerOnly) {
    RoomLanguage chinese(QStringLiteral("zh"));
    const ChatMessageItem first = fixtureText(QStringLiteral("a"), 8, false);
    // Collects image names in drawing order and keeps duplicates, so the size counts drawn
    // pictures and not distinct ones.
    const auto imagesOf = [](const ChatRowLayout& row) {
        QStringList result;
        for (const RowPiece& piece : row.pieces) {
            if (piece.kind == RowPiece::Kind::image) {
                result << piece.image;
            }
        }
        return result;
    };
    const ChatRowLayout card = layout(fixtureCharge({.chargeCashier = 8, .chargeMembers = std::vector<qint64>{7, 9},
                                                     .chargeShop = QStringLiteral("便利店")}),
                                      &first);
    // The category and the amount of -35.50 are not set above; they come from the defaults of
    // fixtureCharge, so changing those defaults breaks these lines.
    EXPECT_NE(card.findText(QStringLiteral("午餐")), nullptr);
    EXPECT_NE(card.findText(QStringLiteral("，")), nullptr);
    EXPECT_NE(card.findText(QStringLiteral("便利店")), nullptr);
    EXPECT_NE(card.findText(QStringLiteral("-35.50")), nullptr);
    // Sender icon, category icon, two member icons and the payer.
    EXPECT_EQ(imagesOf(card).size(), 5);

    // No member of the room has the id 99, so the payer's icon is left out instead of being
    // replaced by a placeholder.
    const ChatRowLayout gone = layout(fixtureCharge({.chargeCashier = 99}), &first);
    EXPECT_EQ(imagesOf(gone).size(), 2);  // sender and category only: the payer left the ledger

    const ChatRowLayout pictures = layout(
        fixtureCharge({.chargeImages = std::vector<QString>{QStringLiteral("https://p.test/a.jpg"),
                                                            QStringLiteral("https://p.test/b.mp4"),
                                                            QStringLiteral("https://p.test/c.jpg")},
                       .chargeThumbImages = std::vector<std::optional<QString>>{QStringLiteral("https://p.test/a_t.jpg"),
                                                                                std::nullopt, std::nullopt}}),
        &first);
    const QStringList shown = imagesOf(pictures);
    // Thumbnails pair with pictures by index: the first has one and shows it, while the video has
    // none and shows its own address with the video icon laid over it.
    EXPECT_TRUE(shown.contains(QStringLiteral("https://p.test/a_t.jpg")));
    EXPECT_TRUE(shown.contains(QStringLiteral("https://p.test/b.mp4")));
    EXPECT_TRUE(shown.contains(QStringLiteral("assets/images/video_icon.png")));
    int thumbnails = 0;
    for (const RowHitArea& hit : pictures.hits) {
        thumbnails += hit.kind == RowHit::thumbnail ? 1 : 0;
    }
    // The video's mark is a separate image piece but adds no hit area, so three pictures give
    // three areas.
    EXPECT_EQ(thumbnails, 3);
    // Three tiles fit a 420 px screen in one plain row, so the pictures add a fixed 70 px and no
    // scroll bar. Neither card has a description that could change the difference.
    EXPECT_EQ(pictures.height - card.height, 70);
}

// The description row follows the title without a gap: its line starts where the title's ends.
TEST_F(MessageRowsTest, TheDescriptionRowSitsRightUnderTheTitle) {
    RoomLanguage chinese(QStringLiteral("zh"));
    const ChatMessageItem first = fixtureText(QStringLiteral("a"), 8, false);
    const ChatMessageItem message =
        fixtureCharge({.chargeDesc = QStringLiteral("豆浆油条"), .chargeProject = QStringLiteral("旅行")});
    const ChatRowLayout card = layout(message, &first);
    const RowPiece* memo = card.findText(QStringLiteral("豆浆油条"));
    ASSERT_NE(memo, nullptr);
    // A memo aligns the card's column to its top, 10 px into the card.
    const double title =
        buildChargeMessageTitle(inputs, *message.chargeItem(), std::nullopt, 300).height;
    // The title is built on its own with the same inputs to get its height, so the expected place
    // follows the font's metrics and no fixed number is needed.
    EXPECT_NEAR(memo->rect.top() - card.content.top(), 10 + title, 0.5);
}

// Thumbnails that do not fit the card scroll sideways inside it: every one of them can be reached,
// none is cut off for good; those that fit stand in a plain row.
TEST_F(MessageRowsTest, ThumbnailsWiderThanTheCardScrollSideways) {
    const auto withImages = [](int count) {
        std::vector<QString> images;
        for (int i = 0; i < count; ++i) {
            images.push_back(QStringLiteral("https://p.test/%1.jpg").arg(i));
        }
        return fixtureCharge({.chargeImages = images});
    };
    // Each tile takes 64 px of the row. Nine need 576 and fit a card of 600, ten need 640 and
    // scroll; four need 256 and fit 305, five need 320 and scroll. The cases stand on both sides
    // of each limit.
    struct Case {
        double width;
        int images;
        bool scrolls;
    };
    // 1280: a card of 600 holds nine tiles; 420: a card of 305 holds four.
    for (const Case& c : {Case{1280, 3, false}, Case{1280, 9, false}, Case{1280, 10, true}, Case{1280, 20, true},
                          Case{420, 4, false}, Case{420, 5, true}, Case{420, 12, true}}) {
        // The card's width limit comes from the config's screen size, so each case needs its own
        // config; the room does not depend on the width and is shared.
        ChatRoomViewConfig screen;
        screen.update(AppThemeExtension::light(), QSizeF(c.width, 800), std::nullopt, 1.0);
        const ChatRowLayout row =
            layoutChatRow(ChatRowInputs{&screen, room.get()}, withImages(c.images), nullptr, c.width);
        const std::string name = std::to_string(c.images) + " at " + std::to_string(int(c.width));
        std::vector<const RowHitArea*> tiles;
        for (const RowHitArea& hit : row.hits) {
            if (hit.kind == RowHit::thumbnail) {
                tiles.push_back(&hit);
            }
        }
        // Tiles outside the view keep their hit areas too, otherwise scrolling could not bring
        // them within reach.
        ASSERT_EQ(int(tiles.size()), c.images) << name;
        ASSERT_EQ(row.strips.size(), c.scrolls ? 1u : 0u) << name;
        if (!c.scrolls) {
            continue;
        }
        const RowStrip& strip = row.strips.front();
        RowStripOffsets atTheEnd;
        // The offset is far beyond any strip's end on purpose: the last tile is found below only
        // if the offset is limited to the strip's maximum.
        atTheEnd.set(0, 1e9);
        EXPECT_NEAR(strip.contentWidth, c.images * 64, 0.01) << name;
        EXPECT_LE(strip.view.right(), row.content.right()) << name;
        // Being 20 px inside the view keeps both points on a tile and off the gap after it. With
        // five tiles the end point is at 320 - 20 = 300 of the content, 44 px into the last tile's
        // step, which starts at 256.
        const QPointF lastPlace(strip.view.right() - 20, strip.view.center().y());
        const QPointF firstPlace(strip.view.left() + 20, strip.view.center().y());
        // At the start the first tile is under the left edge; scrolled to the end, the last one is
        // under the right edge, and a place right of the strip reacts to no tile.
        EXPECT_EQ(row.hitAt(firstPlace)->index, 0) << name;
        EXPECT_EQ(row.hitAt(lastPlace, atTheEnd)->index, c.images - 1) << name;
        // Unscrolled, a further tile may lie at this point, but the strip's view cuts it off, so
        // only the card or nothing may answer.
        const RowHitArea* outside = row.hitAt(QPointF(strip.view.right() + 2, strip.view.center().y()));
        EXPECT_TRUE(outside == nullptr || outside->kind != RowHit::thumbnail) << name;
        // The bar runs below the pictures, inside the card, from the strip's left end to its right end.
        if (strip.maxOffset() > 0) {
            EXPECT_GE(strip.barThumb(0).top(), strip.view.bottom() + 1) << name;
            EXPECT_LE(strip.barThumb(0).bottom(), row.content.bottom() - 5) << name;
            EXPECT_NEAR(strip.barThumb(0).left(), strip.view.left(), 0.01) << name;
            EXPECT_NEAR(strip.barThumb(strip.maxOffset()).right(), strip.view.right(), 0.01) << name;
            // Moving the thumb by the whole view width is more than it can travel, since the thumb
            // takes up part of that width; the result must stop at the maximum offset.
            EXPECT_NEAR(strip.offsetForThumbShift(0, strip.view.width()), strip.maxOffset(), 0.01) << name;
        }
    }
}

// Member icons too many for the title scroll sideways together with the category, as the
// thumbnails do, with their bar below them: scrolled to the end, the last member is in view; the
// amount and the payer stay in place. Few members stand in a plain line.
TEST_F(MessageRowsTest, CrowdedMembersOfATitleScrollSideways) {
    RoomJson members = RoomJson::array();
    std::vector<qint64> everyone;
    for (int i = 0; i < 24; ++i) {
        // Ids run from 7 to 30, and every icon address starts with the same prefix, by which the
        // helper below recognises member icons.
        members.push_back({{"memId", 7 + i}, {"familyId", 12}, {"userId", 7 + i * 100},
                           {"name", "M" + std::to_string(i)}, {"status", 1}, {"iconUrl", "https://p.test/m" + std::to_string(i) + ".png"}});
        everyone.push_back(7 + i);
    }
    const ChatRowRoom crowdedRoom(12, FixtureRoom(true, {{"members", members}}).familyDetail(), std::nullopt);
    const ChatRowInputs crowdedInputs{&config, &crowdedRoom};
    // A strip of -1 selects pieces outside any strip. The width of 14 keeps out member pictures
    // drawn at another size, such as the sender's icon.
    const auto memberIcons = [](const ChatRowLayout& row, int strip) {
        std::vector<QRectF> icons;
        for (const RowPiece& piece : row.pieces) {
            if (piece.kind == RowPiece::Kind::image && piece.image.startsWith(QStringLiteral("https://p.test/m")) &&
                piece.rect.width() == 14 && piece.strip == strip) {
                icons.push_back(piece.rect);
            }
        }
        return icons;
    };

    const ChatRowLayout few = layoutChatRow(
        crowdedInputs, fixtureCharge({.chargeMembers = std::vector<qint64>{7, 8}}), nullptr, 420);
    EXPECT_TRUE(few.strips.empty());
    EXPECT_EQ(memberIcons(few, -1).size(), 2u);

    const ChatRowLayout crowded =
        layoutChatRow(crowdedInputs, fixtureCharge({.chargeCashier = 8, .chargeMembers = everyone}), nullptr, 420);
    ASSERT_EQ(crowded.strips.size(), 1u);
    const RowStrip& strip = crowded.strips.front();
    const std::vector<QRectF> icons = memberIcons(crowded, 0);
    ASSERT_EQ(icons.size(), 24u);
    EXPECT_GT(icons.back().right(), strip.view.right());  // beyond the view until scrolled
    EXPECT_NEAR(strip.contentWidth - strip.maxOffset(), strip.view.width(), 0.01);
    // Piece positions are stored unscrolled, so subtracting the offset gives the place after
    // scrolling. The tolerance leaves room for a small gap behind the last icon.
    EXPECT_NEAR(icons.back().right() - strip.maxOffset(), strip.view.right(), 2.01);
    EXPECT_GE(strip.barThumb(0).top(), icons.front().bottom());
    // The amount and the payer (the only member icon outside the strip) stand right of the strip.
    const RowPiece* amount = crowded.findText(QStringLiteral("-35.50"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->strip, -1);
    EXPECT_GE(amount->rect.left(), strip.view.right());
    const std::vector<QRectF> payer = memberIcons(crowded, -1);
    // Member 8 is also the payer, so the same icon appears twice: once among the 24 in the strip
    // and once here, where it does not scroll.
    ASSERT_EQ(payer.size(), 1u);
    EXPECT_GE(payer[0].left(), amount->rect.right());
    // The bar lies inside the card, which grows for it only when the title is its tallest part.
    EXPECT_LE(strip.barThumb(0).bottom(), crowded.content.bottom() - 5);
    const ChatRowLayout described = layoutChatRow(
        crowdedInputs, fixtureCharge({.chargeDesc = QStringLiteral("午饭"), .chargeMembers = everyone}), nullptr, 420);
    const ChatRowLayout describedFew = layoutChatRow(
        crowdedInputs, fixtureCharge({.chargeDesc = QStringLiteral("午饭"), .chargeMembers = std::vector<qint64>{7}}),
        nullptr, 420);
    // Both cards have the same description and differ only in their members, so the extra height
    // is exactly the space for the bar, however many icons there are.
    EXPECT_NEAR(described.height - describedFew.height, RowStrip::kBarSpace, 0.01);
}

TEST_F(MessageRowsTest, ChargeCardsKeepWithinTheAbsoluteCardWidth) {
    ChatRoomViewConfig narrow;
    narrow.update(AppThemeExtension::light(), QSizeF(100, 400), std::nullopt, 1.0);  // card width -15
    const ChatRowLayout row = layoutChatRow(ChatRowInputs{&narrow, room.get()}, fixtureCharge({}), nullptr, 100);
    // 100 - 115 gives -15; the card takes the absolute value, 15, and the content adds the 5 px
    // margin on the sender's side. A negative width must not reach the layout.
    EXPECT_LE(row.content.width(), 15 + 5 + 0.01);
    EXPECT_GT(row.height, 0);
    const ChatRowLayout wide = layout(fixtureCharge({}));
    // The same sum on a normal screen: 420 - 115 = 305 for the card, and 310 with the margin.
    EXPECT_NEAR(wide.content.width(), 420 - 115 + 5, 0.01);
}
