/*
 * Opens the chats background page for a ledger, taps its choose and clear buttons, and compares
 * the preview address the page shows with the background stored on the ledger's chat room.
 * Scripted dialogs answer for the image picker, and a test server takes the uploads. Each scripted
 * answer has to be queued before the tap that opens the picker. The last test grabs the page once
 * per look.
 */
#include "app/page/ledger_looks/chats_background_page.h"

#include "app/core/controller/common_controller.h"
#include "tests/app/page/ledger/ledger_world.h"
#include "tests/support/pictures_arrived.h"
#include "tests/support/look_grabs.h"
#include "common/utils/runtime/service_registry.h"

#include <gtest/gtest.h>

namespace ledger_test {
namespace {

using api_test::pickedFile;
using api_test::pngBytes;

class ChatsBackgroundTest : public LedgerWorld {
public:
    ChatsBackgroundTest() {
        signIn(world.alice, world.aliceToken);
        openWindow();
    }
    // Pops back to the first page before opening, so a page pointer from an earlier call should
    // not be used afterwards. A missing page is only recorded by EXPECT_NE, since gtest's ASSERT
    // macros need a void function, and null is then returned.
    ChatsBackgroundPage* openPage(qint64 familyId) {
        window->stack()->popUntilFirst();
        flushEvents();
        open(QStringLiteral("/chatroom/settings/chats_background"), {{QStringLiteral("familyId"), familyId}});
        auto* page = shown<ChatsBackgroundPage>();
        EXPECT_NE(page, nullptr);
        return page;
    }
    // Gives nullopt both for a room without a background and for a missing room; the expectation
    // fails the test in the second case, so the two are not confused.
    std::optional<QString> background(qint64 familyId) const {
        const auto room = ServiceRegistry::instance().find<ChatRoomDataManager>()->find(familyId);
        EXPECT_NE(room, nullptr) << familyId;
        return room ? room->chatBackground() : std::nullopt;
    }
    // As a member it is built before the constructor body runs, so the controller is in place
    // before sign-in and the window.
    ScopedService<CommonController> common{std::make_shared<CommonController>()};
};

TEST_F(ChatsBackgroundTest, AChosenPictureReplacesTheOldOneAtOnceAndStaysWithItsLedger) {
    auto* page = openPage(world.home);
    EXPECT_TRUE(page->previewUrl().isEmpty());
    // Clearing with nothing set leaves nothing set.
    tapOn(page->clearButton());
    settle([] { return true; });
    EXPECT_EQ(background(world.home), std::nullopt);
    EXPECT_TRUE(page->previewUrl().isEmpty());

    dialogs.answerImage(pickedFile(QStringLiteral("bg.png"), pngBytes(20, 10)));
    tapOn(page->chooseButton());
    settle([&] { return !page->previewUrl().isEmpty(); });
    ASSERT_TRUE(background(world.home).has_value());
    EXPECT_EQ(dialogs.callsOf(ScriptedDialogs::Kind::imagePicker).front().title, QStringLiteral("选择图片"));
    EXPECT_EQ(page->previewUrl(), *background(world.home));
    EXPECT_TRUE(page->previewUrl().startsWith(QString::fromStdString(world.server.rootUrl())));
    // Kept because the preview is already filled when the second picture is chosen: only a changed
    // address shows that the new upload has arrived.
    const QString first = page->previewUrl();

    dialogs.answerImage(pickedFile(QStringLiteral("bg2.png"), pngBytes(30, 10)));
    tapOn(page->chooseButton());
    settle([&] { return page->previewUrl() != first; });
    EXPECT_NE(page->previewUrl(), first);
    EXPECT_EQ(page->previewUrl(), *background(world.home));
    // The other ledger keeps its own (none).
    EXPECT_EQ(background(world.club), std::nullopt);
    EXPECT_TRUE(openPage(world.club)->previewUrl().isEmpty());

    // A picker closed without a file changes nothing; clearing empties the preview.
    page = openPage(world.home);
    EXPECT_EQ(page->previewUrl(), *background(world.home));
    dialogs.answerImage(std::nullopt);
    tapOn(page->chooseButton());
    settle([] { return true; });
    EXPECT_FALSE(page->previewUrl().isEmpty());
    tapOn(page->clearButton());
    settle([&] { return page->previewUrl().isEmpty(); });
    EXPECT_EQ(background(world.home), std::nullopt);
}

TEST_F(ChatsBackgroundTest, AnUnknownLedgerShowsNothingAndKeepsNothing) {
    // background() is not used in this test, as it records a failure when no room is found.
    auto* page = openPage(424242);
    dialogs.answerImage(pickedFile(QStringLiteral("bg.png"), pngBytes(20, 10)));
    tapOn(page->chooseButton());
    // The preview is empty from the start, so waiting for the upload request makes sure the choice
    // was acted on before emptiness is checked.
    settle([&] { return !requests("/image/upload").empty(); });
    settle([] { return true; });
    EXPECT_TRUE(page->previewUrl().isEmpty());
    tapOn(page->clearButton());
    settle([] { return true; });
    EXPECT_TRUE(page->previewUrl().isEmpty());
}

// The upload's failure is told in the server's words, then in a toast that names the picture; the
// background stays.
TEST_F(ChatsBackgroundTest, AFailedUploadIsToldWithThePicturesNameAndKeepsTheBackground) {
    auto* page = openPage(world.home);
    world.server.failWithEnvelope("/image/upload", 40010, "满了", 1);
    forget();
    dialogs.answerImage(pickedFile(QStringLiteral("bg.png"), pngBytes(20, 10)));
    tapOn(page->chooseButton());
    settle([&] { return !toasts().empty(); });
    EXPECT_EQ(toasts(), (std::vector<QString>{QStringLiteral("[40010]: 满了"), QStringLiteral("图片bg.png上传失败[满了]")}));
    EXPECT_TRUE(page->previewUrl().isEmpty());
    EXPECT_EQ(background(world.home), std::nullopt);
}

TEST_F(ChatsBackgroundTest, Pictures) {
    LookGrabs::setUp();
    // Stored through the controller rather than the page, so each look opens with a picture
    // already set.
    EXPECT_TRUE(runTask(families->changeChatBackground(world.home, pickedFile(QStringLiteral("bg.png"), pngBytes(200, 300)))));
    ASSERT_TRUE(background(world.home).has_value());
    LookGrabs::everyLook(QStringLiteral("ledger_looks"), QStringLiteral("chats_background"), [&](Look& look) {
        // The catalogue is loaded before the page opens, so the page's texts and the expected ones
        // below come from the same language.
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        auto* page = openPage(world.home);
        settle([] { return true; });
        (void)page;
        ASSERT_TRUE(picturesArrived(&window->window())) << look.file().toStdString();
        look.grab(&window->window());
        look.showsTexts({S::current()->accountChatsBackgroud(), S::current()->chatsBackgroundClear(),
                         S::current()->familyChooseImage()});
        look.nothingClipped();
    });
    LookGrabs::tearDown();
}

}  // namespace
}  // namespace ledger_test
