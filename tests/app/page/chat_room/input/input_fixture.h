#pragma once

// The input bar against the loopback server: Alice's ledger "我们家" with the server's category
// tree in its room, the chat controller registered, and a host that records what the controller
// hands it.

#include "tests/support/registry_context.h"
#include "app/core/controller/common_controller.h"
#include "app/core/network_api/charge/charge_category_api.h"
#include "app/page/chat_room/input/calculator/calculator_button.h"
#include "app/page/chat_room/input/calculator/charge_calculator.h"
#include "app/page/chat_room/input/chat_input_bar_controller.h"
#include "app/page/chat_room/input/room_input_bars.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/runtime/clock.h"
#include "tests/app/core/controller/chat/chat_world.h"
#include "app/generated/l10n.h"
#include "tests/support/language_scope.h"
#include "tests/support/look_grabs.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace input_test {

using namespace chat_test;

// What the controller handed to its host.
struct RecordingHost : MessagePosting {
    std::vector<std::pair<ChatMessageChargeItem, QString>> charges;
    QStringList texts;
    QStringList speeches;
    std::vector<ChatInputStateData> states;
    bool accept = true;
    // How long the host takes to answer a charge.
    int chargeAnswerMs = 0;

    // The host's answer: taken, or refused as a send that did not go out.
    ChatSendResult answer() const {
        if (accept) {
            return Done{};
        }
        return ChatSendResult::failure({ChatSendError::notPosted, 0, QString()});
    }

    QCoro::Task<ChatSendResult> doSendMessage(std::optional<ChatMessageChargeItem> charge, QString text) override {
        if (!charge) {
            texts << text;
            co_return answer();
        }
        charges.emplace_back(*charge, text);
        if (chargeAnswerMs > 0) {
            co_await Clock::delay(chargeAnswerMs);
        }
        co_return answer();
    }

    // The host outlives the controllers it is handed to.
    ChatInputBarCallbacks callbacks() {
        ChatInputBarCallbacks c;
        c.posting = std::shared_ptr<MessagePosting>(std::shared_ptr<void>(), this);
        c.onSubmitSpeech = [this](QString text) { speeches << text; };
        c.onUpdateInputStateData = [this](const ChatInputStateData& state) { states.push_back(state); };
        return c;
    }
};

inline ChatInputStateData inputState(const std::function<void(ChatInputStateDataBuilder&)>& update) {
    return defaultChatInputStateData().rebuild(update);
}

// Taps the keypad's keys, one per character of `keys` ("x" for the multiplication, "⇐" for delete).
inline void tapKeypad(const ChargeCalculator& calculator, const QString& keys) {
    for (const QChar key : keys) {
        CalcButton* found = nullptr;
        for (CalcButton* button : calculator.keys()) {
            if (button->label() == QString(key)) {
                found = button;
            }
        }
        ASSERT_NE(found, nullptr) << QString(key).toStdString();
        QTest::mouseClick(found, Qt::LeftButton);
    }
}

struct InputWorld : ::testing::Test {
    std::optional<LanguageScope> language;
    QTemporaryDir dir;
    ChatServer world;
    std::unique_ptr<ChatClient> client = std::make_unique<ChatClient>(world, dir.path());
    std::optional<ScopedService<ChatController>> chatScope;
    std::optional<ScopedService<CommonController>> commonScope;
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
    RecordingHost host;

    void SetUp() override {
        LookGrabs::setUp();
        useLanguage(QStringLiteral("zh"));
        client->loadRooms();
        chatScope.emplace(unowned(client->chat.get()));
        auto common = std::make_shared<CommonController>();
        commonScope.emplace(common);
        loadCategories();
    }
    void TearDown() override {
        commonScope.reset();
        chatScope.reset();
        language.reset();
        LookGrabs::tearDown();
    }

    void useLanguage(const QString& code) {
        language.reset();
        language.emplace(code);
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
    }

    std::shared_ptr<ChatRoom> room() const { return client->chat->roomData().find(world.home); }

    void loadCategories() {
        const auto answer = runTask(ChargeCategoryApi().getFamilyCategories(world.home));
        ASSERT_TRUE(answer.status());
        ASSERT_TRUE(answer.data());
        room()->setCategories(ChargeResponseCategoryList([&](ChargeResponseCategoryListBuilder& b) {
            b.list() = *answer.data();
        }));
    }

    // The ledger's bar controller as the chat room makes it, on the room's saved state.
    std::unique_ptr<ChatInputBarController> roomBar() {
        ChatRoomInputHandlers handlers;
        handlers.room = client->chat->getChatRoomController(world.home);
        return makeRoomInputBarController(registryContext(), world.home, room()->inputStateData(), std::move(handlers));
    }

    std::unique_ptr<ChatInputBarController> make(std::optional<ChatInputStateData> state = std::nullopt,
                                                 ChatInputBarOptions options = {}) {
        // The services this world planted, as the chat room hands them to its bars.
        options.services = registryContext();
        return std::make_unique<ChatInputBarController>(world.home, state, host.callbacks(), std::move(options));
    }

    // The key of the small category named `name` in the ledger's tree.
    QString keyOf(const QString& name) const {
        const auto tree = room()->categories();
        for (const auto& root : *tree->list()) {
            for (const auto& big : root.children().value_or(ImmutableList<ChargeResponseCategoryItem>())) {
                for (const auto& small : big.children().value_or(ImmutableList<ChargeResponseCategoryItem>())) {
                    if (small.categoryName() == name) {
                        return *small.categoryKey();
                    }
                }
            }
        }
        return {};
    }
};

}  // namespace input_test
