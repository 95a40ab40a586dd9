// Charge submission: the checks that refuse an entry before anything happens, exact amounts in the
// ledger's currency, the memo moving into a known shop, what a send clears and remembers, one charge
// per intent, and the whole road from the panel to the server.

#include "app/core/room/chat_room.h"
#include "app/page/chat_room/input/chat_charge_category.h"
#include "app/page/chat_room/input/chat_charge_panel.h"
#include "app/page/chat_room/input/chat_input_bar.h"
#include "app/page/chat_room/input/chat_speech_input_button.h"
#include "common/ui/medias/image_upload_bar/image_upload_controller.h"
#include "tests/app/core/network_api/api_call_fixture.h"
#include "tests/app/page/chat_room/input/input_fixture.h"
#include "tests/support/fake_clock.h"

#include <QApplication>
#include <QTest>

using namespace input_test;

namespace {

// Shared ground for the tests below: entry() builds a bar with a charge ready to submit, and
// sent() reads what the host received. The base set-up has to run first, since loading the rates
// and changing the options rely on the services and client it provides.
struct ChargeSubmissionTest : InputWorld {
    void SetUp() override {
        InputWorld::SetUp();
        // The loopback table: one unit's worth in yuan (USD 7.1).
        const auto rates = runTask(ServiceRegistry::instance().find<CommonController>()->loadExchangeRates(true));
        // Two layers can be empty here: the outer optional from running the task and the rates
        // inside it. A fatal failure in SetUp also skips the test body, so no conversion is
        // checked against a missing table.
        ASSERT_TRUE(rates.has_value() && rates->has_value());
        // No animation overlay in these tests unless one asks for it.
        client->chat->rebuildChargeOption([](auto& b) { b.noChargeAnimation() = true; });
    }

    // Builds a controller in charge mode with the category 早餐 already chosen, so a test states
    // just the fields it is about. No amount is set by default.
    std::unique_ptr<ChatInputBarController> entry(const std::function<void(ChatInputStateDataBuilder&)>& update,
                                                  ChatInputBarOptions options = {}) {
        return make(inputState([&](ChatInputStateDataBuilder& b) {
                        b.inputBarKind() = ChatInputBarKind::working;
                        b.inputBarWorkingKind() = ChatInputBarWorkingKind::charge;
                        b.chargeCategoryKey() = keyOf(QStringLiteral("早餐"));
                        // Runs after the defaults, so a value set by the test wins over the ones
                        // above.
                        update(b);
                    }),
                    std::move(options));
    }
    // The latest charge handed to the host. At least one must have arrived, because back() on an
    // empty container is undefined, and the reference points into the host's record, so read it
    // before that record is cleared.
    const ChatMessageChargeItem& sent() const { return host.charges.back().first; }
};

// One table covers refusals and near misses. A refusal must give one toast, send nothing and leave
// the whole state equal to its earlier copy; the accepted rows pin the exact point where an amount
// stops counting as zero.
TEST_F(ChargeSubmissionTest, RefusedEntriesSendNothingAndStayAsTheyWere) {
    struct Case {
        const char* name;
        // Absent means no amount was entered at all, which is a different input from "0" but falls
        // under the same zero rule.
        std::optional<const char*> money;
        bool forbidZero;
        bool noCategories;
        // Also decides the expected outcome: with a toast the entry must be refused, without one
        // it must be accepted.
        std::optional<QString> toast;
        // The currency typed in (the ledger's own when absent), and what is sent when accepted.
        std::optional<const char*> currency = std::nullopt;
        // The default serves the "no amount" row: with zero allowed, a missing amount goes out as
        // a charge of 0.
        const char* sentMoney = "0";
    };
    const QString zeroForbidden = QStringLiteral("您禁止了提交金额为0的记账条目");
    // The rows sit on both sides of half a cent. In yuan, 0.004 rounds to 0.00 and is refused,
    // while 0.005 rounds to 0.01 and passes. In dollars at 7.1, 0.0004 becomes 0.00284 and is
    // refused, while 0.001 becomes 0.0071, rounds to 0.01 and passes.
    const std::vector<Case> cases = {
        {"negative", "-1", false, false, QStringLiteral("请输入合适的金额")},
        {"fifteen digits", "100000000000000", false, false, QStringLiteral("请输入合适的金额")},
        {"zero forbidden", "0", true, false, zeroForbidden},
        {"no amount forbidden", std::nullopt, true, false, zeroForbidden},
        // The rule judges the amount sent, in cents of the ledger's currency.
        {"under half a cent forbidden", "0.004", true, false, zeroForbidden},
        {"foreign under half a cent forbidden", "0.0004", true, false, zeroForbidden, "USD"},
        {"no categories", "5", false, true, QStringLiteral("请选择一个分类")},
        {"no amount", std::nullopt, false, false, std::nullopt},
        {"half a cent with zero forbidden", "0.005", true, false, std::nullopt, std::nullopt, "0.01"},
        {"foreign worth a cent with zero forbidden", "0.001", true, false, std::nullopt, "USD", "0.01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Host and toasts are shared by the whole table, and the checks below count exactly one
        // charge or one toast, so leftovers of the previous row must go.
        host.charges.clear();
        client->toasts->shown.clear();
        // Written for every row, not just the forbidding ones, so that a true from one row does
        // not carry over to the next.
        client->chat->rebuildChargeOption([&](auto& b) { b.noChargeZeroMoney() = c.forbidZero; });
        if (c.noCategories) {
            // An empty category tree. The entry still carries the key of 早餐, so this row shows
            // that a key alone is not enough to submit.
            room()->setCategories(ChargeResponseCategoryList([](auto&) {}));
        }
        auto controller = entry([&](auto& b) {
            b.chargeMoney() = c.money ? Decimal::parse(std::string_view(*c.money)) : std::nullopt;
            b.chargeDescText() = QStringLiteral("备注");
            if (c.currency) {
                b.foreignCurrency() = ChargeCurrencyExtension::create(QString::fromLatin1(*c.currency));
            }
        });
        // A copy, taken before the submit, so the later comparison covers every field of the state
        // and not just the amount.
        const ChatInputStateData before = controller->state();
        const bool accepted = runTask(controller->doSubmitCharge()).has_value();
        if (c.toast) {
            EXPECT_FALSE(accepted);
            EXPECT_TRUE(host.charges.empty());
            EXPECT_EQ(client->toasts->texts(), std::vector<QString>{*c.toast});
            EXPECT_EQ(controller->state(), before);
        } else {
            EXPECT_TRUE(accepted);
            ASSERT_EQ(host.charges.size(), 1U);
            EXPECT_EQ(sent().chargeMoney(), *Money::parse(c.sentMoney));
        }
        // Puts back the tree that the "no categories" row emptied; the accepted rows after it need
        // a category to send.
        loadCategories();
    }
}

// A picture of the charge that does not reach the server is told in the server's words, then with
// its name; nothing is sent and the entry stays.
TEST_F(ChargeSubmissionTest, APictureThatDoesNotUploadIsToldAndNothingIsSent) {
    auto controller = entry([](auto& b) { b.chargeMoney() = Decimal::parse(std::string_view("5")); });
    ASSERT_TRUE(runTask(controller->imageUploadController().add(
        api_test::pickedFile(QStringLiteral("receipt.png"), api_test::pngBytes(20, 10)))));
    // Set up after the picture has been added, so that adding succeeds and it is the submit that
    // meets the server's refusal.
    world.server.failWithEnvelope("/image/upload", 40010, "满了", 1);
    client->toasts->shown.clear();
    EXPECT_FALSE(runTask(controller->doSubmitCharge()));
    EXPECT_TRUE(host.charges.empty());
    EXPECT_EQ(client->toasts->texts(),
              (std::vector<QString>{QStringLiteral("[40010]: 满了"), QStringLiteral("图片receipt.png上传失败[满了]")}));
    EXPECT_EQ(controller->imageUploadController().images().size(), 1);
}

// The charge is stored in the ledger's currency, with the typed amount, its expression and the
// rate kept beside it in the foreign part. The rate comes from the loaded table unless an edited
// charge already carries one.
TEST_F(ChargeSubmissionTest, AForeignAmountIsConvertedToExactCentsAtTheRateOfItsDay) {
    struct Case {
        const char* typed;
        bool editMode;
        std::optional<const char*> storedRate;
        const char* money;
        const char* rate;
    };
    // The first and last rows type the same 10 dollars: a new charge gives 10 x 7.1 = 71.00, the
    // edited one 10 x 7.0 = 70.00. Taking the table's rate for the edit would silently change an
    // old charge to 71.00.
    const std::vector<Case> cases = {
        {"10", false, std::nullopt, "71.00", "7.1"},
        {"12.34", false, std::nullopt, "87.61", "7.1"},  // 87.614 in cents
        {"0.005", false, std::nullopt, "0.04", "7.1"},   // 0.0355 rounds half away from zero
        {"10", true, "7.0", "70.00", "7.0"},             // an edited charge keeps its rate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ChatInputBarOptions options;
        options.isEditMode = c.editMode;
        options.doClearAfterSubmit = !c.editMode;
        auto controller = entry(
            [&](auto& b) {
                b.chargeMoney() = Decimal::parse(std::string_view(c.typed));
                b.chargeMoneyExpression() = QString::fromLatin1(c.typed);
                // Built field by field so that the rate stays unset unless the row stores one; an
                // unset rate is what makes the submit look it up.
                b.foreignCurrency() = ChargeCurrency([&](auto& f) {
                    f.code() = QStringLiteral("USD");
                    if (c.storedRate) {
                        f.rate() = *Decimal::parse(std::string_view(*c.storedRate));
                    }
                });
            },
            options);
        ASSERT_TRUE(runTask(controller->doSubmitCharge()));
        EXPECT_EQ(sent().chargeMoney().toString(), QString::fromLatin1(c.money));
        // After a conversion the main equation is the converted amount, because the typed
        // expression is in the other currency. That expression is kept in the foreign part,
        // checked below.
        EXPECT_EQ(sent().chargeEquation(), QString::fromLatin1(c.money));
        ASSERT_TRUE(sent().foreignCurrency());
        EXPECT_EQ(sent().foreignCurrency()->code(), QStringLiteral("USD"));
        EXPECT_EQ(sent().foreignCurrency()->money(), Decimal::parse(std::string_view(c.typed)));
        EXPECT_EQ(sent().foreignCurrency()->equation(), QString::fromLatin1(c.typed));
        EXPECT_EQ(sent().foreignCurrency()->rate(), Decimal::parse(std::string_view(c.rate)));
    }

    // The ledger's own currency is no foreign currency; an amount is stored in cents.
    auto own = entry([](auto& b) {
        // The amount in the entry may be finer than a cent; rounding happens on submit, where
        // 0.335 becomes 0.34. With no conversion the expression is sent as typed.
        b.chargeMoney() = *Money::parse("0.335");
        b.chargeMoneyExpression() = QStringLiteral("1/3+0.002");
        b.foreignCurrency() = ChargeCurrencyExtension::create(QStringLiteral("CNY"));
    });
    ASSERT_TRUE(runTask(own->doSubmitCharge()));
    EXPECT_FALSE(sent().foreignCurrency());
    EXPECT_EQ(sent().chargeMoney().toString(), QStringLiteral("0.34"));
    EXPECT_EQ(sent().chargeEquation(), QStringLiteral("1/3+0.002"));

    // A currency without a rate is refused before the animation plays.
    client->chat->rebuildChargeOption([](auto& b) { b.noChargeAnimation() = false; });
    // With animations allowed and a picture to play, the missing dialog at the end can be put down
    // to the refusal coming first, not to there being nothing to show.
    room()->setFamilyDetail(room()->familyDetail()->rebuild(
        [](auto& b) { b.animation() = QStringLiteral("https://example.invalid/charge.webp"); }));
    // The host still holds the charges sent earlier in this test, so the refusal is proved by an
    // unchanged count instead of an empty list.
    const std::size_t before = host.charges.size();
    auto unknown = entry([](auto& b) {
        b.chargeMoney() = Money(5);
        b.foreignCurrency() = ChargeCurrencyExtension::create(QStringLiteral("XAU"));
    });
    EXPECT_FALSE(runTask(unknown->doSubmitCharge()));
    EXPECT_EQ(host.charges.size(), before);
    EXPECT_EQ(client->toasts->texts().back(), QStringLiteral("未找到汇率数据，不能记录本货币。"));
    EXPECT_EQ(unknown->chargeAnimationDialog(), nullptr);
}

// A memo equal to a known shop fills the shop if that is empty; otherwise a match among the
// projects fills the project. A moved memo leaves the description absent, and a memo matching
// neither list stays where it was typed.
TEST_F(ChargeSubmissionTest, AMemoNamingARecentShopOrProjectMovesThere) {
    // 便利店 is put in both lists on purpose. With no shop typed, the shop takes it; with 超市 typed,
    // the shop is occupied and it goes to the project, leaving 超市 untouched.
    room()->setListValues(QStringLiteral("shop"), {QStringLiteral("便利店")});
    room()->setListValues(QStringLiteral("project"), {QStringLiteral("装修"), QStringLiteral("便利店")});
    struct Case {
        const char* memo;
        std::optional<const char*> shop;
        // Absent here means the sent field must have no value; an empty string would not match.
        std::optional<const char*> desc, sentShop, sentProject;
    };
    const std::vector<Case> cases = {
        {"便利店", std::nullopt, std::nullopt, "便利店", std::nullopt},
        {"便利店", "超市", std::nullopt, "超市", "便利店"},
        {"装修", std::nullopt, std::nullopt, std::nullopt, "装修"},
        {"午饭", std::nullopt, "午饭", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memo);
        auto controller = entry([&](auto& b) {
            b.chargeDescText() = QString::fromUtf8(c.memo);
            if (c.shop) {
                b.chargeShop() = QString::fromUtf8(*c.shop);
            }
        });
        // No amount is entered in these rows. The charge still goes out, as zero, because the rule
        // against zero is not switched on.
        ASSERT_TRUE(runTask(controller->doSubmitCharge()));
        const auto text = [](std::optional<const char*> value) {
            return value ? std::optional<QString>(QString::fromUtf8(*value)) : std::nullopt;
        };
        EXPECT_EQ(sent().chargeDesc(), text(c.desc));
        EXPECT_EQ(sent().chargeShop(), text(c.sentShop));
        EXPECT_EQ(sent().chargeProject(), text(c.sentProject));
        // The memo list remembers what was typed, moved or not.
        EXPECT_EQ(room()->getListValues(QStringLiteral("desc")).value(0), QString::fromUtf8(c.memo));
    }
}

// The same controller submits twice: first with the clearing preferences as they stand, then with
// all of them on. Amount, expression and memo are cleared by the first send already; the other
// fields need their preference.
TEST_F(ChargeSubmissionTest, ASendClearsWhatThePreferencesSayAndRemembersTheCategoryFirst) {
    // Created before the submit so that the short lock after a send can be ended by moving the
    // clock, without real waiting.
    FakeClock clock;
    auto controller = entry([&](auto& b) {
        b.chargeMoney() = *Money::parse("8.8");
        b.chargeMoneyExpression() = QStringLiteral("8.8");
        b.chargeDescText() = QStringLiteral("豆浆");
        b.chargeTimeKind() = ChargeTimeKind::yestoday;
        b.chargeMembers() = ImmutableList<qint64>{world.aliceMember};
        b.chargeShop() = QStringLiteral("早餐铺");
        b.chargeProject() = QStringLiteral("日常");
        b.chargeCashierId() = world.bobMember;
        b.foreignCurrency() = ChargeCurrencyExtension::create(QStringLiteral("USD"));
    });
    // The memo lives in two places, the state and the text field's controller. Both are filled
    // here because both must be empty after the send, or the old memo would stay on screen.
    controller->chargeDescController.setText(QStringLiteral("豆浆"));
    ASSERT_TRUE(runTask(controller->doSubmitCharge()));
    const ChatInputStateData& after = controller->state();
    // A cleared amount is zero, not absent.
    EXPECT_EQ(after.chargeMoney(), Money());
    EXPECT_EQ(after.chargeMoneyExpression(), QString());
    EXPECT_EQ(after.chargeDescText(), QString());
    EXPECT_EQ(controller->chargeDescController.text(), QString());
    // From here to the currency: with their preferences off, time, members, shop, project, payer
    // and currency survive the send, ready for a similar charge.
    EXPECT_EQ(after.chargeTimeKind(), ChargeTimeKind::yestoday);
    EXPECT_EQ(after.chargeMembers(), ImmutableList<qint64>{world.aliceMember});
    EXPECT_EQ(after.chargeShop(), QStringLiteral("早餐铺"));
    EXPECT_EQ(after.chargeProject(), QStringLiteral("日常"));
    EXPECT_EQ(after.chargeCashierId(), world.bobMember);
    EXPECT_EQ(after.foreignCurrency()->code(), QStringLiteral("USD"));
    EXPECT_EQ(after.inputBarWorkingKind(), ChatInputBarWorkingKind::charge);
    ASSERT_EQ(controller->recentCategories().size(), 1);
    const ChatInputCategoryShortcutData shortcut = controller->recentCategories().front();
    EXPECT_EQ(shortcut.categoryKey(), keyOf(QStringLiteral("早餐")));
    // The shortcut remembers the shop along with the category, not just the key.
    EXPECT_EQ(shortcut.chargeShop(), QStringLiteral("早餐铺"));
    EXPECT_EQ(after.recentCategoryKeyList(), ImmutableList<QString>{keyOf(QStringLiteral("早餐"))});
    EXPECT_EQ(room()->getListValues(QStringLiteral("shop")).value(0), QStringLiteral("早餐铺"));
    // The controller still counts as submitting after the send has finished; the lock goes once
    // the clock has moved on by 100.
    EXPECT_TRUE(controller->isSubmitting());
    clock.advance(100);
    EXPECT_FALSE(controller->isSubmitting());

    // Every clearing preference on, the payer's included.
    client->chat->rebuildChargeOption([](auto& b) {
        b.clearTimeAfterSubmit() = true;
        b.clearMembersAfterSubmit() = true;
        b.clearShopAfterSubmit() = true;
        b.clearProjectAfterSubmit() = true;
        b.clearCurrencyAfterSubmit() = true;
        b.clearCashierAfterSubmit() = true;
    });
    // Sends again with the zero amount left by the first clearing, but with the shop, members and
    // other kept fields still filled, so there is something for the preferences to clear.
    ASSERT_TRUE(runTask(controller->doSubmitCharge()));
    // Time has no empty value: clearing it means going back to now, while the optional fields
    // below become absent.
    EXPECT_EQ(controller->chargeTimeKind(), ChargeTimeKind::now);
    EXPECT_TRUE(controller->state().chargeMembers().isEmpty());
    EXPECT_EQ(controller->state().chargeShop(), std::nullopt);
    EXPECT_EQ(controller->state().chargeProject(), std::nullopt);
    EXPECT_EQ(controller->foreignCurrency(), std::nullopt);
    EXPECT_EQ(controller->chargeCashierId(), std::nullopt);
}

TEST_F(ChargeSubmissionTest, TwelveRecentCategoriesAtMostNewestFirstAndADeclinedChargeClearsNothing) {
    std::vector<ChatInputCategoryShortcutData> recent;
    // Fills the list to its limit with k0 to k11. Sending 早餐 puts it in front and pushes out the
    // oldest, k11, so twelve remain and k10 is last.
    for (int i = 0; i < 12; ++i) {
        recent.push_back(ChatInputCategoryShortcutData([&](auto& b) { b.categoryKey() = QStringLiteral("k%1").arg(i); }));
    }
    auto controller = entry([&](auto& b) {
        b.recentCategoriesList() = ImmutableList<ChatInputCategoryShortcutData>(recent);
        b.chargeMoney() = Money(3);
    });
    FakeClock clock;
    ASSERT_TRUE(runTask(controller->doSubmitCharge()));
    auto keys = controller->state().recentCategoryKeyList()->items();
    EXPECT_EQ(keys.size(), 12U);
    EXPECT_EQ(keys.front(), keyOf(QStringLiteral("早餐")));
    EXPECT_EQ(keys.back(), QStringLiteral("k10"));

    // Ends the lock left by the previous send, so that the next submit is judged on its own.
    clock.advance(100);
    controller->rebuildData([&](auto& b) { b.chargeCategoryKey() = QStringLiteral("k5"); });
    // "k5" is not in the tree: the kind's first category (早餐) is sent, and moves first again.
    ASSERT_TRUE(runTask(controller->doSubmitCharge()));
    EXPECT_EQ(controller->state().recentCategoryKeyList()->size(), 12);

    clock.advance(100);
    // From here the host declines. The entry itself is valid, so what follows shows what a refusal
    // by the host does, not one by the checks.
    host.accept = false;
    controller->rebuildData([](auto& b) {
        b.chargeMoney() = Money(9);
        b.chargeDescText() = QStringLiteral("留着");
    });
    const ChatInputStateData before = controller->state();
    EXPECT_FALSE(runTask(controller->doSubmitCharge()));
    // Comparing the whole state also covers the recent categories: a declined charge is not
    // remembered and its amount and memo stay for another try.
    EXPECT_EQ(controller->state(), before);
}

TEST_F(ChargeSubmissionTest, ASecondPressWhileTheHostIsSlowMakesNoSecondCharge) {
    // The slow answer keeps the first submit in flight while the second one is tried.
    host.chargeAnswerMs = 300;
    auto controller = std::make_unique<ChatInputBarController>(
        world.home, inputState([](auto& b) { b.chargeMoney() = Money(1); }), host.callbacks(),
        ChatInputBarOptions{.services = registryContext()});
    // The submission is already under way when this call returns, although its task has not been
    // awaited. The second call is therefore refused at once instead of waiting its turn, and the
    // first still ends well.
    auto first = controller->doSubmitCharge();
    EXPECT_FALSE(runTask(controller->doSubmitCharge()));
    EXPECT_TRUE(runTask(std::move(first)));
    EXPECT_EQ(host.charges.size(), 1u);
}

TEST_F(ChargeSubmissionTest, EnteredInTheBarAloneByMouseOrByKeyboardTheChargeReachesTheServerOnce) {
    // Reads the server's messages anew at each call and keeps the charges, so calls before and
    // after a send can be compared. Other messages lack these keys, which is why they are tested
    // before being read.
    const auto charges = [&] {
        std::vector<Json> out;
        for (const Json& message : world.server.messagesOf(world.home)) {
            if (message.contains("loadData") && message["loadData"].contains("accountingItem")) {
                out.push_back(message["loadData"]["accountingItem"]);
            }
        }
        return out;
    };
    for (const bool keyboard : {false, true}) {
        SCOPED_TRACE(keyboard ? "keyboard" : "mouse");
        // The second pass finds the charge of the first one still on the server, so the checks
        // count from here instead of from zero.
        const size_t before = charges().size();
        auto controller = roomBar();
        ChatInputBar bar(*controller);
        bar.resize(420, 420);
        bar.show();
        // Qt reports a focus widget just for the active window; without this the keyboard pass
        // would have nowhere to send its keys.
        QApplication::setActiveWindow(&bar);
        // The guard is static and so shared between bars: the send of the previous pass could
        // otherwise block this one. It is reset again at the end of the pass so that nothing is
        // left for whatever runs next.
        ChargeSendGuard::reset();

        QTest::mouseClick(bar.chargeButton(), Qt::LeftButton);
        ASSERT_TRUE(bar.panel()->isVisible());
        if (keyboard) {
            // The keypad has the keyboard as the panel opens; the ledger's first category is chosen.
            ASSERT_EQ(QApplication::focusWidget(), bar.panel()->calculator());
            // Keys go to whatever has the focus, asked anew for each step, so the test fails if
            // the panel opens or types with the focus elsewhere.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12.5"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);  // within the second: dropped
        } else {
            tapKeypad(*bar.panel()->calculator(), QStringLiteral("12.5"));
            // Looked up by name, not position, so the order of the grid does not matter; the
            // assertion below stops the test before a null cell is clicked.
            CategoryCell* breakfast = nullptr;
            for (CategoryCell* cell : bar.panel()->categoryGrid()->cells()) {
                if (cell->category().categoryName() == QStringLiteral("早餐")) {
                    breakfast = cell;
                }
            }
            ASSERT_NE(breakfast, nullptr);
            QTest::mouseClick(breakfast, Qt::LeftButton);
            QTest::mouseClick(bar.panel()->sendButton(), Qt::LeftButton);
            QTest::mouseClick(bar.panel()->sendButton(), Qt::LeftButton);  // within the second: dropped
        }

        ASSERT_TRUE(waitUntil([&] { return charges().size() > before; }));
        // The wait above ends with the first charge to arrive. This pause gives a wrongly sent
        // second one time to show up, so that the exact count means something.
        spinMs(200);
        const auto stored = charges();
        ASSERT_EQ(stored.size(), before + 1);
        // 12.5 has an exact binary form, so comparing doubles for equality is reliable here.
        EXPECT_EQ(stored.back()["money"].get<double>(), 12.5);
        EXPECT_EQ(stored.back()["categoryKey"].get<std::string>(), keyOf(QStringLiteral("早餐")).toStdString());
        // The panel stays open for the next charge, its amount cleared on the keypad too.
        EXPECT_TRUE(bar.panel()->isVisible());
        EXPECT_EQ(controller->chargeMoney(), Money());
        EXPECT_TRUE(bar.panel()->calculator()->expression().isEmpty());
        ChargeSendGuard::reset();
    }
}

}  // namespace
