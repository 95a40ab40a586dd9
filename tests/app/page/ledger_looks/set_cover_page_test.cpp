/*
 * Checks the set cover page at two levels. Plain tests call its static functions for reading
 * colours, building the offer and toggling an animation, without a window. Fixture tests open the
 * page by route, tap its tiles and save button, and then read the recorded requests and toasts.
 * The cover is a single string, either an image address or a colour entry, while the animation is
 * optional, and absent differs from empty when saved. Each fixture test signs in before opening
 * the page, because access depends on the member.
 */
#include "tests/support/registry_context.h"
#include "app/page/ledger_looks/set_cover_page.h"

#include "app/core/network_api/family/family_response_detail.h"
#include "app/page/home/home_ledger_card.h"
#include "app/page/home/room_home_state.h"
#include "app/page/home/tab_home_page.h"
#include "common/ui/views/thin_scroll_bar.h"
#include "tests/app/page/ledger/ledger_world.h"
#include "tests/support/pictures_arrived.h"
#include "tests/support/look_grabs.h"

#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace ledger_test {
namespace {

TEST(SetCoverRules, ColourEntriesAreDecimalOrHexArgbAndNothingElse) {
    // The limits are those of 32 bits: 4294967296 is one past the largest unsigned value,
    // -2147483649 one below the smallest signed one, and 0x1FFFFFFFF needs 33 bits. Negative
    // decimals are read as two's complement, so -16777216 becomes 0xFF000000. Six hex digits get
    // no implied opacity: 0xff0000 becomes 0x00FF0000, with alpha 0.
    const struct {
        const char* entry;
        std::optional<QRgb> color;
    } cases[] = {
        {"0xFFF6F7F9", 0xFFF6F7F9u},
        {"0X80112233", 0x80112233u},
        {"0xff0000", 0x00FF0000u},
        {"4294198070", 0xFFF44336u},
        {"-16777216", 0xFF000000u},
        {"0", 0x00000000u},
        {"0x", std::nullopt},
        {"0x1FFFFFFFF", std::nullopt},
        {"0xGG000000", std::nullopt},
        {"#FF0000", std::nullopt},
        {"4294967296", std::nullopt},
        {"-2147483649", std::nullopt},
        {"12abc", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QColor> color = SetCoverPage::colorOf(QString::fromLatin1(c.entry));
        // Asserted first, so that c.color is known to hold a value whenever the branch below reads
        // it.
        ASSERT_EQ(color.has_value(), c.color.has_value()) << c.entry;
        if (color) {
            // rgba() is compared because QColor::rgb() reports full opacity and would hide a wrong
            // alpha, as in 0x80112233.
            EXPECT_EQ(color->rgba(), *c.color) << c.entry;
        }
    }
}

// Of the three entries "red" is dropped, so "255" moves from position 2 to position 1. The cover
// and animation lists are absent from the JSON and come out empty rather than failing.
TEST(SetCoverRules, MalformedColoursAreSkippedAndMissingListsAreEmpty) {
    const auto resources = FamilyResponseSettingResouces::fromMap(
        nlohmann::ordered_json{{"bgColorList", nlohmann::ordered_json::array({"0xFF000000", "red", "255"})}});
    const SetCoverPage::Offer offer = SetCoverPage::offerOf(resources);
    EXPECT_TRUE(offer.covers.isEmpty());
    EXPECT_TRUE(offer.animations.isEmpty());
    ASSERT_EQ(offer.colors.size(), 2);
    EXPECT_EQ(offer.colors[0].entry, QStringLiteral("0xFF000000"));
    // The entry keeps the server's own text beside the parsed colour. Decimal 255 is 0x000000FF,
    // which is full blue with alpha 0.
    EXPECT_EQ(offer.colors[1].entry, QStringLiteral("255"));
    EXPECT_EQ(offer.colors[1].color.rgba(), 0x000000FFu);
}

// Nothing chosen may be nullopt or an empty string, and a tap then selects the tapped address.
// Tapping the same address again gives nullopt, not an empty string, and tapping another one
// replaces the choice.
TEST(SetCoverRules, ATapOnTheChosenAnimationClearsIt) {
    const QString a = QStringLiteral("https://h/a.svg");
    const QString b = QStringLiteral("https://h/b.svg");
    EXPECT_EQ(SetCoverPage::toggled(std::nullopt, a), a);
    EXPECT_EQ(SetCoverPage::toggled(a, a), std::nullopt);
    EXPECT_EQ(SetCoverPage::toggled(a, b), b);
    EXPECT_EQ(SetCoverPage::toggled(QString(), a), a);
}

class SetCoverTest : public LedgerWorld {
public:
    SetCoverTest() { openWindow(); }

    std::string root() const { return world.server.rootUrl(); }
    QString coverUrl(int n) const { return QString::fromStdString(root() + "/static/covers/" + std::to_string(n) + ".svg"); }
    QString pendantUrl(int n) const { return QString::fromStdString(root() + "/static/pendants/" + std::to_string(n) + ".svg"); }

    // Opens a fresh page and waits until it is loaded, so callers can count tiles straight away. A
    // null page is returned after a recorded failure, without waiting on it.
    SetCoverPage* openCover(const QString& cover, std::optional<QString> animation) {
        window->stack()->popUntilFirst();
        flushEvents();
        RouteParameters parameters{{QStringLiteral("familyId"), QString::number(world.home)},
                                   {QStringLiteral("familyName"), QStringLiteral("我们家")},
                                   {QStringLiteral("coverImage"), cover}};
        // nullopt leaves the parameter out of the route, while an empty string is still passed on
        // as an empty animation.
        if (animation) {
            parameters.append({QStringLiteral("animation"), *animation});
        }
        open(QStringLiteral("/chatroom/settings/set_cover"), parameters);
        auto* page = shown<SetCoverPage>();
        EXPECT_NE(page, nullptr);
        if (page != nullptr) {
            settle([page] { return page->isLoaded(); });
        }
        return page;
    }
    // The tiles of `name` that show the check mark, by position.
    static QList<int> checked(SetCoverPage* page, const char* name) {
        QList<int> out;
        const auto tiles = page->findChildren<TapArea*>(QString::fromLatin1(name));
        for (int i = 0; i < tiles.size(); ++i) {
            // A tile counts as checked when a coverChecked child exists anywhere below it. The
            // index runs over hidden tiles too, whereas tiles() leaves them out, so positions from
            // both agree while all tiles of that name are visible.
            if (tiles[i]->isVisible() && tiles[i]->findChild<QWidget*>(QStringLiteral("coverChecked")) != nullptr) {
                out << i;
            }
        }
        return out;
    }
    // Visible tiles in findChildren order. The tests ask again before each tap instead of holding
    // on to tile pointers.
    static QList<TapArea*> tiles(SetCoverPage* page, const char* name) {
        QList<TapArea*> out;
        for (TapArea* tile : page->findChildren<TapArea*>(QString::fromLatin1(name))) {
            if (tile->isVisible()) {
                out << tile;
            }
        }
        return out;
    }
};

TEST_F(SetCoverTest, TheRouteValuesAreCheckedAndImagesAndColoursShareTheOneCover) {
    signIn(world.alice, world.aliceToken);
    auto* page = openCover(coverUrl(2), pendantUrl(3));
    ASSERT_TRUE(page->isLoaded());
    EXPECT_EQ(tiles(page, "coverImage").size(), 4);
    // Eight entries on offer, one of them not a colour.
    EXPECT_EQ(tiles(page, "coverColor").size(), 7);
    EXPECT_EQ(tiles(page, "coverAnimation").size(), 3);
    // Addresses are numbered from 1 and positions from 0: covers/2.svg is the tile at 1, and
    // pendants/3.svg below is the one at 2.
    EXPECT_EQ(checked(page, "coverImage"), QList<int>{1});
    EXPECT_TRUE(checked(page, "coverColor").isEmpty());
    EXPECT_EQ(checked(page, "coverAnimation"), QList<int>{2});

    tapOn(tiles(page, "coverColor").at(6));
    settle([&] { return !checked(page, "coverColor").isEmpty(); });
    // The chosen colour is kept as the offered text, here a decimal, and is not rewritten as hex.
    // It takes the place of the image address, so the image loses its check mark.
    EXPECT_EQ(page->cover(), QStringLiteral("4294198070"));
    EXPECT_TRUE(checked(page, "coverImage").isEmpty());
    EXPECT_EQ(checked(page, "coverColor"), QList<int>{6});

    // Opened with a colour entry, that swatch is checked.
    page = openCover(QStringLiteral("0xFFE3F2FD"), QString());
    EXPECT_EQ(checked(page, "coverColor"), QList<int>{2});
    EXPECT_TRUE(checked(page, "coverImage").isEmpty());
    EXPECT_TRUE(checked(page, "coverAnimation").isEmpty());
    // The colours scroll sideways under the slim bar, not the system's arrowed one.
    auto* colours = page->findChild<QScrollArea*>(QStringLiteral("coverColors"));
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->horizontalScrollBar()->sizeHint().height(), ThinScrollBar::kThickness);
}

TEST_F(SetCoverTest, ClearingTheAnimationSavesWithoutItAndTheLedgerShowsTheNewCover) {
    signIn(world.alice, world.aliceToken);
    // The home list stays open beside the ledger (the wide layout); its card follows the change.
    RoomHomeState state(*registryContext().families, registryContext().chat, registryContext().user);
    TabHomePage home(state, registryContext());
    home.resize(360, 700);
    home.show();
    flushEvents();
    // Looks the card up anew on each call, so no card pointer is held across the reload that
    // follows the save.
    const auto homeCard = [&]() -> HomeLedgerCard* {
        for (HomeLedgerCard* card : home.cards()) {
            if (card->ledger() && card->ledger()->familyId() == world.home) {
                return card;
            }
        }
        return nullptr;
    };
    ASSERT_NE(homeCard(), nullptr);
    // The home card must not show cover 4 yet, or the final comparison would hold without any
    // update.
    EXPECT_NE(homeCard()->cover().url, coverUrl(4));
    auto* page = openCover(coverUrl(1), pendantUrl(1));
    // The page opened with pendants/1.svg checked, so tapping position 0 is a tap on the chosen
    // animation and clears it.
    tapOn(tiles(page, "coverAnimation").at(0));
    settle([&] { return checked(page, "coverAnimation").isEmpty(); });
    EXPECT_EQ(page->animation(), std::nullopt);
    tapOn(tiles(page, "coverImage").at(3));
    settle([&] { return !checked(page, "coverImage").isEmpty(); });
    // Called before the save so that the records read below come from the save and what follows
    // it.
    forget();
    tapOn(page->saveButton());
    settle([&] { return shown<SetCoverPage>() == nullptr; });
    EXPECT_EQ(shown<SetCoverPage>(), nullptr);
    const Json body = lastBody("/family/update");
    EXPECT_EQ(body.value("coverImage", std::string()), coverUrl(4).toStdString());
    // A cleared animation is nullopt and its key is left out of the request, unlike the empty
    // string, which is sent.
    EXPECT_FALSE(body.contains("animation"));
    EXPECT_EQ(body.value("familyName", std::string()), "我们家");
    EXPECT_TRUE(toasted(QStringLiteral("保存账本信息成功")));
    // The ledger list was reloaded: the home card reads the new cover.
    settle([&] {
        const auto detail = families->roomDirectory().find(world.home)->familyDetail();
        return detail && detail->coverImage() == coverUrl(4);
    });
    const auto detail = families->roomDirectory().find(world.home)->familyDetail();
    ASSERT_TRUE(detail.has_value());
    EXPECT_EQ(detail->coverImage(), coverUrl(4));
    // Waited for separately: the directory holding the new cover does not yet prove that the home
    // card has taken it over.
    settle([&] { return homeCard() != nullptr && homeCard()->cover().url == coverUrl(4); });
    ASSERT_NE(homeCard(), nullptr);
    EXPECT_EQ(homeCard()->cover().kind, LedgerCover::Kind::network);
    EXPECT_EQ(homeCard()->cover().url, coverUrl(4));
}

TEST_F(SetCoverTest, UnchangedValuesAreSentAgainAndAnEmptyCoverIsRefused) {
    signIn(world.alice, world.aliceToken);
    // With no cover in the route and none tapped, saving must stop before any request: a toast
    // asks for a choice and the same page stays open.
    auto* page = openCover(QString(), QString());
    forget();
    tapOn(page->saveButton());
    settle([&] { return !toasts().empty(); });
    EXPECT_TRUE(toasted(QStringLiteral("请选择一张图片背景或者纯色背景")));
    EXPECT_TRUE(requests("/family/update").empty());
    EXPECT_EQ(shown<SetCoverPage>(), page);

    page = openCover(QStringLiteral("0xFFF6F7F9"), QString());
    forget();
    tapOn(page->saveButton());
    // Nothing was tapped, yet the save still sends the route's values. Both the request and the
    // page's leaving are awaited, since the body is read next.
    settle([&] { return !requests("/family/update").empty() && shown<SetCoverPage>() == nullptr; });
    const Json body = lastBody("/family/update");
    EXPECT_EQ(body.value("coverImage", std::string()), "0xFFF6F7F9");
    // The empty animation the settings page passes goes along as it is.
    ASSERT_TRUE(body.contains("animation"));
    EXPECT_EQ(body["animation"], "");
}

// The cover is saved; the ledger list reloaded after it is refused: both are told and the page
// leaves all the same.
TEST_F(SetCoverTest, ARefusedListReloadAfterTheSaveIsTold) {
    signIn(world.alice, world.aliceToken);
    auto* page = openCover(QStringLiteral("0xFFF6F7F9"), QString());
    // Set only after the page has opened, so that the refusal meets the reload after the save and
    // not a list request made earlier.
    world.server.failWithEnvelope("/family/myfamily", 40001, "busy", 1);
    forget();
    tapOn(page->saveButton());
    // Waits for both toasts and for the page to leave, so the checks do not depend on which comes
    // first.
    settle([&] { return toasts().size() >= 2 && shown<SetCoverPage>() == nullptr; });
    EXPECT_EQ(requests("/family/update").size(), 1u);
    const std::vector<QString> all = toasts();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all.front(), QStringLiteral("保存账本信息成功"));
    // The refusal must be told exactly once. Only the success toast has a fixed place, at the
    // front.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const QString& t) { return t.contains(QStringLiteral("busy")); }), 1);
    EXPECT_EQ(shown<SetCoverPage>(), nullptr);
}

TEST_F(SetCoverTest, AMemberWhoDoesNotManageTheLedgerIsTurnedBack) {
    signIn(world.bob, world.bobToken);
    window->stack()->popUntilFirst();
    forget();
    // openCover() would not fit here, because it expects the page to be shown and waits for it to
    // load.
    open(QStringLiteral("/chatroom/settings/set_cover"),
         {{QStringLiteral("familyId"), QString::number(world.home)}, {QStringLiteral("coverImage"), coverUrl(1)}});
    settle([&] { return shown<SetCoverPage>() == nullptr; });
    EXPECT_EQ(shown<SetCoverPage>(), nullptr);
    EXPECT_TRUE(toasted(QStringLiteral("需要账本管理员才能进行操作。")));
    // No resources were requested either, so the member is turned back before the page asks for
    // its covers, colours and animations.
    EXPECT_TRUE(requests("/family/setting/resources").empty());
    EXPECT_TRUE(requests("/family/update").empty());
}

TEST_F(SetCoverTest, Pictures) {
    LookGrabs::setUp();
    signIn(world.alice, world.aliceToken);
    LookGrabs::everyLook(QStringLiteral("ledger_looks"), QStringLiteral("set_cover"), [&](Look& look) {
        // Has to come before the page is opened, so that its labels are built from the catalogue
        // the expected texts are read from.
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        auto* page = openCover(coverUrl(2), pendantUrl(1));
        (void)page;
        // A grab taken earlier could miss the cover and pendant pictures. A failed assertion
        // leaves only this lambda, so tearDown() below is still reached.
        ASSERT_TRUE(picturesArrived(&window->window())) << look.file().toStdString();
        look.grab(&window->window());
        look.showsTexts({S::current()->coverTitle(), S::current()->coverSave(), S::current()->coverImages(),
                         S::current()->coverColors(), S::current()->coverAnimations()});
        look.nothingClipped();
    });
    LookGrabs::tearDown();
}

}  // namespace
}  // namespace ledger_test
