// The charge detail's pictures and place: thumbnails that open the gallery, the video mark, and the
// screen with the place's map from the loopback server, in both languages and themes.

#include "tests/support/registry_context.h"
#include "tests/app/page/charge/detail_page_fixture.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/generated/l10n.h"

namespace {

using namespace detail_page_test;

// The checks read the addresses and positions the widgets hold, so none of the pictures has to
// arrive. The steps build on each other: the second tile is identified by its mark and tag, then
// tapped, and its place on the page is compared with the start of the gallery's flight.
TEST_F(DetailPageTest, PicturesOpenTheGalleryAndVideosCarryTheMark) {
    addRoom();
    DetailValues values;
    // The two lists pair up by index: a.jpg with a_240.jpg, b.mp4 with b.jpg, and c.png with no
    // thumbnail, so that tile is expected to show its own full address, query included.
    values.images = {QStringLiteral("https://127.0.0.1:9/a.jpg"), QStringLiteral("https://127.0.0.1:9/b.mp4"),
                     QStringLiteral("https://127.0.0.1:9/c.png?sign=1")};
    values.thumbs = {QStringLiteral("https://127.0.0.1:9/a_240.jpg"), QStringLiteral("https://127.0.0.1:9/b.jpg"),
                     std::nullopt};
    // The callback reads `values` by reference, so `values` is declared before the window and
    // outlives it.
    StackWindow window(QSize(1280, 900), [&] { return new ChargeDetailsPage(registryContext().chat, registryContext().user, detailMessage(values), std::nullopt, shownRoom()); });
    settle();
    auto* page = window.shown<ChargeDetailsPage>();
    ASSERT_NE(page, nullptr);
    // The expected lists below are in the order of the charge's pictures, so they rely on
    // findChildren returning the tiles in that order. The size is asserted because tiles[1] is
    // used later.
    const QList<HeroWidget*> tiles = page->findChildren<HeroWidget*>();
    ASSERT_EQ(tiles.size(), 3);
    QStringList shown;
    QList<bool> marked;
    for (HeroWidget* tile : tiles) {
        // Without a name, findChild returns the first UrlImage below the tile. The video tile
        // holds a second one, its mark, so the picture itself has to be found first for this to
        // read the thumbnail's address.
        shown << tile->findChild<UrlImage*>()->options().url;
        marked << (tile->findChild<UrlImage*>(QStringLiteral("videoMark")) != nullptr);
    }
    // The thumbnails where there are any; only the video carries the mark.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("https://127.0.0.1:9/a_240.jpg"), QStringLiteral("https://127.0.0.1:9/b.jpg"),
                                  QStringLiteral("https://127.0.0.1:9/c.png?sign=1")}));
    EXPECT_EQ(marked, (QList<bool>{false, true, false}));
    // The tag carries the picture's zero-based index, so the second tile is image:1.
    EXPECT_EQ(tiles[1]->tag(), QStringLiteral("image:1"));

    // A tap on the second opens the gallery on the full pictures, at the video.
    QTest::mouseClick(tiles[1], Qt::LeftButton);
    settle();
    auto* gallery = window.shown<ImageGallery>();
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->currentIndex().value(), 1);
    // Asserted rather than expected, because the next checks index into the list. Its paths are
    // those of `images`, not of `thumbs`: entry 1 is b.mp4 although its tile showed b.jpg.
    ASSERT_EQ(gallery->count(), 3);
    EXPECT_EQ(gallery->imageList()[0]->path, QStringLiteral("https://127.0.0.1:9/a.jpg"));
    EXPECT_EQ(gallery->imageList()[1]->path, QStringLiteral("https://127.0.0.1:9/b.mp4"));
    // The picture flies from its thumbnail.
    ASSERT_NE(gallery->flight(), nullptr);
    EXPECT_EQ(gallery->flight()->from().size(), QSizeF(ChargeDetailsPage::kThumbSize, ChargeDetailsPage::kThumbSize));
    // The start point is compared in the page's coordinates, hence the mapTo(page) on the tile
    // that was tapped.
    EXPECT_EQ(gallery->flight()->from().topLeft(), QPointF(tiles[1]->mapTo(page, QPoint(0, 0))));
}


// The pictures lie as the room's card lays them out: 60 px tiles 4 px apart, in a strip that
// scrolls sideways above two pictures.
TEST_F(DetailPageTest, PicturesLieFourPixelsApartAndScrollSidewaysAboveTwo) {
    addRoom();
    // Two is the largest count that needs no strip and three the smallest that does. Twelve tiles
    // of 60 px with eleven gaps of 4 px make a row of 764 px.
    for (const int count : {2, 3, 12}) {
        DetailValues values;
        // Only `images` is filled. `thumbs` stays empty, so the page also has to cope with a
        // thumbnail list shorter than the picture list.
        for (int i = 0; i < count; ++i) {
            values.images << QStringLiteral("https://127.0.0.1:9/p%1.jpg").arg(i);
        }
        StackWindow window(QSize(1280, 900), [&] { return new ChargeDetailsPage(registryContext().chat, registryContext().user, detailMessage(values), std::nullopt, shownRoom()); });
        settle();
        auto* page = window.shown<ChargeDetailsPage>();
        ASSERT_NE(page, nullptr);
        const QList<HeroWidget*> tiles = page->findChildren<HeroWidget*>();
        ASSERT_EQ(tiles.size(), count);
        const QWidget* row = page->findChild<QWidget*>(QStringLiteral("chargePictures"));
        ASSERT_NE(row, nullptr);
        for (int i = 0; i < count; ++i) {
            // Measured inside the row, so neither the row's place on the page nor a scroll offset
            // enters: tile 0 is at 0, tile 1 at 64 and tile 11 at 704.
            EXPECT_EQ(tiles[i]->mapTo(row, QPoint(0, 0)).x(), i * (ChargeDetailsPage::kThumbSize + 4)) << count;
        }
        EXPECT_EQ(page->findChild<QScrollArea*>(QStringLiteral("chargePicturesStrip")) != nullptr, count > 2) << count;
        // The label in the 80 px column every row has, the pictures right after it: not both
        // centred in the row's free width as two fixed-size widgets are.
        const auto labelOf = [page](const QString& text) -> const QLabel* {
            for (const QLabel* label : page->findChildren<QLabel*>()) {
                if (label->text() == text) {
                    return label;
                }
            }
            return nullptr;
        };
        const QLabel* imageLabel = labelOf(ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::image));
        const QLabel* ledgerLabel = labelOf(S::current()->detailLedger());
        ASSERT_NE(imageLabel, nullptr);
        ASSERT_NE(ledgerLabel, nullptr);
        // The ledger row's label serves as the reference for the column. The picture row's label
        // has to start at the same x, and its first tile exactly one label width further right.
        const int column = ledgerLabel->mapTo(page, QPoint()).x();
        EXPECT_EQ(imageLabel->mapTo(page, QPoint()).x(), column) << count;
        EXPECT_EQ(tiles[0]->mapTo(page, QPoint()).x(), column + ChargeDetailsPage::kLabelWidth) << count;
    }
}

TEST_F(DetailPageTest, Pictures) {
    auto room = addRoom();
    // The ledger keeps 480 minutes and the charge below carries -240, so the two zones lie twelve
    // hours apart.
    room->detail = room->detail->rebuild([](FamilyResponseDetailBuilder& b) { b.timeZone() = 480; });
    DetailValues values;
    values.foreign = true;
    values.place = true;
    values.zone = -240;
    // `place` alone already gives the charge a short weather record. detailMessage applies
    // `weather` after it, so this fuller one replaces that record.
    values.weather = CommonResponseWeather([](CommonResponseWeatherBuilder& w) {
        w.icon() = QStringLiteral("101");
        w.text() = QStringLiteral("多云");
        w.temperature() = QStringLiteral("24.6");
        w.windDirection() = QStringLiteral("东南风");
        w.windScale() = QStringLiteral("3");
        w.windSpeed() = QStringLiteral("14");
        w.humidity() = QStringLiteral("72");
        w.pressure() = QStringLiteral("1008");
    });
    // The pictures and the map come from the loopback server, as in the application's default build.
    qbtest::LoopbackServer server;
    ASSERT_TRUE(server.start());
    const QString root = QString::fromStdString(server.rootUrl());
    // Set before a page is built, because the map's address follows the loopback server named by
    // the environment. The server is declared first and so outlives this scope.
    EnvScope env{QStringLiteral("develop"), root};
    values.images = {root + QStringLiteral("/static/covers/2.svg"), root + QStringLiteral("/files/trip.mp4"),
                     root + QStringLiteral("/static/covers/1.svg")};
    // The video gets a thumbnail that is a picture, since the wait below needs each tile's
    // UrlImage to reach the image state.
    values.thumbs = {std::nullopt, root + QStringLiteral("/static/covers/3.svg"), std::nullopt};
    const ChatMessageItem message = detailMessage(values);
    // Only the two change log entries are taken from the answer. Its money and memo, 13 and x, do
    // not reach the message.
    auto withLog = [&] {
        return message.rebuild([](ChatMessageItemBuilder& b) {
            b.changeLogs() = detailAnswer("13", "x").data()->updates();
        });
    };
    for (const int width : {1280, 420}) {
        LookGrabs::everyLook(QStringLiteral("charge_detail"), width > 420 ? QStringLiteral("page") : QStringLiteral("page_phone"),
                             [&](Look& look) {
            // The catalogue for the look's language is loaded before the page is built, so the
            // page's labels and the texts expected below come from the same one.
            S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
            StackWindow window(QSize(width, 1280), [&] {
                auto* page = new ChargeDetailsPage(registryContext().chat, registryContext().user, withLog(), std::nullopt, shownRoom());
                // The message has a server id, so the page would load it. A loader that fails at
                // once leaves the rows as the message gave them, and it is set before the first
                // settle, when that load runs.
                page->setLoader([](QString) -> QCoro::Task<ChargeDetailsPage::Loaded> {
                    co_return ChargeDetailsPage::Loaded::failure(ChatLoadError::requestFailed);
                });
                return page;
            });
            settle();
            auto* page = window.shown<ChargeDetailsPage>();
            ASSERT_NE(page, nullptr);
            ASSERT_NE(page->mapPicture(), nullptr);
            const auto loaded = [&] {
                bool all = page->mapPicture()->state() == UrlImage::State::image;
                for (HeroWidget* tile : page->findChildren<HeroWidget*>()) {
                    all = all && tile->findChild<UrlImage*>()->state() == UrlImage::State::image;
                }
                return all;
            };
            // Fetching needs real time, which settle does not give. Each round handles events for
            // up to 10 ms and sleeps 5 ms, so 400 rounds last from about 2 to about 6 seconds; the
            // loop ends early once everything has loaded, and the check after it reports a
            // timeout.
            for (int i = 0; i < 400 && !loaded(); ++i) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                QThread::msleep(5);
            }
            EXPECT_TRUE(loaded());
            look.grab(&window.window());
            look.showsTexts({S::current()->detailTitle(), S::current()->chargeTime(), S::current()->chargeWeather(),
                             QStringLiteral("永和"), S::current()->detailDelete()});
            look.nothingClipped();
        });
    }
    LookGrabs::everyLook(QStringLiteral("charge_detail"), QStringLiteral("sheet"), [&](Look& look) {
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        StackWindow window(QSize(1280, 900));
        DetailValues plain;
        // An empty id leaves the message without a server id, so there is no record for the sheet
        // to ask for.
        plain.dbId.clear();
        // The message goes in as its field map and no room is passed. The task is kept in a
        // variable because it belongs to the sheet that is still open while the look is grabbed.
        auto sheet = StartedTask<QVariant>::start(
            RouteMap::showChargeDetailBottomDialog(registryContext(), ChargeDetailRules::messageArgument(detailMessage(plain))));
        settle();
        EXPECT_NE(window.shown<ChargeDetailsPage>(), nullptr);
        look.grab(&window.window());
        look.showsTexts({S::current()->chargeTime(), S::current()->chargeKind()});
        look.nothingClipped();
    });
}

// An income's amount and its value in the ledger's currency are in the theme's income amber in both
// brightnesses; the Edit/Delete bar lies under a half-pixel line.
TEST_F(DetailPageTest, AnIncomeIsAmberInBothThemesUnderAHalfPixelBarLine) {
    addRoom();
    DetailValues values;
    values.kind = ChargeKind::income;
    // A foreign charge has the "= " line with the value in the ledger's currency, which is read as
    // rows()[2] below.
    values.foreign = true;
    values.dbId.clear();
    LookGrabs::everyLook(QStringLiteral("charge_detail"), QStringLiteral("income"), [&](Look& look) {
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        StackWindow window(QSize(900, 900), [&] {
            return new ChargeDetailsPage(registryContext().chat, registryContext().user, detailMessage(values),
                                         std::nullopt, shownRoom());
        });
        settle();
        auto* page = window.shown<ChargeDetailsPage>();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->actionBar(), nullptr);
        look.grab(&window.window());
        // Read from the page inside the look, because the expected colours change with the
        // brightness being shown.
        const AppThemeExtension& ext = getAppThemeExt(page);
        // The amount (row 2) and the "= " line (row 3), glyph ink exactly the amber.
        look.hasColourIn(page->rows()[1].value, ext.incomeYellow, 1);
        look.hasColourIn(page->rows()[2].value, ext.incomeYellow, 1);
        // Half the line's colour over the card: a full pixel would be the line's colour itself.
        const QColor card = ext.whiteAlt;
        // The average is taken per channel with integer division: 200 over 255 gives 227 instead
        // of 227.5. The tolerance of 2 in the checks absorbs such rounding.
        const QColor half((ext.grayED.red() + card.red()) / 2, (ext.grayED.green() + card.green()) / 2,
                          (ext.grayED.blue() + card.blue()) / 2);
        look.hasColourAt(page->actionBar(), QPoint(page->actionBar()->width() / 4, 0), half, 2);
        // One pixel further down the bar already has the card's colour, so the line takes up the
        // top pixel row alone.
        look.hasColourAt(page->actionBar(), QPoint(page->actionBar()->width() / 4, 1), card, 2);
        look.showsText(S::current()->detailDelete());
        look.nothingClipped();
    });
}

}  // namespace
