// The entry the editor sheet opens with, built from the stored charge.

#include "app/page/charge/editor/charge_edit_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Option = ChargePanelAboveOption;

// A fixed moment in UTC, so the expected time depends neither on the clock nor on the time zone of
// the machine.
const QDateTime kStateChargeTime(QDate(2024, 7, 1), QTime(4, 0), Qt::UTC);

// The parse result is dereferenced unchecked, so the text has to be a valid amount in plain ASCII.
Money stateMoney(const char* text) {
    return *Money::parse(QString::fromLatin1(text));
}

// A complete expense whose expression matches its amount, 10+2.5 = 12.5. `extra` runs last and can
// therefore add fields as well as replace the ones set here.
ChatMessageChargeItem stateCharge(const std::function<void(ChatMessageChargeItemBuilder&)>& extra) {
    return ChatMessageChargeItem([&](ChatMessageChargeItemBuilder& b) {
        b.chargeUTCTime() = kStateChargeTime;
        b.chargeKind() = ChargeKind::expense;
        b.chargeMoney() = stateMoney("12.5");
        b.chargeEquation() = QStringLiteral("10+2.5");
        b.categoryKey() = QStringLiteral("expense_food_breakfast");
        b.categoryName() = QStringLiteral("早餐");
        extra(b);
    });
}

LocationResult statePlace(bool withCity) {
    return LocationResult([&](LocationResultBuilder& l) {
        l.latitude() = 39.9;
        l.longitude() = 116.4;
        // The coordinates are set either way. The city alone decides whether the sheet treats the
        // place as having a value.
        if (withCity) {
            l.city() = QStringLiteral("北京市");
        }
    });
}

// `charge` alters the base charge and `roomOptions` are those already open in the room. `options`,
// `money` and `expression` are what the sheet must start with, and the order of `options` counts.
struct StateCase {
    const char* name;
    std::function<void(ChatMessageChargeItemBuilder&)> charge;
    bool isEdit;
    std::vector<Option> roomOptions;
    std::vector<Option> options;
    const char* money;
    QString expression;
};

TEST(ChargeEditorSheetsState, OptionsAmountAndTimeComeFromTheStoredCharge) {
    const std::vector<StateCase> cases = {
        {"plain charge, edited", [](auto&) {}, true, {}, {}, "12.5", QStringLiteral("10+2.5")},
        {"foreign charge: the typed amount and expression, the currency open",
         [](ChatMessageChargeItemBuilder& b) {
             // The charge's own amount stays 12.5, which is 2 x 6.25. The sheet must offer the 2
             // and the expression 1+1 that belong to it.
             b.foreignCurrency() = ChargeCurrency([](ChargeCurrencyBuilder& c) {
                 c.code() = QStringLiteral("USD");
                 c.money() = stateMoney("2");
                 c.equation() = QStringLiteral("1+1");
                 c.rate() = *Decimal::parse(QStringView(u"6.25"));
             });
         },
         true, {}, {Option::currency}, "2", QStringLiteral("1+1")},
        {"memo, shop and place, then the room's own options once each",
         [](ChatMessageChargeItemBuilder& b) {
             // The charge itself opens desc, shop and location. Of the room's shop, time, desc and
             // member, the first and third are already there, so time and member are appended in
             // the room's order.
             b.chargeDesc() = QStringLiteral("豆浆");
             b.chargeShop() = QStringLiteral("永和");
             b.chargeLocation() = statePlace(true);
         },
         true, {Option::shop, Option::time, Option::desc, Option::member},
         {Option::desc, Option::shop, Option::location, Option::time, Option::member}, "12.5", QStringLiteral("10+2.5")},
        {"every part that holds a value, in the panel's order",
         [](ChatMessageChargeItemBuilder& b) {
             // The fields are set in another order than the options expected below, so the result
             // cannot simply follow the order of assignment.
             b.chargeCashier() = 8;
             b.chargeImages() = ImmutableList<QString>({QStringLiteral("https://img.example/a.jpg")});
             b.chargeProject() = QStringLiteral("装修");
             b.chargeShop() = QStringLiteral("永和");
             b.chargeDesc() = QStringLiteral("豆浆");
             b.chargeMembers() = ImmutableList<qint64>({7, 8});
             b.chargeLocation() = statePlace(true);
             // No equation is given here: the amount is the foreign 2, while the expression falls
             // back to the charge's own 10+2.5.
             b.foreignCurrency() = ChargeCurrency([](ChargeCurrencyBuilder& c) {
                 c.code() = QStringLiteral("USD");
                 c.money() = stateMoney("2");
             });
         },
         true, {},
         {Option::member, Option::desc, Option::shop, Option::project, Option::image, Option::location,
          Option::currency, Option::cashier},
         "2", QStringLiteral("10+2.5")},
        {"empty texts, no members and a place without a city open nothing",
         [](ChatMessageChargeItemBuilder& b) {
             // These fields are set but empty, which must count the same as not being set.
             b.chargeDesc() = QString();
             b.chargeShop() = QString();
             b.chargeMembers() = ImmutableList<qint64>();
             b.chargeLocation() = statePlace(false);
         },
         true, {}, {}, "12.5", QStringLiteral("10+2.5")},
        {"a prepared charge to add", [](auto&) {}, false, {Option::member}, {Option::member}, "12.5",
         QStringLiteral("10+2.5")},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ChatMessageChargeItem charge = stateCharge(c.charge);
        const ChatInputStateData room =
            defaultChatInputStateData().rebuild([&](ChatInputStateDataBuilder& b) {
                // Everything but the open options keeps its default, so a difference in the result
                // stems from the charge or from these options.
                b.chargeActiveOptions() = ImmutableList<Option>(c.roomOptions);
            });
        const ChatInputStateData state = ChargeEditPage::initialInputState(charge, c.isEdit, room);

        // Copied into a vector so that the order is compared along with the content.
        EXPECT_EQ(std::vector<Option>(state.chargeActiveOptions().begin(), state.chargeActiveOptions().end()),
                  c.options);
        EXPECT_EQ(state.chargeMoney(), stateMoney(c.money));
        EXPECT_EQ(state.chargeMoneyExpression(), c.expression);
        EXPECT_EQ(state.inputBarKind(), ChatInputBarKind::working);
        EXPECT_EQ(state.inputBarWorkingKind(), ChatInputBarWorkingKind::charge);
        EXPECT_EQ(state.chargeKind(), ChargeKind::expense);
        EXPECT_EQ(state.chargeCategoryKey(), charge.categoryKey());
        // An edit keeps the charge's time; an added charge takes the time it is sent.
        EXPECT_EQ(state.chargeTimeKind(), c.isEdit ? ChargeTimeKind::custom : ChargeTimeKind::now);
        // The charge's time is filled in for an added charge too. There the time kind `now`,
        // checked just before, is what tells the two apart.
        EXPECT_EQ(state.chargeTimeClientUTCCustom(), kStateChargeTime);
        EXPECT_EQ(state.foreignCurrency(), charge.foreignCurrency());
        // Three outcomes: no place leaves the flag unset, a place with a city gives true, and one
        // with coordinates alone gives false.
        EXPECT_EQ(state.chargeLocationEnabled(),
                  charge.chargeLocation()
                      ? std::optional<bool>(LocationResultExtension::hasValue(*charge.chargeLocation()))
                      : std::nullopt);
        // Text and recent categories belong to the chat room's bar, and the sheet starts without
        // either.
        EXPECT_FALSE(state.inputText().has_value());
        EXPECT_FALSE(state.recentCategoriesList().has_value());
    }
}

TEST(ChargeEditorSheetsState, StoredPicturesAreKeptOnlyAsWebAddressesWithTheirThumbnails) {
    const QString web = QStringLiteral("https://img.example/a.jpg");
    const QString thumb = QStringLiteral("https://img.example/a_t.jpg");
    // Pictures and thumbnails are parallel lists, matched by index. The kept lists must stay
    // equally long, so a dropped thumbnail leaves an empty entry and not a gap.
    struct PictureCase {
        const char* name;
        ImmutableList<QString> stored;
        ImmutableList<std::optional<QString>> storedThumbs;
        ImmutableList<QString> kept;
        ImmutableList<std::optional<QString>> keptThumbs;
    };
    // In the first case entry 0 goes together with its thumbnail, entry 1 keeps both, and entry 2
    // keeps the picture while its file address becomes nullopt. Two pictures and two thumbnail
    // entries remain.
    const std::vector<PictureCase> cases = {
        {"a local path between web addresses", {QStringLiteral("/etc/hostname"), web, web},
         {QStringLiteral("/etc/hostname"), thumb, QStringLiteral("file:///etc/passwd")}, {web, web},
         {thumb, std::nullopt}},
        {"local paths only", {QStringLiteral("/home/u/.ssh/id_rsa"), QStringLiteral("file:///dev/zero")},
         {std::nullopt, std::nullopt}, {}, {}},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ChatMessageChargeItem charge = stateCharge([&](ChatMessageChargeItemBuilder& b) {
            b.chargeImages() = c.stored;
            b.chargeThumbImages() = c.storedThumbs;
        });
        // No room state is passed here, which `initialInputState` has to accept. The open options
        // then come from the charge alone.
        const ChatInputStateData state = ChargeEditPage::initialInputState(charge, true, std::nullopt);
        EXPECT_EQ(state.chargeImages(), c.kept);
        EXPECT_EQ(state.chargeThumbImages(), c.keptThumbs);
        // The image option follows the pictures that are left, not the stored ones: in the second
        // case two were stored, none is kept, and the option stays closed.
        EXPECT_EQ(state.chargeActiveOptions().contains(Option::image), !c.kept.isEmpty());
    }
}

}  // namespace
